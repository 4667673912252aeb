// The theme in force wherever no other is set: no colours of its own, every size relative to the font.
#include "MarkdownRender/styles/block_margin.h"
#include "MarkdownRender/styles/font_relative_modifiers.h"
#include "MarkdownRender/styles/text_style_environment.h"
#include "MarkdownRender/styles/text_styles.h"
#include "MarkdownRender/styles/theme.h"
#include "platform/ui/views.h"

namespace MarkdownRender {
namespace {

namespace B = TextStyleBuilder;

// A font size given as a multiple of the inherited font, in em.
FontSize emSize(double value) { return FontSize::relative(em(value)); }

// Headings differ by size only; their margins are in rem, so they are the same at every level.
Theme::BlockStyleOfBlock heading(double size) {
  return Theme::BlockStyleOfBlock([size](const BlockConfiguration& configuration) {
    return textStyle(fontRelativeMargins(configuration.label, rem(1.5), rem(1)),
                     B::build(FontWeight(ui::FontWeight::semibold), emSize(size)));
  });
}

Theme buildStandardTheme() {
  // The code text style uses the monospaced family variant at 0.94 em.
  Theme theme =
      Theme().withCode(B::build(FontFamilyVariant(FontProperties::FamilyVariant::monospaced), emSize(0.94)));
  // There is one size per level, at index level - 1. headings.size() is 6, so the loop stays
  // inside both arrays.
  const double headingSizes[] = {2, 1.5, 1.17, 1, 0.83, 0.67};
  for (std::size_t level = 0; level < theme.headings.size(); ++level) {
    theme.headings[level] = heading(headingSizes[level]);
  }
  return theme
      .withParagraph([](const BlockConfiguration& configuration) {
        // Line spacing is applied inside the margins, and both resolve against the paragraph's
        // inherited font.
        return fontRelativeMargins(fontRelativeLineSpacing(configuration.label, em(0.15)),
                                   RelativeSize::zeroRem, em(1));
      })
      .withBlockquote([](const BlockConfiguration& configuration) {
        const ui::AnyView italic = textStyle(configuration.label, FontStyle(FontProperties::Style::italic));
        // The two padding readers wrap the italic view, so they read the style outside it. Italics
        // do not change the size either way.
        return fontRelativePadding(fontRelativePadding(italic, ui::Edges::leading, em(2)),
                                   ui::Edges::trailing, em(1));
      })
      .withCodeBlock([](const BlockConfiguration& configuration) {
        // Padding and line spacing sit inside the monospaced 0.94 em style, so em(0.15) uses the
        // smaller code font. The rem(1) leading padding depends on the base size alone.
        const ui::AnyView code =
            textStyle(fontRelativePadding(fontRelativeLineSpacing(configuration.label, em(0.15)),
                                          ui::Edges::leading, rem(1)),
                      B::build(FontFamilyVariant(FontProperties::FamilyVariant::monospaced), emSize(0.94)));
        // The horizontal scroll view lets long code lines scroll. The margins outside it resolve
        // against the block's inherited font.
        return fontRelativeMargins(ui::ScrollView(code, ui::Axis::horizontal, true), RelativeSize::zeroRem,
                                   em(1));
      })
      .withTable([](const BlockConfiguration& configuration) {
        return fontRelativeMargins(configuration.label, RelativeSize::zeroRem, em(1));
      })
      // The line spacing and both paddings are resolved against the same text style, read once.
      .withTableCell(fontRelativeCellStyle(
          {ui::FontWeight::semibold, em(0.15),
           [](const ui::AnyView& cell, const std::optional<FontProperties>& font) {
             // At the default 13-point font, 0.72 em is 9.36, which rounds to 9.
             const double horizontal = em(0.72).resolved(font);
             // At 13 points, 0.35 em is 4.55, which rounds away from zero to 5.
             const double vertical = em(0.35).resolved(font);
             return cell.padding(ui::EdgeInsets{vertical, horizontal, vertical, horizontal});
           }}))
      .withThematicBreak([] { return fontRelativeMargins(ui::Divider(), em(2), em(2)); });
}

}  // namespace

Theme Theme::standardTheme() {
  // The local static is built on first call, and C++ makes that initialisation happen once even
  // across threads. Each call returns a copy.
  static const Theme theme = buildStandardTheme();
  return theme;
}

}  // namespace MarkdownRender
