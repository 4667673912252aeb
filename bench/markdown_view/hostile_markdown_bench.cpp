// Replies built to be hard to show: a paragraph of a hundred thousand links of each kind, runs of emphasis
// and entities, quotes and lists nested hundreds deep, a table far wider than the window, one line of
// minified JSON hundreds of KB long. Each is shown by
// the Markdown view from its text (parsing included), hosted 600 points wide inside a scroll view as the
// chat shows it, with text set in real fonts (the pinned fonts of the drawing tests). Goal: each shown in
// 2 s or less, holding 200 MB or less at any moment (shown_s, peak_MB).
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "MarkdownRender/views/markdown_view.h"
#include "bench/markdown_view/allocation_counter.h"
#include "bench/support/app_settings.h"
#include "platform/foundation/run_loop.h"
#include "platform/render/pango_text_measurer.h"
#include "platform/ui/hosting.h"
#include "platform/ui/views.h"

namespace {

std::string repeated(int count, const std::function<std::string(int)>& piece) {
  std::string text;
  for (int i = 0; i < count; ++i) text += piece(i);
  return text;
}

std::string inlineLinks(int count) {
  return repeated(count, [](int i) {
    return "[link " + std::to_string(i) + "](https://example.com/" + std::to_string(i) + ") ";
  });
}

std::string referenceLinks(int count) {
  return repeated(count,
                  [](int i) { return "[link " + std::to_string(i) + "][r" + std::to_string(i) + "] "; }) +
         "\n\n" + repeated(count, [](int i) {
           return "[r" + std::to_string(i) + "]: https://example.com/" + std::to_string(i) + "\n";
         });
}

std::string autolinks(int count) {
  return repeated(count, [](int i) { return "<https://example.com/" + std::to_string(i) + "> "; });
}

std::string emphasis(int count) {
  return repeated(count, [](int i) {
    const std::string word = "w" + std::to_string(i);
    return "*" + word + "* **" + word + "** ~~" + word + "~~ `" + word + "` ";
  });
}

std::string entities(int count) {
  return repeated(count, [](int) { return "&amp; &lt;&gt; &#x1F600; &copy; &#123; "; });
}

std::string nestedQuotes(int depth) {
  std::string prefix;
  std::string text;
  for (int i = 0; i < depth; ++i) {
    prefix += "> ";
    text += prefix + "quote " + std::to_string(i) + "\n";
  }
  return text;
}

std::string nestedLists(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i)
    text += std::string(2 * static_cast<std::size_t>(i), ' ') + "- item " + std::to_string(i) + "\n";
  return text;
}

// One line of minified JSON of about `kilobytes` KB: wider than Pango's units reach when set unwrapped.
std::string longLine(int kilobytes) {
  const std::string record = "{\"key\":\"value\",\"count\":12345,\"list\":[1,2,3]},";
  std::string text;
  while (text.size() < static_cast<std::size_t>(kilobytes) * 1000) text += record;
  return text;
}

std::string wideTable(int columns, int rows) {
  std::string text = "|" + repeated(columns, [](int c) { return "C" + std::to_string(c) + "|"; }) + "\n|" +
                     repeated(columns, [](int) { return "-|"; }) + "\n";
  for (int row = 0; row < rows; ++row)
    text += "|" +
            repeated(columns,
                     [row](int c) { return "r" + std::to_string(row) + "c" + std::to_string(c) + "|"; }) +
            "\n";
  return text;
}

void showHostile(benchmark::State& state, const std::function<std::string(int)>& make) {
  benchsupport::pinFonts();
  const std::string text = make(static_cast<int>(state.range(0)));
  double seconds = 0, peak = 0;
  for (auto _ : state) {
    foundation::ScopedMainRunLoop loop;
    const std::size_t before = benchmemory::liveBytes();
    benchmemory::resetPeak();
    const auto start = std::chrono::steady_clock::now();
    auto hosting = ui::HostingView::make(ui::ScrollView(MarkdownRender::Markdown(text)), {0, 0, 600, 800},
                                         std::make_shared<render::PangoTextMeasurer>());
    loop.loop().runUntilIdle();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    peak += static_cast<double>(benchmemory::peakBytes() - before);
    benchmark::DoNotOptimize(hosting.get());
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["shown_s"] = seconds / runs;
  state.counters["peak_MB"] = peak / runs / 1e6;
  state.counters["text_KB"] = static_cast<double>(text.size()) / 1e3;
}

// Each case by name, its size the benchmark's argument.
void BM_InlineLinks(benchmark::State& state) { showHostile(state, inlineLinks); }
BENCHMARK(BM_InlineLinks)->Arg(2000)->Arg(16000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
void BM_ReferenceLinks(benchmark::State& state) { showHostile(state, referenceLinks); }
BENCHMARK(BM_ReferenceLinks)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);
void BM_Autolinks(benchmark::State& state) { showHostile(state, autolinks); }
BENCHMARK(BM_Autolinks)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
void BM_Emphasis(benchmark::State& state) { showHostile(state, emphasis); }
BENCHMARK(BM_Emphasis)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);
void BM_Entities(benchmark::State& state) { showHostile(state, entities); }
BENCHMARK(BM_Entities)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);
void BM_NestedQuotes(benchmark::State& state) { showHostile(state, nestedQuotes); }
BENCHMARK(BM_NestedQuotes)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(1);
void BM_NestedLists(benchmark::State& state) { showHostile(state, nestedLists); }
BENCHMARK(BM_NestedLists)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(1);
void BM_LongLine(benchmark::State& state) { showHostile(state, longLine); }
BENCHMARK(BM_LongLine)->Arg(320)->Arg(720)->Unit(benchmark::kMillisecond)->Iterations(1);
// 200 rows of the argument's number of columns.
void BM_WideTable(benchmark::State& state) {
  showHostile(state, [](int columns) { return wideTable(columns, 200); });
}
BENCHMARK(BM_WideTable)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
