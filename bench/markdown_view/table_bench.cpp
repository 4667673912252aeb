// Tables shown by the Markdown view, hosted 600 points wide inside a scroll view as the chat shows them.
// Goals: a table of 20 columns by 8,000 body rows (one character a cell) shown in 1 s or less, holding
// 150 MB or less at any moment (table_ms, peak_MB); a shown cell made in 10 us or less and keeping 2 KB or
// less (BM_ShownTableCells: a table small enough that every cell is made into views); a wide table that
// cannot fit, 60 columns of unbreakable words by 2,000 rows, shown with only the cells in sight made
// (BM_WideTable: made_cells stays a screenful however wide and long the table). Each reports the time to
// show the table from its parsed document, the most memory held at any moment while it is shown, the memory
// the shown table keeps, and time and kept memory per cell.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "MarkdownRender/model/markdown_content.h"
#include "MarkdownRender/model/parse_blocks.h"
#include "MarkdownRender/views/markdown_view.h"
#include "bench/markdown_view/allocation_counter.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/hosting.h"
#include "platform/ui/layout/text_measurer.h"
#include "platform/ui/views.h"

namespace {

std::string columnTitle(int column) {
  return column < 26 ? std::string(1, static_cast<char>('A' + column)) : "C" + std::to_string(column);
}

std::string tableText(int columns, int rows, bool isWide = false) {
  // One character a body cell, as a table of flags or digits is written; in a wide table a long word.
  std::string text = "|";
  for (int column = 0; column < columns; ++column) text += columnTitle(column) + "|";
  text += "\n|";
  for (int column = 0; column < columns; ++column) text += "-|";
  text += "\n";
  for (int row = 0; row < rows; ++row) {
    text += "|";
    for (int column = 0; column < columns; ++column) {
      const std::string digit(1, static_cast<char>('0' + (row * column) % 10));
      text += (isWide ? "measurement_" + std::to_string(row) + "_" + digit : digit) + "|";
    }
    text += "\n";
  }
  return text;
}

// The cells a shown table made into views: the texts inside its grid.
std::size_t madeCells(ui::HostingView& hosting) {
  std::size_t count = 0;
  for (const auto& [node, frame] : hosting.layout().frames()) count += node->typeName() == "Text" ? 1 : 0;
  return count;
}

struct Figures {
  double seconds = 0, keptBytes = 0, peak = 0, made = 0;

  Figures& operator+=(const Figures& other) {
    seconds += other.seconds;
    keptBytes += other.keptBytes;
    peak += other.peak;
    made += other.made;
    return *this;
  }
};

Figures showTable(const MarkdownRender::MarkdownContent& content, double width) {
  Figures figures;
  foundation::ScopedMainRunLoop loop;
  const std::size_t before = benchmemory::liveBytes();
  benchmemory::resetPeak();
  const auto start = std::chrono::steady_clock::now();
  auto hosting = ui::HostingView::make(ui::ScrollView(MarkdownRender::Markdown(content)), {0, 0, width, 800},
                                       std::make_shared<ui::FixedMetricTextMeasurer>());
  loop.loop().runUntilIdle();
  figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  figures.keptBytes = static_cast<double>(benchmemory::liveBytes() - before);
  figures.peak = static_cast<double>(benchmemory::peakBytes() - before);
  figures.made = static_cast<double>(madeCells(*hosting));
  benchmark::DoNotOptimize(hosting.get());
  return figures;
}

void report(benchmark::State& state, const Figures& total, double cells, std::size_t textBytes) {
  const double runs = static_cast<double>(state.iterations());
  state.counters["table_ms"] = total.seconds / runs * 1e3;
  state.counters["peak_MB"] = total.peak / runs / 1e6;
  state.counters["kept_MB"] = total.keptBytes / runs / 1e6;
  state.counters["cell_us"] = total.seconds / runs / cells * 1e6;
  state.counters["cell_KB"] = total.keptBytes / runs / cells / 1e3;
  state.counters["made_cells"] = total.made / runs;
  state.counters["text_KB"] = static_cast<double>(textBytes) / 1e3;
}

void BM_LargeTable(benchmark::State& state) {
  const int columns = static_cast<int>(state.range(0));
  const int rows = static_cast<int>(state.range(1));
  const std::string text = tableText(columns, rows);
  const MarkdownRender::MarkdownContent content(MarkdownRender::parseBlocks(text));
  Figures total;
  for (auto _ : state) total += showTable(content, 600);
  report(state, total, static_cast<double>(columns) * (rows + 1), text.size());
}
BENCHMARK(BM_LargeTable)->Args({20, 8000})->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_LargeTable)->Args({100, 1500})->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1);

// Every cell made into views: cell_us and cell_KB are those of a shown cell.
void BM_ShownTableCells(benchmark::State& state) {
  const std::string text = tableText(20, 40);
  const MarkdownRender::MarkdownContent content(MarkdownRender::parseBlocks(text));
  Figures total;
  for (auto _ : state) total += showTable(content, 600);
  report(state, total, 20.0 * 41, text.size());
}
BENCHMARK(BM_ShownTableCells)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);

// A table that cannot fit the width on offer (its words do not break): it scrolls sideways, and only the
// cells in sight are made.
void BM_WideTable(benchmark::State& state) {
  const int columns = static_cast<int>(state.range(0));
  const int rows = static_cast<int>(state.range(1));
  const std::string text = tableText(columns, rows, true);
  const MarkdownRender::MarkdownContent content(MarkdownRender::parseBlocks(text));
  Figures total;
  for (auto _ : state) total += showTable(content, 400);
  report(state, total, static_cast<double>(columns) * (rows + 1), text.size());
}
BENCHMARK(BM_WideTable)->Args({60, 2000})->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace
