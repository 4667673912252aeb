/*
 * Works out once whether the live session can be used, by checking the environment, the Wayland
 * socket, the X display and its window manager in that order, and keeps the first reason that
 * fails. waitUntil is the polling loop that both that check and FixtureProgram use. FixtureProgram
 * spawns a command with stdin on /dev/null and stdout and stderr in a log file named after the
 * process id and a counter. output() reads that whole file again on each call. isRunning reaps the
 * child without blocking and remembers that it ended, and the destructor sends SIGTERM, then
 * SIGKILL after three seconds.
 */
#include "tests/support/live/live_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

// Handed to posix_spawnp so that the child inherits this test program's whole environment.
extern char** environ;

namespace testsupport::live {
namespace {

// An unset variable and an empty one both give "", so every check below treats them alike.
std::string environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// A window manager that follows the desktop conventions names its check window on the root window; until
// it does, windows are neither managed nor focused the way a person's desktop does it.
bool hasWindowManager(Display* display) {
  // Asks for at most one item of the property on the root window; it counts only when exactly one
  // XA_WINDOW item comes back.
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                                        &type, &format, &count, &remaining, &data);
  const bool found = status == Success && type == XA_WINDOW && count == 1;
  // Xlib may hand back data even when the type does not match, so it is freed on every path.
  if (data) XFree(data);
  return found;
}

// Each check runs only if the ones before it passed, and the first failure becomes the reason; ""
// means usable. A reason the session script exported wins over every check.
std::string workOutUnavailableReason() {
  if (const std::string reason = environmentValue("QUILLO_LIVE_SESSION_UNAVAILABLE"); !reason.empty())
    return reason;
  if (environmentValue("QUILLO_LIVE_SESSION").empty())
    return "the test program runs outside tests/support/live_session.sh (run it through ctest)";
  if (environmentValue("DBUS_SESSION_BUS_ADDRESS").empty()) return "the session has no D-Bus session bus";
  const bool isWayland = isWaylandSession();
  if (isWayland) {
    // Only the socket's existence is checked, as runtime dir joined with the display name.
    const std::string socket = environmentValue("XDG_RUNTIME_DIR") + "/" + environmentValue("WAYLAND_DISPLAY");
    if (environmentValue("WAYLAND_DISPLAY").empty() || ::access(socket.c_str(), F_OK) != 0)
      return "the Wayland compositor's display (" + socket + ") is not there";
  }
  // The unique_ptr closes the display on every return below, including the successful one.
  std::unique_ptr<Display, decltype(&XCloseDisplay)> display(XOpenDisplay(nullptr), &XCloseDisplay);
  if (!display)
    return std::string(isWayland ? "XWayland" : "the virtual X server") + " at DISPLAY=" +
           environmentValue("DISPLAY") + " cannot be opened";
  // Waits up to kLongestWait, since the window manager may still be starting when the test program
  // begins.
  if (!waitUntil([&] { return hasWindowManager(display.get()); }))
    return isWayland ? "the compositor (mutter) does not manage XWayland's windows"
                     : "the window manager (openbox) did not start on the virtual X server";
  return "";
}

}  // namespace

bool isWaylandSession() { return environmentValue("QUILLO_LIVE_DESKTOP") == "wayland"; }

const std::string& liveSessionUnavailableReason() {
  // A function-local static is initialised once, even when first called from several threads, so
  // later calls keep this reason even if the session changes afterwards.
  static const std::string reason = workOutUnavailableReason();
  return reason;
}

// The condition is checked before the deadline, so one that already holds returns true without
// sleeping; between polls it sleeps 20 ms, so a wait can run up to about 20 ms past the timeout.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

FixtureProgram::FixtureProgram(std::vector<std::string> arguments) {
  // With no arguments nothing is spawned: pid_ stays -1, isStarted() is false and outputPath_
  // stays empty.
  if (arguments.empty()) return;
  // Shared by every FixtureProgram in the process: the second fixture of process 1234 writes
  // fixture-1234-1.log, so fixtures never share a log.
  static std::atomic<int> counter{0};
  std::string folder = environmentValue("QUILLO_LIVE_SESSION");
  if (folder.empty()) folder = environmentValue("TMPDIR").empty() ? "/tmp" : environmentValue("TMPDIR");
  outputPath_ = folder + "/fixture-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".log";
  // O_CLOEXEC keeps this descriptor out of the child; the dup2 copies made in the child for stdout
  // and stderr are not marked that way and survive exec.
  const int outputFile = ::open(outputPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  // If the log cannot be opened, no process is started and pid_ stays -1.
  if (outputFile < 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outputFile, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, outputFile, STDERR_FILENO);
  std::vector<char*> argv;
  // The pointers point into the local arguments vector, which outlives the spawn call below.
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = -1;
  // posix_spawnp searches PATH for argv[0]; on failure pid_ stays -1 and isStarted() reports it.
  if (::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) pid_ = child;
  posix_spawn_file_actions_destroy(&actions);
  ::close(outputFile);
}

FixtureProgram::~FixtureProgram() {
  // Nothing to end when no process started or when isRunning has already reaped it.
  if (pid_ <= 0 || hasEnded_) return;
  ::kill(pid_, SIGTERM);
  // isRunning reaps the child while polling; if it has not ended after three seconds it is killed,
  // and the blocking waitpid, retried on EINTR, reaps it so no zombie is left.
  if (!waitUntil([this] { return !isRunning(); }, std::chrono::seconds(3))) {
    ::kill(pid_, SIGKILL);
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
}

bool FixtureProgram::isRunning() {
  if (pid_ <= 0 || hasEnded_) return false;
  // WNOHANG returns 0 while the child runs; its pid or ECHILD marks it ended, and hasEnded_ keeps
  // later calls from waiting on a pid the system may reuse.
  const pid_t result = ::waitpid(pid_, nullptr, WNOHANG);
  if (result == pid_ || (result < 0 && errno == ECHILD)) hasEnded_ = true;
  return !hasEnded_;
}

std::string FixtureProgram::output() const {
  // The whole file is read on each call; an empty or unopenable path gives "".
  std::ifstream file(outputPath_, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

bool FixtureProgram::waitForOutput(const std::string& text, std::chrono::milliseconds timeout) {
  // The wait stops on the text or on the program's end; the second search sorts those: text
  // printed before ending still gives true, an end without it false.
  return waitUntil([&] { return output().find(text) != std::string::npos || !isRunning(); }, timeout) &&
         output().find(text) != std::string::npos;
}

}  // namespace testsupport::live
