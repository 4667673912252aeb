// How fast Inline types an answer into another program on the live X desktop, and whether every character
// arrives: a thousand characters (letters of the keyboard's rows, German and Russian letters, an emoji, line
// feeds) typed into a GTK editor (mousepad), a Chromium textarea and a zenity entry, with the keyboard on the
// us, de and ru layouts. The answer goes as Inline types a streamed answer: in pieces of a few characters,
// each through Inline's typer (a run of characters as one key press, a line feed as Shift-Return), to the
// desktop's synthetic input. The time runs from the first key to the moment the program shows the whole
// text, read back through accessibility; characters per second, the time until the last key was sent and
// whether the text arrived exactly are given as counters. Before the clock starts, the field is typed into
// until it shows a key, as Inline's field has shown the person's line.
//
// Needs a desktop session of its own (an X server, a window manager, a session bus with accessibility):
//   tests/support/live_session.sh bench_inline_typing
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Quillo/inline/answer_typer.h"
#include "platform/desktop/desktop_choice.h"
#include "platform/desktop/input_event.h"
#include "platform/desktop/x11/x11_desktop.h"
#include "platform/foundation/unicode.h"
#include "platform/foundation/utf16.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// About what one piece of a streamed answer holds.
constexpr std::size_t kCharactersPerPiece = 4;

// A thousand UTF-16 units of answer: lines over the keyboard's rows, with line feeds between them.
std::string answerText(bool isMultiLine) {
  const std::string lines[] = {"The quick brown fox jumps over the lazy dog, 0123456789.",
                               "Größe, Übung und Ärger: é à ç ñ.", "Съешь же ещё этих булок 😀"};
  std::string text;
  for (std::size_t i = 0; foundation::utf16Length(text) < 1000; ++i) {
    if (!text.empty()) text += isMultiLine ? "\n" : " ";
    text += lines[i % std::size(lines)];
  }
  return text;
}

// A program started for the benchmark, ended when the object goes.
class Program {
 public:
  explicit Program(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (::posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Program() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = 0;
};

desktop::x11::X11Desktop& liveDesktop() {
  static auto desktop = desktop::x11::X11Desktop::open(desktop::processEnvironment());
  static desktop::Desktop::Scope installed(*desktop);
  return *desktop;
}

// The answer's pieces as the service streams them.
std::vector<std::string> piecesOf(const std::string& text) {
  std::vector<std::string> pieces;
  std::size_t count = 0;
  for (const auto& character : foundation::graphemeClusters(text)) {
    if (count++ % kCharactersPerPiece == 0) pieces.emplace_back();
    pieces.back() += character;
  }
  return pieces;
}

// Waits until the condition holds or the patience runs out.
template <class Condition>
bool waitFor(Condition condition, std::chrono::seconds patience = std::chrono::seconds(60)) {
  const auto deadline = Clock::now() + patience;
  while (!condition()) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

std::string focusedText(pid_t pid) {
  auto& accessibility = liveDesktop().accessibility();
  const auto focused = accessibility.focusedElementId(pid);
  if (!focused) return {};
  const auto element = accessibility.element(pid, *focused);
  return element && element->value ? *element->value : std::string();
}

enum class Target { editor, browser, entry };

// Whether the field the text is read back from has the focus: a browser that has just started may first
// focus its address bar (a text field) and only then the page's textarea.
bool isTextFieldFocused(pid_t pid, Target target) {
  auto& accessibility = liveDesktop().accessibility();
  const auto focused = accessibility.focusedElementId(pid);
  const auto element = focused ? accessibility.element(pid, *focused) : std::nullopt;
  return element && element->role == (target == Target::entry ? "AXTextField" : "AXTextArea");
}

std::vector<std::string> commandFor(Target target, const std::filesystem::path& folder) {
  switch (target) {
    case Target::editor:
      return {"mousepad", "--disable-server", (folder / "typed.txt").string()};
    case Target::browser: {
      const auto page = folder / "page.html";
      std::ofstream(page) << "<!doctype html><textarea id=t rows=20 cols=80 autofocus></textarea>"
                             "<script>document.getElementById('t').focus()</script>";
      return {"chromium",
              "--no-sandbox",
              "--disable-gpu",
              "--no-first-run",
              "--disable-background-networking",
              "--disable-component-update",
              "--disable-sync",
              "--force-renderer-accessibility",
              "--user-data-dir=" + (folder / "profile").string(),
              "file://" + page.string()};
    }
    case Target::entry:
      return {"zenity", "--entry", "--title=Typed", "--width=900"};
  }
  return {};
}

void typeThousandCharacters(benchmark::State& state) {
  const auto target = static_cast<Target>(state.range(0));
  static const char* const layouts[] = {"us", "de", "ru"};
  const std::string layout = layouts[state.range(1)];
  // Programs that start now join the accessibility bus (Chromium looks for this switch when it starts).
  ::setenv("ACCESSIBILITY_ENABLED", "1", 1);
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("needs an X display: run it inside tests/support/live_session.sh");
    return;
  }
  // The layout in use, with the others of the benchmark beside it, as a person who writes in three
  // languages has them.
  const std::string layoutList = layout + (layout == "us" ? ",de,ru" : layout == "de" ? ",us,ru" : ",us,de");
  if (std::system(("setxkbmap -layout " + layoutList).c_str()) != 0) {
    state.SkipWithError("setxkbmap failed");
    return;
  }
  const bool isMultiLine = target != Target::entry;
  const std::string text = answerText(isMultiLine);
  const auto folder =
      std::filesystem::temp_directory_path() / ("quillo-typing-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);

  const auto pieces = piecesOf(text);
  for (auto _ : state) {
    Program program(commandFor(target, folder));
    const auto isFrontmost = [&] {
      const auto frontmost = liveDesktop().workspace().frontmostApplication();
      return frontmost && frontmost->processIdentifier == program.pid();
    };
    if (program.pid() <= 0 ||
        !waitFor([&] { return isFrontmost() && isTextFieldFocused(program.pid(), target); },
                 std::chrono::seconds(target == Target::browser ? 120 : 60))) {
      state.SkipWithError("the program's text field never showed in front");
      return;
    }
    Quillo::AnswerTyper typer;
    typer.setFrontmostPid(program.pid());
    // Inline answers a line the person has just typed into the field, so the program is reading keys by
    // then. A window that has only just opened may not be yet, though it reports its field focused: type
    // into it until it shows something, and take that as the person's line.
    const bool isReading = waitFor(
        [&] {
          typer.typeText(".");
          return waitFor([&] { return !focusedText(program.pid()).empty(); }, std::chrono::seconds(1));
        },
        std::chrono::seconds(60));
    if (!isReading) {
      state.SkipWithError("the program's text field never showed a key typed");
      return;
    }
    // A key typed before the first showed may still be on its way.
    std::string shown = focusedText(program.pid());
    waitFor([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      const std::string before = std::exchange(shown, focusedText(program.pid()));
      return before == shown;
    });
    const std::string expected = shown + text;
    const auto start = Clock::now();
    for (const auto& piece : pieces) typer.typeText(piece);
    const auto typed = Clock::now();
    const bool isExact = waitFor([&] { return focusedText(program.pid()) == expected; });
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    const double characters = static_cast<double>(foundation::utf16Length(text));
    state.counters["characters_per_second"] = characters / seconds;
    state.counters["keys_sent_seconds"] = std::chrono::duration<double>(typed - start).count();
    state.counters["exact"] = isExact ? 1 : 0;
    if (!isExact) {
      auto& accessibility = liveDesktop().accessibility();
      const auto focused = accessibility.focusedElementId(program.pid());
      const auto element = focused ? accessibility.element(program.pid(), *focused) : std::nullopt;
      state.SkipWithError(("read back differs (focused: " + (element ? element->role : std::string("none")) +
                           (isFrontmost() ? ", in front" : ", not in front") +
                           "): " + focusedText(program.pid()))
                              .c_str());
    }
  }
  // A browser's helper processes may still be writing into its profile as it goes.
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

const char* const kTargetNames[] = {"mousepad", "chromium_textarea", "zenity_entry"};

void registerAll() {
  for (int target = 0; target < 3; ++target) {
    for (int layout = 0; layout < 3; ++layout) {
      static const char* const layouts[] = {"us", "de", "ru"};
      benchmark::RegisterBenchmark(
          (std::string("InlineTyping/") + kTargetNames[target] + "/" + layouts[layout]).c_str(),
          typeThousandCharacters)
          ->Args({target, layout})
          ->Iterations(1)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
    }
  }
}

const bool kRegistered = (registerAll(), true);

}  // namespace
