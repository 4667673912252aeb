// Highlighting speed: a long Swift file (lines per second), a chat-sized block (time per call), and a long
// line highlighted again at every piece as it streams in.
#include <benchmark/benchmark.h>

#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "bench/support/swift_chunk.h"
#include "syntax_highlighter/attributed_string_output_format.h"
#include "syntax_highlighter/html_output_format.h"
#include "syntax_highlighter/swift_grammar.h"
#include "syntax_highlighter/syntax_highlighter.h"

namespace {

using benchsupport::swiftChunk;

std::string swiftCode(int lineCount) {
  std::string code;
  for (int index = 0; index * 25 < lineCount; ++index) code += swiftChunk(index);
  return code;
}

std::size_t lineCount(const std::string& code) {
  std::size_t lines = 0;
  for (char c : code) lines += c == '\n' ? 1 : 0;
  return lines;
}

// The argument is the number of lines; lines per second stay level as files grow, since no segment
// copies the tokens before it.
void BM_HighlightLongFileAsHTML(benchmark::State& state) {
  const std::string code = swiftCode(static_cast<int>(state.range(0)));
  const Glint::SyntaxHighlighter<Glint::HTMLOutputFormat> highlighter(Glint::HTMLOutputFormat("s-"),
                                                                      Glint::SwiftGrammar());
  for (auto _ : state) benchmark::DoNotOptimize(highlighter.highlightedOutput(code));
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lineCount(code)) * state.iterations(),
                                                 benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<int64_t>(code.size()) * state.iterations());
}
BENCHMARK(BM_HighlightLongFileAsHTML)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

void BM_HighlightLongFileAsAttributedString(benchmark::State& state) {
  const std::string code = swiftCode(2000);
  const Glint::SyntaxHighlighter<Glint::AttributedStringOutputFormat> highlighter(
      Glint::AttributedStringOutputFormat(Glint::Theme::slatePreset(Glint::Font(Glint::Font::System{}, 16))),
      Glint::SwiftGrammar());
  for (auto _ : state) benchmark::DoNotOptimize(highlighter.highlightedOutput(code));
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lineCount(code)) * state.iterations(),
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HighlightLongFileAsAttributedString)->Unit(benchmark::kMillisecond);

// One long line of minified Swift (the argument is its length in characters): every rule that looks back
// over the tokens of the line must stay linear.
std::string swiftLine(std::size_t length) {
  std::string line;
  for (int index = 0; line.size() < length; ++index) {
    const std::string n = std::to_string(index);
    line += "if !items.isEmpty && limit > " + n + " { items.append(Store" + n + "(name: \"item \\(" + n +
            ")\", weight: 3.14)); total += values[" + n + "] * 2 }; let key" + n + " = \\Store.items.count; ";
  }
  line.resize(length);
  return line;
}

void BM_HighlightLongLine(benchmark::State& state) {
  const std::string code = swiftLine(static_cast<std::size_t>(state.range(0)));
  const Glint::SyntaxHighlighter<Glint::HTMLOutputFormat> highlighter(Glint::HTMLOutputFormat("s-"),
                                                                      Glint::SwiftGrammar());
  for (auto _ : state) benchmark::DoNotOptimize(highlighter.highlightedOutput(code));
  state.SetBytesProcessed(static_cast<int64_t>(code.size()) * state.iterations());
}
BENCHMARK(BM_HighlightLongLine)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

// One long line beyond ASCII (the argument is its length in user-perceived characters): an array of emoji
// strings, or a Japanese sentence in a string literal. Goal: as fast as an ASCII line of the same length,
// 20 ms or less for 40,000 characters.
// The argument `emoji` false gives the same array of one-letter strings, the yardstick in ASCII.
std::string emojiLine(std::size_t characters, bool isEmoji = true) {
  // Faces, a flag (two regional indicators) and a family (joined by zero-width joiners): one character each.
  const std::string_view emoji[] = {"😀", "🎉", "👍🏽", "🇯🇵", "👩‍👩‍👧", "❤️"};
  const std::string_view letters[] = {"a", "b", "c", "d", "e", "f"};
  std::string line = "let reactions = [";
  std::size_t count = line.size();
  for (std::size_t index = 0; count < characters; ++index) {
    line += "\"";
    line += isEmoji ? emoji[index % std::size(emoji)] : letters[index % std::size(letters)];
    line += "\", ";
    count += 5;  // quote, the emoji, quote, comma, space
  }
  return line + "]";
}

std::string japaneseLine(std::size_t characters) {
  const std::string_view sentence = "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。";
  std::string line = "let text = \"";
  std::size_t count = line.size();
  while (count < characters) {
    line += sentence;
    count += 33;  // characters of the sentence
  }
  return line + "\"";
}

void BM_HighlightLongEmojiLine(benchmark::State& state) {
  const std::string code = emojiLine(static_cast<std::size_t>(state.range(0)), state.range(1) != 0);
  const Glint::SyntaxHighlighter<Glint::HTMLOutputFormat> highlighter(Glint::HTMLOutputFormat("s-"),
                                                                      Glint::SwiftGrammar());
  for (auto _ : state) benchmark::DoNotOptimize(highlighter.highlightedOutput(code));
  state.SetBytesProcessed(static_cast<int64_t>(code.size()) * state.iterations());
}
// Second argument 1: emoji; 0: the same array of ASCII letters.
BENCHMARK(BM_HighlightLongEmojiLine)->Args({40000, 1})->Args({40000, 0})->Unit(benchmark::kMillisecond);

void BM_HighlightLongJapaneseLine(benchmark::State& state) {
  const std::string code = japaneseLine(static_cast<std::size_t>(state.range(0)));
  const Glint::SyntaxHighlighter<Glint::HTMLOutputFormat> highlighter(Glint::HTMLOutputFormat("s-"),
                                                                      Glint::SwiftGrammar());
  for (auto _ : state) benchmark::DoNotOptimize(highlighter.highlightedOutput(code));
  state.SetBytesProcessed(static_cast<int64_t>(code.size()) * state.iterations());
}
BENCHMARK(BM_HighlightLongJapaneseLine)->Arg(40000)->Unit(benchmark::kMillisecond);

// A line of 40,000 characters, ASCII or Japanese, in a string literal, highlighted whole at each of 1,000
// pieces as a reply streams it in: afresh every time (second argument 0), or going on from where the
// highlight of the piece before stood (1). Goal: the stream in 0.2 s or less when going on.
void BM_HighlightLineAsItStreams(benchmark::State& state) {
  const bool isJapanese = state.range(0) != 0, goesOn = state.range(1) != 0;
  const std::string word = isJapanese ? "配列を日付で並べ替える。" : "sort(by: date) ";
  std::string line = "let line = \"";
  for (std::size_t characters = 0; characters + (isJapanese ? 12 : word.size()) <= 40000;
       characters += isJapanese ? 12 : word.size()) {
    line += word;
  }
  line += "\"";
  const Glint::SyntaxHighlighter<Glint::HTMLOutputFormat> highlighter(Glint::HTMLOutputFormat("s-"),
                                                                      Glint::SwiftGrammar());
  constexpr std::size_t pieces = 1000;
  for (auto _ : state) {
    std::optional<Glint::SyntaxHighlighter<Glint::HTMLOutputFormat>::Progress> progress;
    for (std::size_t piece = 1; piece <= pieces; ++piece) {
      // Pieces end on character boundaries, as the chat service's pieces do.
      std::size_t length = line.size() * piece / pieces;
      while (length < line.size() && (static_cast<unsigned char>(line[length]) & 0xC0) == 0x80) ++length;
      const std::string_view shown = std::string_view(line).substr(0, length);
      benchmark::DoNotOptimize(goesOn ? highlighter.highlightedOutput(shown, progress)
                                      : highlighter.highlightedOutput(shown));
    }
  }
  state.SetLabel(std::string(isJapanese ? "Japanese" : "ASCII") + (goesOn ? ", going on" : ", afresh"));
}
BENCHMARK(BM_HighlightLineAsItStreams)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_HighlightChatBlock(benchmark::State& state) {
  const std::string code = swiftCode(50);
  const Glint::SyntaxHighlighter<Glint::HTMLOutputFormat> highlighter(Glint::HTMLOutputFormat("s-"),
                                                                      Glint::SwiftGrammar());
  for (auto _ : state) benchmark::DoNotOptimize(highlighter.highlightedOutput(code));
  state.counters["lines"] = static_cast<double>(lineCount(code));
}
BENCHMARK(BM_HighlightChatBlock)->Unit(benchmark::kMicrosecond);

}  // namespace

// `--swift-file=PATH` writes the long file of BM_HighlightLongFileAsHTML/2000 to PATH instead of running
// the benchmarks, so that another highlighter can be timed on the same text.
int main(int argc, char** argv) {
  const std::string_view option = "--swift-file=";
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument.substr(0, option.size()) != option) continue;
    std::ofstream file(std::string(argument.substr(option.size())), std::ios::binary | std::ios::trunc);
    file << swiftCode(2000);
    return file ? 0 : 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
