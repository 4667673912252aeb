// Read-only text that allows selection, selected as a person selects it: dragged across, a word by a double
// click, a paragraph by a triple click, extended by a Shift-click and taken whole with Ctrl-A; copied with
// Ctrl-C and offered as the primary selection; a link in it still opens with a click.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/appkit/event.h"
#include "platform/appkit/event_dispatch.h"
#include "platform/appkit/pasteboard.h"
#include "platform/ui/inspector.h"
#include "platform/ui/views.h"

namespace {

using namespace ui;
using appkit::Event;
using appkit::EventType;
using ui::testing::Host;
namespace q = ui::testing;

// Two paragraphs that allow selection, a list item beside its marker, and a text below that does not.
AnyView page() {
  AttributeContainer linked;
  linked.link = "https://example.com/docs";
  AttributedString withLink("Read ");
  withLink.append("the docs", linked);
  return VStack(HorizontalAlignment::leading, 0,
                AnyView(VStack(HorizontalAlignment::leading, 0, Text::verbatim("First paragraph here"),
                               Text::verbatim("line one\nline two"),
                               HStack(VerticalAlignment::firstTextBaseline, 8, Text::verbatim("1."),
                                      Text::verbatim("item")),
                               Text(withLink)))
                    .textSelection(true),
                Text::verbatim("not selectable"));
}

class TextSelection : public ::testing::Test {
 protected:
  // A point just after the start of character `index` of line `line` of `text` (every character of the
  // fixed-metric font is as wide as any other).
  Point at(const std::string& text, std::size_t index, int line = 0) const {
    const auto oneLine = host.frame(q::text("First paragraph here"));
    const double advance = oneLine.width() / 20, lineHeight = oneLine.height();
    const auto frame = host.frame(q::text(text));
    return {frame.minX() + advance * static_cast<double>(index) + 1,
            frame.minY() + lineHeight / 2 + lineHeight * line};
  }
  void send(EventType type, Point point, appkit::ModifierFlags modifiers = {}, int clicks = 1) {
    appkit::dispatchEvent(Event::mouseEvent(type, point, modifiers, 0, clicks), host.windowPointer());
    host.settle();
  }
  void click(Point point, int clicks = 1, appkit::ModifierFlags modifiers = {}) {
    for (int count = 1; count <= clicks; ++count) {
      send(EventType::leftMouseDown, point, modifiers, count);
      send(EventType::leftMouseUp, point, modifiers, count);
    }
  }
  void drag(Point from, Point to) {
    send(EventType::leftMouseDown, from);
    send(EventType::leftMouseDragged, {(from.x + to.x) / 2, (from.y + to.y) / 2});
    send(EventType::leftMouseDragged, to);
    send(EventType::leftMouseUp, to);
  }
  std::string selected() { return host.hostingView().selectedText(); }
  static std::string primary() {
    return appkit::Pasteboard::selectionPasteboard().stringForType(appkit::pasteboardTypeString).value_or("");
  }
  static std::string clipboard() {
    return appkit::Pasteboard::generalPasteboard().stringForType(appkit::pasteboardTypeString).value_or("");
  }

  std::vector<std::string> opened;
  Host host{page().environment<OpenURLKey>(OpenURLAction(
                [this](const foundation::URL& url) { opened.push_back(url.absoluteString()); })),
            Size{400, 300}};
};

TEST_F(TextSelection, ADragSelectsFromThePressToThePointerAcrossTextsAndIsThePrimarySelection) {
  drag(at("First paragraph here", 6), at("line one\nline two", 4, 1));
  EXPECT_EQ(selected(), "paragraph here\nline one\nline");
  EXPECT_EQ(primary(), "paragraph here\nline one\nline");
  // The renderer is told which characters of each text to draw selected.
  const auto& view = host.hostingView();
  using Range = std::pair<std::size_t, std::size_t>;
  EXPECT_EQ(view.selectedRange(host.find(q::text("First paragraph here")).node()), Range(6, 20));
  EXPECT_EQ(view.selectedRange(host.find(q::text("line one\nline two")).node()), Range(0, 13));
  EXPECT_EQ(view.selectedRange(host.find(q::text("item")).node()), std::nullopt);

  // Dragged backwards, the same characters; a press elsewhere ends the selection.
  drag(at("line one\nline two", 4, 1), at("First paragraph here", 6));
  EXPECT_EQ(selected(), "paragraph here\nline one\nline");
  click(at("not selectable", 3));
  EXPECT_EQ(selected(), "");
}

TEST_F(TextSelection, ADoubleClickSelectsAWordATripleClickAParagraphAndAShiftClickExtends) {
  click(at("First paragraph here", 8), 2);
  EXPECT_EQ(selected(), "paragraph");
  EXPECT_EQ(primary(), "paragraph");
  click(at("line one\nline two", 2, 1), 3);
  EXPECT_EQ(selected(), "line two");
  click(at("line one\nline two", 2), 3);
  EXPECT_EQ(selected(), "line one\n");
  click(at("First paragraph here", 0));
  click(at("item", 2), 1, appkit::ModifierFlags::shift);
  EXPECT_EQ(selected(), "First paragraph here\nline one\nline two\n1. it");
}

TEST_F(TextSelection, CtrlASelectsAllOfTheClickedTextAndCtrlCCopiesIt) {
  click(at("item", 1));
  EXPECT_TRUE(host.pressKey("a", EventModifiers::command));
  EXPECT_EQ(selected(), "First paragraph here\nline one\nline two\n1. item\nRead the docs");
  EXPECT_TRUE(host.pressKey("c", EventModifiers::command));
  EXPECT_EQ(clipboard(), "First paragraph here\nline one\nline two\n1. item\nRead the docs");
}

TEST_F(TextSelection, ALinkInSelectableTextOpensWithAClickButNotWhenThePressSelectsText) {
  const auto link = at("Read the docs", 10);  // in "docs"
  click(link);
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/docs"});
  drag(at("Read the docs", 0), link);
  EXPECT_EQ(selected(), "Read the d");
  EXPECT_EQ(opened.size(), 1u);
}

}  // namespace
