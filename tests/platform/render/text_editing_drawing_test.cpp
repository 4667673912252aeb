// Text being edited as it is drawn: the caret where the next character goes, blinking as the desktop
// says; the selection highlighted; an input method's composition underlined; a text editor's text from
// the top of its box.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/controls.h"
#include "platform/appkit/event_dispatch.h"
#include "platform/appkit/key_codes.h"
#include "platform/render/pango_text_measurer.h"
#include "platform/render/renderer.h"
#include "platform/ui/state.h"
#include "platform/ui/views.h"
#include "platform/ui/window_host.h"

namespace {

using namespace ui;
using ui::testing::WindowHost;

// How dark a pixel is, 0 (white) to 255 (black), from its green channel.
int darkness(std::uint32_t pixel) { return 255 - static_cast<int>((pixel >> 8) & 0xFF); }

class Fields final : public View {
 public:
  AnyView body() const override {
    return VStack(TextField("Name", name_.binding()).frame(160, std::nullopt),
                  TextEditor(notes_.binding()).frame(160, 100));
  }
  State<std::string> name_{"ab"};
  State<std::string> notes_{"Top"};
};

class TextEditingDrawing : public ::testing::Test {
 protected:
  TextEditingDrawing() : host(Fields(), {200, 160}, std::make_shared<render::PangoTextMeasurer>()) {
    host.click(ui::testing::textField("Name"));
  }
  std::shared_ptr<appkit::TextField> field() {
    return std::dynamic_pointer_cast<appkit::TextField>(
        host.platformView(host.find(ui::testing::textField("Name"))));
  }
  render::Canvas draw() { return render::Renderer().draw(host.window()); }
  // The darkest pixel of a column between two heights.
  static int darkestIn(const render::Canvas& canvas, int x, int top, int bottom) {
    int darkest = 0;
    for (int y = top; y < bottom; ++y) darkest = std::max(darkest, darkness(canvas.pixel(x, y)));
    return darkest;
  }

  WindowHost host;
};

TEST_F(TextEditingDrawing, TheCaretIsDrawnWhereTheNextCharacterGoesAndBlinks) {
  // The click put the caret after "ab".
  const auto caret = *field()->caretRectInWindow();
  const int x = static_cast<int>(caret.minX());
  const int top = static_cast<int>(caret.minY()) + 2, bottom = static_cast<int>(caret.maxY()) - 2;
  EXPECT_GT(darkestIn(draw(), x, top, bottom), 150);
  host.advance(1.3);  // hidden for a third of a period after the first
  EXPECT_LT(darkestIn(draw(), x, top, bottom), 30);
  host.advance(0.35);
  EXPECT_GT(darkestIn(draw(), x, top, bottom), 150);
  // A window that is not key shows no caret.
  host.window().resignKeyWindow();
  EXPECT_LT(darkestIn(draw(), x, top, bottom), 30);
}

TEST_F(TextEditingDrawing, TheSelectionIsHighlighted) {
  host.press(0, appkit::ModifierFlags::command, "a");
  const auto canvas = draw();
  const auto field = this->field();
  const auto start = field->convertPointToView({appkit::TextEditing::kInset, 0}, nullptr);
  const auto caret = *field->caretRectInWindow();
  // Just inside the line's top, between the text's start and its end: the highlight.
  const auto pixel = canvas.pixel(static_cast<int>(start.x) + 1, static_cast<int>(caret.minY()) + 1);
  const auto highlight = ui::Color::selectedTextBackgroundColor().resolved(ui::ColorScheme::light);
  EXPECT_NEAR(static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>(highlight.red * 255), 3);
  EXPECT_NEAR(static_cast<int>(pixel & 0xFF), static_cast<int>(highlight.blue * 255), 3);
}

TEST_F(TextEditingDrawing, ACompositionIsUnderlinedAtTheCaret) {
  const auto caret = *field()->caretRectInWindow();
  // Below the letters, where "ab" has no ink of its own.
  const int below = static_cast<int>(caret.maxY()) - 4;
  auto darkestBelow = [&](const render::Canvas& canvas) {
    int darkest = 0;
    for (int x = static_cast<int>(caret.minX()) + 2; x < static_cast<int>(caret.minX()) + 12; ++x) {
      darkest = std::max(darkest, darkestIn(canvas, x, below, static_cast<int>(caret.maxY())));
    }
    return darkest;
  };
  const int plain = darkestBelow(draw());
  field()->setMarkedText("ab", 2);
  EXPECT_GT(darkestBelow(draw()), plain + 70);
}

TEST_F(TextEditingDrawing, AnEditorsTextStartsAtTheTopOfItsBox) {
  const auto box = host.frame(ui::testing::type("TextEditor"));
  const auto canvas = draw();
  int firstInked = -1;
  for (int y = static_cast<int>(box.minY()); y < static_cast<int>(box.maxY()) && firstInked < 0; ++y) {
    for (int x = static_cast<int>(box.minX()); x < static_cast<int>(box.minX()) + 40; ++x) {
      if (darkness(canvas.pixel(x, y)) > 100) {
        firstInked = y - static_cast<int>(box.minY());
        break;
      }
    }
  }
  EXPECT_GE(firstInked, 0);
  EXPECT_LT(firstInked, 8);
}

TEST_F(TextEditingDrawing, ArrowsMoveByTheCharactersAsTheyAreShownInTextOfBothDirections) {
  // Hebrew letters inside English text are shown right to left.
  const std::string text = "ab \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d cd";
  auto field = this->field();
  field->setStringValue(text);
  host.press(appkit::KeyCode::home, {}, appkit::SpecialKey::home.characters());
  std::vector<double> places{field->caretRectInWindow()->minX()};
  std::vector<std::size_t> positions{field->editing().text().selection().head};
  for (int press = 0; press < 20 && positions.back() != text.size(); ++press) {
    host.press(appkit::KeyCode::rightArrow, {}, appkit::SpecialKey::rightArrow.characters());
    places.push_back(field->caretRectInWindow()->minX());
    positions.push_back(field->editing().text().selection().head);
  }
  EXPECT_EQ(positions.back(), text.size());
  // The caret only ever goes right on the screen, while inside the Hebrew word it goes back in the text.
  for (std::size_t i = 1; i < places.size(); ++i) EXPECT_GE(places[i], places[i - 1] - 0.01) << i;
  bool wentBackInTheText = false;
  for (std::size_t i = 1; i < positions.size(); ++i) wentBackInTheText |= positions[i] < positions[i - 1];
  EXPECT_TRUE(wentBackInTheText);
}

}  // namespace
