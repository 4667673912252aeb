// The Global window on the live desktop as a person meets it: opened as its hot key opens it, a bar without
// the window manager's title bar and without an entry in the task bar, standing above the other windows; a
// long reply shown below the bar in an answer area that grows downwards from the bar's place, as far as
// the screen's bottom, and scrolls with the wheel until the reply's last line shows on the screen. Opened
// over another program, the bar takes what the person types while that program stays the active one,
// until the hot key or a click into the program closes it.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "KeyboardShortcuts/registry.h"
#include "KeyboardShortcuts/shortcut.h"
#include "Quillo/app/shortcut_names.h"
#include "Quillo/global/spotlight_window_controller.h"
#include "platform/appkit/application.h"
#include "platform/ui/hosting.h"
#include "platform/ui/inspector.h"
#include "tests/Quillo/app/app_world.h"
#include "tests/platform/desktop/x11/application/live_application_fixture.h"
#include "tests/platform/desktop/x11/live_desktop_fixture.h"
#include "tests/support/chat_stream.h"
#include "tests/support/live/live_session.h"
#include "tests/support/live/x_person.h"
#include "tests/support/loopback_server.h"

// Xlib's macros (None, Bool, Status) clash with names above: it comes last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

using testsupport::live::FixtureProgram;
using testsupport::live::serveUntil;
namespace q = ui::testing;

// Ctrl+Alt+G.
const KeyboardShortcuts::Shortcut kControlOptionG(5, 0x1800);

// A reply of about 3 KB: numbered lines of text, the last of them saying so.
std::vector<std::string> longReply() {
  std::vector<std::string> pieces;
  for (int line = 1; line <= 40; ++line)
    pieces.push_back("Line " + std::to_string(line) + " of the answer, long enough to be read.\n");
  pieces.push_back("This is the last line.");
  return pieces;
}

std::string joined(const std::vector<std::string>& pieces) {
  std::string text;
  for (const auto& piece : pieces) text += piece;
  return text;
}

// An X property of a window as a list of atoms' names (empty when the window has none).
std::vector<std::string> atomNames(Display* display, ::Window window, const char* property) {
  std::vector<std::string> names;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, 64, False, XA_ATOM, &type,
                         &format, &count, &after, &data) == Success &&
      data != nullptr) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count; ++i) {
      char* name = XGetAtomName(display, atoms[i]);
      if (name != nullptr) {
        names.emplace_back(name);
        XFree(name);
      }
    }
  }
  if (data != nullptr) XFree(data);
  return names;
}

// How many pixels of a part of a shown window (a rectangle of its content) the screen shows in ink: dark
// enough to be text on the light answer area.
int inkPixelsIn(const desktop::x11::GtkWindowPresenter& shown, foundation::Rect part) {
  constexpr int kInk = 0x80;
  const auto origin = testsupport::live::contentOrigin(shown);
  GdkPixbuf* screen =
      gdk_pixbuf_get_from_window(gdk_get_default_root_window(), static_cast<int>(origin.x + part.minX()),
                                 static_cast<int>(origin.y + part.minY()), static_cast<int>(part.width()),
                                 static_cast<int>(part.height()));
  if (screen == nullptr) return -1;
  const int stride = gdk_pixbuf_get_rowstride(screen);
  const int channels = gdk_pixbuf_get_n_channels(screen);
  const guchar* pixels = gdk_pixbuf_get_pixels(screen);
  int ink = 0;
  for (int y = 0; y < gdk_pixbuf_get_height(screen); ++y) {
    for (int x = 0; x < gdk_pixbuf_get_width(screen); ++x) {
      const guchar* pixel = pixels + y * stride + x * channels;
      if (pixel[0] < kInk && pixel[1] < kInk && pixel[2] < kInk) ++ink;
    }
  }
  g_object_unref(screen);
  return ink;
}

// One whole-number X property of a window (a window's id or a process id), when it has one.
std::optional<unsigned long> numberProperty(Display* display, ::Window window, const char* property,
                                            Atom type) {
  Atom actualType = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::optional<unsigned long> number;
  if (XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, 1, False, type,
                         &actualType, &format, &count, &after, &data) == Success &&
      data != nullptr && count == 1)
    number = *reinterpret_cast<const unsigned long*>(data);
  if (data != nullptr) XFree(data);
  return number;
}

// The window the window manager names active (_NET_ACTIVE_WINDOW on the root window), 0 for none.
::Window activeWindow(Display* display) {
  return numberProperty(display, DefaultRootWindow(display), "_NET_ACTIVE_WINDOW", XA_WINDOW).value_or(0);
}

// The process a window says it belongs to (_NET_WM_PID), 0 when it does not say.
pid_t processOf(Display* display, ::Window window) {
  if (window == 0) return 0;
  return static_cast<pid_t>(numberProperty(display, window, "_NET_WM_PID", XA_CARDINAL).value_or(0));
}

// The bottom edge of the screen's work area (what the task bars and trays along the edges leave), in
// pixels from the display's top; the display's height when the window manager names none.
int workAreaBottom(Display* display) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  int bottom = DisplayHeight(display, DefaultScreen(display));
  if (XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_WORKAREA", False), 0,
                         4, False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
      data != nullptr && count == 4) {
    const auto* area = reinterpret_cast<const long*>(data);  // x, y, width, height of the first desktop
    bottom = static_cast<int>(area[1] + area[3]);
  }
  if (data != nullptr) XFree(data);
  return bottom;
}

// The colour the screen shows at a point of a shown window's content, as 0xRRGGBB.
std::uint32_t screenColourAt(const desktop::x11::GtkWindowPresenter& shown, foundation::Point point) {
  const auto origin = testsupport::live::contentOrigin(shown);
  GdkPixbuf* screen =
      gdk_pixbuf_get_from_window(gdk_get_default_root_window(), static_cast<int>(origin.x + point.x),
                                 static_cast<int>(origin.y + point.y), 1, 1);
  if (screen == nullptr) return 0xFFFFFFFF;
  const guchar* pixel = gdk_pixbuf_get_pixels(screen);
  const std::uint32_t colour = (pixel[0] << 16) | (pixel[1] << 8) | pixel[2];
  g_object_unref(screen);
  return colour;
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

class LiveGlobalWindow : public testsupport::live::LiveApplicationTest {
 protected:
  void SetUp() override {
    LiveApplicationTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(person.isConnected());
    display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
  }
  void TearDown() override {
    if (application) application->delegate()->closeSpotlightWindow();
    controller.reset();
    application.reset();
    LiveApplicationTest::TearDown();
  }

  // Launches the application and, once its main window has the focus, opens the Global window as its hot
  // key does; empty when it showed taking the keys, otherwise what went wrong.
  std::string openGlobalWindow() {
    application = std::make_unique<apptest::LaunchedApplication>();
    const auto delegate = application->delegate();
    if (!serveUntil([&] { return isActive("Quillo"); })) return "the main window never had the focus";
    // What the hot key's release does (the hot keys themselves have tests of their own).
    delegate->toggleSpotlightWindow();
    return globalWindowTakingTheKeys(*delegate);
  }

  // Waits until the Global window the person opened is on the display taking the keys; empty when it is,
  // otherwise what went wrong.
  std::string globalWindowTakingTheKeys(const Quillo::StatusBarDelegate& delegate) {
    if (!serveUntil([&] { return delegate.spotlightWindowController != nullptr; }))
      return "no Global window opened";
    controller =
        std::dynamic_pointer_cast<Quillo::SpotlightWindowController>(delegate.spotlightWindowController);
    shown = presenterOf(*controller->window());
    if (shown == nullptr) return "the Global window is not on the display";
    if (!serveUntil([&] { return shown->isHoldingKeyboard(); }))
      return "the Global window never took the keys";
    return "";
  }

  std::unique_ptr<q::Inspector> views() const {
    return std::make_unique<q::Inspector>(controller->hostingView());
  }
  std::string answer() const {
    auto inspector = views();
    return inspector->exists(q::type("ScrollView")) ? inspector->find(q::type("ScrollView")).text() : "";
  }

  // The window's place on the display (pixels, from the display's top-left corner).
  struct Placement {
    int x = 0, y = 0;
    unsigned width = 0, height = 0;
  };
  Placement placement() const {
    Placement place;
    const auto xWindow = static_cast<::Window>(shown->xWindow());
    ::Window child = 0;
    XTranslateCoordinates(display, xWindow, DefaultRootWindow(display), 0, 0, &place.x, &place.y, &child);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, xWindow, &attributes);
    place.width = static_cast<unsigned>(attributes.width);
    place.height = static_cast<unsigned>(attributes.height);
    return place;
  }

  Display* display = nullptr;
  testsupport::live::XPerson person;
  std::unique_ptr<apptest::LaunchedApplication> application;
  std::shared_ptr<Quillo::SpotlightWindowController> controller;
  desktop::x11::GtkWindowPresenter* shown = nullptr;
};

TEST_F(LiveGlobalWindow, IsAnUndecoratedBarOffTheTaskBarWhoseLongAnswerStaysOnScreenAndScrollsToItsEnd) {
  const auto reply = longReply();
  apptest::replyWith(reply);
  const std::string opened = openGlobalWindow();
  ASSERT_EQ(opened, "");

  // A bar of its own: no title bar or border from the window manager, no entry in the task bar or pager,
  // above the normal windows.
  const auto xWindow = static_cast<::Window>(shown->xWindow());
  ASSERT_TRUE(serveUntil([&] {
    const auto state = atomNames(display, xWindow, "_NET_WM_STATE");
    return contains(state, "_NET_WM_STATE_SKIP_TASKBAR") && contains(state, "_NET_WM_STATE_SKIP_PAGER") &&
           contains(state, "_NET_WM_STATE_ABOVE");
  })) << testing::PrintToString(atomNames(display, xWindow, "_NET_WM_STATE"));
  ASSERT_TRUE(serveUntil([&] {
    const auto extents = testsupport::live::frameExtents(*shown);
    return extents && *extents == std::vector<long>{0, 0, 0, 0};
  }));
  const Placement bar = placement();
  EXPECT_EQ(bar.width, 650u);
  EXPECT_EQ(bar.height, 60u);

  // The question typed into the field and sent with Return.
  for (const char* key : {"h", "i", "Return"}) person.pressCombination({}, key);
  ASSERT_TRUE(serveUntil([&] { return answer() == joined(reply); })) << answer();

  // The answer below the bar, 500 points at most, the window grown downwards with it from where the bar
  // stood, as far as the screen's bottom: the answer area takes what is left.
  const int screenWidth = DisplayWidth(display, DefaultScreen(display));
  const int bottom = workAreaBottom(display);
  const unsigned tallest = static_cast<unsigned>(std::min(60 + 500 + 5, bottom - bar.y));
  ASSERT_TRUE(serveUntil([&] { return placement().height == tallest; })) << placement().height;
  const Placement grown = placement();
  EXPECT_EQ(std::pair(grown.x, grown.y), std::pair(bar.x, bar.y));
  EXPECT_LE(grown.x + static_cast<int>(grown.width), screenWidth);
  EXPECT_LE(grown.y + static_cast<int>(grown.height), bottom);

  auto inspector = views();
  const auto scroll = inspector->find(q::type("ScrollView"));
  const auto area = controller->hostingView()->visibleFrame(scroll.node());
  ASSERT_TRUE(area);
  EXPECT_EQ(*area, foundation::Rect(5, 60, 640, tallest - 60 - 5));

  // Nothing runs across the window: the field is bare text on the bar, and the answer's fill lies behind
  // the whole answer, its left margin one colour from the area's top to its bottom.
  ASSERT_TRUE(testsupport::live::drawAgainAndWait(*shown));
  const auto field = *controller->hostingView()->drawnFrame(inspector->find(q::type("TextField")).node());
  const auto barColour = screenColourAt(*shown, {2, field.minY() + 2});
  for (double x = field.minX(); x < field.maxX(); x += 20)
    EXPECT_EQ(screenColourAt(*shown, {x, field.minY() + 2}), barColour) << x;
  const auto fill = screenColourAt(*shown, {area->minX() + 8, area->minY() + 4});
  EXPECT_NE(fill, screenColourAt(*shown, {2, area->midY()}));
  for (double y = area->minY() + 4; y < area->maxY() - 4; y += 10)
    EXPECT_EQ(screenColourAt(*shown, {area->minX() + 8, y}), fill) << y;

  // The wheel turned over the answer, a few notches at a time as a person turns it, until the last line
  // is in sight.
  const auto text = inspector->find(q::text(joined(reply)));
  auto isLastLineInSight = [&] {
    const auto drawn = controller->hostingView()->drawnFrame(text.node());
    return drawn && drawn->maxY() <= area->maxY() && drawn->maxY() > area->minY();
  };
  EXPECT_FALSE(isLastLineInSight());
  const auto origin = testsupport::live::contentOrigin(*shown);
  const auto wheelTurned = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!isLastLineInSight() && std::chrono::steady_clock::now() < wheelTurned) {
    testsupport::live::turnWheelAt(static_cast<int>(origin.x + area->midX()),
                                   static_cast<int>(origin.y + area->midY()), 5);
    serveUntil(isLastLineInSight, std::chrono::milliseconds(200));
  }
  ASSERT_TRUE(isLastLineInSight());
  // On the screen: the last line written where the layout puts it, nothing but the area's margin below it.
  ASSERT_TRUE(testsupport::live::drawAgainAndWait(*shown));
  const auto drawn = *controller->hostingView()->drawnFrame(text.node());
  constexpr double kLine = 20;
  EXPECT_GT(inkPixelsIn(*shown, {drawn.minX(), drawn.maxY() - kLine, drawn.width(), kLine}), 0);
  EXPECT_EQ(
      inkPixelsIn(*shown, {area->minX(), drawn.maxY() + 1, area->width(), area->maxY() - drawn.maxY() - 1}),
      0);
}

TEST_F(LiveGlobalWindow, TakesWhatThePersonTypesWhileTheProgramTheyWorkInStaysTheActiveOne) {
  const std::vector<std::string> reply{"Hello from the service."};
  apptest::replyWith(reply);
  application = std::make_unique<apptest::LaunchedApplication>();
  const auto delegate = application->delegate();
  ASSERT_TRUE(serveUntil([&] { return isActive("Quillo"); }));
  KeyboardShortcuts::storeShortcut(kControlOptionG, Quillo::ShortcutNames::showSpotlight);

  // The person works in another program: its window is the active one.
  FixtureProgram editor({QUILLO_FIXTURE_TEXT_EDITOR, "--focus", "entry"});
  ASSERT_TRUE(editor.waitForOutput("ready")) << editor.output();
  ::Window editorWindow = 0;
  ASSERT_TRUE(serveUntil([&] {
    editorWindow = activeWindow(display);
    return processOf(display, editorWindow) == editor.pid();
  }));

  // The hot key opens the bar over it; what the person types goes into the bar's field and is sent.
  person.pressCombination({"Control_L", "Alt_L"}, "g");
  ASSERT_EQ(globalWindowTakingTheKeys(*delegate), "");
  for (const char* key : {"h", "i", "Return"}) person.pressCombination({}, key);
  ASSERT_TRUE(serveUntil([&] { return answer() == joined(reply); })) << answer();
  // The other program stayed the active one, and none of the keys reached it.
  EXPECT_EQ(activeWindow(display), editorWindow);
  EXPECT_EQ(editor.output().find("text: h"), std::string::npos) << editor.output();

  // The hot key again closes the bar.
  person.pressCombination({"Control_L", "Alt_L"}, "g");
  ASSERT_TRUE(serveUntil([&] { return delegate->spotlightWindowController == nullptr; }));
  controller.reset();
  shown = nullptr;

  // Opened once more, a click into the other program's window closes it, and the keys go there again.
  person.pressCombination({"Control_L", "Alt_L"}, "g");
  ASSERT_TRUE(serveUntil([&] { return delegate->spotlightWindowController != nullptr; }));
  auto* reopened = presenterOf(*delegate->spotlightWindowController->window());
  ASSERT_NE(reopened, nullptr);
  ASSERT_TRUE(serveUntil([&] { return reopened->isHoldingKeyboard(); }));
  EXPECT_EQ(activeWindow(display), editorWindow);
  int editorX = 0, editorY = 0;
  ::Window child = 0;
  XTranslateCoordinates(display, editorWindow, DefaultRootWindow(display), 0, 0, &editorX, &editorY, &child);
  person.click(editorX + 20, editorY + 20);
  ASSERT_TRUE(serveUntil([&] { return delegate->spotlightWindowController == nullptr; }));
  person.pressCombination({}, "x");
  EXPECT_TRUE(editor.waitForOutput("text: x")) << editor.output();
  EXPECT_EQ(activeWindow(display), editorWindow);
}

enum class AnswerKind { shortOne, longOne, streamedSlowly, afterAWait };
struct AnswerCase {
  const char* name;
  AnswerKind kind;
  std::vector<std::string> pieces;
};

// Each kind of answer ten times over, in a session of its own.
class LiveGlobalWindowAnswers : public LiveGlobalWindow, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(LiveGlobalWindowAnswers, KeepsItsTopLeftPlaceWhileTheAnswerArrives) {
  using Kind = AnswerKind;
  const AnswerCase& c = GetParam();
  application = std::make_unique<apptest::LaunchedApplication>();
  const auto delegate = application->delegate();
  ASSERT_TRUE(serveUntil([&] { return isActive("Quillo"); }));
  std::optional<std::pair<int, int>> firstPlace;
  for (int round = 1; round <= 10; ++round) {
    SCOPED_TRACE(std::string(c.name) + ", answer " + std::to_string(round));
    // Each piece of the body goes out when the test lets it: the chunks of the answer, then the end.
    auto gate = std::make_shared<testsupport::PieceGate>();
    std::vector<std::string> body;
    for (const auto& piece : c.pieces) body.push_back(testsupport::chunkLine(piece));
    body.push_back("data: [DONE]\n\n");
    if (c.kind == Kind::shortOne || c.kind == Kind::longOne) gate->open();
    apptest::remoteServices().reply(
        "POST", "/v1/chat/completions",
        testsupport::ScriptedReply::inPieces(body, gate, testsupport::ScriptedReply::Framing::chunked));

    delegate->toggleSpotlightWindow();
    ASSERT_EQ(globalWindowTakingTheKeys(*delegate), "");
    const Placement bar = placement();
    if (!firstPlace) firstPlace = std::pair(bar.x, bar.y);
    EXPECT_EQ(std::pair(bar.x, bar.y), *firstPlace);
    // Wherever it grows to, its top-left corner stays and its bottom is on the screen.
    const auto keepsItsPlace = [&] {
      const Placement now = placement();
      EXPECT_EQ(std::pair(now.x, now.y), std::pair(bar.x, bar.y)) << now.height;
      EXPECT_LE(now.y + static_cast<int>(now.height), workAreaBottom(display)) << now.height;
    };

    const auto askedBefore = apptest::remoteServices().requests().size();
    for (const char* key : {"h", "i", "Return"}) person.pressCombination({}, key);
    std::string shownSoFar;
    if (c.kind == Kind::afterAWait) {
      // The question has reached the service, which takes its time; the bar waits where it is.
      ASSERT_TRUE(serveUntil([&] { return apptest::remoteServices().requests().size() > askedBefore; }));
      ASSERT_TRUE(testsupport::live::drawAgainAndWait(*shown));
      keepsItsPlace();
      gate->open();
    } else if (c.kind == Kind::streamedSlowly) {
      for (const auto& piece : c.pieces) {
        gate->release();
        shownSoFar += piece;
        ASSERT_TRUE(serveUntil([&] { return answer() == shownSoFar; })) << answer();
        ASSERT_TRUE(testsupport::live::drawAgainAndWait(*shown));
        keepsItsPlace();
      }
      gate->open();
    }
    ASSERT_TRUE(serveUntil([&] { return answer() == joined(c.pieces); })) << answer();
    ASSERT_TRUE(testsupport::live::drawAgainAndWait(*shown));
    ASSERT_TRUE(serveUntil([&] { return placement().height > bar.height; }));
    if (c.kind == Kind::longOne) {
      // Grown as far as it goes: the whole answer, or down to the screen's bottom.
      const auto tallest = static_cast<unsigned>(std::min(60 + 500 + 5, workAreaBottom(display) - bar.y));
      ASSERT_TRUE(serveUntil([&] { return placement().height == tallest; })) << placement().height;
    }
    keepsItsPlace();

    delegate->toggleSpotlightWindow();
    ASSERT_TRUE(serveUntil([&] { return delegate->spotlightWindowController == nullptr; }));
    controller.reset();
    shown = nullptr;
  }
}

// The case's name in the test's name, and wherever the case is printed.
std::string answerKindName(const AnswerCase& answer) {
  constexpr const char* kNames[] = {"AShortOne", "ALongOne", "OneStreamedSlowly", "OneAfterAWait"};
  return kNames[static_cast<int>(answer.kind)];
}
void PrintTo(const AnswerCase& answer, std::ostream* out) { *out << answerKindName(answer); }

INSTANTIATE_TEST_SUITE_P(
    EveryKind, LiveGlobalWindowAnswers,
    ::testing::Values(
        AnswerCase{"a short answer", AnswerKind::shortOne, {"Yes."}},
        AnswerCase{"a long answer reaching the screen's bottom", AnswerKind::longOne, longReply()},
        AnswerCase{
            "an answer streamed slowly", AnswerKind::streamedSlowly, {"One ", "word ", "at ", "a ", "time."}},
        AnswerCase{"an answer after a wait", AnswerKind::afterAWait, {"Here ", "it is."}}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return answerKindName(info.param); });

}  // namespace
