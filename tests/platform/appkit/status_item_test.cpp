/*
 * Tests the menu-bar status item, popovers anchored to its button, the popover placement function
 * and the two SVG size readers. Status-item and popover tests use the DesktopTest fixture. Each
 * creates an item through the system status bar, then either reads back what the fixture's
 * headless status bar records under that item's number (frame, image, tooltip) or drives the item
 * with desktop clicks. Popover tests show a popover on the minY edge of the button's bounds and
 * compare the popover window's frame with the button window's frame. PopoverFrame, SvgDocumentSize
 * and SvgStatedSize are table-driven tests of free functions that use no fixture.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/appkit/image.h"
#include "platform/appkit/key_codes.h"
#include "platform/appkit/popover.h"
#include "platform/appkit/status_bar.h"
#include "platform/appkit/svg_stated_size.h"
#include "tests/platform/appkit/desktop_fixture.h"

namespace appkittest {
namespace {

using foundation::Rect;
using foundation::Size;

// Handles only the "togglePopover" action and returns false for any other, so a click counts here
// only if it delivers exactly that action.
class CountingDelegate : public appkit::ApplicationDelegate {
 public:
  bool performAction(std::string_view action) override {
    if (action != "togglePopover") return false;
    ++toggles;
    return true;
  }
  // Starts at zero and rises by one per handled "togglePopover".
  int toggles = 0;
};

// A view controller asking for a fixed size.
class SizedController : public appkit::ViewController {
 public:
  // An empty size means the controller asks for nothing, which leaves the popover's own content
  // size in force, as the test at the end of the popover cases shows.
  explicit SizedController(std::optional<Size> size) : size_(size) {}
  std::optional<Size> preferredContentSize() override { return size_; }

 private:
  std::optional<Size> size_;
};

using StatusItems = DesktopTest;
using Popovers = DesktopTest;

// A fresh item's record has neither image nor tooltip; both appear only after they are set on the
// button.
TEST_F(StatusItems, ButtonImageAndTooltipShowInTheMenuBar) {
  auto item = appkit::StatusBar::system().statusItem(appkit::StatusItem::variableLength);
  // The record is an optional copied out of the headless status bar, looked up by item number, so
  // it must be fetched again to see later changes.
  auto record = desktop.statusBar().item(item->itemNumber());
  ASSERT_TRUE(record.has_value());
  EXPECT_FALSE(record->image.has_value());
  EXPECT_FALSE(record->toolTip.has_value());
  auto image = appkit::Image::named("menubar");
  ASSERT_TRUE(image.has_value());
  image->setTemplate(true);
  item->button()->setImage(*image);
  item->button()->setToolTip("Open Quillo");
  // Fetched again because the earlier copy was taken before the image and tooltip were set.
  record = desktop.statusBar().item(item->itemNumber());
  ASSERT_TRUE(record->image.has_value());
  EXPECT_EQ(record->image->name, "menubar");
  EXPECT_EQ(record->image->path.filename(), "menubar.svg");
  EXPECT_TRUE(record->image->isTemplate);
  EXPECT_EQ(record->toolTip, "Open Quillo");
  // The menu bar lies at the top of the main screen; the item sits left of the system's items.
  EXPECT_EQ(record->frame.maxY(), 900);
  // The item is 22 high, and its right edge stops the status bar's default trailing inset short of
  // the 1440-wide screen.
  EXPECT_EQ(record->frame.height(), 22);
  EXPECT_EQ(record->frame.maxX(), 1440 - desktop::HeadlessStatusBar::defaultTrailingInset);
  // The button's window occupies exactly the record's frame, and its bounds start at the origin
  // with the same width and height.
  EXPECT_EQ(item->button()->window()->frame(), record->frame);
  EXPECT_EQ(item->button()->bounds(), Rect(0, 0, record->frame.width(), 22));
}

// An action set on the button, with no target, reaches the application delegate; the count of 1
// shows that only the middle click acted.
TEST_F(StatusItems, AClickSendsTheButtonsActionWithoutTargetToTheDelegate) {
  auto delegate = std::make_shared<CountingDelegate>();
  appkit::Application::shared().setDelegate(delegate);
  auto item = appkit::StatusBar::system().statusItem(appkit::StatusItem::variableLength);
  // The click returns true because the item exists, even though it has no action yet; compare the
  // false returned for a removed item below.
  EXPECT_TRUE(desktop.statusBar().click(item->itemNumber()));  // no action yet: nothing happens
  item->button()->setAction("togglePopover");
  desktop.statusBar().click(item->itemNumber());
  // A disabled button's click is swallowed, so this third click leaves the count at 1.
  item->button()->setEnabled(false);
  desktop.statusBar().click(item->itemNumber());
  EXPECT_EQ(delegate->toggles, 1);
}

// The item lives only as long as its last owner; when the block ends the record disappears and the
// number stops accepting clicks.
TEST_F(StatusItems, AnItemLeavesTheMenuBarWithItsLastOwner) {
  std::uint64_t number = 0;
  {
    auto item = appkit::StatusBar::system().statusItem(appkit::StatusItem::variableLength);
    number = item->itemNumber();
    // The fixture starts with no items, so this one item is the whole bar.
    EXPECT_EQ(desktop.statusBar().items().size(), 1u);
  }
  EXPECT_FALSE(desktop.statusBar().item(number).has_value());
  EXPECT_FALSE(desktop.statusBar().click(number));
}

// The content controller's preferred 500 by 700 wins over the popover's 400 by 650 content size.
TEST_F(Popovers, ShownBelowTheButtonAtTheSizeTheContentAsksFor) {
  // Far enough from the screen's right edge for the popover to stand centred below the button.
  desktop.statusBar().setTrailingInset(400);
  auto item = appkit::StatusBar::system().statusItem(appkit::StatusItem::variableLength);
  auto popover = appkit::Popover::make();
  popover->setContentSize({400, 650});
  popover->setContentViewController(std::make_shared<SizedController>(Size{500, 700}));
  const auto& button = *item->button();
  // minY places the popover below the button: its top edge meets the bottom of the button's
  // window, and it is centred on the button.
  popover->show(button.bounds(), button, appkit::RectEdge::minY);
  ASSERT_TRUE(popover->isShown());
  const Rect anchor = button.window()->frame();
  const Rect frame = popover->window()->frame();
  EXPECT_EQ(frame.size, (Size{500, 700}));
  EXPECT_EQ(frame.maxY(), anchor.minY());
  EXPECT_EQ(frame.midX(), anchor.midX());
  // A shown popover's window becomes key and has an empty title; performClose hides both the
  // popover and its window.
  EXPECT_TRUE(popover->window()->isKeyWindow());
  EXPECT_EQ(popover->window()->title(), "");
  popover->performClose();
  EXPECT_FALSE(popover->isShown());
  EXPECT_FALSE(popover->window()->isVisible());
}

// With the controller's size empty, the popover falls back to setContentSize's 400 by 650.
TEST_F(Popovers, ContentThatAsksForNothingGetsThePopoversContentSize) {
  auto item = appkit::StatusBar::system().statusItem(appkit::StatusItem::variableLength);
  auto popover = appkit::Popover::make();
  popover->setContentSize({400, 650});
  popover->setContentViewController(std::make_shared<SizedController>(std::nullopt));
  popover->show(item->button()->bounds(), *item->button(), appkit::RectEdge::minY);
  EXPECT_EQ(popover->window()->frame().size, (Size{400, 650}));
}

// transient and semitransient close at a click outside; a click inside keeps a transient popover
// open, and applicationDefined stays open at either click.
TEST_F(Popovers, ATransientPopoverClosesAtAClickOutsideItOnly) {
  struct Case {
    appkit::Popover::Behavior behavior;
    bool isInside;
    bool staysShown;
  };
  const Case cases[] = {
      {appkit::Popover::Behavior::transient, true, true},
      {appkit::Popover::Behavior::transient, false, false},
      {appkit::Popover::Behavior::semitransient, false, false},
      {appkit::Popover::Behavior::applicationDefined, false, true},
  };
  auto item = appkit::StatusBar::system().statusItem(appkit::StatusItem::variableLength);
  for (const auto& c : cases) {
    // Labels each row behavior*10 + isInside, so two rows with the same behavior still show
    // different numbers.
    SCOPED_TRACE(static_cast<int>(c.behavior) * 10 + c.isInside);
    auto popover = appkit::Popover::make();
    popover->setBehavior(c.behavior);
    popover->setContentViewController(std::make_shared<SizedController>(Size{300, 200}));
    popover->show(item->button()->bounds(), *item->button(), appkit::RectEdge::minY);
    const Rect frame = popover->window()->frame();
    // The inside click is the popover's centre; (10, 10) is near the bottom-left of the screen,
    // away from a popover hanging under the menu bar.
    desktop.click(c.isInside ? foundation::Point{frame.midX(), frame.midY()} : foundation::Point{10, 10});
    EXPECT_EQ(popover->isShown(), c.staysShown);
    // Closed at the end of each row so the next row starts with no popover shown on the same
    // reused item.
    popover->close();
  }
}

// sendEvent returns true only when Escape closes the popover; an applicationDefined popover
// ignores Escape, so the call returns false and it stays shown.
TEST_F(Popovers, EscapeClosesAPopoverThatClosesAtAClickOutsideIt) {
  struct Case {
    appkit::Popover::Behavior behavior;
    bool staysShown;
  };
  const Case cases[] = {
      {appkit::Popover::Behavior::transient, false},
      {appkit::Popover::Behavior::semitransient, false},
      {appkit::Popover::Behavior::applicationDefined, true},
  };
  auto item = appkit::StatusBar::system().statusItem(appkit::StatusItem::variableLength);
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.behavior));
    auto popover = appkit::Popover::make();
    popover->setBehavior(c.behavior);
    popover->setContentViewController(std::make_shared<SizedController>(Size{300, 200}));
    popover->show(item->button()->bounds(), *item->button(), appkit::RectEdge::minY);
    EXPECT_EQ(popover->window()->sendEvent(
                  appkit::Event::keyEvent(appkit::EventType::keyDown, appkit::KeyCode::escape, {})),
              !c.staysShown);
    EXPECT_EQ(popover->isShown(), c.staysShown);
    popover->close();
  }
}

// The inset changes after the item exists, so the item moves; show must place the popover at the
// item's current record frame, not the place it was created at.
TEST_F(Popovers, OpenBelowTheButtonWhereTheMenuBarShowsItWhenTheyOpen) {
  auto item = appkit::StatusBar::system().statusItem(appkit::StatusItem::variableLength);
  auto popover = appkit::Popover::make();
  popover->setContentViewController(std::make_shared<SizedController>(Size{300, 200}));
  // The menu bar moves the item after it was made (it places the system's items, or holds more).
  desktop.statusBar().setTrailingInset(700);
  popover->show(item->button()->bounds(), *item->button(), appkit::RectEdge::minY);
  const auto record = desktop.statusBar().item(item->itemNumber());
  ASSERT_TRUE(record.has_value());
  // The button's window has followed the item to its new record frame.
  EXPECT_EQ(item->button()->window()->frame(), record->frame);
  const Rect frame = popover->window()->frame();
  EXPECT_EQ(frame.maxY(), record->frame.minY());
  EXPECT_EQ(frame.midX(), record->frame.midX());
}

TEST(PopoverFrame, BesideTheAnchorOnTheSideThatHasRoomInsideTheScreen) {
  const Rect screen(0, 0, 1000, 800);
  const Size size{300, 400};
  struct Case {
    const char* name;
    Rect anchor;
    appkit::RectEdge edge;
    Rect frame;
  };
  // Worked first row: anchor midX is 480 + 12 = 492, minus half of 300 gives x 342; top 776 minus
  // height 400 gives y 376. In the corner, centring would end at 1138 > 1000, so x is pulled back
  // to 700. At the bottom there is no room below, so the frame sits on top at y 24. Beside an
  // anchor, y centres on its midY and is clamped inside 0..800. An anchor 500 high leaves no room
  // above or below, so the frame lies over it at y 0.
  const Case cases[] = {
      {"below an icon at the top, centred", Rect(480, 776, 24, 24), appkit::RectEdge::minY,
       Rect(342, 376, 300, 400)},
      {"below an icon in the top right corner", Rect(976, 776, 24, 24), appkit::RectEdge::minY,
       Rect(700, 376, 300, 400)},
      {"above an icon at the bottom", Rect(976, 0, 24, 24), appkit::RectEdge::minY, Rect(700, 24, 300, 400)},
      {"above, asked for", Rect(0, 0, 24, 24), appkit::RectEdge::maxY, Rect(0, 24, 300, 400)},
      {"right of an icon on a left panel", Rect(0, 776, 24, 24), appkit::RectEdge::maxX,
       Rect(24, 400, 300, 400)},
      {"left of an icon on a right panel", Rect(976, 300, 24, 24), appkit::RectEdge::minX,
       Rect(676, 112, 300, 400)},
      {"left wanted, no room: right", Rect(100, 300, 24, 24), appkit::RectEdge::minX,
       Rect(124, 112, 300, 400)},
      {"no room on either side: over it, inside the screen", Rect(480, 300, 24, 500), appkit::RectEdge::minY,
       Rect(342, 0, 300, 400)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The placement function is pure: given the anchor, size, preferred edge and screen rectangle,
    // it yields the frame with no desktop involved.
    EXPECT_EQ(appkit::popoverFrame(c.anchor, size, c.edge, screen), c.frame);
  }
}

// Width and height may be unitless or in px; without them the viewBox is used, separated by spaces
// or commas. Percentages, negative values, a non-svg root and a truncated document give nothing.
TEST(SvgDocumentSize, ReadsTheRootElementsWidthAndHeightOrItsViewBox) {
  struct Case {
    const char* document;
    std::optional<Size> size;
  };
  const Case cases[] = {
      {R"(<svg xmlns="http://www.w3.org/2000/svg" width="18" height="16"></svg>)", Size{18, 16}},
      {R"(<?xml version="1.0"?><svg width='20px' height='20px' stroke-width="3"/>)", Size{20, 20}},
      {R"(<svg viewBox="0 0 100 50"><rect width="5" height="5"/></svg>)", Size{100, 50}},
      {R"(<svg stroke-width="2" viewBox="0,0,24,24"/>)", Size{24, 24}},
      {R"(<svg width="100%" height="100%"/>)", std::nullopt},
      {R"(<svg width="-3" height="4"/>)", std::nullopt},
      {R"(<html></html>)", std::nullopt},
      {R"(<svg width="18")", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.document);
    EXPECT_EQ(appkit::svgDocumentSize(c.document), c.size);
  }
}

// Only width and height stated in pixels count: when both are present they win over the viewBox
// (18 by 16, not 9 by 8). A viewBox alone, em units, percentages or a missing height give nothing.
TEST(SvgStatedSize, IsTheRootElementsWidthAndHeightInPixelsOnly) {
  struct Case {
    const char* document;
    std::optional<Size> size;
  };
  const Case cases[] = {
      {R"(<svg xmlns="http://www.w3.org/2000/svg" width="18" height="16" viewBox="0 0 9 8"></svg>)",
       Size{18, 16}},
      {R"(<?xml version="1.0"?><svg width='20px' height='20px' stroke-width="3"/>)", Size{20, 20}},
      {R"(<svg viewBox="0 0 100 50"><rect width="5" height="5"/></svg>)", std::nullopt},
      {R"(<svg width="2em" height="2em" viewBox="0 0 24 24"/>)", std::nullopt},
      {R"(<svg width="100%" height="100%"/>)", std::nullopt},
      {R"(<svg width="18" viewBox="0 0 18 18"/>)", std::nullopt},
      {R"(<html></html>)", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.document);
    EXPECT_EQ(appkit::svgStatedSize(c.document), c.size);
  }
}

// Each named picture loads untemplated with a positive width; an unknown name, or one stepping up
// with "../", finds nothing.
TEST_F(StatusItems, NamedImagesComeFromTheBundlesPicturesAndMissingOnesAreNothing) {
  for (const char* name : {"menubar", "menubar2", "menubar3", "abouticon"}) {
    SCOPED_TRACE(name);
    auto image = appkit::Image::named(name);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->name(), name);
    EXPECT_GT(image->size().width, 0);
    EXPECT_FALSE(image->isTemplate());
  }
  EXPECT_FALSE(appkit::Image::named("no-such-icon").has_value());
  EXPECT_FALSE(appkit::Image::named("../Info").has_value());
  // withSymbolConfiguration returns an image carrying the given text style and scale, which
  // symbolConfiguration then reports.
  auto configured = appkit::Image::named("menubar")->withSymbolConfiguration(
      {appkit::SymbolConfiguration::TextStyle::title2, appkit::SymbolConfiguration::Scale::small});
  EXPECT_EQ(configured.symbolConfiguration()->textStyle, appkit::SymbolConfiguration::TextStyle::title2);
}

}  // namespace
}  // namespace appkittest
