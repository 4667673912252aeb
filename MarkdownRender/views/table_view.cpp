#include "MarkdownRender/views/table_view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <ranges>
#include <utility>

#include "MarkdownRender/styles/font_relative_modifiers.h"
#include "MarkdownRender/styles/text_style_environment.h"
#include "MarkdownRender/views/image_views.h"
#include "MarkdownRender/views/inline_text.h"
#include "MarkdownRender/views/markdown_environment.h"
#include "platform/ui/layout/detached_measurer.h"
#include "platform/ui/layout/geometry_reader.h"
#include "platform/ui/layout/layout.h"
#include "platform/ui/views.h"

namespace MarkdownRender {

namespace {

ui::HorizontalAlignment alignmentOf(const std::optional<TextTableColumnAlignment>& alignment) {
  if (!alignment) return ui::HorizontalAlignment::leading;
  switch (*alignment) {
    case TextTableColumnAlignment::leading:
      return ui::HorizontalAlignment::leading;
    case TextTableColumnAlignment::center:
      return ui::HorizontalAlignment::center;
    case TextTableColumnAlignment::trailing:
      return ui::HorizontalAlignment::trailing;
  }
  return ui::HorizontalAlignment::leading;
}

// Rows and columns none of whose cells has been placed lie at the largest finite position: what is drawn
// for them would lie out of sight, so it is left out.
bool isMeasured(const foundation::Rect& r) {
  constexpr double far = std::numeric_limits<double>::max() / 2;
  return r.minX() < far && r.minY() < far;
}

const std::vector<Inline>& cellInlines(const std::vector<TableRow>& rows, std::size_t row, std::size_t column) {
  static const std::vector<Inline> none;
  const auto& cells = rows[row];
  return column < cells.size() ? cells[column] : none;
}

// Whether the text of a cell has nowhere to break a line: plain letters, digits and a few marks that never
// give a line break a place, with no spaces and no pictures. Its narrowest width is then its own width.
bool isOneWord(const std::vector<Inline>& inlines) {
  for (const auto& node : inlines) {
    switch (node.kind()) {
      case Inline::Kind::text:
      case Inline::Kind::code: {
        const std::string& text = node.kind() == Inline::Kind::text ? node.as<Inline::Text>()->content
                                                                    : node.as<Inline::Code>()->content;
        for (char c : text) {
          const bool isKept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                              c == '.' || c == ',' || c == '_' || c == ':' || c == '\'' || c == '*' ||
                              c == '#' || c == '@' || c == '&' || c == '=';
          if (!isKept) return false;
        }
        break;
      }
      case Inline::Kind::emphasis:
        if (!isOneWord(node.as<Inline::Emphasis>()->children)) return false;
        break;
      case Inline::Kind::strong:
        if (!isOneWord(node.as<Inline::Strong>()->children)) return false;
        break;
      case Inline::Kind::strikethrough:
        if (!isOneWord(node.as<Inline::Strikethrough>()->children)) return false;
        break;
      default:
        return false;
    }
  }
  return true;
}

}  // namespace

void TablePlacement::resize(std::size_t rowCount, std::size_t columnCount) {
  if (rowCount == rowCount_ && columnCount == columnCount_) return;
  std::vector<std::optional<foundation::Rect>> frames(rowCount * columnCount);
  for (std::size_t r = 0; r < std::min(rowCount, rowCount_); ++r) {
    for (std::size_t c = 0; c < std::min(columnCount, columnCount_); ++c) {
      frames[r * columnCount + c] = frames_[r * columnCount_ + c];
    }
  }
  frames_ = std::move(frames);
  rowCount_ = rowCount;
  columnCount_ = columnCount;
}

void TablePlacement::record(std::size_t row, std::size_t column, const foundation::Rect& frame) {
  if (row >= rowCount_ || column >= columnCount_) return;
  auto& slot = frames_[row * columnCount_ + column];
  if (slot == frame) return;
  slot = frame;
  for (auto& [layer, observer] : observers_) {
    if (!observer.isWaiting) continue;
    observer.isWaiting = false;
    if (observer.changed) observer.changed();
  }
}

std::map<TableCellIndex, foundation::Rect> TablePlacement::cells(foundation::Point offset) const {
  std::map<TableCellIndex, foundation::Rect> cells;
  auto hint = cells.end();
  for (std::size_t r = 0; r < rowCount_; ++r) {
    for (std::size_t c = 0; c < columnCount_; ++c) {
      const auto& frame = frames_[r * columnCount_ + c];
      if (!frame) continue;
      hint = cells.emplace_hint(hint, TableCellIndex{static_cast<int>(r), static_cast<int>(c)},
                                foundation::Rect(frame->minX() - offset.x, frame->minY() - offset.y,
                                                 frame->width(), frame->height()));
    }
  }
  return cells;
}

TableBounds TablePlacement::bounds(foundation::Point offset, foundation::Rect frame, std::size_t firstRow,
                                   std::size_t endRow) const {
  constexpr double far = std::numeric_limits<double>::max();
  endRow = std::min(endRow, rowCount_);
  firstRow = std::min(firstRow, endRow);
  TableBounds result;
  result.bounds = frame;
  result.rows.assign(endRow - firstRow, {far, 0});
  result.columns.assign(columnCount_, {far, 0});
  for (std::size_t r = firstRow; r < endRow; ++r) {
    auto& row = result.rows[r - firstRow];
    for (std::size_t c = 0; c < columnCount_; ++c) {
      const auto& placed = frames_[r * columnCount_ + c];
      if (!placed) continue;
      const double minX = placed->minX() - offset.x, minY = placed->minY() - offset.y;
      auto& column = result.columns[c];
      row.minY = std::min(row.minY, minY);
      row.height = std::max(row.height, placed->height());
      column.minX = std::min(column.minX, minX);
      column.width = std::max(column.width, placed->width());
    }
  }
  return result;
}

void TablePlacement::observe(int layer, std::function<void()> changed) {
  observers_[layer].changed = std::move(changed);
}

void TablePlacement::layerDrew(int layer, bool isLaidOut) { observers_[layer].isWaiting = isLaidOut; }

// A stretch of rows or columns: [first, end).
struct Stretch {
  std::size_t first = 0;
  std::size_t end = 0;
  bool contains(std::size_t index) const { return index >= first && index < end; }
  bool covers(const Stretch& other) const { return other.first >= first && other.end <= end; }
  bool isEmpty() const { return first >= end; }
  bool operator==(const Stretch&) const = default;
};

// Which cells of a table are made into views, and what its cells measure where the layout does not ask the
// views: every cell's narrowest width (lines broken only between words), and the sizes of the cells that
// are not views. Kept by the table across its evaluations; main thread only, like the layout that asks it.
class TableCells {
 public:
  // The table as it is shown now. What was measured of cells that did not change is kept (the rows of a
  // streamed table keep their sizes as rows come); `madeCellsChanged` is told when cells that are not
  // views come into sight. A table that is not lazy makes all its cells.
  void show(const std::shared_ptr<const std::vector<TableRow>>& rows, std::size_t columnCount,
            const std::shared_ptr<const TableCellStyle>& cellStyle, bool isLazy,
            std::function<void()> madeCellsChanged);
  bool isLazy() const { return isLazy_; }
  // The rows made into views, in order: those around what was last seen, and every row that shows a
  // picture (which takes its size only once loaded, so it is not measured out of sight).
  std::vector<std::size_t> madeRows() const;
  // The columns made into views in rows without pictures (rows with pictures make every column).
  Stretch madeColumns() const;
  // The rows whose fills and lines are drawn: all of them, so that a large table's lines lie where they
  // would if every cell were made.
  Stretch drawnRows() const;
  bool isPictureRow(std::size_t row) const { return std::ranges::binary_search(pictureRows_, row); }

  // Readies the measuring of cells for a run of layout: they are measured in the environment the table's
  // cells see and with the run's text measurer, as the cells that are views are.
  void measureIn(const ui::LayoutContext& context);
  // The size a cell that is not a view takes when offered nothing, and when offered `width` across.
  ui::Size idealSize(std::size_t row, std::size_t column);
  ui::Size sizeAt(std::size_t row, std::size_t column, double width);
  // The narrowest width of any cell without a word broken; `ideal` is its width when offered nothing.
  double minimumWidth(std::size_t row, std::size_t column, double ideal);

  // Told by the layout which rows and columns lie in sight and which lie around them: when a cell in sight
  // is not made, the cells around become the ones made.
  void saw(Stretch rows, Stretch rowsAround, Stretch columns, Stretch columnsAround);

 private:
  // What was measured of one cell, with flags for what was (a table has thousands of cells).
  struct Sizes {
    ui::Size ideal;
    ui::Size atWidth;  // offered `width`
    double width = 0;
    double minimumWidth = 0;
    bool hasIdeal = false;
    bool hasAtWidth = false;
    bool hasMinimumWidth = false;
  };
  Sizes& sizesOf(std::size_t row, std::size_t column) { return sizes_[row * columnCount_ + column]; }
  // Makes a detached measurer show the cell.
  void showCell(ui::DetachedMeasurer& measurer, std::optional<std::pair<std::size_t, std::size_t>>& shown,
                std::size_t row, std::size_t column) const;

  std::shared_ptr<const std::vector<TableRow>> rows_;
  std::size_t columnCount_ = 0;
  std::shared_ptr<const TableCellStyle> cellStyle_;
  bool isLazy_ = false;
  std::vector<Sizes> sizes_;  // row by row
  std::vector<std::size_t> pictureRows_;
  Stretch madeRows_, madeColumns_;
  std::function<void()> madeCellsChanged_;
  // What the sizes were measured with.
  ui::EnvironmentValues environment_;
  std::shared_ptr<const ui::TextMeasurer> measurer_;
  std::unique_ptr<ui::DetachedMeasurer> detached_;
  std::optional<std::pair<std::size_t, std::size_t>> detachedCell_;  // the cell it shows
  std::unique_ptr<ui::DetachedMeasurer> keepingWords_;  // measures with lines broken between words only
  std::optional<std::pair<std::size_t, std::size_t>> keepingWordsCell_;
};

void TableCells::show(const std::shared_ptr<const std::vector<TableRow>>& rows, std::size_t columnCount,
                      const std::shared_ptr<const TableCellStyle>& cellStyle, bool isLazy,
                      std::function<void()> madeCellsChanged) {
  madeCellsChanged_ = std::move(madeCellsChanged);
  isLazy_ = isLazy;
  if (rows == rows_ && columnCount == columnCount_ && cellStyle == cellStyle_) return;
  const std::size_t rowCount = rows->size();
  if (columnCount != columnCount_ || cellStyle != cellStyle_ || !rows_) {
    sizes_.assign(rowCount * columnCount, Sizes{});
  } else {
    // Cells that changed are measured again; a row that came is measured when first asked.
    for (std::size_t r = 0; r < std::min(rowCount, rows_->size()); ++r) {
      for (std::size_t c = 0; c < columnCount; ++c) {
        if (cellInlines(*rows, r, c) != cellInlines(*rows_, r, c)) sizesOf(r, c) = Sizes{};
      }
    }
    sizes_.resize(rowCount * columnCount);
  }
  rows_ = rows;
  columnCount_ = columnCount;
  cellStyle_ = cellStyle;
  detached_.reset();
  detachedCell_.reset();
  keepingWords_.reset();
  keepingWordsCell_.reset();
  pictureRows_.clear();
  for (std::size_t r = 0; r < rowCount; ++r) {
    const auto& row = (*rows_)[r];
    for (std::size_t c = 0; c < std::min(columnCount, row.size()); ++c) {
      if (std::ranges::any_of(row[c], &Inline::holdsPictures)) {
        pictureRows_.push_back(r);
        break;
      }
    }
  }
}

std::vector<std::size_t> TableCells::madeRows() const {
  const std::size_t rowCount = rows_ ? rows_->size() : 0;
  if (!isLazy_) {
    std::vector<std::size_t> all(rowCount);
    for (std::size_t r = 0; r < rowCount; ++r) all[r] = r;
    return all;
  }
  // The rows around what was seen, with the rows with pictures outside them merged in order.
  const std::size_t end = std::max(madeRows_.first, std::min(madeRows_.end, rowCount));
  std::vector<std::size_t> made;
  made.reserve(end - madeRows_.first + pictureRows_.size());
  std::ranges::set_union(std::views::iota(madeRows_.first, end), pictureRows_, std::back_inserter(made));
  return made;
}

Stretch TableCells::drawnRows() const { return {0, rows_ ? rows_->size() : 0}; }

Stretch TableCells::madeColumns() const {
  if (!isLazy_) return {0, columnCount_};
  return {std::min(madeColumns_.first, columnCount_), std::min(madeColumns_.end, columnCount_)};
}

void TableCells::measureIn(const ui::LayoutContext& context) {
  if (!context.container || !context.measurer) return;
  const auto& environment = context.container->environment();
  if (context.measurer == measurer_ && environment.isEquivalent(environment_)) return;
  std::fill(sizes_.begin(), sizes_.end(), Sizes{});
  environment_ = environment;
  measurer_ = context.measurer;
  detached_.reset();
  detachedCell_.reset();
  keepingWords_.reset();
  keepingWordsCell_.reset();
}

void TableCells::showCell(ui::DetachedMeasurer& measurer,
                          std::optional<std::pair<std::size_t, std::size_t>>& shown, std::size_t row,
                          std::size_t column) const {
  if (shown == std::pair{row, column}) return;
  measurer.setView(TableCellView(static_cast<int>(row), static_cast<int>(column), rows_, cellStyle_));
  shown = std::pair{row, column};
}

ui::Size TableCells::idealSize(std::size_t row, std::size_t column) {
  auto& sizes = sizesOf(row, column);
  if (!sizes.hasIdeal) {
    if (!measurer_) return {};
    if (!detached_) detached_ = std::make_unique<ui::DetachedMeasurer>(environment_, measurer_);
    showCell(*detached_, detachedCell_, row, column);
    sizes.ideal = detached_->sizeThatFits(ui::ProposedViewSize::unspecified());
    sizes.hasIdeal = true;
  }
  return sizes.ideal;
}

ui::Size TableCells::sizeAt(std::size_t row, std::size_t column, double width) {
  auto& sizes = sizesOf(row, column);
  // Offered at least its own width, a cell's text does not wrap: it takes its own size.
  const ui::Size ideal = idealSize(row, column);
  if (width >= ideal.width) return ideal;
  if (!sizes.hasAtWidth || sizes.width != width) {
    if (!measurer_) return {};
    if (!detached_) detached_ = std::make_unique<ui::DetachedMeasurer>(environment_, measurer_);
    showCell(*detached_, detachedCell_, row, column);
    sizes.atWidth = detached_->sizeThatFits({width, std::nullopt});
    sizes.width = width;
    sizes.hasAtWidth = true;
  }
  return sizes.atWidth;
}

double TableCells::minimumWidth(std::size_t row, std::size_t column, double ideal) {
  auto& sizes = sizesOf(row, column);
  if (!sizes.hasMinimumWidth) {
    if (!measurer_) return ideal;
    if (isOneWord(cellInlines(*rows_, row, column))) {
      sizes.minimumWidth = ideal;
    } else {
      if (!keepingWords_) {
        keepingWords_ = std::make_unique<ui::DetachedMeasurer>(
            environment_, std::make_shared<ui::WordKeepingTextMeasurer>(measurer_));
      }
      showCell(*keepingWords_, keepingWordsCell_, row, column);
      sizes.minimumWidth = std::min(ideal, keepingWords_->sizeThatFits({0.0, std::nullopt}).width);
    }
    sizes.hasMinimumWidth = true;
  }
  return sizes.minimumWidth;
}

void TableCells::saw(Stretch rows, Stretch rowsAround, Stretch columns, Stretch columnsAround) {
  if (!isLazy_) return;
  const bool rowsMade = rows.isEmpty() || madeRows_.covers(rows);
  const bool columnsMade = columns.isEmpty() || madeColumns_.covers(columns);
  if (rowsMade && columnsMade) return;
  if (!rowsAround.isEmpty()) madeRows_ = rowsAround;
  if (!columnsAround.isEmpty()) madeColumns_ = columnsAround;
  if (madeCellsChanged_) madeCellsChanged_();
}

namespace {

// The cells of a table in rows and columns, laid out as a grid lays them out: the columns share the width
// on offer by their content (see `TableView`), each row as high as its highest cell at its column's width,
// cells `spacing` apart, each cell aligned in its column as the column says and centred in its row. As it
// places the cells it writes their frames to the table's placement, so no cell needs a view of its own to
// report where it went.
//
// In a large table only some cells are views (the subviews, row by row: in rows with pictures every
// column, in the others the columns made); the others are measured and given their frames alike, from what
// the table's cells measured of them, and the rows and columns found in sight as the grid is placed are
// told to the table's cells.
class TableGrid final : public ui::Layout {
 public:
  TableGrid(std::shared_ptr<TablePlacement> placement, std::vector<ui::HorizontalAlignment> columnAlignments,
            double spacing, std::size_t rowCount, std::shared_ptr<TableCells> cells,
            const std::vector<std::size_t>& madeRows, Stretch madeColumns)
      : placement_(std::move(placement)),
        columnAlignments_(std::move(columnAlignments)),
        spacing_(spacing),
        rowCount_(rowCount),
        cells_(std::move(cells)),
        madeColumns_(madeColumns) {
    rowStart_.assign(rowCount_, notMade);
    std::uint32_t next = 0;
    const std::size_t columnCount = columnAlignments_.size();
    const auto madeWidth = static_cast<std::uint32_t>(madeColumns_.end - madeColumns_.first);
    for (std::size_t r : madeRows) {
      rowStart_[r] = next;
      next += cells_->isPictureRow(r) ? static_cast<std::uint32_t>(columnCount) : madeWidth;
    }
  }

  bool followsVisibleRect() const override { return cells_->isLazy(); }

  ui::Size sizeThatFits(const ui::ProposedViewSize& proposal, const ui::LayoutSubviews& subviews) const override {
    return arrange(subviews, proposal.width).size;
  }

  void placeSubviews(const ui::Rect& bounds, const ui::ProposedViewSize&,
                     const ui::LayoutSubviews& subviews) const override {
    const Arrangement arrangement = arrange(subviews, bounds.width());
    const std::size_t columnCount = columnAlignments_.size();
    // Cells are recorded where they lie in the grid with its border around it, the space the drawing
    // layers draw in: a table that is later moved whole (its layout kept) keeps the frames it recorded.
    const ui::Point gridOrigin{bounds.minX() - spacing_, bounds.minY() - spacing_};
    double y = bounds.minY();
    for (std::size_t r = 0; r < arrangement.rowHeights.size(); ++r) {
      double x = bounds.minX();
      const double height = arrangement.rowHeights[r];
      for (std::size_t c = 0; c < columnCount; ++c) {
        const double width = arrangement.columnWidths[c];
        const auto* cell = subviewOf(subviews, r, c);
        const ui::Size size = sizeAt(subviews, r, c, width);
        const ui::Point origin{x + offsetFor(columnAlignments_[c], width, size.width),
                               y + (height - size.height) / 2};
        if (cell) {
          const ui::ProposedViewSize proposal(size);
          cell->place(origin, ui::UnitPoint{0, 0}, proposal);
          const ui::Size placed = cell->sizeThatFits(proposal);
          placement_->record(
              r, c, ui::Rect(origin.x - gridOrigin.x, origin.y - gridOrigin.y, placed.width, placed.height));
        } else {
          placement_->record(r, c,
                             ui::Rect(origin.x - gridOrigin.x, origin.y - gridOrigin.y, size.width, size.height));
        }
        x += width + spacing_;
      }
      y += height + spacing_;
    }
    if (cells_->isLazy()) tellCellsInSight(bounds, arrangement, subviews.context());
  }

 private:
  static constexpr std::uint32_t notMade = std::numeric_limits<std::uint32_t>::max();

  struct Arrangement {
    std::vector<double> columnWidths;
    std::vector<double> rowHeights;
    ui::Size size;
  };

  static double offsetFor(ui::HorizontalAlignment alignment, double container, double content) {
    switch (alignment) {
      case ui::HorizontalAlignment::leading:
        return 0;
      case ui::HorizontalAlignment::center:
        return (container - content) / 2;
      case ui::HorizontalAlignment::trailing:
        return container - content;
    }
    return 0;
  }

  // The subview showing a cell; none for a cell that is not a view.
  const ui::LayoutSubview* subviewOf(const ui::LayoutSubviews& subviews, std::size_t row,
                                     std::size_t column) const {
    const std::uint32_t start = rowStart_[row];
    if (start == notMade) return nullptr;
    std::size_t at = start;
    if (cells_->isPictureRow(row)) {
      at += column;
    } else {
      if (!madeColumns_.contains(column)) return nullptr;
      at += column - madeColumns_.first;
    }
    return at < subviews.size() ? &subviews[at] : nullptr;
  }

  ui::Size idealSize(const ui::LayoutSubviews& subviews, std::size_t row, std::size_t column) const {
    const auto* cell = subviewOf(subviews, row, column);
    if (cell) return cell->sizeThatFits(ui::ProposedViewSize::unspecified());
    return cells_->idealSize(row, column);
  }

  // The size a cell takes when offered `width` across.
  ui::Size sizeAt(const ui::LayoutSubviews& subviews, std::size_t row, std::size_t column, double width) const {
    const auto* cell = subviewOf(subviews, row, column);
    if (cell) return cell->sizeThatFits({width, std::nullopt});
    return cells_->sizeAt(row, column, width);
  }

  // The widths of the columns in `width` across (absent: as much as they take): each column as wide as its
  // widest cell when they all fit; otherwise each from as narrow as it can be without a word broken, plus
  // a share of what is left in proportion to what its cells would take more; and where even the narrowest
  // columns do not fit, those.
  static std::vector<double> columnWidths(const std::vector<double>& ideal, const std::vector<double>& minimum,
                                          std::optional<double> width) {
    double idealTotal = 0, minimumTotal = 0;
    for (double length : ideal) idealTotal += length;
    for (double length : minimum) minimumTotal += length;
    if (!width || idealTotal <= *width) return ideal;
    if (minimumTotal >= *width) return minimum;
    const double left = *width - minimumTotal, wanted = idealTotal - minimumTotal;
    std::vector<double> widths(ideal.size());
    for (std::size_t c = 0; c < ideal.size(); ++c) {
      widths[c] = minimum[c] + (wanted > 0 ? left * (ideal[c] - minimum[c]) / wanted : 0);
    }
    return widths;
  }

  // Every cell is in a row, every row holds one cell for each column.
  Arrangement arrange(const ui::LayoutSubviews& subviews, std::optional<double> width) const {
    Arrangement arrangement;
    const std::size_t columnCount = columnAlignments_.size();
    if (columnCount == 0) return arrangement;
    cells_->measureIn(subviews.context());
    std::vector<double> ideal(columnCount, 0), minimum(columnCount, 0);
    for (std::size_t r = 0; r < rowCount_; ++r) {
      for (std::size_t c = 0; c < columnCount; ++c) {
        const double cellIdeal = idealSize(subviews, r, c).width;
        ideal[c] = std::max(ideal[c], cellIdeal);
        minimum[c] = std::max(minimum[c], cells_->minimumWidth(r, c, cellIdeal));
      }
    }
    const double spacing = spacing_ * static_cast<double>(columnCount - 1);
    std::optional<double> across;
    if (width && std::isfinite(*width)) across = std::max(0.0, *width - spacing);
    arrangement.columnWidths = columnWidths(ideal, minimum, across);
    arrangement.rowHeights.assign(rowCount_, 0);
    for (std::size_t r = 0; r < rowCount_; ++r) {
      auto& height = arrangement.rowHeights[r];
      for (std::size_t c = 0; c < columnCount; ++c) {
        height = std::max(height, sizeAt(subviews, r, c, arrangement.columnWidths[c]).height);
      }
    }
    double total = spacing, height = 0;
    for (double columnWidth : arrangement.columnWidths) total += columnWidth;
    for (double rowHeight : arrangement.rowHeights) height += rowHeight;
    if (rowCount_ > 0) height += spacing_ * static_cast<double>(rowCount_ - 1);
    arrangement.size = {total, height};
    return arrangement;
  }

  // The rows and columns lying in the part of the space that can be seen, and those within half its
  // height (width) of it.
  void tellCellsInSight(const ui::Rect& bounds, const Arrangement& arrangement,
                        const ui::LayoutContext& context) const {
    const ui::Rect seen = context.visibleRect.value_or(bounds);
    const bool isAcross = seen.maxX() > bounds.minX() && seen.minX() < bounds.maxX();
    const bool isAlong = seen.maxY() > bounds.minY() && seen.minY() < bounds.maxY();
    auto inSight = [&](const std::vector<double>& lengths, double start, double seenFirst, double seenEnd,
                       double margin, bool isSeen) {
      Stretch in{lengths.size(), 0}, around{lengths.size(), 0};
      if (!isSeen || seenEnd <= seenFirst) return std::pair{Stretch{}, Stretch{}};
      double first = start;
      for (std::size_t i = 0; i < lengths.size(); ++i) {
        const double last = first + lengths[i];
        if (last >= seenFirst && first <= seenEnd) {
          in.first = std::min(in.first, i);
          in.end = i + 1;
        }
        if (last >= seenFirst - margin && first <= seenEnd + margin) {
          around.first = std::min(around.first, i);
          around.end = i + 1;
        }
        first = last + spacing_;
      }
      if (in.isEmpty()) in = {};
      if (around.isEmpty()) around = {};
      return std::pair{in, around};
    };
    const auto [rows, rowsAround] = inSight(arrangement.rowHeights, bounds.minY(), seen.minY(), seen.maxY(),
                                            seen.height() / 2, isAcross && isAlong);
    const auto [columns, columnsAround] = inSight(arrangement.columnWidths, bounds.minX(), seen.minX(),
                                                  seen.maxX(), seen.width() / 2, isAcross && isAlong);
    cells_->saw(rows, rowsAround, columns, columnsAround);
  }

  std::shared_ptr<TablePlacement> placement_;
  std::vector<ui::HorizontalAlignment> columnAlignments_;
  double spacing_;
  std::size_t rowCount_;
  std::shared_ptr<TableCells> cells_;
  Stretch madeColumns_;
  std::vector<std::uint32_t> rowStart_;  // for each row, where its cells begin among the subviews
};

enum class TableLayer { background, border };

// A drawing layer over the table, made from where the cells were placed: evaluated again whenever the
// layout puts a cell somewhere else, and whenever the table itself moves or changes size. It draws the rows
// [firstRow, endRow).
class TableLayerView final : public ui::View {
 public:
  TableLayerView(TableLayer layer, std::shared_ptr<TablePlacement> placement, Stretch rows)
      : layer_(layer), placement_(std::move(placement)), rows_(rows) {}
  ui::AnyView body() const override {
    placement_->observe(static_cast<int>(layer_), [revision = revision_] { revision.set(*revision + 1); });
    return ui::GeometryReader([layer = layer_, placement = placement_, rows = rows_](const ui::GeometryProxy& geometry) {
      // The cells' frames are recorded in the coordinates of the grid with its border around it, which
      // the layer covers: they are the layer's own.
      const auto frame = geometry.frame(ui::GeometryProxy::Space::local);
      placement->layerDrew(static_cast<int>(layer), geometry.size() != foundation::Size{});
      const auto bounds = placement->bounds(frame.origin, frame, rows.first, rows.end);
      if (layer == TableLayer::background) return ui::AnyView(TableBackgroundView(bounds));
      return ui::AnyView(TableBorderView(bounds));
    });
  }
  bool operator==(const TableLayerView& other) const {
    return layer_ == other.layer_ && placement_ == other.placement_ && rows_ == other.rows_;
  }

 private:
  TableLayer layer_;
  std::shared_ptr<TablePlacement> placement_;
  Stretch rows_;
  ui::State<std::uint64_t> revision_;  // moved on when cells move after the layer drew
};

}  // namespace

const std::vector<Inline>& TableCellView::inlines() const {
  static const std::vector<Inline> none;
  const auto& row = (*rows_)[static_cast<std::size_t>(row_)];
  return static_cast<std::size_t>(column_) < row.size() ? row[static_cast<std::size_t>(column_)] : none;
}

std::shared_ptr<const TableCellStyle> TableCellStyle::make(BlockStyle<TableCellConfiguration> style,
                                                           ui::AttributeContainer bodyAttributes,
                                                           const Theme& theme,
                                                           std::optional<foundation::URL> baseURL) {
  auto made = std::make_shared<TableCellStyle>(TableCellStyle{std::move(style), std::nullopt});
  const FontRelativeCellStyle* form = made->style.fontRelativeForm();
  if (!form) return made;
  // The attributes a run of text reads from the text style in force: at the table in the body rows, and in
  // the header row from the style the header's text style modifier puts in force.
  ui::AttributeContainer headerAttributes = bodyAttributes;
  if (form->headerWeight) {
    ui::AttributeContainer header = bodyAttributes;
    FontWeight(*form->headerWeight).applyAttributes(header);
    headerAttributes = {};
    resolvedTextStyle(std::move(header)).applyAttributes(headerAttributes);
  }
  // The modifiers the style puts around a cell, as its font reader would make them in every cell. A
  // change that makes views of its own, or shows the content elsewhere too, leaves cells to the style.
  const auto font = fontProperties(bodyAttributes);
  const ui::AnyView content = ui::EmptyView();
  const ui::AnyView changed = form->change(content, font);
  std::vector<std::shared_ptr<const ui::detail::Modifier>> modifiers;
  for (const ui::detail::SpecPointer* spec = &changed.spec(); *spec != content.spec();) {
    if ((*spec)->form() != ui::detail::ViewSpec::Form::modified) return made;
    const auto& modified = static_cast<const ui::detail::ModifiedSpec&>(**spec);
    const auto attached = modified.modifier().attachedViews();
    if (std::ranges::find(attached, content.spec()) != attached.end()) return made;
    modifiers.push_back(modified.modifierPointer());
    spec = &modified.content();
  }
  std::ranges::reverse(modifiers);
  std::optional<double> lineSpacing;
  if (form->lineSpacing) lineSpacing = form->lineSpacing->resolved(font);
  made->resolved =
      Resolved{std::move(headerAttributes), std::move(bodyAttributes),
               InlineEnvironment::of(theme, std::move(baseURL)), lineSpacing, std::move(modifiers)};
  return made;
}

ui::AnyView TableCellView::body() const {
  ui::AnyView content;
  const auto& inlines = this->inlines();
  if (cellStyle_->resolved && std::ranges::none_of(inlines, &Inline::holdsPictures)) {
    // As the style's views would show it: the run of text keeps its height, having no pictures to load.
    const auto& resolved = *cellStyle_->resolved;
    ui::Text text = buildText(inlines, {}, resolved.inlines,
                              row_ == 0 ? resolved.headerAttributes : resolved.bodyAttributes)
                        .keepingItsHeight();
    if (resolved.lineSpacing) text = std::move(text).withLineSpacing(*resolved.lineSpacing);
    ui::AnyView cell = std::move(text);
    for (const auto& modifier : resolved.modifiers) cell = cell.modifier(modifier);
    return cell;
  }
  if (auto flow = ImageFlow::fromInlines(inlines)) {
    content = *flow;
  } else {
    content = InlineText(inlines);
  }
  return cellStyle_->style.render(TableCellConfiguration{row_, column_, BlockLabel(content)});
}

ui::AnyView TableBorderView::body() const {
  const auto& style = *tableBorderStyle_;
  const double w = style.strokeStyle.lineWidth;
  std::vector<ui::AnyView> pieces;
  const auto rectangles = style.visibleBorders.rectangles ? style.visibleBorders.rectangles(tableBounds_, w)
                                                          : std::vector<foundation::Rect>{};
  for (const auto& piece : rectangles) {
    if (!isMeasured(piece)) continue;
    // Stroked inside its edge: a piece one line wide comes out as a solid bar, the outline as a frame
    // lying in the table's outer spacing.
    pieces.push_back(ui::Rectangle()
                         .stroke(style.color, style.strokeStyle)
                         .padding(w / 2)
                         .frame(piece.width(), piece.height())
                         .offset(piece.minX(), piece.minY()));
  }
  return ui::ZStack(ui::Alignment::topLeading(), pieces);
}

ui::AnyView TableBackgroundView::body() const {
  std::vector<ui::AnyView> fills;
  for (std::size_t r = 0; r < tableBounds_.rows.size(); ++r) {
    for (std::size_t c = 0; c < tableBounds_.columns.size(); ++c) {
      const auto cell = tableBounds_.cell(r, c);
      if (!isMeasured(cell)) continue;
      const ui::Color fill = tableBackgroundStyle_->background(static_cast<int>(r), static_cast<int>(c));
      if (fill == ui::Color::clear()) continue;
      fills.push_back(
          ui::Rectangle().fill(fill).frame(cell.width(), cell.height()).offset(cell.minX(), cell.minY()));
    }
  }
  return ui::ZStack(ui::Alignment::topLeading(), fills);
}

TableView::TableView(const std::vector<std::optional<TextTableColumnAlignment>>& columnAlignments,
                     std::vector<TableRow> rows)
    : cells_(std::make_shared<TableCells>()),
      rows_(std::make_shared<const std::vector<TableRow>>(std::move(rows))) {
  columnAlignments_.reserve(columnAlignments.size());
  for (const auto& alignment : columnAlignments) columnAlignments_.push_back(alignmentOf(alignment));
}

ui::AnyView TableView::body() const {
  const std::size_t columnCount = columnAlignments_.size();
  const auto& rows = *rows_;
  if (rows.empty() || columnCount == 0) return ui::EmptyView();
  const double w = borderStyle_->strokeStyle.lineWidth;
  const auto& placement = *placement_;
  placement->resize(rows.size(), columnCount);
  auto& shared = **sharedCellStyle_;
  ui::AttributeContainer textAttributes;
  environment_.value<TextStyleKey>().applyAttributes(textAttributes);
  const auto& baseURL = environment_.value<BaseURLKey>();
  if (!shared.style || shared.theme != cellStyle_.theme() || shared.textAttributes != textAttributes ||
      shared.baseURL != baseURL) {
    shared.theme = cellStyle_.theme();
    shared.textAttributes = std::move(textAttributes);
    shared.baseURL = baseURL;
    shared.style = TableCellStyle::make(*cellStyle_, shared.textAttributes,
                                        shared.theme ? *shared.theme : ThemeKey::defaultValue(), baseURL);
  }
  const auto& cellStyle = shared.style;
  const auto& cells = *cells_;
  const bool isLazy = rows.size() * columnCount > cellsMadeWhole;
  cells->show(rows_, columnCount, cellStyle, isLazy,
              [revision = madeCellsRevision_] { revision.set(*revision + 1); });
  const std::vector<std::size_t> madeRows = cells->madeRows();
  const Stretch madeColumns = cells->madeColumns();
  std::vector<ui::AnyView> views;
  views.reserve(madeRows.size() * (madeColumns.end - madeColumns.first));
  for (std::size_t r : madeRows) {
    // Rows with pictures are made whole; cells past the last column are not shown.
    const Stretch shown = cells->isPictureRow(r) ? Stretch{0, columnCount} : madeColumns;
    for (std::size_t c = shown.first; c < shown.end; ++c) {
      views.push_back(TableCellView(static_cast<int>(r), static_cast<int>(c), rows_, cellStyle));
    }
  }
  const Stretch drawnRows = cells->drawnRows();
  const ui::AnyView grid =
      ui::LayoutView(TableGrid(placement, columnAlignments_, w, rows.size(), cells, madeRows, madeColumns), views)
          .padding(w)
          .background(TableLayerView(TableLayer::background, placement, drawnRows))
          .overlay(TableLayerView(TableLayer::border, placement, drawnRows));
  // A table that cannot fit the width on offer scrolls sideways inside it.
  return ui::SidewaysScrollView(grid);
}

}  // namespace MarkdownRender
