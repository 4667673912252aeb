#include "platform/appkit/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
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

constexpr std::string_view kReopenRequest = "reopen";
constexpr std::string_view kReopenAnswer = "ok\n";
constexpr std::size_t kLongestRequest = 200;

bool isWellFormedRequest(std::string_view request) {
  return !request.empty() && request.size() <= kLongestRequest &&
         std::all_of(request.begin(), request.end(),
                     [](unsigned char c) { return std::isalnum(c) || c == ' ' || c == '-' || c == '_'; });
}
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

// Hands the request to the copy listening at `socketPath`; true once it has answered that it took it.
bool handOver(const std::filesystem::path& socketPath, const std::string& request) {
  const std::string line = request + "\n";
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
    if (::send(fd, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size()) &&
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
  return claim(directory, name, std::string(kReopenRequest),
               [reopen = std::move(reopen)](const std::string& request) {
                 if (request == kReopenRequest && reopen) reopen();
               });
}

SingleInstance::Claim SingleInstance::claim(const std::filesystem::path& directory, std::string_view name,
                                            std::string request,
                                            std::function<void(const std::string& request)> received) {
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
    if (isWellFormedRequest(request) && handOver(socketPath, request)) {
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
    claim.instance.reset(new SingleInstance(lockFile, -1, socketPath, std::move(received)));
    return claim;
  }
  claim.instance.reset(new SingleInstance(lockFile, listener, socketPath, std::move(received)));
  return claim;
}

SingleInstance::SingleInstance(int lockFile, int listener, std::filesystem::path socketPath,
                               std::function<void(const std::string&)> received)
    : lockFile_(lockFile),
      listener_(listener),
      socketPath_(std::move(socketPath)),
      received_(std::move(received)) {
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
    // One line, which may come in pieces.
    std::string line;
    char buffer[kLongestRequest + 2];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (line.find('\n') == std::string::npos && line.size() <= kLongestRequest &&
           waitFor(connection, POLLIN, deadline)) {
      const ssize_t read = ::recv(connection, buffer, sizeof(buffer), 0);
      if (read <= 0) break;
      line.append(buffer, static_cast<std::size_t>(read));
    }
    const auto end = line.find('\n');
    const std::string request = end == std::string::npos ? std::string() : line.substr(0, end);
    if (end + 1 == line.size() && isWellFormedRequest(request)) {
      if (received_)
        foundation::RunLoop::main().async([received = received_, request] { received(request); });
      ::send(connection, kReopenAnswer.data(), kReopenAnswer.size(), MSG_NOSIGNAL);
    }
    ::close(connection);
  }
}

}  // namespace appkit
