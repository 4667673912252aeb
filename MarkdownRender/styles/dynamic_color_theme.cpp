// The built-in theme with its own colours, each following the appearance: rounded, bordered quote panels,
// code on a rounded background, blocks spaced by top margins.
#include <cstdint>
#include <limits>
#include <optional>

#include "MarkdownRender/styles/block_margin.h"
#include "MarkdownRender/styles/color_extensions.h"
#include "MarkdownRender/styles/font_relative_modifiers.h"
#include "MarkdownRender/styles/table_border_style.h"
#include "MarkdownRender/styles/text_style_environment.h"
#include "MarkdownRender/styles/text_styles.h"
#include "MarkdownRender/styles/theme.h"
#include "platform/ui/views.h"

namespace MarkdownRender {
namespace {
namespace QUILLO_UNITY_ID {

namespace B = TextStyleBuilder;

// Builds a colour that follows the appearance from two packed RGBA values, the first for light and
// the second for dark; each side is produced by its own lambda that captures its value.
ui::Color variants(std::uint32_t light, std::uint32_t dark) {
  return colorWithVariants([light] { return colorFromPackedRGBA(light); },
                           [dark] { return colorFromPackedRGBA(dark); });
}

// Each colour is made once, on first use, and shared by every copy of the theme.
const ui::Color& textColor() {
  static const ui::Color color = variants(0x1D1D1FFF, 0xF5F5F7FF);
  return color;
}
const ui::Color& linkColor() {
  static const ui::Color color = variants(0x0066CCFF, 0x2997FFFF);
  return color;
}
const ui::Color& panelFill() {
  static const ui::Color color = variants(0xF5F5F7FF, 0x323232FF);
  return color;
}
const ui::Color& panelBorder() {
  static const ui::Color color = variants(0x696969FF, 0x9A9A9EFF);
  return color;
}
const ui::Color& codeBackground() {
  static const ui::Color color = variants(0xF5F5F7FF, 0x333336FF);
  return color;
}
const ui::Color& ruleColor() {
  static const ui::Color color = variants(0xD2D2D7FF, 0x424245FF);
  return color;
}

// An infinite maximum width lets a frame take all the width its container offers.
constexpr double unlimited = std::numeric_limits<double>::infinity();

// Stretches the view to the full width offered and places its content there by `alignment`; quote
// panels use it so the panel spans the column whatever the text width, and images use it to sit
// centred.
ui::AnyView spanningWidth(const ui::AnyView& view, ui::Alignment alignment) {
  ui::FrameModifier frame;
  frame.maxWidth = unlimited;
  frame.alignment = alignment;
  return view.frame(frame);
}

// Sizes and spacings are in em of the inherited text; only the top margin is always set.
struct HeadingLook {
  std::optional<double> size;         // em; absent: the inherited size
  std::optional<double> lineSpacing;  // em
  double topMargin;                   // em
};

// Line spacing and a top margin with a zero bottom are applied first; the semibold weight and the
// size wrap them all as the outermost text style.
Theme::BlockStyleOfBlock heading(HeadingLook look) {
  return Theme::BlockStyleOfBlock([look](const BlockConfiguration& configuration) {
    ui::AnyView view = configuration.label;
    if (look.lineSpacing) view = fontRelativeLineSpacing(view, em(*look.lineSpacing));
    view = fontRelativeMargins(view, em(look.topMargin), RelativeSize::zeroRem);
    const FontWeight semibold(ui::FontWeight::semibold);
    // With no size, `B::optional` adds nothing, so the heading keeps the inherited size and only
    // turns semibold (level 6 here).
    const auto size = look.size ? std::optional<FontSize>(FontSize::relative(em(*look.size))) : std::nullopt;
    return textStyle(view, B::combine(semibold, B::optional(size)));
  });
}

Theme buildDynamicColorTheme() {
  Theme theme = Theme().withText(ForegroundColor(textColor())).withLink(ForegroundColor(linkColor()));
  // One look per heading level, in order; for example, level 1 is 2 em with no extra line spacing
  // and a 0.8 em top margin, while levels 2 to 6 all take a 1.6 em top margin.
  const HeadingLook looks[] = {{2, std::nullopt, 0.8},  {1.88235, 0.0625, 1.6},
                               {1.64706, 0.07143, 1.6}, {1.41176, 0.083335, 1.6},
                               {1.29412, 0.09091, 1.6}, {std::nullopt, 0.235295, 1.6}};
  // The heading at index `level` takes the look at that same index.
  for (std::size_t level = 0; level < theme.headings.size(); ++level)
    theme.headings[level] = heading(looks[level]);
  return theme
      .withParagraph([](const BlockConfiguration& configuration) {
        // A zero bottom margin means the gap between two blocks comes from the later block's top
        // margin alone.
        return fontRelativeMargins(fontRelativeLineSpacing(configuration.label, em(0.235295)), em(0.8),
                                   RelativeSize::zeroRem);
      })
      .withBlockquote([](const BlockConfiguration& configuration) {
        // The outline is an inner border: the panel's shape inset by half the line width (its corners too),
        // then stroked, so the whole line lies inside the panel.
        constexpr double line = 1, radius = 15;
        // With a radius of 15 and a line of 1, the stroked shape has radius 14.5 and is inset by
        // 0.5, so a line centred on its edge covers the outer 0 to 1 point of the panel.
        const ui::AnyView panel = ui::ZStack(
            ui::RoundedRectangle(radius, ui::CornerStyle::continuous).fill(panelFill()),
            ui::RoundedRectangle(radius - line / 2, ui::CornerStyle::continuous)
                .stroke(panelBorder(), line)
                .padding(line / 2));
        const ui::AnyView padded = fontRelativePadding(configuration.label, ui::Edges::all, rem(0.94118));
        // The width is spanned before the background is added, so the panel fills the whole column
        // and the quoted text sits at its leading edge.
        return fontRelativeMargins(spanningWidth(padded, ui::Alignment::leading()).background(panel), em(1.6),
                                   RelativeSize::zeroRem);
      })
      .withCodeBlock([](const BlockConfiguration& configuration) {
        // The line spacing is relative to the em, while the monospaced size is relative to the
        // rem.
        const ui::AnyView code =
            textStyle(fontRelativeLineSpacing(configuration.label, em(0.333335)),
                      B::build(FontFamilyVariant(FontProperties::FamilyVariant::monospaced),
                               FontSize::relative(rem(0.88235))));
        // Long lines scroll sideways rather than wrap; the padding sits inside the scroll view, so
        // it moves with the code, and there is no trailing padding.
        const ui::AnyView scroll = ui::ScrollView(
            code.padding(ui::Edges::vertical, 8).padding(ui::Edges::leading, 14), ui::Axis::horizontal, true);
        // The background goes on before the clip, so the rounded corners cut both the fill and the
        // scrolled content.
        return fontRelativeMargins(scroll.background(codeBackground())
                                       .clipShape(ui::RoundedRectangle(15, ui::CornerStyle::continuous)),
                                   em(0.8), RelativeSize::zeroRem);
      })
      .withImage([](const BlockConfiguration& configuration) {
        // Images are centred across the full width with 1.6 em above and below.
        return fontRelativeMargins(spanningWidth(configuration.label, ui::Alignment::center()), em(1.6),
                                   em(1.6));
      })
      .withListItem([](const BlockConfiguration& configuration) {
        // Each list item gets a 0.8 em top margin; its bottom margin is left unset.
        return fontRelativeMargins(configuration.label, em(0.8), std::nullopt);
      })
      .withTaskListMarker([](const TaskListMarkerConfiguration&) {
        // The completion state is ignored, so every task item shows a filled circle in the same
        // 1.5 em trailing frame the list markers use.
        return fontRelativeFrame(ListBullet("circle.fill"), em(1.5), ui::Alignment::trailing());
      })
      .withTable([](const BlockConfiguration& configuration) {
        // Row rules: lines above, below and between the rows, none between the columns.
        const ui::AnyView ruled = tableBorderStyle(
            configuration.label,
            TableBorderStyle{TableBorderSelector::horizontalLines(), ruleColor(), StrokeStyle{}});
        // Tables take only a top margin, like the other blocks.
        return fontRelativeMargins(ruled, em(1.6), RelativeSize::zeroRem);
      })
      // The line spacing and the padding are resolved against the same text style, read once.
      .withTableCell(
          fontRelativeCellStyle({ui::FontWeight::semibold, em(0.235295),
                                 [](const ui::AnyView& cell, const std::optional<FontProperties>& font) {
                                   // `font` is the text style that `fontRelativeCellStyle` has
                                   // already resolved, so the padding uses the same font as the
                                   // line spacing.
                                   return cell.padding(ui::Edges::all, rem(0.58824).resolved(font));
                                 }}))
      .withThematicBreak(
          [] { return fontRelativeMargins(ui::Divider().overlay(ruleColor()), em(2.35), em(2.35)); });
}

}  // namespace QUILLO_UNITY_ID
}  // namespace

// Built once, on the first call; each call returns a copy of that stored theme.
Theme Theme::dynamicColorTheme() {
  static const Theme theme = QUILLO_UNITY_ID::buildDynamicColorTheme();
  return theme;
}

}  // namespace MarkdownRender
