// Tables laid out as a grid of cells, one border line apart, with their border lines and cell fills drawn
// from the bounds the cells report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "MarkdownRender/model/block.h"
#include "MarkdownRender/styles/block_style.h"
#include "MarkdownRender/styles/table_border_style.h"
#include "MarkdownRender/styles/theme_environment.h"
#include "MarkdownRender/views/inline_text.h"  // InlineEnvironment
#include "MarkdownRender/views/shared_environment.h"
#include "MarkdownRender/views/theme_part.h"
#include "platform/foundation/geometry.h"
#include "platform/ui/attributed_string.h"
#include "platform/ui/color.h"
#include "platform/ui/environment.h"
#include "platform/ui/state.h"
#include "platform/ui/view.h"

namespace MarkdownRender {

// Where the cells of one table were placed by the last layout, in the coordinates of the whole laid-out
// space (so any view can read them in its own by subtracting its position). The table's grid writes each
// cell's frame as it places the cell; the views that draw over the table read them when they are evaluated
// and are evaluated again whenever a cell lands somewhere else. Main thread only, like the layout.
class TablePlacement {
 public:
  // Makes room for a table of this shape; frames of cells that are still in it are kept.
  void resize(std::size_t rowCount, std::size_t columnCount);
  std::size_t rowCount() const { return rowCount_; }
  std::size_t columnCount() const { return columnCount_; }
  // Called by the layout with the frame a cell was given, in the coordinates of the grid with its border
  // around it.
  void record(std::size_t row, std::size_t column, const foundation::Rect& frame);
  // The frames of the cells placed so far, moved by `offset` (subtracted).
  std::map<TableCellIndex, foundation::Rect> cells(foundation::Point offset) const;
  // The extents of the rows [firstRow, endRow) and of every column from the cells placed so far, moved by
  // `offset` (subtracted), within `frame`: what the drawing layers draw from (see `tableBounds`).
  TableBounds bounds(foundation::Point offset, foundation::Rect frame, std::size_t firstRow,
                     std::size_t endRow) const;
  // Runs `changed` (until replaced) once a recorded frame differs from the ones the layer last drew
  // from; one observer per drawing layer.
  void observe(int layer, std::function<void()> changed);
  // Said by a layer as it draws: whether it drew from cells that were laid out. A layer that has not is
  // drawn again anyway once its own geometry arrives, so it is not told of the cells' frames until then.
  void layerDrew(int layer, bool isLaidOut);

 private:
  struct Observer {
    std::function<void()> changed;
    bool isWaiting = false;  // drew from laid-out cells, and none has moved since
  };
  std::size_t rowCount_ = 0;
  std::size_t columnCount_ = 0;
  std::vector<std::optional<foundation::Rect>> frames_;  // row by row
  std::map<int, Observer> observers_;
};

// The cell style a table hands its cells, made once for all of them. A style given in font-relative form
// (see `fontRelativeCellStyle`) is resolved against the table's text style, which is the one every cell
// sees: a cell without pictures is then made straight from what the style's own views would work out,
// its text in the header's or the body's attributes with the style's line spacing set on it, inside the
// modifiers the style puts around every cell, and shows exactly what they show without the font reader,
// the run of text, the line spacing and the header's text style between them. A table has thousands of
// cells.
struct TableCellStyle {
  struct Resolved {
    ui::AttributeContainer headerAttributes;
    ui::AttributeContainer bodyAttributes;
    InlineEnvironment inlines;
    std::optional<double> lineSpacing;  // set on the cell's text itself
    // Put around a cell's text in this order, the innermost first; shared by every cell.
    std::vector<std::shared_ptr<const ui::detail::Modifier>> modifiers;
  };

  // The style as the theme gives it, resolved where it has the font-relative form; `bodyAttributes` are
  // those of the text style in force at the table, `theme` the theme of its inline styles.
  static std::shared_ptr<const TableCellStyle> make(BlockStyle<TableCellConfiguration> style,
                                                    ui::AttributeContainer bodyAttributes, const Theme& theme,
                                                    std::optional<foundation::URL> baseURL);

  BlockStyle<TableCellConfiguration> style;
  std::optional<Resolved> resolved;
};

// One cell: a flow of pictures when it holds only pictures and breaks, else its running text, shown
// through the theme's cell style, which learns the row (0 is the header) and column. The cell applies the
// style itself, as a block view applies its style, without a view of its own between them: a table has
// thousands of cells. The style is the one of the theme the table sees (which is the one its cells see),
// read (and resolved, see TableCellStyle) once by the table and shared by its cells. The cell reads its
// inlines where the table keeps its rows rather than keeping a copy.
class TableCellView final : public ui::View {
 public:
  TableCellView(int row, int column, std::shared_ptr<const std::vector<TableRow>> rows,
                std::shared_ptr<const TableCellStyle> cellStyle)
      : rows_(std::move(rows)), cellStyle_(std::move(cellStyle)), row_(row), column_(column) {}
  // Its body keeps no pointer to it: its node shows the described cell rather than a copy.
  static constexpr bool needsNoCopy = true;
  ui::AnyView body() const override;
  // The inlines of the cell; none for a cell past the end of a short row (possible through the content
  // builder), which shows empty.
  const std::vector<Inline>& inlines() const;
  // The same cell of a table shown again: its body would describe the same views (the style is compared
  // as the very object, which the table keeps while the theme stays).
  bool operator==(const TableCellView& other) const {
    return row_ == other.row_ && column_ == other.column_ && cellStyle_ == other.cellStyle_ &&
           (rows_ == other.rows_ || inlines() == other.inlines());
  }

 private:
  std::shared_ptr<const std::vector<TableRow>> rows_;
  std::shared_ptr<const TableCellStyle> cellStyle_;
  int row_;
  int column_;
};

// The border pieces that the environment's border style selects for a table's geometry, each stroked inside
// its edge in the style's colour and stroke.
class TableBorderView final : public ui::View {
 public:
  explicit TableBorderView(TableBounds tableBounds) : tableBounds_(std::move(tableBounds)) {}
  ui::AnyView body() const override;

 private:
  ui::Environment<TableBorderStyleKey> tableBorderStyle_;
  TableBounds tableBounds_;
};

// Every cell filled as the environment's background style says, over the whole extent of its row and
// column (not the cell's own content), the gaps between cells left out.
class TableBackgroundView final : public ui::View {
 public:
  explicit TableBackgroundView(TableBounds tableBounds) : tableBounds_(std::move(tableBounds)) {}
  ui::AnyView body() const override;

 private:
  ui::Environment<TableBackgroundStyleKey> tableBackgroundStyle_;
  TableBounds tableBounds_;
};

class TableCells;

// The table as a grid, the header row first, cells and outer edge one border line apart; the fills behind
// the grid and the border lines in front of it are drawn from where the grid placed the cells.
//
// The columns share the width on offer by their content: each as wide as its widest cell when all fit;
// otherwise from as narrow as its widest word towards that width, in proportion to what its cells would
// take more, their long cells wrapping; and where even that does not fit, the table keeps that width and
// scrolls sideways inside the width on offer.
//
// A large table (more than `cellsMadeWhole` cells) makes views only for the cells in sight and about half a
// screen around them, and for the rows that show pictures; the other cells are measured as they would be
// shown and let go, so the grid, its fills and its border lines, and the scroll views' content lie exactly
// where they would if every cell were made. Scrolling, down or sideways, makes the cells that come into
// sight.
class TableView final : public ui::View {
 public:
  static constexpr std::size_t cellsMadeWhole = 1000;

  TableView(const std::vector<std::optional<TextTableColumnAlignment>>& columnAlignments,
            std::vector<TableRow> rows);
  ui::AnyView body() const override;
  const std::vector<ui::HorizontalAlignment>& columnAlignments() const { return columnAlignments_; }

 private:
  // The cell style handed to the cells, made again only when the theme, the text style or the base URL in
  // force changes, so that a table shown again (a row streaming in) has its unchanged cells compare equal
  // and keep their views.
  struct SharedCellStyle {
    std::shared_ptr<const Theme> theme;
    ui::AttributeContainer textAttributes;
    std::optional<foundation::URL> baseURL;
    std::shared_ptr<const TableCellStyle> style;
  };

  ui::Environment<TableBorderStyleKey> borderStyle_;
  // The text style and base URL in force, which the cell style is resolved against.
  SharedEnvironmentValues environment_;
  ThemePart<BlockStyle<TableCellConfiguration>> cellStyle_{
      [](const Theme& theme) { return theme.tableCell; }};
  ui::State<std::shared_ptr<TablePlacement>> placement_{std::make_shared<TablePlacement>()};
  ui::State<std::shared_ptr<SharedCellStyle>> sharedCellStyle_{std::make_shared<SharedCellStyle>()};
  ui::State<std::shared_ptr<TableCells>> cells_;
  ui::State<std::uint64_t> madeCellsRevision_;  // moved on when other cells are to be made into views
  std::vector<ui::HorizontalAlignment> columnAlignments_;
  // Shared, never changed: the view value is copied (into the tree, and once more for each evaluation)
  // and a long table's rows are many.
  std::shared_ptr<const std::vector<TableRow>> rows_;
};

}  // namespace MarkdownRender
