/*
 * Builds views whose frames, padding and line spacing use lengths resolved against the font record
 * in force at them. fontRelative wraps a view in a TextStyleAttributesReader, whose closure
 * decodes the record from the attributes and passes it with the view to a change function. The
 * frame, padding and line-spacing helpers are such change functions. FontRelativeCellStyle joins a
 * header weight, a line spacing and a caller's change into one reader per cell.
 */
#include "MarkdownRender/styles/font_relative_modifiers.h"

#include <functional>
#include <memory>
#include <utility>

#include "MarkdownRender/styles/text_style_builder.h"
#include "MarkdownRender/styles/text_style_environment.h"
#include "MarkdownRender/styles/text_styles.h"
#include "platform/ui/modifiers.h"

namespace MarkdownRender {
namespace {

std::optional<double> resolvedAgainst(const std::optional<RelativeSize>& size,
                                      const std::optional<FontProperties>& properties) {
  // An absent length stays absent, so the frame leaves that dimension to the content. A present
  // one resolves even when the record is absent.
  if (!size) return std::nullopt;
  return size->resolved(properties);
}

ui::AnyView withFontProperties(
    const ui::AnyView& view,
    std::function<ui::AnyView(const ui::AnyView&, const std::optional<FontProperties>&)> change) {
  return fontRelative(view, std::move(change));
}

}  // namespace

ui::AnyView fontRelative(
    const ui::AnyView& view,
    std::function<ui::AnyView(const ui::AnyView& content, const std::optional<FontProperties>& font)>
        change) {
  // The view and change are captured by value. Each time the reader is drawn, the record is
  // decoded again from the attributes in force.
  return TextStyleAttributesReader(
      [view, change = std::move(change)](const ui::AttributeContainer& attributes) {
        return change(view, fontProperties(attributes));
      });
}

ui::AnyView fontRelativeFrame(const ui::AnyView& view, std::optional<RelativeSize> width,
                              std::optional<RelativeSize> height, ui::Alignment alignment) {
  return withFontProperties(view, [=](const ui::AnyView& content, const std::optional<FontProperties>& p) {
    return content.frame(resolvedAgainst(width, p), resolvedAgainst(height, p), alignment);
  });
}

ui::AnyView fontRelativeFrame(const ui::AnyView& view, RelativeSize minWidth, ui::Alignment alignment) {
  return withFontProperties(view, [=](const ui::AnyView& content, const std::optional<FontProperties>& p) {
    // Only minWidth and alignment are set; the modifier's other fields keep their defaults.
    ui::FrameModifier frame;
    frame.minWidth = minWidth.resolved(p);
    frame.alignment = alignment;
    return content.frame(frame);
  });
}

ui::AnyView fontRelativePadding(const ui::AnyView& view, ui::Edges edges, RelativeSize length) {
  return withFontProperties(view, [=](const ui::AnyView& content, const std::optional<FontProperties>& p) {
    // One resolved length applies to every edge in edges.
    return content.padding(edges, length.resolved(p));
  });
}

ui::AnyView fontRelativeLineSpacing(const ui::AnyView& view, RelativeSize lineSpacing) {
  return withFontProperties(view, [=](const ui::AnyView& content, const std::optional<FontProperties>& p) {
    return content.lineSpacing(lineSpacing.resolved(p));
  });
}

ui::AnyView FontRelativeCellStyle::render(const TableCellConfiguration& configuration) const {
  // The header weight applies only to row 0, and only when headerWeight is set. Other rows get an
  // absent weight.
  const auto header = TextStyleBuilder::optional(configuration.row == 0 && headerWeight
                                                     ? std::optional<FontWeight>(FontWeight(*headerWeight))
                                                     : std::nullopt);
  // The closure copies lineSpacing and change, so it does not refer back to this style object.
  auto cell = [lineSpacing = lineSpacing, change = change](const ui::AnyView& content,
                                                           const std::optional<FontProperties>& font) {
    // Line spacing goes on the content first, so the modifiers from change wrap it.
    return change(lineSpacing ? content.lineSpacing(lineSpacing->resolved(font)) : content, font);
  };
  // The reader sits outside the header's textStyle, so it reads the font in force at the cell. The
  // header weight is not part of size or scale, so lengths resolve the same in every row.
  return fontRelative(textStyle(configuration.label, header), std::move(cell));
}

BlockStyle<TableCellConfiguration> fontRelativeCellStyle(FontRelativeCellStyle style) {
  // One shared copy of the style is held both by the closure and by the block style.
  auto form = std::make_shared<const FontRelativeCellStyle>(std::move(style));
  return BlockStyle<TableCellConfiguration>(
      [form](const TableCellConfiguration& configuration) { return form->render(configuration); }, form);
}

}  // namespace MarkdownRender
