// The pointer reaches only what is drawn where it points: taps, hovers and scrolls go through the window's
// event path, hit-tested in the order the views are drawn, and a window's toolbar items are drawn, and
// take clicks, only in its toolbar.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/event.h"
#include "platform/appkit/menu_window.h"
#include "platform/appkit/styled_window.h"
#include "platform/desktop/headless_desktop.h"
#include "platform/ui/context_menu.h"
#include "platform/ui/control_styles.h"
#include "platform/ui/inspector.h"
#include "platform/ui/state.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/views.h"

namespace {

using namespace ui;
using ui::testing::Host;
using ui::testing::HostWindow;
using ui::testing::InspectionError;
namespace q = ui::testing;

// The text of the error a tap fails with; empty when it did not fail.
std::string tapFailure(Host& host, const q::ViewRef& view) {
  try {
    host.tap(view);
  } catch (const InspectionError& error) {
    return error.what();
  }
  return {};
}

TEST(Pointer, AControlThatIsNotDrawnWhereItIsLaidOutCannotBeTapped) {
  struct Case {
    const char* name;
    std::function<AnyView(AnyView)> place;  // given the button
    const char* failure;                    // part of the failure text
  };
  const Case cases[] = {
      {"hidden", [](AnyView button) { return hidden(button); }, "not drawn"},
      {"fully transparent", [](AnyView button) { return button.opacity(0); }, "not drawn"},
      {"clipped away",
       [](AnyView button) {
         return AnyView(ZStack(button.offset(200, 0))).frame(60, 60).clipShape(Rectangle());
       },
       "no part of it can be seen"},
      {"covered",
       [](AnyView button) { return button.frame(120, 40).overlay(AnyView(Color::red()).frame(200, 100)); },
       "Color red"},
      {"scrolled out of sight",
       [](AnyView button) {
         return ScrollView(VStack(AnyView(Color::blue()).frame(100, 1000), button)).frame(200, 200);
       },
       "no part of it can be seen"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int presses = 0;
    Host host{c.place(Button("Press", [&presses] { ++presses; }))};
    const auto failure = tapFailure(host, host.find(q::button("Press")));
    EXPECT_NE(failure.find(c.failure), std::string::npos) << failure;
    EXPECT_NE(failure.find("Button"), std::string::npos) << failure;
    EXPECT_EQ(presses, 0);
  }
  int presses = 0;
  // Without a bezel (which takes room of its own), a button of an empty label is of no size.
  Host empty{
      Button([&presses] { ++presses; }, Text::verbatim("Press").frame(0, 0)).buttonStyle(ButtonStyle::plain)};
  EXPECT_NE(tapFailure(empty, empty.find(q::button("Press"))).find("of no size"), std::string::npos);
  Host shown{Button("Press", [&presses] { ++presses; })};
  EXPECT_EQ(tapFailure(shown, shown.find(q::button("Press"))), "");
  EXPECT_EQ(presses, 1);
}

TEST(Pointer, AClickAtAPointReachesOnlyTheViewDrawnOnTopThere) {
  std::vector<std::string> pressed;
  // The second button lies over the first (each as large as its label's frame: a frame around a button
  // leaves the button its own size); a clear colour and an empty spacer take no clicks.
  Host host{ZStack(Button([&] { pressed.push_back("under"); }, Text::verbatim("Under").frame(200, 100)),
                   Button([&] { pressed.push_back("over"); }, Text::verbatim("Over").frame(100, 50)),
                   HStack(Spacer(), Color::clear()).frame(300, 200))};
  const auto under = host.frame(q::button("Under"));
  host.click(Point{under.midX(), under.midY()});
  host.click(Point{under.minX() + 10, under.minY() + 10});
  host.click(Point{under.minX() - 10, under.minY() - 10});
  EXPECT_EQ(pressed, (std::vector<std::string>{"over", "under"}));
  EXPECT_THROW(host.tap(host.find(q::button("Under"))), InspectionError);
}

TEST(Pointer, AHiddenButtonTakesNoClickButKeepsItsKeyboardShortcut) {
  int shown = 0;
  Host host{hidden(Button("Show", [&shown] { ++shown; }).keyboardShortcut("1"))};
  EXPECT_THROW(host.tap(host.find(q::button("Show"))), InspectionError);
  EXPECT_TRUE(host.pressKey("1", EventModifiers::command));
  EXPECT_EQ(shown, 1);
  // Nor does the shortcut work without its modifier, or once the button is disabled.
  EXPECT_FALSE(host.pressKey("1"));
  host.setRoot(hidden(Button("Show", [&shown] { ++shown; }).keyboardShortcut("1").disabled(true)));
  EXPECT_FALSE(host.pressKey("1", EventModifiers::command));
  EXPECT_EQ(shown, 1);
}

TEST(Pointer, AScrolledViewIsTappedWhereItIsDrawnOnceTheWheelBringsItIntoSight) {
  int presses = 0;
  Host host{ScrollView(VStack(AnyView(Color::blue()).frame(100, 1000), Button("Far", [&presses] { ++presses; })))
                .frame(200, 200)};
  const auto far = host.find(q::button("Far"));
  EXPECT_THROW(host.tap(far), InspectionError);
  host.scroll(host.find(q::type("ScrollView")), 0, -2000);
  host.tap(far);
  EXPECT_EQ(presses, 1);
  // Its layout frame is unscrolled; where it is drawn has moved up with the content.
  EXPECT_LT(host.pointOf(far).y, host.frame(far).minY());
}

TEST(Pointer, HoverFollowsWhatThePointerIsOverAndAViewOnTopKeepsItFromTheOnesBelow) {
  std::vector<std::string> events;
  auto track = [&events](std::string name) {
    return [&events, name](bool isInside) { events.push_back(name + (isInside ? " in" : " out")); };
  };
  Host host{VStack(HStack(Text::verbatim("label"), Button("Act", [] {})).onHover(track("row")),
                   Text::verbatim("below").onHover(track("below")).overlay(AnyView(Color::red()).frame(300, 40)))};
  host.hover(host.find(q::text("label")));
  // Onto the button inside the row: still over the row.
  host.hover(host.find(q::button("Act")));
  // Over the colour that covers the second text: its region is not entered, the row is left.
  host.hover(host.find(q::type("Color")));
  host.unhover();
  EXPECT_EQ(events, (std::vector<std::string>{"row in", "row out"}));
  EXPECT_THROW(host.hover(host.find(q::text("below"))), InspectionError);
}

TEST(Pointer, ASecondaryClickOnAButtonDoesNotPressIt) {
  int presses = 0;
  Host host{Button("Press", [&presses] { ++presses; })};
  host.rightTap(host.find(q::button("Press")));
  EXPECT_EQ(presses, 0);
  host.doubleTap(host.find(q::button("Press")));
  EXPECT_EQ(presses, 2);
}

// A view contributing toolbar items, as the native chat does.
AnyView chatWithToolbar(std::vector<std::string>& log) {
  FrameModifier filling;
  filling.maxWidth = filling.maxHeight = std::numeric_limits<double>::infinity();
  return toolbar(VStack(Text::verbatim("Conversation"), Button("Send", [&log] { log.push_back("send"); }))
                     .frame(filling),
                 {ToolbarItem{ToolbarItemPlacement::automatic,
                              Button("Clear", [&log] { log.push_back("clear"); }).keyboardShortcut("k")},
                  ToolbarItem{ToolbarItemPlacement::navigation, Text::verbatim("Back")}});
}

TEST(Toolbars, ATitledWindowDrawsItsToolbarItemsInAStripAboveTheContent) {
  std::vector<std::string> log;
  Host host{chatWithToolbar(log), Size{400, 300}};
  const auto clear = host.frame(q::button("Clear"));
  const auto back = host.frame(q::text("Back"));
  const auto content = host.frame(host.root());
  // The strip: items centred in it, navigation at the leading end, the others at the trailing end.
  EXPECT_DOUBLE_EQ(clear.midY(), toolbarHeight / 2);
  EXPECT_DOUBLE_EQ(clear.maxX(), 400 - toolbarMargin);
  EXPECT_DOUBLE_EQ(back.minX(), toolbarMargin);
  EXPECT_EQ(content, Rect(0, toolbarHeight, 400, 300 - toolbarHeight));
  // A click in the middle of the content reaches the content only.
  host.click(Point{200, toolbarHeight + (300 - toolbarHeight) / 2});
  host.tap(host.find(q::button("Clear")));
  EXPECT_TRUE(host.pressKey("k", EventModifiers::command));
  EXPECT_EQ(log, (std::vector<std::string>{"clear", "clear"}));
}

TEST(Toolbars, WithoutAWindowToolbarTheItemsShowNowhereAndTakeNoClicksNorKeys) {
  std::vector<std::string> log;
  Host host{chatWithToolbar(log), Size{400, 300}, std::make_shared<FixedMetricTextMeasurer>(), ColorScheme::light,
            HostWindow::plain};
  EXPECT_EQ(host.frame(host.root()), Rect(0, 0, 400, 300));
  EXPECT_THROW(host.frame(q::button("Clear")), InspectionError);
  EXPECT_THROW(host.tap(host.find(q::button("Clear"))), InspectionError);
  host.click(Point{200, 150});
  for (double y : {5.0, 19.0, 150.0}) host.click(Point{400 - toolbarMargin - 10, y});
  EXPECT_FALSE(host.pressKey("k", EventModifiers::command));
  EXPECT_TRUE(log.empty());
}

// "Please read this part first, then " and a link "the docs" to https://example.com/docs.
AttributedString textWithLinkAtTheEnd() {
  AttributeContainer linked;
  linked.link = "https://example.com/docs";
  AttributedString shown("Please read this part first, then ");
  shown.append("the docs", linked);
  return shown;
}

TEST(Pointer, AClickOnTheLinkedCharactersOfATextOpensTheLinkAndAClickBesideThemDoesNot) {
  struct Case {
    const char* name;
    AnyView view;
  };
  const Case cases[] = {
      {"on one line", AnyView(Text(textWithLinkAtTheEnd()))},
      {"wrapped, the link on the last line", AnyView(Text(textWithLinkAtTheEnd())).frame(120, std::nullopt)},
      {"after a picture in the line",
       AnyView(Text(Image::picture("dot", {12, 12})) + Text(textWithLinkAtTheEnd()))},
      {"scrolled", ScrollView(VStack(AnyView(Color::blue()).frame(100, 500), Text(textWithLinkAtTheEnd())))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> opened;
    Host host{c.view.environment<OpenURLKey>(OpenURLAction(
                  [&opened](const foundation::URL& url) { opened.push_back(url.absoluteString()); })),
              Size{400, 300}};
    if (std::string(c.name) == "scrolled") host.scroll(host.find(q::type("ScrollView")), 0, -400);
    const auto text = host.find(q::text("Please read this part first, then the docs"));
    // The middle of the text is "part": no link there.
    host.tap(text);
    EXPECT_TRUE(opened.empty());
    host.tapLink(text, "docs");
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/docs"});
    EXPECT_TRUE(host.desktop().openedURLs().empty());
  }
}

TEST(Pointer, APressOnALinkReleasedBesideItOpensNothing) {
  std::vector<std::string> opened;
  Host host{AnyView(Text(textWithLinkAtTheEnd()))
                .environment<OpenURLKey>(OpenURLAction(
                    [&opened](const foundation::URL& url) { opened.push_back(url.absoluteString()); }))};
  const auto text = host.find(q::text("Please read this part first, then the docs"));
  host.window().sendEvent(
      appkit::Event::mouseEvent(appkit::EventType::leftMouseDown, host.linkPoint(text, "docs")));
  host.window().sendEvent(appkit::Event::mouseEvent(appkit::EventType::leftMouseUp, host.pointOf(text)));
  host.settle();
  EXPECT_TRUE(opened.empty());
}

TEST(Pointer, ThePointerIsAPointingHandOverALinkAndAnArrowElsewhere) {
  Host host{VStack(Text(textWithLinkAtTheEnd()),
                   Link("Roadmap", *foundation::URL::parse("https://example.com/r")),
                   Text::verbatim("plain"))};
  auto& window = dynamic_cast<appkit::StyledWindow&>(host.window());
  window.orderFront();
  auto shown = [&] { return host.desktop().windowServer().pointerShape(window.windowNumber()); };
  const auto text = host.find(q::text("Please read this part first, then the docs"));
  EXPECT_EQ(shown(), desktop::PointerShape::arrow);
  host.hover(host.linkPoint(text, "the docs"));
  EXPECT_EQ(shown(), desktop::PointerShape::pointingHand);
  host.hover(text);  // "part", beside the link
  EXPECT_EQ(shown(), desktop::PointerShape::arrow);
  host.hover(host.find(q::text("Roadmap")));
  EXPECT_EQ(shown(), desktop::PointerShape::pointingHand);
  host.unhover();
  EXPECT_EQ(shown(), desktop::PointerShape::arrow);
  EXPECT_EQ(window.pointerShape(), desktop::PointerShape::arrow);
}

TEST(Pointer, ALinkInsideAViewWithAContextMenuOpensOnAClickShowsAHandAndTheViewKeepsItsHoverAndMenu) {
  std::vector<std::string> opened;
  bool isHovered = false;
  Host host{contextMenu(AnyView(VStack(Text(textWithLinkAtTheEnd()), Text::verbatim("below")))
                            .onHover([&isHovered](bool hovering) { isHovered = hovering; }),
                        {MenuEntry::item("Delete", [] {})})
                .environment<OpenURLKey>(OpenURLAction(
                    [&opened](const foundation::URL& url) { opened.push_back(url.absoluteString()); })),
            Size{400, 300}};
  auto& window = dynamic_cast<appkit::StyledWindow&>(host.window());
  window.orderFront();
  const auto text = host.find(q::text("Please read this part first, then the docs"));

  host.hover(host.linkPoint(text, "the docs"));
  EXPECT_EQ(host.desktop().windowServer().pointerShape(window.windowNumber()),
            desktop::PointerShape::pointingHand);
  EXPECT_TRUE(isHovered);
  host.hover(host.find(q::text("below")));
  EXPECT_EQ(host.desktop().windowServer().pointerShape(window.windowNumber()), desktop::PointerShape::arrow);
  EXPECT_TRUE(isHovered);

  host.tap(text);  // "part", beside the link
  EXPECT_TRUE(opened.empty());
  host.tapLink(text, "docs");
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/docs"});

  host.rightTap(text);
  auto menu = appkit::MenuWindow::current();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->menu()->items().size(), 1u);
  EXPECT_EQ(menu->menu()->items()[0]->title(), "Delete");
  menu->close();
}

}  // namespace
