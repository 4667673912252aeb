#include "platform/appkit/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"

namespace appkit {
namespace {

constexpr std::string_view kReopenRequest = "reopen\n";
constexpr std::string_view kReopenAnswer = "ok\n";
// How long a later start waits for the running copy: it may itself be starting (it has taken the lock but
// not yet opened its socket), and a busy machine starts slowly.
constexpr auto kAnswerWait = std::chrono::seconds(5);
constexpr auto kConnectRetry = std::chrono::milliseconds(50);

std::optional<sockaddr_un> socketAddress(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string text = path.string();
  if (text.size() >= sizeof(address.sun_path)) return std::nullopt;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

// Waits until `fd` is ready for `events` or the deadline passes.
bool waitFor(int fd, short events, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd watched{fd, events, 0};
    const int ready = ::poll(&watched, 1, static_cast<int>(left.count()));
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

// Asks the copy listening at `socketPath` to reopen; true once it has answered that it will.
bool askToReopen(const std::filesystem::path& socketPath) {
  const auto address = socketAddress(socketPath);
  if (!address) return false;
  const auto deadline = std::chrono::steady_clock::now() + kAnswerWait;
  while (std::chrono::steady_clock::now() < deadline) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0) {
      ::close(fd);
      // Not listening yet (or no more): the copy holding the lock may be on its way.
      std::this_thread::sleep_for(kConnectRetry);
      continue;
    }
    bool isAnswered = false;
    if (::send(fd, kReopenRequest.data(), kReopenRequest.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(kReopenRequest.size()) &&
        waitFor(fd, POLLIN, deadline)) {
      char answer[8] = {};
      const ssize_t read = ::recv(fd, answer, sizeof(answer) - 1, 0);
      isAnswered = read > 0 && std::string_view(answer, static_cast<std::size_t>(read)) == kReopenAnswer;
    }
    ::close(fd);
    return isAnswered;
  }
  return false;
}

// Why the folder is no private folder of this user (empty when it is one): only such a folder keeps
// another local user from holding the lock, and so from making every start end as "already running". Asked
// of the folder itself, never of where a link in its place points.
std::string whyNotPrivate(const std::filesystem::path& directory) {
  struct stat status {};
  if (::lstat(directory.c_str(), &status) != 0) return std::strerror(errno);
  if (S_ISLNK(status.st_mode)) return "it is a symbolic link";
  if (!S_ISDIR(status.st_mode)) return "it is no folder";
  if (status.st_uid != ::getuid())
    return "it belongs to user " + std::to_string(status.st_uid) + ", not to this user";
  if ((status.st_mode & 077) != 0) return "other users may use it";
  return "";
}

}  // namespace

std::filesystem::path SingleInstance::sessionDirectory() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime == '/')
    return runtime;
  return std::filesystem::temp_directory_path() / ("quillo-" + std::to_string(::getuid()));
}

SingleInstance::Claim SingleInstance::claim(const std::filesystem::path& directory, std::string_view name,
                                            std::function<void()> reopen) {
  Claim claim;
  // Private to the user: another user's copy neither answers for this one nor is asked by it.
  if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) {
    foundation::log("Cannot make " + directory.string() + ": " + std::strerror(errno) +
                    "; this copy runs on its own");
    return claim;
  }
  if (const std::string reason = whyNotPrivate(directory); !reason.empty()) {
    foundation::log("Not using " + directory.string() + " to find a running copy: " + reason +
                    "; this copy runs on its own");
    return claim;
  }
  const std::string base(name);
  const auto lockPath = directory / (base + ".lock");
  const auto socketPath = directory / (base + ".socket");
  const int lockFile = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lockFile < 0) {
    foundation::log("Cannot open " + lockPath.string() + ": " + std::strerror(errno) +
                    "; this copy runs on its own");
    return claim;
  }
  if (::flock(lockFile, LOCK_EX | LOCK_NB) != 0) {
    ::close(lockFile);
    if (askToReopen(socketPath)) {
      claim.isHandedOver = true;
    } else {
      foundation::log("Another copy holds " + lockPath.string() +
                      " but does not answer; this copy runs on its own");
    }
    return claim;
  }
  // The lock is ours: a socket left by a copy that ended without tidying up goes.
  const auto address = socketAddress(socketPath);
  std::error_code ignored;
  std::filesystem::remove(socketPath, ignored);
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (!address || listener < 0 ||
      ::bind(listener, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0 ||
      ::listen(listener, 8) != 0) {
    foundation::log("Cannot listen at " + socketPath.string() + ": " + std::strerror(errno) +
                    "; later starts cannot reach this copy");
    if (listener >= 0) ::close(listener);
    // The lock is kept: a later start then runs on its own after waiting, rather than two copies racing.
    claim.instance.reset(new SingleInstance(lockFile, -1, socketPath, std::move(reopen)));
    return claim;
  }
  claim.instance.reset(new SingleInstance(lockFile, listener, socketPath, std::move(reopen)));
  return claim;
}

SingleInstance::SingleInstance(int lockFile, int listener, std::filesystem::path socketPath,
                               std::function<void()> reopen)
    : lockFile_(lockFile),
      listener_(listener),
      socketPath_(std::move(socketPath)),
      reopen_(std::move(reopen)) {
  if (listener_ >= 0) listening_ = std::thread([this] { listen(); });
}

SingleInstance::~SingleInstance() {
  if (listener_ >= 0) {
    // Wakes the listening thread out of accept().
    ::shutdown(listener_, SHUT_RDWR);
    if (listening_.joinable()) listening_.join();
    ::close(listener_);
    std::error_code ignored;
    std::filesystem::remove(socketPath_, ignored);
  }
  ::close(lockFile_);  // lets go of the lock
}

void SingleInstance::listen() {
  for (;;) {
    const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;  // shut down
    }
    char request[16] = {};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    ssize_t read = 0;
    if (waitFor(connection, POLLIN, deadline)) read = ::recv(connection, request, sizeof(request) - 1, 0);
    if (read > 0 && std::string_view(request, static_cast<std::size_t>(read)) == kReopenRequest) {
      if (reopen_) foundation::RunLoop::main().async(reopen_);
      ::send(connection, kReopenAnswer.data(), kReopenAnswer.size(), MSG_NOSIGNAL);
    }
    ::close(connection);
  }
}

}  // namespace appkit
