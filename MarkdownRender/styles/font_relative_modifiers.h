// Frames, padding and line spacing in lengths relative to the font in force at the modified view.
#pragma once

#include <functional>
#include <optional>

#include "MarkdownRender/styles/block_style.h"
#include "MarkdownRender/styles/font_properties.h"  // FontProperties, the record lengths resolve against
#include "MarkdownRender/styles/relative_size.h"
#include "platform/ui/font.h"
#include "platform/ui/view.h"
#include "platform/ui/view_values.h"

namespace MarkdownRender {

// Each wraps the view in a TextStyleAttributesReader and resolves its lengths against the font record of
// the text style in force there (the default record when the style sets none).

// A frame of the resolved width and height; an absent one leaves that dimension to the content.
ui::AnyView fontRelativeFrame(const ui::AnyView& view, std::optional<RelativeSize> width,
                              std::optional<RelativeSize> height,
                              ui::Alignment alignment = ui::Alignment::center());
// A frame of the resolved minimum width; every other dimension is left unconstrained.
ui::AnyView fontRelativeFrame(const ui::AnyView& view, RelativeSize minWidth,
                              ui::Alignment alignment = ui::Alignment::center());
ui::AnyView fontRelativePadding(const ui::AnyView& view, ui::Edges edges, RelativeSize length);
ui::AnyView fontRelativeLineSpacing(const ui::AnyView& view, RelativeSize lineSpacing);

// The view as `change` makes it from the font record in force at it, read once for all the lengths
// `change` resolves: a style that sets several lengths against one text style (a table cell's padding
// and line spacing) puts one reader in the tree instead of one per length.
ui::AnyView fontRelative(
    const ui::AnyView& view,
    std::function<ui::AnyView(const ui::AnyView& content, const std::optional<FontProperties>& font)> change);

// A table cell style given by what it does to a cell's content: the header row's text in a font weight
// of its own, when one is given; the lines of the text `lineSpacing` apart, when given; and the cell as
// `change` makes it, all from the font record in force at the cell, read once (lengths resolved against
// it). `change` only puts modifiers around the content it is given and shows that content nowhere else.
struct FontRelativeCellStyle {
  using Change =
      std::function<ui::AnyView(const ui::AnyView& content, const std::optional<FontProperties>& font)>;

  std::optional<ui::FontWeight> headerWeight;
  std::optional<RelativeSize> lineSpacing;
  Change change;

  // The cell: its label in the header's text style, through a reader of the font in force (`fontRelative`)
  // that sets the line spacing and makes the cell as `change` does.
  ui::AnyView render(const TableCellConfiguration& configuration) const;
};

// The block style that shows each cell as `style.render` does and keeps `style`: a table resolves it once
// for all its cells, since every cell of one table sees the same font record (see TableView).
BlockStyle<TableCellConfiguration> fontRelativeCellStyle(FontRelativeCellStyle style);

}  // namespace MarkdownRender
