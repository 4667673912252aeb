// The application's start as a person meets it: the built program started as a process, with its resources
// (the build tree's, laid out as installed), timed from the start of the process to its ready line
// ("Quillo is ready.") and, on an X display, to its first window and to its status item shown in the tray;
// its resident memory is read at the ready line and once the status item is shown.
//
// Without a display the program runs on its headless desktop. The X display is a private virtual one
// (Xvfb) with a session bus of its own and a tray (trayer), started once for the benchmark; each start gets
// empty settings folders of its own, so nothing of the person's own settings or session is read or touched.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// Last: Xlib defines names such as Bool and Status as macros.
#include <X11/Xlib.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kReadyLine = "Quillo is ready.";
constexpr auto kPatience = std::chrono::seconds(20);

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A program started with a pipe on its standard output (and error), ended (politely, then by force) when
// the object goes.
class Process {
 public:
  Process(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment) {
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> entries;
    for (const auto& [name, value] : environment) entries.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);
    started_ = Clock::now();
    const int failure = ::posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    output_ = pipeEnds[0];
    if (failure != 0) {
      ::close(output_);
      throw std::runtime_error("cannot start " + arguments.front());
    }
    ::fcntl(output_, F_SETFL, O_NONBLOCK);
  }
  ~Process() {
    ::kill(pid_, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (::waitpid(pid_, nullptr, WNOHANG) == 0) {
      if (Clock::now() > deadline) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::close(output_);
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  pid_t pid() const { return pid_; }
  Clock::time_point started() const { return started_; }
  const std::string& output() const { return printed_; }

  // Reads what the program printed since; false once it has ended its output.
  bool readOutput() {
    char buffer[4096];
    for (;;) {
      const ssize_t count = ::read(output_, buffer, sizeof buffer);
      if (count > 0) {
        printed_.append(buffer, static_cast<std::size_t>(count));
      } else {
        return count < 0;  // nothing more for now, or the end
      }
    }
  }
  // Waits up to `milliseconds` for more output.
  void awaitOutput(int milliseconds) {
    pollfd wanted{output_, POLLIN, 0};
    ::poll(&wanted, 1, milliseconds);
  }
  bool hasPrinted(const std::string& line) const { return printed_.find(line + "\n") != std::string::npos; }

  // The resident memory of the program in megabytes, from /proc.
  double residentMegabytes() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.starts_with("VmRSS:")) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
  }

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  Clock::time_point started_;
  std::string printed_;
};

// The environment of a start: the benchmark's own, without any desktop session, with settings and data
// folders of its own.
std::map<std::string, std::string> startEnvironment(const fs::path& home) {
  std::map<std::string, std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text(*entry);
    const auto equals = text.find('=');
    if (equals != std::string::npos) environment[text.substr(0, equals)] = text.substr(equals + 1);
  }
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS",
                           "XAUTHORITY", "SESSION_MANAGER"})
    environment.erase(name);
  fs::remove_all(home);
  for (const char* folder : {"config", "data", "cache", "state"}) fs::create_directories(home / folder);
  environment["HOME"] = home.string();
  environment["XDG_CONFIG_HOME"] = (home / "config").string();
  environment["XDG_DATA_HOME"] = (home / "data").string();
  environment["XDG_CACHE_HOME"] = (home / "cache").string();
  environment["XDG_STATE_HOME"] = (home / "state").string();
  return environment;
}

fs::path benchFolder() {
  return fs::temp_directory_path() / ("quillo-app-bench-" + std::to_string(::getpid()));
}

// Waits, reading the program's output, until `isDone` holds; false when the program ends or time runs out.
bool waitFor(Process& program, const std::function<bool()>& isDone) {
  const auto deadline = Clock::now() + kPatience;
  while (Clock::now() < deadline) {
    if (!program.readOutput() && !isDone()) return false;
    if (isDone()) return true;
    program.awaitOutput(1);
  }
  return false;
}

void BM_StartWithoutDisplay(benchmark::State& state) {
  const fs::path folder = benchFolder();
  double ready = 0, resident = 0;
  for (auto _ : state) {
    Process program({QUILLO_PROGRAM}, startEnvironment(folder));
    if (!waitFor(program, [&] { return program.hasPrinted(kReadyLine); })) {
      state.SkipWithError(("no ready line; the program printed: " + program.output()).c_str());
      break;
    }
    const double milliseconds = millisecondsSince(program.started());
    state.SetIterationTime(milliseconds / 1000);
    ready += milliseconds;
    resident += program.residentMegabytes();
  }
  const auto runs = static_cast<double>(state.iterations());
  state.counters["ready ms"] = runs > 0 ? ready / runs : 0;
  state.counters["resident MB"] = runs > 0 ? resident / runs : 0;
  fs::remove_all(folder);
}
BENCHMARK(BM_StartWithoutDisplay)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// A private X display with a session bus and a tray, for the benchmark's whole run.
class VirtualDisplay {
 public:
  VirtualDisplay() : folder_(benchFolder() / "display") {
    fs::create_directories(folder_);
    auto environment = startEnvironment(folder_ / "home");
    // Xvfb writes its display number to the pipe it is given; what it says of displays already taken by
    // other sessions (before it finds a free one) goes to its standard error, kept out of that pipe.
    server_ = std::make_unique<Process>(
        std::vector<std::string>{"sh", "-c",
                                 "exec Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null"},
        environment);
    if (!waitFor(*server_, [&] { return server_->output().find('\n') != std::string::npos; }))
      throw std::runtime_error("Xvfb did not start: " + server_->output());
    name_ = ":" + server_->output().substr(0, server_->output().find('\n'));
    environment["DISPLAY"] = name_;
    bus_ = std::make_unique<Process>(
        std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--print-address=1"}, environment);
    if (!waitFor(*bus_, [&] { return bus_->output().find('\n') != std::string::npos; }))
      throw std::runtime_error("no session bus: " + bus_->output());
    busAddress_ = bus_->output().substr(0, bus_->output().find('\n'));
    environment["DBUS_SESSION_BUS_ADDRESS"] = busAddress_;
    tray_ = std::make_unique<Process>(std::vector<std::string>{"trayer", "--edge", "top", "--align", "right",
                                                               "--widthtype", "request", "--height", "24"},
                                      environment);
    display_ = XOpenDisplay(name_.c_str());
    if (!display_) throw std::runtime_error("cannot open " + name_);
    // Windows come and go while they are looked at (a program starting or ending): a window gone between
    // listing and reading it is passed over, not a reason to end the benchmark.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    // The tray is there once it has a window on the screen.
    if (!waitFor(*tray_, [&] { return !viewableWindows().empty(); }))
      throw std::runtime_error("trayer did not start: " + tray_->output());
    known_ = viewableWindows();
  }
  ~VirtualDisplay() {
    if (display_) XCloseDisplay(display_);
    tray_.reset();
    bus_.reset();
    server_.reset();
    fs::remove_all(folder_);
  }

  void addTo(std::map<std::string, std::string>& environment) const {
    environment["DISPLAY"] = name_;
    environment["DBUS_SESSION_BUS_ADDRESS"] = busAddress_;
  }

  struct Shown {
    bool window = false;    // a window of the program's own on the screen
    bool trayIcon = false;  // a window of the program's embedded in the tray
  };
  // What of the program is on the screen: its windows are those that were not there before it started.
  Shown shownBy() {
    Shown shown;
    for (const auto& [window, isEmbedded] : viewableWindows()) {
      if (known_.count({window, isEmbedded})) continue;
      (isEmbedded ? shown.trayIcon : shown.window) = true;
    }
    return shown;
  }

 private:
  // Every viewable window, and whether it lies inside another program's top-level window (the tray).
  std::set<std::pair<Window, bool>> viewableWindows() {
    std::set<std::pair<Window, bool>> found;
    std::function<void(Window, int)> visit = [&](Window parent, int depth) {
      Window root, parentOfParent, *children = nullptr;
      unsigned int count = 0;
      if (!XQueryTree(display_, parent, &root, &parentOfParent, &children, &count)) return;
      for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display_, children[i], &attributes) || attributes.map_state != IsViewable)
          continue;
        if (attributes.width > 1 && attributes.height > 1) found.insert({children[i], depth > 0});
        visit(children[i], depth + 1);
      }
      if (children) XFree(children);
    };
    XSync(display_, False);
    visit(DefaultRootWindow(display_), 0);
    return found;
  }

  fs::path folder_;
  std::unique_ptr<Process> server_, bus_, tray_;
  std::string name_, busAddress_;
  Display* display_ = nullptr;
  std::set<std::pair<Window, bool>> known_;
};

void BM_StartOnX11(benchmark::State& state) {
  std::unique_ptr<VirtualDisplay> display;
  try {
    display = std::make_unique<VirtualDisplay>();
  } catch (const std::exception& error) {
    state.SkipWithError((std::string("no virtual X display: ") + error.what()).c_str());
    for (auto _ : state) {
    }
    return;
  }
  const fs::path folder = benchFolder() / "start";
  double ready = 0, window = 0, trayIcon = 0, resident = 0;
  for (auto _ : state) {
    auto environment = startEnvironment(folder);
    display->addTo(environment);
    Process program({QUILLO_PROGRAM}, environment);
    std::optional<double> readyAt, windowAt, trayIconAt;
    const bool isShown = waitFor(program, [&] {
      if (!readyAt && program.hasPrinted(kReadyLine)) readyAt = millisecondsSince(program.started());
      const auto shown = display->shownBy();
      if (!windowAt && shown.window) windowAt = millisecondsSince(program.started());
      if (!trayIconAt && shown.trayIcon) trayIconAt = millisecondsSince(program.started());
      return readyAt && windowAt && trayIconAt;
    });
    if (!isShown) {
      state.SkipWithError(
          ("the program did not show its window and status item; it printed: " + program.output()).c_str());
      break;
    }
    state.SetIterationTime(*trayIconAt / 1000);
    ready += *readyAt;
    window += *windowAt;
    trayIcon += *trayIconAt;
    resident += program.residentMegabytes();
  }
  const auto runs = static_cast<double>(state.iterations());
  if (runs > 0) {
    state.counters["ready ms"] = ready / runs;
    state.counters["first window ms"] = window / runs;
    state.counters["tray icon ms"] = trayIcon / runs;
    state.counters["resident MB"] = resident / runs;
  }
  display.reset();
  fs::remove_all(benchFolder());
}
BENCHMARK(BM_StartOnX11)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
