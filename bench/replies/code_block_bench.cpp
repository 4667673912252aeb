// A Swift code block in a reply's chat bubble, as the application shows it: the Markdown parsed, the code
// coloured by the application's highlighter, the bubble evaluated, laid out with real font metrics and
// drawn in a window 400 points wide. Goal: an 800-line block in 20 ms or less, the time growing in
// proportion to the block's length (ms_per_100_lines level across sizes). The streamed figure is the last
// of pieces of one line each arriving into an 800-line block: what one piece costs at the end of the block.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "Quillo/chat_model/message.h"
#include "Quillo/chat_views/chat_bubble.h"
#include "bench/replies/shown_reply.h"
#include "platform/ui/views.h"

namespace {

using replybench::Scene;

constexpr foundation::Size kWindow{400, 650};

std::string replyWithBlock(const std::string& code) {
  return "Here is the store:\n\n```swift\n" + code + "```\n\nIt keeps the order of its items.";
}

ui::AnyView bubble(const std::string& reply) {
  return ui::ScrollView(Quillo::ChatBubble(Quillo::Message(Quillo::Role::assistant, reply)));
}

void BM_SwiftBlockShownInBubble(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  foundation::ScopedMainRunLoop loop;
  replybench::Settings settings;
  replybench::pinFonts();
  Scene scene(ui::EmptyView(), kWindow);
  int take = 0;
  double milliseconds = 0;
  for (auto _ : state) {
    // Each take differs, so nothing of an earlier one (a parse, a laid-out text) is found again.
    state.PauseTiming();
    const std::string reply = replyWithBlock(replybench::swiftCode(lines, ++take));
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    scene.hosting->graph().setRoot(bubble(reply));
    loop.loop().runUntilIdle();
    scene.draw();
    milliseconds += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["lines"] = lines;
  state.counters["ms_per_100_lines"] = milliseconds / static_cast<double>(state.iterations()) / (lines / 100.0);
}
BENCHMARK(BM_SwiftBlockShownInBubble)->Arg(100)->Arg(200)->Arg(400)->Arg(800)->Unit(benchmark::kMillisecond);

void BM_SwiftBlockStreamedIntoBubble(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  foundation::ScopedMainRunLoop loop;
  replybench::Settings settings;
  replybench::pinFonts();
  double lastPieces = 0;
  int take = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string code = replybench::swiftCode(lines, ++take);
    std::vector<std::size_t> lineEnds;
    for (std::size_t at = code.find('\n'); at != std::string::npos; at = code.find('\n', at + 1))
      lineEnds.push_back(at + 1);
    state.ResumeTiming();
    Scene scene(bubble(replyWithBlock("")), kWindow);
    const std::size_t tail = std::min<std::size_t>(10, lineEnds.size());
    for (std::size_t k = 0; k < lineEnds.size(); ++k) {
      const auto start = std::chrono::steady_clock::now();
      // A reply streaming in holds an open fence until its end arrives.
      scene.hosting->graph().setRoot(bubble("Here is the store:\n\n```swift\n" + code.substr(0, lineEnds[k])));
      loop.loop().runUntilIdle();
      scene.draw();
      if (k + tail >= lineEnds.size())
        lastPieces += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
  }
  state.counters["lines"] = lines;
  state.counters["last_piece_ms"] = lastPieces / 10.0 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SwiftBlockStreamedIntoBubble)->Arg(800)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
