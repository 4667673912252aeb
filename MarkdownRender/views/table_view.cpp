#include "MarkdownRender/views/table_view.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <ranges>
#include <utility>

#include "MarkdownRender/views/image_views.h"
#include "MarkdownRender/views/inline_text.h"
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

void TablePlacement::observe(int layer, std::function<void()> changed) {
  observers_[layer].changed = std::move(changed);
}

void TablePlacement::layerDrew(int layer, bool isLaidOut) { observers_[layer].isWaiting = isLaidOut; }

// Which rows of a long table are made into views, and what the cells of the others measure. Kept by the
// table across its evaluations; main thread only, like the layout that asks it.
class LazyTableRows {
 public:
  // The table as it is shown now. What was measured of cells that did not change is kept (the rows of a
  // streamed table keep their sizes as rows come); `madeRowsChanged` is told when rows that are not views
  // come into sight.
  void show(const std::shared_ptr<const std::vector<TableRow>>& rows, std::size_t columnCount,
            const std::shared_ptr<const BlockStyle<TableCellConfiguration>>& cellStyle,
            std::function<void()> madeRowsChanged);
  // The rows made into views, in order: those around what was last seen, and every row that shows a
  // picture (which takes its size only once loaded, so it is not measured out of sight).
  std::vector<std::size_t> madeRows() const;

  // Readies the measuring of cells that are not views for a run of layout: they are measured in the
  // environment the table's cells see and with the run's text measurer, as the cells that are views are.
  void measureIn(const ui::LayoutContext& context);
  // The size a cell that is not a view takes when offered nothing, and when offered `width` across.
  ui::Size idealSize(std::size_t row, std::size_t column);
  ui::Size sizeAt(std::size_t row, std::size_t column, double width);

  // Told by the layout which rows lie in sight ([first, end)) and which lie around them ([aroundFirst,
  // aroundEnd)): when a row in sight is not made, the rows around become the ones made.
  void saw(std::size_t first, std::size_t end, std::size_t aroundFirst, std::size_t aroundEnd);

 private:
  struct Sizes {
    std::optional<ui::Size> ideal;
    double width = 0;
    std::optional<ui::Size> atWidth;  // offered `width`
  };
  Sizes& sizesOf(std::size_t row, std::size_t column) { return sizes_[row * columnCount_ + column]; }
  // Makes the detached measurer show the cell.
  void showCell(std::size_t row, std::size_t column);

  std::shared_ptr<const std::vector<TableRow>> rows_;
  std::size_t columnCount_ = 0;
  std::shared_ptr<const BlockStyle<TableCellConfiguration>> cellStyle_;
  std::vector<Sizes> sizes_;  // row by row
  std::vector<std::size_t> pictureRows_;
  std::size_t madeFirst_ = 0, madeEnd_ = 0;
  std::function<void()> madeRowsChanged_;
  // What the sizes were measured with.
  ui::EnvironmentValues environment_;
  std::shared_ptr<const ui::TextMeasurer> measurer_;
  std::unique_ptr<ui::DetachedMeasurer> detached_;
  std::optional<std::pair<std::size_t, std::size_t>> detachedCell_;  // the cell it shows
};

namespace {

const std::vector<Inline>& cellInlines(const std::vector<TableRow>& rows, std::size_t row, std::size_t column) {
  static const std::vector<Inline> none;
  const auto& cells = rows[row];
  return column < cells.size() ? cells[column] : none;
}

}  // namespace

void LazyTableRows::show(const std::shared_ptr<const std::vector<TableRow>>& rows, std::size_t columnCount,
                         const std::shared_ptr<const BlockStyle<TableCellConfiguration>>& cellStyle,
                         std::function<void()> madeRowsChanged) {
  madeRowsChanged_ = std::move(madeRowsChanged);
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

std::vector<std::size_t> LazyTableRows::madeRows() const {
  // The rows around what was seen, with the rows with pictures outside them merged in order.
  const std::size_t end = std::max(madeFirst_, std::min(madeEnd_, rows_ ? rows_->size() : 0));
  std::vector<std::size_t> made;
  made.reserve(end - madeFirst_ + pictureRows_.size());
  std::ranges::set_union(std::views::iota(madeFirst_, end), pictureRows_, std::back_inserter(made));
  return made;
}

void LazyTableRows::measureIn(const ui::LayoutContext& context) {
  if (!context.container || !context.measurer) return;
  const auto& environment = context.container->environment();
  if (context.measurer == measurer_ && environment.isEquivalent(environment_)) return;
  std::fill(sizes_.begin(), sizes_.end(), Sizes{});
  environment_ = environment;
  measurer_ = context.measurer;
  detached_.reset();
  detachedCell_.reset();
}

void LazyTableRows::showCell(std::size_t row, std::size_t column) {
  if (detachedCell_ == std::pair{row, column}) return;
  if (!detached_) detached_ = std::make_unique<ui::DetachedMeasurer>(environment_, measurer_);
  detached_->setView(TableCellView(static_cast<int>(row), static_cast<int>(column), rows_, cellStyle_));
  detachedCell_ = std::pair{row, column};
}

ui::Size LazyTableRows::idealSize(std::size_t row, std::size_t column) {
  auto& sizes = sizesOf(row, column);
  if (!sizes.ideal) {
    if (!measurer_) return {};
    showCell(row, column);
    sizes.ideal = detached_->sizeThatFits(ui::ProposedViewSize::unspecified());
  }
  return *sizes.ideal;
}

ui::Size LazyTableRows::sizeAt(std::size_t row, std::size_t column, double width) {
  auto& sizes = sizesOf(row, column);
  if (!sizes.atWidth || sizes.width != width) {
    if (!measurer_) return {};
    showCell(row, column);
    sizes.atWidth = detached_->sizeThatFits({width, std::nullopt});
    sizes.width = width;
  }
  return *sizes.atWidth;
}

void LazyTableRows::saw(std::size_t first, std::size_t end, std::size_t aroundFirst, std::size_t aroundEnd) {
  if (first >= end || (first >= madeFirst_ && end <= madeEnd_)) return;
  madeFirst_ = aroundFirst;
  madeEnd_ = aroundEnd;
  if (madeRowsChanged_) madeRowsChanged_();
}

namespace {

// The cells of a table in rows and columns, laid out as a grid lays them out: each column as wide as its
// widest cell, each row as high as its highest cell at its column's width, cells `spacing` apart, each
// cell aligned in its column as the column says and centred in its row. As it places the cells it writes
// their frames to the table's placement, so no cell needs a view of its own to report where it went.
//
// In a long table only some rows are views (the subviews, row by row); the cells of the others are
// measured and given their frames alike, from what the table's lazy rows measured of them, and the rows
// found in sight as the grid is placed are told to the lazy rows.
class TableGrid final : public ui::Layout {
 public:
  TableGrid(std::shared_ptr<TablePlacement> placement, std::vector<ui::HorizontalAlignment> columnAlignments,
            double spacing, std::size_t rowCount, std::shared_ptr<LazyTableRows> lazyRows,
            const std::vector<std::size_t>& madeRows)
      : placement_(std::move(placement)),
        columnAlignments_(std::move(columnAlignments)),
        spacing_(spacing),
        rowCount_(rowCount),
        lazyRows_(std::move(lazyRows)) {
    if (!lazyRows_) return;
    madeIndex_.assign(rowCount_, notMade);
    for (std::size_t i = 0; i < madeRows.size(); ++i) madeIndex_[madeRows[i]] = static_cast<std::uint32_t>(i);
  }

  bool followsVisibleRect() const override { return lazyRows_ != nullptr; }

  ui::Size sizeThatFits(const ui::ProposedViewSize&, const ui::LayoutSubviews& subviews) const override {
    return arrange(subviews).size;
  }

  void placeSubviews(const ui::Rect& bounds, const ui::ProposedViewSize&,
                     const ui::LayoutSubviews& subviews) const override {
    const Arrangement arrangement = arrange(subviews);
    const std::size_t columnCount = columnAlignments_.size();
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
          placement_->record(r, c, ui::Rect(origin.x, origin.y, placed.width, placed.height));
        } else {
          placement_->record(r, c, ui::Rect(origin.x, origin.y, size.width, size.height));
        }
        x += width + spacing_;
      }
      y += height + spacing_;
    }
    if (lazyRows_) tellRowsInSight(bounds, arrangement.rowHeights, subviews.context());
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

  std::size_t rowCount(const ui::LayoutSubviews& subviews) const {
    return lazyRows_ ? rowCount_ : subviews.size() / columnAlignments_.size();
  }

  // The subview showing a cell; none for a cell whose row is not a view.
  const ui::LayoutSubview* subviewOf(const ui::LayoutSubviews& subviews, std::size_t row,
                                     std::size_t column) const {
    const std::size_t columnCount = columnAlignments_.size();
    std::size_t index = row;
    if (lazyRows_) {
      if (madeIndex_[row] == notMade) return nullptr;
      index = madeIndex_[row];
    }
    const std::size_t at = index * columnCount + column;
    return at < subviews.size() ? &subviews[at] : nullptr;
  }

  ui::Size idealSize(const ui::LayoutSubviews& subviews, std::size_t row, std::size_t column) const {
    const auto* cell = subviewOf(subviews, row, column);
    if (cell) return cell->sizeThatFits(ui::ProposedViewSize::unspecified());
    return lazyRows_ ? lazyRows_->idealSize(row, column) : ui::Size{};
  }

  // The size a cell takes when offered `width` across.
  ui::Size sizeAt(const ui::LayoutSubviews& subviews, std::size_t row, std::size_t column, double width) const {
    const auto* cell = subviewOf(subviews, row, column);
    if (cell) return cell->sizeThatFits({width, std::nullopt});
    return lazyRows_ ? lazyRows_->sizeAt(row, column, width) : ui::Size{};
  }

  // Every cell is in a row, every row holds one cell for each column.
  Arrangement arrange(const ui::LayoutSubviews& subviews) const {
    Arrangement arrangement;
    const std::size_t columnCount = columnAlignments_.size();
    if (columnCount == 0) return arrangement;
    if (lazyRows_) lazyRows_->measureIn(subviews.context());
    const std::size_t rowCount = this->rowCount(subviews);
    arrangement.columnWidths.assign(columnCount, 0);
    arrangement.rowHeights.assign(rowCount, 0);
    for (std::size_t r = 0; r < rowCount; ++r) {
      for (std::size_t c = 0; c < columnCount; ++c) {
        auto& width = arrangement.columnWidths[c];
        width = std::max(width, idealSize(subviews, r, c).width);
      }
    }
    for (std::size_t r = 0; r < rowCount; ++r) {
      auto& height = arrangement.rowHeights[r];
      for (std::size_t c = 0; c < columnCount; ++c) {
        height = std::max(height, sizeAt(subviews, r, c, arrangement.columnWidths[c]).height);
      }
    }
    double width = 0, height = 0;
    for (double columnWidth : arrangement.columnWidths) width += columnWidth;
    for (double rowHeight : arrangement.rowHeights) height += rowHeight;
    width += spacing_ * static_cast<double>(columnCount - 1);
    if (rowCount > 0) height += spacing_ * static_cast<double>(rowCount - 1);
    arrangement.size = {width, height};
    return arrangement;
  }

  // The rows lying in the part of the space that can be seen, and those within half its height of it.
  void tellRowsInSight(const ui::Rect& bounds, const std::vector<double>& rowHeights,
                       const ui::LayoutContext& context) const {
    const ui::Rect seen = context.visibleRect.value_or(bounds);
    const bool isAcross = seen.maxX() > bounds.minX() && seen.minX() < bounds.maxX();
    const double margin = seen.height() / 2;
    std::size_t first = rowHeights.size(), end = 0, aroundFirst = rowHeights.size(), aroundEnd = 0;
    double top = bounds.minY();
    for (std::size_t r = 0; r < rowHeights.size(); ++r) {
      const double bottom = top + rowHeights[r];
      if (isAcross && seen.height() > 0) {
        if (bottom >= seen.minY() && top <= seen.maxY()) {
          first = std::min(first, r);
          end = r + 1;
        }
        if (bottom >= seen.minY() - margin && top <= seen.maxY() + margin) {
          aroundFirst = std::min(aroundFirst, r);
          aroundEnd = r + 1;
        }
      }
      top = bottom + spacing_;
    }
    lazyRows_->saw(first, end, aroundFirst, aroundEnd);
  }

  std::shared_ptr<TablePlacement> placement_;
  std::vector<ui::HorizontalAlignment> columnAlignments_;
  double spacing_;
  std::size_t rowCount_;
  std::shared_ptr<LazyTableRows> lazyRows_;
  std::vector<std::uint32_t> madeIndex_;  // for each row, its place among the rows that are views
};

enum class TableLayer { background, border };

// A drawing layer over the whole table, made from where the cells were placed: evaluated again whenever
// the layout puts a cell somewhere else, and whenever the table itself moves or changes size.
class TableLayerView final : public ui::View {
 public:
  TableLayerView(TableLayer layer, std::shared_ptr<TablePlacement> placement)
      : layer_(layer), placement_(std::move(placement)) {}
  ui::AnyView body() const override {
    placement_->observe(static_cast<int>(layer_), [revision = revision_] { revision.set(*revision + 1); });
    return ui::GeometryReader([layer = layer_, placement = placement_](const ui::GeometryProxy& geometry) {
      // The cells' frames are in the coordinates of the whole laid-out space; the layer draws in those of
      // the padded grid it covers.
      const auto frame = geometry.frame(ui::GeometryProxy::Space::global);
      placement->layerDrew(static_cast<int>(layer), geometry.size() != foundation::Size{});
      const auto bounds =
          tableBounds(placement->rowCount(), placement->columnCount(), placement->cells(frame.origin),
                      geometry.frame(ui::GeometryProxy::Space::local));
      if (layer == TableLayer::background) return ui::AnyView(TableBackgroundView(bounds));
      return ui::AnyView(TableBorderView(bounds));
    });
  }

 private:
  TableLayer layer_;
  std::shared_ptr<TablePlacement> placement_;
  ui::State<std::uint64_t> revision_;  // moved on when cells move after the layer drew
};

}  // namespace

const std::vector<Inline>& TableCellView::inlines() const {
  static const std::vector<Inline> none;
  const auto& row = (*rows_)[static_cast<std::size_t>(row_)];
  return static_cast<std::size_t>(column_) < row.size() ? row[static_cast<std::size_t>(column_)] : none;
}

ui::AnyView TableCellView::body() const {
  ui::AnyView content;
  const auto& inlines = this->inlines();
  if (auto flow = ImageFlow::fromInlines(inlines)) {
    content = *flow;
  } else {
    content = InlineText(inlines);
  }
  return cellStyle_->render(TableCellConfiguration{row_, column_, BlockLabel(content)});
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
    : lazyRows_(std::make_shared<LazyTableRows>()),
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
  if (!shared.style || shared.theme != cellStyle_.theme()) {
    shared.theme = cellStyle_.theme();
    shared.style = std::make_shared<const BlockStyle<TableCellConfiguration>>(*cellStyle_);
  }
  const auto& cellStyle = shared.style;
  std::shared_ptr<LazyTableRows> lazyRows;
  std::vector<std::size_t> madeRows;
  if (rows.size() * columnCount > cellsMadeWhole) {
    lazyRows = *lazyRows_;
    lazyRows->show(rows_, columnCount, cellStyle,
                   [revision = madeRowsRevision_] { revision.set(*revision + 1); });
    madeRows = lazyRows->madeRows();
  } else {
    madeRows.resize(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) madeRows[r] = r;
  }
  std::vector<ui::AnyView> cells;
  cells.reserve(madeRows.size() * columnCount);
  for (std::size_t r : madeRows) {
    // Cells past the last column are not shown.
    for (std::size_t c = 0; c < columnCount; ++c) {
      cells.push_back(TableCellView(static_cast<int>(r), static_cast<int>(c), rows_, cellStyle));
    }
  }
  return ui::LayoutView(TableGrid(placement, columnAlignments_, w, rows.size(), lazyRows, madeRows), cells)
      .padding(w)
      .background(TableLayerView(TableLayer::background, placement))
      .overlay(TableLayerView(TableLayer::border, placement));
}

}  // namespace MarkdownRender
