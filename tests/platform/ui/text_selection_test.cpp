// Read-only text that allows selection, selected as a person selects it: dragged across, a word by a double
// click, a paragraph by a triple click (and dragged on from there by whole words or paragraphs), extended
// by a Shift-click and taken whole with Ctrl-A; copied with Ctrl-C and offered as the primary selection; a
// link in it still opens with a click; a picture in the text selected whole.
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

// A paragraph, and a text with a picture standing in its line, that allow selection.
AnyView pageWithPicture() {
  return AnyView(VStack(HorizontalAlignment::leading, 0, Text::verbatim("First paragraph here"),
                        Text::concatenation({Text::verbatim("see "),
                                             Text(Image::picture("chart.png", {20, 10}, nullptr, "chart")),
                                             Text::verbatim(" here")})))
      .textSelection(true);
}

class TextSelection : public ::testing::Test {
 protected:
  TextSelection() : TextSelection(page()) {}
  explicit TextSelection(AnyView view)
      : host{std::move(view).environment<OpenURLKey>(OpenURLAction(
                 [this](const foundation::URL& url) { opened.push_back(url.absoluteString()); })),
             Size{400, 300}} {}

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

  void press(Point point, int clicks = 1) {
    for (int count = 1; count < clicks; ++count) {
      send(EventType::leftMouseDown, point, {}, count);
      send(EventType::leftMouseUp, point, {}, count);
    }
    send(EventType::leftMouseDown, point, {}, clicks);
  }

  std::vector<std::string> opened;
  Host host;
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

TEST_F(TextSelection, ADragAfterADoubleClickGrowsByWholeWordsEitherWayAndKeepsTheWordClicked) {
  const std::string first = "First paragraph here";
  press(at(first, 8), 2);  // in "paragraph"
  EXPECT_EQ(selected(), "paragraph");
  struct Case {
    Point to;
    std::string selected;
  };
  const Case cases[] = {
      {at(first, 17), "paragraph here"},                                   // into "here"
      {at("line one\nline two", 2, 1), "paragraph here\nline one\nline"},  // on into the next text
      {at(first, 10), "paragraph"},                                        // back inside the word clicked
      {at(first, 2), "First paragraph"},  // before it, back to the word's start
      {at(first, 6), "paragraph"},        // the word's own first letter keeps the word, and only it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selected);
    send(EventType::leftMouseDragged, c.to, {}, 2);
    EXPECT_EQ(selected(), c.selected);
  }
  send(EventType::leftMouseDragged, at(first, 2), {}, 2);
  send(EventType::leftMouseUp, at(first, 2), {}, 2);
  EXPECT_EQ(primary(), "First paragraph");
}

TEST_F(TextSelection, ADragAfterATripleClickGrowsByWholeParagraphs) {
  const std::string lines = "line one\nline two";
  press(at(lines, 2, 1), 3);
  EXPECT_EQ(selected(), "line two");
  send(EventType::leftMouseDragged, at(lines, 6), {}, 3);
  EXPECT_EQ(selected(), "line one\nline two");
  send(EventType::leftMouseDragged, at("First paragraph here", 3), {}, 3);
  EXPECT_EQ(selected(), "First paragraph here\nline one\nline two");
  send(EventType::leftMouseDragged, at("item", 1), {}, 3);
  EXPECT_EQ(selected(), "line two\n1. item");
  send(EventType::leftMouseUp, at("item", 1), {}, 3);
  EXPECT_EQ(primary(), "line two\n1. item");
}

class TextWithPictureSelection : public TextSelection {
 protected:
  TextWithPictureSelection() : TextSelection(pageWithPicture()) {}
  static constexpr const char* kText = "see  here";  // the characters; the picture stands between them
  ui::Rect picture() { return host.imageFrames(host.find(q::text(kText))).at(0); }
  // A point just after the start of character `index` of " here", after the picture.
  Point afterPicture(std::size_t index) {
    const double advance = host.frame(q::text("First paragraph here")).width() / 20;
    return {picture().maxX() + advance * static_cast<double>(index) + 1, picture().midY()};
  }
};

TEST_F(TextWithPictureSelection, ADragAcrossAPictureSelectsTheTextAroundItAndThePictureWhole) {
  const auto& view = host.hostingView();
  const auto& text = host.find(q::text(kText)).node();
  using Range = std::pair<std::size_t, std::size_t>;
  // The picture is one unit of three bytes (U+FFFC) between "see " and " here" among the selectable places.
  drag(at(kText, 1), afterPicture(3));
  EXPECT_EQ(selected(), "ee chart he");  // the picture copied as its alt text
  EXPECT_EQ(primary(), "ee chart he");
  EXPECT_EQ(view.selectedRange(text), Range(1, 10));
  // After the picture, places are those of the characters drawn there.
  drag(afterPicture(1), afterPicture(4));
  EXPECT_EQ(selected(), "her");
  // Half over the picture, the place is before it or after it, never inside.
  drag(at(kText, 0), {picture().minX() + 4, picture().midY()});
  EXPECT_EQ(selected(), "see ");
  drag(at(kText, 0), {picture().maxX() - 4, picture().midY()});
  EXPECT_EQ(selected(), "see chart");
  drag({picture().maxX() - 4, picture().midY()}, afterPicture(5));
  EXPECT_EQ(selected(), " here");
  // A double click on the picture takes it alone; dragged on, whole words after it.
  press({picture().midX(), picture().midY()}, 2);
  EXPECT_EQ(selected(), "chart");
  send(EventType::leftMouseDragged, afterPicture(3), {}, 2);
  EXPECT_EQ(selected(), "chart here");
  send(EventType::leftMouseUp, afterPicture(3), {}, 2);
}

TEST_F(TextWithPictureSelection, CtrlATakesThePictureWithTheText) {
  click(afterPicture(2));
  EXPECT_TRUE(host.pressKey("a", EventModifiers::command));
  EXPECT_TRUE(host.pressKey("c", EventModifiers::command));
  EXPECT_EQ(clipboard(), "First paragraph here\nsee chart here");
}

}  // namespace
