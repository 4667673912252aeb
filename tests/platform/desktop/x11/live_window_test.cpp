// Application windows on the X display: drawn by the renderer exactly as its offscreen image, and the
// person's clicks and typing (through the X server, as a person's) reach the views.
#include <gtk/gtk.h>

#include <cstdlib>
#include <memory>
#include <vector>
#include <string>

#include "platform/appkit/controls.h"
#include "platform/appkit/event_monitor.h"
#include "platform/appkit/key_codes.h"
#include "platform/appkit/styled_window.h"
#include "platform/desktop/x11/gtk_window.h"
#include "platform/desktop/x11/keys.h"
#include "platform/foundation/notification_center.h"
#include "platform/render/pango_text_measurer.h"
#include "platform/render/renderer.h"
#include "platform/ui/state.h"
#include "platform/ui/views.h"
#include "platform/ui/window_host.h"
#include "tests/platform/desktop/x11/live_desktop_fixture.h"
#include "tests/support/live/x_person.h"

// Xlib's macros (None, Bool, Status) clash with names above: it comes last.
#include <X11/keysym.h>
#include <gdk/gdkx.h>

namespace {

using namespace ui;
using desktop::x11::GtkWindowPresenter;
using desktop::x11::WindowChrome;
using testsupport::live::differingPixels;
using testsupport::live::drawAgainAndWait;
using testsupport::live::HeldKey;
using testsupport::live::LiveDesktopTest;
using testsupport::live::pressKey;
using testsupport::live::serveUntil;
using ui::testing::button;
using ui::testing::text;
using ui::testing::textField;
using ui::testing::WindowHost;

// A form with colours, text, a field and a button that counts its clicks.
class Form final : public View {
 public:
  // The body is rebuilt from the two State fields each time it is evaluated, and its last text
  // reads both. For example, one click after typing Qui gives "1 clicks, name Qui", which the
  // click test waits for.
  AnyView body() const override {
    // The Count closure captures this local by value rather than reaching the member through this,
    // and increments it by one on each press.
    auto clicks = clicks_;
    return VStack(HorizontalAlignment::leading, 8,
                  HStack(VerticalAlignment::center, 0, AnyView(Color(1, 0, 0)).frame(40, 30),
                         AnyView(Color(0, 0.5, 1)).frame(40, 30)),
                  Text::verbatim("Quillo draws this line"), TextField("Name", name_.binding()),
                  Button("Count", [clicks] { clicks.set(*clicks + 1); }),
                  Text::verbatim(std::to_string(*clicks_) + " clicks, name " + *name_))
        .padding(12);
  }
  // This is bound to the TextField named Name. It starts empty, so before any typing the last line
  // reads "0 clicks, name ".
  State<std::string> name_{""};
  State<int> clicks_{0};
};

// Keeps a host and its GTK presenter together for the length of a test. The presenter is declared
// after the host, so it is destroyed first, before the host whose window it was built on.
struct ShownWindow {
  std::unique_ptr<WindowHost> host;
  std::unique_ptr<GtkWindowPresenter> presenter;
};

// Each test calls show once. The click helper and the test bodies then reach the window through
// the shown field.
class LiveWindows : public LiveDesktopTest {
 protected:
  // Shows the form in a titled window and waits until it is on the screen and drawn.
  void show(AnyView view, foundation::Size size = {320, 220}) {
    shown.host =
        std::make_unique<WindowHost>(std::move(view), size, std::make_shared<render::PangoTextMeasurer>());
    // The title and frame are set on the host's window before the presenter is built from it, so
    // the presenter starts from those values.
    shown.host->window().setTitle("Live form");
    // The frame puts the window's origin at 100,400 with the requested size, which is 320 by 220
    // when no size is given.
    shown.host->window().setFrame(foundation::Rect(foundation::Point{100, 400}, size));
    shown.presenter = std::make_unique<GtkWindowPresenter>(shown.host->windowPointer());
    shown.presenter->show();
    // Waits for two things: the GTK widget must be mapped and the window must be key, because the
    // keys the tests type go to the key window.
    ASSERT_TRUE(serveUntil([&] {
      return gtk_widget_get_mapped(shown.presenter->widget()) && shown.presenter->window()->isKeyWindow();
    }));
    // Drawn once more, so the window manager has placed it where the pointer will find it.
    ASSERT_TRUE(drawAgainAndWait(*shown.presenter));
  }

  // Turns a point in window coordinates into a point on the screen by adding the content origin.
  // For example, an origin of 100,430 and a point of 40.7,20 give a click at 140,450, because the
  // casts drop the fractions.
  void click(foundation::Point pointInWindow) {
    const auto origin = testsupport::live::contentOrigin(*shown.presenter);
    testsupport::live::clickAt(static_cast<int>(origin.x + pointInWindow.x),
                               static_cast<int>(origin.y + pointInWindow.y));
  }

  ShownWindow shown;
};

// The host is settled and the window drawn once more before the comparison, so the screen and the
// renderer's image show the same state. No pixel may differ, and the window must be backed by a
// nonzero X window.
TEST_F(LiveWindows, AWindowOnTheScreenLooksAsTheRenderersOffscreenImage) {
  show(Form());
  shown.host->settle();
  ASSERT_TRUE(drawAgainAndWait(*shown.presenter));
  EXPECT_EQ(differingPixels(*shown.presenter), 0);
  EXPECT_TRUE(shown.presenter->isShown());
  EXPECT_NE(shown.presenter->xWindow(), 0u);
}

TEST_F(LiveWindows, ClicksAndTypingReachTheViewsAndTheScreenShowsTheResult) {
  show(Form());
  auto& host = *shown.host;
  // Frames come from the host's layout in window coordinates, and click turns them into screen
  // coordinates.
  const auto field = host.frame(textField("Name"));
  click({field.midX(), field.midY()});
  // Typing starts only after the field has focus; keys sent earlier would not reach the field.
  ASSERT_TRUE(serveUntil([&] { return host.hasFocus(textField("Name")); }));
  // Shift is held for the first key so the name becomes "Qui", with a capital Q.
  pressKey(XK_q, HeldKey::shift);
  pressKey(XK_u);
  pressKey(XK_i);
  const auto countButton = host.frame(button("Count"));
  click({countButton.midX(), countButton.midY()});
  // The wait calls settle on each pass so the body is evaluated again after the events arrive. If
  // the text never appears, dump prints the view tree.
  ASSERT_TRUE(serveUntil([&] {
    host.settle();
    return host.exists(text("1 clicks, name Qui"));
  })) << host.dump();
  // Near each end of the button, on its bezel's rim where the screen shows it, a click counts as well.
  const auto picture = render::Renderer().draw(host.window());
  // One point in from the left edge and two in from the right. These two extra clicks take the
  // count from 1 to 3.
  for (const double x : {countButton.minX() + 1, countButton.maxX() - 2}) {
    const auto pixel = picture.pixel(static_cast<int>(x), static_cast<int>(countButton.midY()));
    EXPECT_NE(pixel,
              picture.pixel(static_cast<int>(countButton.minX()) - 3, static_cast<int>(countButton.midY())))
        << "no bezel drawn at " << x;
    click({x, countButton.midY()});
  }
  ASSERT_TRUE(serveUntil([&] {
    host.settle();
    return host.exists(text("3 clicks, name Qui"));
  })) << host.dump();
  shown.host->settle();
  ASSERT_TRUE(drawAgainAndWait(*shown.presenter));
  EXPECT_EQ(differingPixels(*shown.presenter), 0);
}

// Sixty lines are much taller than the 220-point window, so the scroll view has room to move both
// ways.
TEST_F(LiveWindows, TurningTheWheelOverAScrollViewScrollsItAndTheScreenShowsIt) {
  std::vector<AnyView> lines;
  for (int i = 1; i <= 60; ++i) lines.push_back(Text::verbatim("Line " + std::to_string(i)));
  show(ScrollView(VStack(HorizontalAlignment::leading, 4.0, lines)));
  auto& host = *shown.host;
  // Finds the platform ScrollView behind the ui one. The cast yields null if the view found is of
  // another kind, and the assert stops the test there.
  auto scroll =
      std::dynamic_pointer_cast<appkit::ScrollView>(host.platformView(host.find(ui::testing::type("ScrollView"))));
  ASSERT_NE(scroll, nullptr);
  const auto origin = testsupport::live::contentOrigin(*shown.presenter);
  // Turns the wheel three notches at 100,100 inside the content. The bounds origin's y rising
  // above 0 shows that the view scrolled.
  testsupport::live::turnWheelAt(static_cast<int>(origin.x + 100), static_cast<int>(origin.y + 100), 3);
  ASSERT_TRUE(serveUntil([&] { return scroll->contentView()->bounds().origin.y > 0; }));
  // Waits until GTK has no events pending, so every notch has been applied before the position is
  // recorded.
  ASSERT_TRUE(serveUntil([&] { return !gtk_events_pending(); }));
  const double down = scroll->contentView()->bounds().origin.y;
  // One notch the other way must bring y below the recorded value.
  testsupport::live::turnWheelAt(static_cast<int>(origin.x + 100), static_cast<int>(origin.y + 100), -1);
  ASSERT_TRUE(serveUntil([&] { return scroll->contentView()->bounds().origin.y < down; }));
  host.settle();
  ASSERT_TRUE(drawAgainAndWait(*shown.presenter));
  EXPECT_EQ(differingPixels(*shown.presenter), 0);
}

TEST_F(LiveWindows, KeyEquivalentsAnswerToCtrl) {
  show(Form());
  std::vector<appkit::Event> seen;
  // The monitor sees every keyDown and returns the event unchanged, so normal handling goes on.
  auto monitor = appkit::addLocalMonitorForEvents(appkit::EventTypeMask::of(appkit::EventType::keyDown),
                                                  [&](const appkit::Event& event) {
                                                    seen.push_back(event);
                                                    return std::optional<appkit::Event>(event);
                                                  });
  pressKey(XK_q, HeldKey::control);
  ASSERT_TRUE(serveUntil([&] { return !seen.empty(); }));
  // The monitor is removed before the checks, so it cannot outlive the seen vector it captures by
  // reference.
  appkit::removeMonitor(monitor);
  EXPECT_EQ(seen[0].keyCode(), 12);  // the platform's Q
  // Ctrl held on the X side must arrive as command in the application's flags.
  EXPECT_EQ(seen[0].modifierFlags(), appkit::ModifierFlags::command);
  EXPECT_EQ(seen[0].charactersIgnoringModifiers(), "q");
}

TEST_F(LiveWindows, AKeyboardGrabLeavesTheKeyWindowKey) {
  show(Form());
  int resignations = 0;
  // Counts each time the presenter's window stops being key. A grab that took key status away
  // would make this nonzero.
  auto observer = foundation::NotificationCenter::defaultCenter().addObserver(
      appkit::Window::didResignKeyNotification, shown.presenter->window().get(), nullptr,
      [&](const foundation::Notification&) { ++resignations; });
  // Another program's global hot key: while it is held, that program has the keyboard.
  testsupport::live::XPerson person;
  ASSERT_TRUE(person.isConnected());
  // A second X connection grabs Ctrl+Alt+K and then presses it, as another program's hot key would
  // be.
  ASSERT_TRUE(person.grabCombination({"Control_L", "Alt_L"}, "k"));
  person.pressCombination({"Control_L", "Alt_L"}, "k");
  // Every event the X server sent about the press has arrived once a round trip has.
  gdk_display_sync(gdk_display_get_default());
  ASSERT_TRUE(serveUntil([] { return !gtk_events_pending(); }));
  EXPECT_EQ(resignations, 0);
  EXPECT_TRUE(shown.presenter->window()->isKeyWindow());
  // The grab is released so the keyboard goes back to the display's usual routing for later tests.
  person.ungrabCombination({"Control_L", "Alt_L"}, "k");
}

TEST(LiveWindowChrome, FollowsTheWindowsStyleLevelAndCollectionBehaviour) {
  using appkit::StyledWindow;
  auto panel =
      std::make_shared<StyledWindow>(foundation::Rect(0, 0, 100, 100), StyledWindow::StyleMask::borderless,
                                     StyledWindow::BackingStoreType::buffered, false);
  panel->setLevel(StyledWindow::Level::floating);
  panel->setCollectionBehavior(StyledWindow::CollectionBehavior::canJoinAllSpaces);
  panel->setIgnoresMouseEvents(true);
  // WindowChrome::of reads the window's style mask, level, collection behaviour and mouse flag
  // into the booleans checked below.
  const auto chrome = WindowChrome::of(*panel);
  EXPECT_FALSE(chrome.isTitled);
  EXPECT_TRUE(chrome.keepsAbove);
  EXPECT_TRUE(chrome.isSticky);
  EXPECT_TRUE(chrome.ignoresMouseEvents);
  EXPECT_TRUE(chrome.skipsTaskbar);
  EXPECT_FALSE(chrome.acceptsFocus);  // borderless windows take no keyboard focus
  EXPECT_FALSE(chrome.isPopUp);

  // A borderless panel above the menus is no menu: the window manager places it and it keeps no grab.
  panel->setLevel(StyledWindow::Level::screenSaver);
  // Raising the level to screenSaver still gives no pop-up.
  EXPECT_FALSE(WindowChrome::of(*panel).isPopUp);

  appkit::Window plain;
  // A window with default settings gives a default-constructed WindowChrome.
  EXPECT_EQ(WindowChrome::of(plain), WindowChrome{});
}

TEST(LiveKeys, KeysKeepTheirPlacesAndModifiersFollowTheTable) {
  // Linux input codes plus 8: Q, A, Return, Escape, the left arrow, F1.
  EXPECT_EQ(desktop::x11::virtualKeyCode(16 + 8), 12);
  EXPECT_EQ(desktop::x11::virtualKeyCode(30 + 8), 0);
  EXPECT_EQ(desktop::x11::virtualKeyCode(28 + 8), appkit::KeyCode::returnKey);
  EXPECT_EQ(desktop::x11::virtualKeyCode(1 + 8), appkit::KeyCode::escape);
  EXPECT_EQ(desktop::x11::virtualKeyCode(105 + 8), appkit::KeyCode::leftArrow);
  EXPECT_EQ(desktop::x11::virtualKeyCode(59 + 8), 122);
  // Code 3 is below the first X keycode of 8, so it has no virtual code.
  EXPECT_EQ(desktop::x11::virtualKeyCode(3), std::nullopt);
  // Every X code from 8 to 255 that maps must map back to itself. This means no two X codes share
  // a virtual code.
  for (std::uint32_t code = 8; code < 256; ++code) {
    if (auto virtualCode = desktop::x11::virtualKeyCode(code)) {
      EXPECT_EQ(desktop::x11::xKeyCode(*virtualCode), code);
    }
  }

  using appkit::ModifierFlags;
  // Application flags swap the modifiers: Ctrl becomes command, Super becomes control, and Alt
  // (MOD1) becomes option.
  EXPECT_EQ(desktop::x11::applicationModifiers(GDK_CONTROL_MASK), ModifierFlags::command);
  EXPECT_EQ(desktop::x11::applicationModifiers(static_cast<GdkModifierType>(GDK_MOD1_MASK | GDK_SHIFT_MASK)),
            ModifierFlags::option | ModifierFlags::shift);
  EXPECT_EQ(desktop::x11::applicationModifiers(GDK_SUPER_MASK), ModifierFlags::control);
  // Hot keys keep what was recorded: command is Super, control is Ctrl.
  EXPECT_EQ(desktop::x11::hotKeyModifiers(ModifierFlags::command), GDK_MOD4_MASK);
  EXPECT_EQ(desktop::x11::hotKeyModifiers(ModifierFlags::control | ModifierFlags::option),
            static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_MOD1_MASK));
  EXPECT_EQ(desktop::x11::hotKeyModifierFlags(static_cast<GdkModifierType>(GDK_MOD4_MASK | GDK_CONTROL_MASK)),
            ModifierFlags::command | ModifierFlags::control);
  EXPECT_EQ(desktop::x11::charactersOfKey(GDK_KEY_Left), appkit::SpecialKey::leftArrow.characters());
  // Ordinary keysyms yield their UTF-8 text, and special keys yield the platform's special-key
  // characters.
  EXPECT_EQ(desktop::x11::charactersOfKey(GDK_KEY_eacute), "é");
}

}  // namespace
