#include <gtest/gtest.h>

#include <string>

#include "layout_fixture.h"
#include "platform/ui/views.h"

namespace ui {
namespace {

using testing::text;
using testing::type;

// Builds a frame with only width bounds, so the height always comes from the content.
FrameModifier flexible(std::optional<double> minWidth, std::optional<double> maxWidth,
                       Alignment alignment = Alignment::center()) {
  FrameModifier frame;
  frame.minWidth = minWidth;
  frame.maxWidth = maxWidth;
  frame.alignment = alignment;
  return frame;
}

TEST(PaddingLayout, InsetsTheContentByTheGivenOrDefaultLength) {
  // The 48 x 52 space is the 16 x 20 text plus defaultPadding on every side, so this case holds
  // only while defaultPadding is 16.
  LaidOut byDefault(Text("ab").padding().accessibilityIdentifier("padded"), {48, 52});
  EXPECT_EQ(byDefault.frame(testing::identifier("padded")), Rect(0, 0, 48, 52));
  EXPECT_EQ(byDefault.frame(text("ab")), Rect(defaultPadding, defaultPadding, 16, 20));

  // The outer top padding wraps the horizontal one: 16 + 2 × 10 = 36 wide and 20 + 4 = 24 high
  // fill the space exactly, so the text starts at (10, 4).
  LaidOut edges(Text("ab").padding(Edges::horizontal, 10).padding(Edges::top, 4), {36, 24});
  EXPECT_EQ(edges.frame(text("ab")), Rect(10, 4, 16, 20));

  // Each edge by its own length, laid out as the paddings of single edges one inside the other.
  LaidOut insets(Text("ab").padding(EdgeInsets{4, 10, 2, 6}).accessibilityIdentifier("padded"), {100, 100});
  // Top and bottom add 4 + 2 = 6 and the sides 10 + 6 = 16, so the padded view is 32 x 26, centred
  // at ((100 − 32) / 2, (100 − 26) / 2).
  EXPECT_EQ(insets.frame(testing::identifier("padded")), Rect(34, 37, 32, 26));
  // The text sits inside the padded view, 10 from its leading edge and 4 from its top.
  EXPECT_EQ(insets.frame(text("ab")), Rect(44, 41, 16, 20));
}

TEST(FrameLayout, FixedFrameAlignsItsContent) {
  struct Case {
    Alignment alignment;
    Rect text;
  };
  const Case cases[] = {{Alignment::center(), Rect(42, 15, 16, 20)},
                        {Alignment::topLeading(), Rect(0, 0, 16, 20)},
                        {Alignment::bottomTrailing(), Rect(84, 30, 16, 20)}};
  for (const auto& c : cases) {
    LaidOut laid(Text("ab").frame(100, 50, c.alignment), {100, 50});
    EXPECT_EQ(laid.frame(text("ab")), c.text);
  }
}

TEST(FrameLayout, AFrameWithOneDimensionTakesTheOtherFromItsContent) {
  LaidOut laid(Text("ab").frame(100, std::nullopt, Alignment::leading()).accessibilityIdentifier("f"),
               {100, 20});
  // The frame takes its height of 20 from the text, while the leading alignment keeps the text at
  // x = 0.
  EXPECT_EQ(laid.frame(testing::identifier("f")), Rect(0, 0, 100, 20));
  EXPECT_EQ(laid.frame(text("ab")), Rect(0, 0, 16, 20));
}

TEST(FrameLayout, FlexibleFramesClampTheContent) {
  struct Case {
    const char* name;
    FrameModifier frame;
    double width;
  };
  // Each case offers 300 points to a 16-point text; the width is the proposal or the content
  // clamped between the bounds, so 50...200 takes 200 and a minimum of 8 keeps 16.
  const Case cases[] = {
      {"max infinity takes the whole width", flexible(std::nullopt, infinity), 300},
      {"min widens", flexible(100, std::nullopt), 100},
      {"max narrower than the content", flexible(std::nullopt, 10), 10},
      {"min below the content keeps the content", flexible(8, std::nullopt), 16},
      {"min and max take the proposal between them", flexible(50, 200), 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LaidOut laid(Text("ab").frame(c.frame).accessibilityIdentifier("f"), {300, 20});
    EXPECT_EQ(laid.frame(testing::identifier("f")).width(), c.width);
  }
}

TEST(FrameLayout, InfiniteMaximumWithLeadingAlignmentFillsARow) {
  LaidOut laid(VStack(Text("ab").frame(flexible(std::nullopt, infinity, Alignment::leading())), Text("abcd")),
               {300, 48});
  EXPECT_EQ(laid.frame(text("ab")), Rect(0, 0, 16, 20));
  // The row fills the 300-point width, and the stack puts 8 points between its rows (28 − 20), so
  // "abcd" is centred at (300 − 32) / 2 = 134.
  EXPECT_EQ(laid.frame(text("abcd")), Rect(134, 28, 32, 20));
}

TEST(FixedSizeLayout, KeepsTheIdealSizeInsteadOfWrapping) {
  LaidOut wrapped(Text("aaaa bbbb").frame(40, 100), {40, 100});
  // "aaaa bbbb" is 72 wide, so 40 points wrap it to two 32-point lines, 40 high, centred at (4,
  // 30).
  EXPECT_EQ(wrapped.frame(text("aaaa bbbb")), Rect(4, 30, 32, 40));

  LaidOut fixed(Text("aaaa bbbb").fixedSize().frame(40, 100), {40, 100});
  // Fixed in both directions the text keeps its single 72-point line and overhangs the frame by 16
  // on each side.
  EXPECT_EQ(fixed.frame(text("aaaa bbbb")), Rect(-16, 40, 72, 20));

  LaidOut vertical(Text("aaaa bbbb").fixedSize(false, true).frame(40, 30), {40, 30});
  // Fixed vertically, it still wraps to the offered width but keeps its 40-point height in a
  // 30-point frame, overhanging by 5 at top and bottom.
  EXPECT_EQ(vertical.frame(text("aaaa bbbb")), Rect(4, -5, 32, 40));

  // A text that keeps its height by itself is laid out alike, with no view around it.
  LaidOut kept(Text("aaaa bbbb").keepingItsHeight().frame(40, 30), {40, 30});
  EXPECT_EQ(kept.frame(text("aaaa bbbb")), Rect(4, -5, 32, 40));
}

TEST(FixedSizeLayout, LaysItsContentOutInTheIdealSizeItSettledOn) {
  // A bar of no height of its own beside a wrapped text, fixed to its ideal height: the bar takes the
  // height of the text, however tall the space around.
  LaidOut quote(HStack(VerticalAlignment::center, 0, AnyView(Rectangle()).frame(3, std::nullopt),
                       Text("aaaa bbbb cccc"))
                    .fixedSize(false, true)
                    .frame(43, 200),
                {43, 200});
  // The text gets 43 − 3 = 40 points, wraps to three lines of 32 and is 60 high; the 35-point row
  // is centred at (43 − 35) / 2 = 4, and its 60 points at (200 − 60) / 2 = 70.
  const Rect bar = quote.frame(type("Rectangle"));
  EXPECT_EQ(quote.frame(text("aaaa bbbb cccc")).height(), 60);
  EXPECT_EQ(bar, Rect(4, 70, 3, 60));
}

TEST(TextLayout, WrapsToTheOfferedWidth) {
  LaidOut laid(VStack(Text("aaaa bbbb cccc")).frame(80, 200, Alignment::topLeading()), {80, 200});
  // "aaaa bbbb" fills 72 of the 80 points, and "cccc" wraps onto a second line.
  EXPECT_EQ(laid.frame(text("aaaa bbbb cccc")), Rect(0, 0, 72, 40));
}

// A text that sets its own line spacing has its lines as far apart as the line spacing modifier puts them,
// whatever spacing the views around it set.
TEST(TextLayout, ItsOwnLineSpacingSpacesItsLinesAsTheModifierDoes) {
  struct Case {
    std::string name;
    AnyView view;
  };
  // In the last case the text's own spacing of 5 has to win over the 9 set around it.
  const Case cases[] = {
      {"set by the modifier", Text("aaaa bbbb cccc").lineSpacing(5)},
      {"its own", Text("aaaa bbbb cccc").withLineSpacing(5)},
      {"its own inside a modifier setting another",
       AnyView(Text("aaaa bbbb cccc").withLineSpacing(5)).lineSpacing(9)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LaidOut laid(VStack(c.view).frame(40, 200, Alignment::topLeading()), {40, 200});
    EXPECT_EQ(laid.frame(text("aaaa bbbb cccc")), Rect(0, 0, 32, 70));  // three lines of 20, 5 apart
  }
}

TEST(BackgroundLayout, BackgroundAndOverlayTakeTheSizeOfTheView) {
  // Padding 4 round the 16 x 20 text gives 24 x 28, the size the background and overlay both take.
  LaidOut laid(Text("ab").padding(4).background(Color::blue()).overlay(Text("x"), Alignment::topLeading()),
               {24, 28});
  EXPECT_EQ(laid.frame(type("Color")), Rect(0, 0, 24, 28));
  EXPECT_EQ(laid.frame(text("x")), Rect(0, 0, 8, 20));
  EXPECT_EQ(laid.frame(text("ab")), Rect(4, 4, 16, 20));
}

TEST(OffsetLayout, MovesTheViewWithoutChangingItsSize) {
  LaidOut laid(HStack(VerticalAlignment::top, 0.0, Text("ab").offset(5, -3), Text("cd")), {32, 20});
  EXPECT_EQ(laid.frame(text("ab")), Rect(5, -3, 16, 20));
  // The offset leaves the row's layout alone, so "cd" still starts right after the 16 points of
  // "ab".
  EXPECT_EQ(laid.frame(text("cd")), Rect(16, 0, 16, 20));
}

TEST(ShapeLayout, ShapesAndColoursFillTheOffer) {
  // A shape offered 30 x 40 takes it all, with no square forced on it.
  LaidOut laid(Circle(), {30, 40});
  EXPECT_EQ(laid.frame(type("Circle")), Rect(0, 0, 30, 40));
}

}  // namespace
}  // namespace ui
