// Selected read-only text as it is drawn: on the selection's background over every run of characters,
// also those around a picture, which is veiled when selected; in the dimmer colour while its window does
// not have the keyboard, and bright again once it has.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/appkit/event.h"
#include "platform/appkit/event_dispatch.h"
#include "platform/render/pango_text_measurer.h"
#include "platform/render/renderer.h"
#include "platform/ui/views.h"
#include "platform/ui/window_host.h"
#include "tests/platform/render/drawn_colour.h"

namespace {
namespace QUILLO_UNITY_ID {

using appkit::Event;
using appkit::EventType;
using rendertest::expectColour;
using rendertest::Rgb;
using rendertest::rgbOf;
using ui::testing::WindowHost;
namespace q = ui::testing;

Rgb rgbOf(const ui::Color& color) {
  const auto resolved = color.resolved(ui::ColorScheme::light);
  return {static_cast<int>(resolved.red * 255 + 0.5), static_cast<int>(resolved.green * 255 + 0.5),
          static_cast<int>(resolved.blue * 255 + 0.5)};
}

// The colour most pixels of a box have: what lies behind the characters drawn in it.
Rgb behind(const render::Canvas& canvas, const ui::Rect& box) {
  std::map<std::uint32_t, int> counts;
  for (int y = static_cast<int>(box.minY()) + 1; y < static_cast<int>(box.maxY()) - 1; ++y) {
    for (int x = static_cast<int>(box.minX()) + 1; x < static_cast<int>(box.maxX()) - 1; ++x)
      ++counts[canvas.pixel(x, y)];
  }
  if (counts.empty()) return {-1, -1, -1};
  return rgbOf(std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                 return a.second < b.second;
               })->first);
}

constexpr const char* kWithPicture = "see  here";  // its characters; the picture stands between them

class SelectionDrawing : public ::testing::Test {
 protected:
  void send(EventType type, ui::Point point, int clicks = 1) {
    appkit::dispatchEvent(Event::mouseEvent(type, point, {}, 0, clicks), host.windowPointer());
    host.settle();
  }
  void drag(ui::Point from, ui::Point to) {
    send(EventType::leftMouseDown, from);
    send(EventType::leftMouseDragged, to);
    send(EventType::leftMouseUp, to);
  }
  // Where the characters of the text showing `shown` starting at `start` are drawn, in the window.
  ui::Rect stretch(const std::string& shown, std::size_t start) {
    const auto text = host.find(q::text(shown));
    for (const auto& box : host.hostingView().layout().characterBoxes(text.node())) {
      if (box.start == start) return host.hostingView().convertRectToView(box.frame, nullptr);
    }
    ADD_FAILURE() << "no characters set from " << start << " in \"" << shown << "\"";
    return {};
  }
  ui::Rect picture() { return host.imageFrames(host.find(q::text(kWithPicture))).at(0); }
  Rgb at(const render::Canvas& canvas, ui::Point point) {
    return rgbOf(canvas.pixel(static_cast<int>(point.x), static_cast<int>(point.y)));
  }

  WindowHost host{
      ui::AnyView(ui::VStack(ui::HorizontalAlignment::leading, 6, ui::Text::verbatim("Selected words here"),
                             ui::Text::concatenation({ui::Text::verbatim("see "),
                                                      ui::Text(ui::Image::picture("square.png", {20, 20})),
                                                      ui::Text::verbatim(" here")})))
          .textSelection(true)
          .padding(10),
      {300, 120},
      std::make_shared<render::PangoTextMeasurer>()};
  const Rgb window = rgbOf(ui::Color::windowBackgroundColor());
  const Rgb highlight = rgbOf(ui::Color::selectedTextBackgroundColor());
  const Rgb dimmed = rgbOf(ui::Color::unemphasizedSelectedTextBackgroundColor());
};

TEST_F(SelectionDrawing, EveryRunOfASelectionIsOnTheSelectionColourAndASelectedPictureIsVeiled) {
  const auto first = stretch("Selected words here", 0);
  const auto see = stretch(kWithPicture, 0), here = stretch(kWithPicture, 5);
  const ui::Point inPicture{picture().midX(), picture().midY()};
  const Rgb pictureAlone = at(render::Renderer().draw(host.window()), inPicture);
  // From the first text's start to below the last: all of both.
  drag({first.minX() + 1, first.midY()}, {first.minX() + 1, picture().maxY() + 30});
  auto canvas = render::Renderer().draw(host.window());
  expectColour(behind(canvas, first), highlight, 2);
  expectColour(behind(canvas, see), highlight, 2);
  expectColour(behind(canvas, here), highlight, 2);
  const ui::Point inSpaceBefore{(see.maxX() + picture().minX()) / 2, see.midY()};  // between "see" and it
  expectColour(at(canvas, inSpaceBefore), highlight, 2);
  // The picture shows through a veil of the selection colour at half strength.
  expectColour(at(canvas, inPicture),
               {(highlight.red + pictureAlone.red) / 2, (highlight.green + pictureAlone.green) / 2,
                (highlight.blue + pictureAlone.blue) / 2},
               3);

  // From just after the picture to past the end of its line: the characters after it, nothing before.
  drag({picture().maxX() - 3, picture().midY()}, {here.maxX() + 20, picture().midY()});
  canvas = render::Renderer().draw(host.window());
  expectColour(behind(canvas, here), highlight, 2);
  expectColour(behind(canvas, see), window, 2);
  expectColour(at(canvas, inSpaceBefore), window, 2);
  expectColour(behind(canvas, first), window, 2);
  expectColour(at(canvas, inPicture), pictureAlone, 2);
}

TEST_F(SelectionDrawing, TheSelectionIsDimmedWhileItsWindowDoesNotHaveTheKeyboard) {
  const auto first = stretch("Selected words here", 0);
  drag({first.minX() + 1, first.midY()}, {first.maxX() + 5, first.midY()});
  expectColour(behind(render::Renderer().draw(host.window()), first), highlight, 2);
  host.window().resignKeyWindow();
  expectColour(behind(render::Renderer().draw(host.window()), first), dimmed, 2);
  EXPECT_EQ(host.hostingView().selectedText(), "Selected words here");  // the selection stays
  host.window().makeKeyWindow();
  expectColour(behind(render::Renderer().draw(host.window()), first), highlight, 2);
}

}  // namespace QUILLO_UNITY_ID
}  // namespace
