/*
 * Lays out sequences of plain coloured blocks that declare top and bottom margins, then measures
 * where each block lands. The tests check how BlockSequence collapses facing margins, falls back
 * to the default padding, tightens spacing, passes a nested sequence's margins outward and aligns
 * narrower blocks. MarginBlock is the element type. `tops` hosts a view in the corner of a 400 by
 * 600 window and reads the top edge of each Color view in order.
 */
#include "MarkdownRender/views/block_sequence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout_fixture.h"

namespace MarkdownRender {
namespace {

using ui::testing::type;
using ui::testing::WindowHost;

// A block 20 points high declaring the given margins; `width` lets a test see the alignment.
struct MarginBlock {
  // An unset margin stays nullopt, so the sequence can tell it apart from a stated 0, which gives
  // no space where an unset margin gives the default padding.
  std::optional<double> top;
  std::optional<double> bottom;
  double width = 100;
  bool operator==(const MarginBlock&) const = default;
};

}  // namespace
}  // namespace MarkdownRender

template <>
struct std::hash<MarkdownRender::MarginBlock> {
  std::size_t operator()(const MarkdownRender::MarginBlock& b) const {
    // An unset margin hashes as -1e9, so it usually hashes apart from a stated 0. The three fields
    // are combined with the multipliers 31 and 7.
    return std::hash<double>{}(b.top.value_or(-1e9)) * 31 + std::hash<double>{}(b.bottom.value_or(-1e9)) * 7 +
           std::hash<double>{}(b.width);
  }
};

namespace MarkdownRender {
namespace {

ui::AnyView sequence(const std::vector<MarginBlock>& blocks) {
  return BlockSequence<MarginBlock>(blocks, [](std::int64_t, const MarginBlock& b) {
    // Each block is a red colour 20 points high and b.width wide, carrying the block's two
    // margins.
    return blockMargins(ui::AnyView(ui::Color::red()).frame(b.width, 20), b.top, b.bottom);
  });
}

// The top edges of the blocks of `view`, laid out in the top-left corner of a window.
std::vector<double> tops(const ui::AnyView& view, std::size_t count) {
  WindowHost host(testing::inCorner(view, {400, 600}), {400, 600});
  std::vector<double> result;
  // find(type, i) picks the i-th Color view, so the tops come back in layout order.
  for (std::size_t i = 0; i < count; ++i) result.push_back(host.frame(host.find(type("Color"), i)).minY());
  return result;
}

constexpr std::optional<double> none = std::nullopt;

TEST(BlockSequence, NeighboursAreAsFarApartAsTheLargerOfTheirFacingMargins) {
  MarginBlock paragraph{0, 16};
  MarginBlock heading{24, 8};
  // The first block sits at 0 and the second at 20 + max(16, 0) = 36. The heading follows at 36 +
  // 20 + max(16, 24) = 80, and the last block at 80 + 20 + max(8, 0) = 108.
  EXPECT_EQ(tops(sequence({paragraph, paragraph, heading, paragraph}), 4),
            (std::vector<double>{0, 36, 80, 108}));
}

TEST(BlockSequence, TheFirstElementsTopMarginGivesNoSpaceInsideItsSequence) {
  EXPECT_EQ(tops(sequence({{40, 40}}), 1), std::vector<double>{0});
}

TEST(BlockSequence, WithoutStatedMarginsElementsGetTheDefaultPadding) {
  EXPECT_EQ(tops(sequence({{none, none}, {none, none}}), 2),
            (std::vector<double>{0, 20 + ui::defaultPadding}));
}

TEST(BlockSequence, ATightSequenceUsesOnlyEachElementsOwnTopMargin) {
  auto tight = sequence({{0, 30}, {none, 30}, {5, 30}, {-3, 30}}).environment<TightSpacingEnabledKey>(true);
  // Bottom margins are ignored, and an unset or negative top adds nothing. The tops are 0, then
  // 20, then 40 + 5 = 45, then 45 + 20 = 65, where the -3 adds nothing.
  EXPECT_EQ(tops(tight, 4), (std::vector<double>{0, 20, 45, 65}));
}

TEST(BlockSequence, MarginsReportedInsideANestedSequenceReachTheSequenceAroundIt) {
  // The quote-like element declares a bottom margin of 4, its last block 16: the larger is reported.
  auto nested = BlockSequence<int>({0, 1}, [](std::int64_t index, const int&) {
    if (index == 0) return blockMargins(sequence({{0, 0}, {0, 16, 50}}), none, 4);
    return blockMargins(ui::AnyView(ui::Color::blue()).frame(100, 20), 0, 0);
  });
  WindowHost host(testing::inCorner(nested, {400, 600}), {400, 600});
  // The two red blocks touch, at 0 and 20. The blue block follows the 40-point nested sequence
  // after the reported 16, at 56.
  EXPECT_EQ(host.frame(type("Color")).minY(), 0);
  EXPECT_EQ(host.frame(host.find(type("Color"), 1)).minY(), 20);
  EXPECT_EQ(host.frame(host.find(type("Color"), 2)).minY(), 40 + 16);
}

TEST(BlockSequence, ElementsFollowTheTextAlignment) {
  struct Case {
    ui::TextAlignment alignment;
    double x;
  };
  const Case cases[] = {
      {ui::TextAlignment::leading, 0}, {ui::TextAlignment::center, 50}, {ui::TextAlignment::trailing, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.alignment));
    auto view = sequence({{0, 0, 200}, {0, 0, 100}}).environment<ui::MultilineTextAlignmentKey>(c.alignment);
    WindowHost host(testing::inCorner(view, {400, 600}), {400, 600});
    // The sequence is as wide as its widest block, 200, so the 100-wide block sits at 0, at (200 −
    // 100) / 2 = 50, or at 100.
    EXPECT_EQ(host.frame(host.find(type("Color"), 1)).minX(), c.x);
  }
}

TEST(BlockMargin, MergingKeepsTheLargerStatedValuePerEdge) {
  struct Case {
    BlockMargin a, b, merged;
  };
  const Case cases[] = {
      {{10, none}, {20, none}, {20, none}},
      {{0, none}, {none, none}, {0, none}},
      {{-5, 3}, {0, none}, {0, 3}},
      {{none, none}, {none, none}, {none, none}},
  };
  // A stated value beats an unset one even when it is 0 or negative. Of two stated values the
  // larger wins, so -5 against 0 gives 0.
  for (const auto& c : cases) EXPECT_EQ(c.a.merged(c.b), c.merged);
}

}  // namespace
}  // namespace MarkdownRender
