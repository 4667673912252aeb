#include "platform/ui/layout/text_measurer.h"

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/appkit/text_width.h"

namespace ui {

namespace {

// Counts Unicode scalar values: every byte that does not continue a UTF-8 sequence starts one.
std::size_t characterCount(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(
      text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Greedy word wrapping of one paragraph at `limit` characters a line (none: one line). Spaces at a break
// stay at the end of the line they follow but take no room; a word longer than a line is cut into full
// lines. Returns where each line starts (bytes into the paragraph) and how many characters it shows.
struct WrappedLine {
  std::size_t start = 0;
  std::size_t characters = 0;
};
std::vector<WrappedLine> wrapParagraph(std::string_view paragraph, std::optional<std::size_t> limit) {
  if (!limit) return {{0, characterCount(paragraph)}};
  std::size_t perLine = std::max<std::size_t>(*limit, 1);
  std::vector<WrappedLine> lines;
  WrappedLine current;  // characters on the open line, trailing spaces excluded
  std::size_t pendingSpaces = 0;
  bool isLineOpen = false;
  std::size_t i = 0;
  while (i < paragraph.size()) {
    if (paragraph[i] == ' ') {
      ++pendingSpaces;
      ++i;
      continue;
    }
    std::size_t end = paragraph.find(' ', i);
    if (end == std::string_view::npos) end = paragraph.size();
    std::size_t word = characterCount(paragraph.substr(i, end - i));
    if (isLineOpen && current.characters + pendingSpaces + word <= perLine) {
      current.characters += pendingSpaces + word;
    } else {
      if (isLineOpen) lines.push_back(current);
      // Full lines of the word's first characters, the rest opens the next line.
      std::size_t at = i;
      while (word > perLine) {
        std::size_t next = at, counted = 0;
        for (; next < end; ++next) {
          if ((static_cast<unsigned char>(paragraph[next]) & 0xC0) == 0x80) continue;
          if (counted == perLine) break;
          ++counted;
        }
        lines.push_back({at, perLine});
        at = next;
        word -= perLine;
      }
      // The first line holds the spaces the paragraph starts with.
      current = {lines.empty() ? 0 : at, word};
      isLineOpen = true;
    }
    i = end;
    pendingSpaces = 0;
  }
  if (!isLineOpen) current = {0, 0};
  lines.push_back(current);
  return lines;
}

// The lines of a whole text: where each starts (bytes), and the most characters one shows.
struct FixedLines {
  std::vector<std::size_t> starts;
  std::size_t widest = 0;
};
FixedLines fixedLines(std::string_view text, std::optional<std::size_t> limit) {
  FixedLines lines;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find('\n', start);
    auto paragraph = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    for (const auto& line : wrapParagraph(paragraph, limit)) {
      lines.widest = std::max(lines.widest, line.characters);
      lines.starts.push_back(start + line.start);
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace

std::optional<std::size_t> FixedMetricTextMeasurer::characterLimit(const Font& font,
                                                                   std::optional<double> width) const {
  const double advance = this->advance(font);
  if (!width || advance <= 0) return std::nullopt;
  // A hair of tolerance so that a width computed as a sum of advances fits its own text.
  double characters = (*width + 1e-9) / advance;
  return characters <= 0 ? std::size_t{0} : static_cast<std::size_t>(std::min(characters, 1e9));
}

foundation::Size FixedMetricTextMeasurer::measure(std::string_view text, const Font& font,
                                                  std::optional<double> width, double lineSpacing) const {
  const auto lines = fixedLines(text, characterLimit(font, width));
  const auto lineCount = static_cast<double>(lines.starts.size());
  double height = lineCount * lineHeight(font) + (lineCount - 1) * lineSpacing;
  return {static_cast<double>(lines.widest) * advance(font), height};
}

std::shared_ptr<const appkit::LaidOutText> FixedMetricTextMeasurer::layOutForEditing(
    const std::string& text, const Font& font, std::optional<double> width) const {
  return appkit::LeftToRightText::evenlySpaced(text, fixedLines(text, characterLimit(font, width)).starts,
                                               advance(font), lineHeight(font));
}

foundation::Size TextMeasurer::measureKeepingWords(const AttributedString& text, const Font& font,
                                                   std::optional<double> width, double lineSpacing) const {
  if (!width) return measureAttributed(text, font, std::nullopt, lineSpacing);
  const std::string& characters = text.characters();
  double widest = 0;
  for (std::size_t start = 0; start < characters.size();) {
    const std::size_t end = characters.find_first_of(" \n", start);
    const std::size_t length = (end == std::string::npos ? characters.size() : end) - start;
    if (length > 0) {
      widest = std::max(widest, measure(std::string_view(characters).substr(start, length), font, std::nullopt).width);
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // At the widest word's width no word needs breaking; wider, the lines fill as usual.
  return measureAttributed(text, font, std::max(*width, widest), lineSpacing);
}

TextBaselines TextMeasurer::baselines(const AttributedString& text, const Font& font,
                                      std::optional<double> width, double lineSpacing) const {
  const double ascent = this->ascent(font);
  return {ascent, measureAttributed(text, font, width, lineSpacing).height - (lineHeight(font) - ascent)};
}

std::vector<CharacterBox> TextMeasurer::characterBoxes(const AttributedString& text, const Font& font,
                                                       std::optional<double> width, double lineSpacing) const {
  std::vector<TextRun> runs;
  runs.reserve(text.runs().size());
  for (const auto& run : text.runs()) {
    const auto& runFont = text.attributes(run).font;
    runs.push_back(TextRun{std::string(text.text(run)), runFont ? *runFont : font, std::nullopt});
  }
  std::vector<CharacterBox> boxes;
  const TextLayout laidOut = layout(runs, width, lineSpacing);
  boxes.reserve(laidOut.characters.size());
  for (const auto& set : laidOut.characters) {
    const auto& run = runs[set.run];
    const double advance = measure(std::string_view(run.text).substr(set.start, set.length), run.font,
                                   std::nullopt)
                               .width;
    boxes.push_back(CharacterBox{text.runs()[set.run].start + set.start, set.length,
                                 foundation::Rect(set.origin.x, set.origin.y, advance, lineHeight(run.font))});
  }
  return boxes;
}

namespace {

// One unit of line filling: a word (characters between spaces, perhaps in several fonts), a space, a hard
// line break or a picture.
// A word's characters of one run: where they are in the run, and their font.
struct Piece {
  std::string text;
  const Font* font = nullptr;
  std::size_t run = 0;
  std::size_t start = 0;
};

struct Atom {
  enum class Kind { word, space, lineBreak, picture };
  Kind kind = Kind::word;
  std::vector<Piece> pieces;  // a word's characters, by run
  std::optional<foundation::Size> picture;
  const Font* font = nullptr;  // a space's or break's font
  std::size_t pictureIndex = 0;
};

std::vector<Atom> atomsOf(const std::vector<TextRun>& runs) {
  std::vector<Atom> atoms;
  bool isInWord = false;
  std::size_t pictures = 0;
  for (std::size_t index = 0; index < runs.size(); ++index) {
    const auto& run = runs[index];
    if (run.image) {
      atoms.push_back(Atom{Atom::Kind::picture, {}, run.image, &run.font, pictures++});
      isInWord = false;
      continue;
    }
    std::size_t i = 0;
    while (i < run.text.size()) {
      const char c = run.text[i];
      if (c == ' ' || c == '\n') {
        atoms.push_back(
            Atom{c == ' ' ? Atom::Kind::space : Atom::Kind::lineBreak, {}, std::nullopt, &run.font});
        isInWord = false;
        ++i;
        continue;
      }
      std::size_t end = run.text.find_first_of(" \n", i);
      if (end == std::string::npos) end = run.text.size();
      if (!isInWord) atoms.push_back(Atom{Atom::Kind::word, {}, std::nullopt, &run.font});
      atoms.back().pieces.push_back(Piece{run.text.substr(i, end - i), &run.font, index, i});
      isInWord = true;
      i = end;
    }
  }
  return atoms;
}

// The Unicode scalar values of a UTF-8 text, each as its own text.
std::vector<std::string> charactersOf(const std::string& text) {
  std::vector<std::string> characters;
  for (char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 || characters.empty()) characters.emplace_back();
    characters.back() += c;
  }
  return characters;
}

struct DefaultMeasurer {
  std::mutex mutex;  // guards `installed`
  std::shared_ptr<const TextMeasurer> installed;
};

DefaultMeasurer& defaultMeasurer() {
  static DefaultMeasurer instance;
  return instance;
}

}  // namespace

TextLayout TextMeasurer::layout(const std::vector<TextRun>& runs, std::optional<double> width,
                                double lineSpacing) const {
  // A hair of tolerance so that a width computed as a sum of advances fits its own text.
  constexpr double tolerance = 1e-9;
  const Font baseFont = runs.empty() ? Font() : runs.front().font;
  auto widthOf = [this](const std::string& text, const Font& font) {
    return measure(text, font, std::nullopt).width;
  };
  auto fits = [&](double length) { return !width || length <= *width + tolerance; };

  struct Characters {
    std::size_t run, start, length;
    const Font* font;
    double x;
  };
  struct Line {
    double width = 0;  // trailing spaces excluded
    double ascent = 0;
    double descent = 0;
    std::vector<std::pair<std::size_t, double>> pictures;  // index and x
    std::vector<Characters> characters;
  };
  std::vector<Line> lines;
  std::vector<foundation::Size> pictureSizes;
  auto startLine = [&] {
    Line line;
    line.ascent = ascent(baseFont);
    line.descent = lineHeight(baseFont) - line.ascent;
    lines.push_back(line);
  };
  auto includeFont = [&](const Font& font) {
    lines.back().ascent = std::max(lines.back().ascent, ascent(font));
    lines.back().descent = std::max(lines.back().descent, lineHeight(font) - ascent(font));
  };

  startLine();
  bool isLineOpen = false;  // whether the current line holds a word or picture
  double pending = 0;       // spaces since the last word or picture
  for (const auto& atom : atomsOf(runs)) {
    switch (atom.kind) {
      case Atom::Kind::space:
        pending += widthOf(" ", *atom.font);
        continue;
      case Atom::Kind::lineBreak:
        startLine();
        isLineOpen = false;
        pending = 0;
        continue;
      case Atom::Kind::picture: {
        const auto size = *atom.picture;
        pictureSizes.push_back(size);
        if (isLineOpen && !fits(lines.back().width + pending + size.width)) {
          startLine();
          isLineOpen = false;
        }
        auto& line = lines.back();
        const double x = isLineOpen ? line.width + pending : 0;
        line.pictures.emplace_back(atom.pictureIndex, x);
        line.width = x + size.width;
        line.ascent = std::max(line.ascent, size.height);
        isLineOpen = true;
        pending = 0;
        continue;
      }
      case Atom::Kind::word:
        break;
    }
    double wordWidth = 0;
    for (const auto& piece : atom.pieces) wordWidth += widthOf(piece.text, *piece.font);
    auto setWord = [&](double x) {
      for (const auto& piece : atom.pieces) {
        lines.back().characters.push_back({piece.run, piece.start, piece.text.size(), piece.font, x});
        x += widthOf(piece.text, *piece.font);
      }
    };
    if (isLineOpen && fits(lines.back().width + pending + wordWidth)) {
      setWord(lines.back().width + pending);
      lines.back().width += pending + wordWidth;
    } else {
      if (isLineOpen) startLine();
      if (fits(wordWidth)) {
        setWord(0);
        lines.back().width = wordWidth;
      } else {
        // A word wider than a line is cut between characters into full lines, at least one character
        // each.
        double filled = 0;
        bool isLineEmpty = true;
        for (const auto& piece : atom.pieces) {
          std::size_t offset = piece.start;
          for (const auto& character : charactersOf(piece.text)) {
            const double advance = widthOf(character, *piece.font);
            if (!isLineEmpty && !fits(filled + advance)) {
              lines.back().width = filled;
              startLine();
              filled = 0;
            }
            lines.back().characters.push_back({piece.run, offset, character.size(), piece.font, filled});
            offset += character.size();
            filled += advance;
            isLineEmpty = false;
            includeFont(*piece.font);
          }
        }
        lines.back().width = filled;
      }
    }
    for (const auto& piece : atom.pieces) includeFont(*piece.font);
    isLineOpen = true;
    pending = 0;
  }

  TextLayout result;
  result.imageFrames.resize(pictureSizes.size());
  double top = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto& line = lines[i];
    if (i > 0) top += lineSpacing;
    for (const auto& [index, x] : line.pictures) {
      const auto size = pictureSizes[index];
      result.imageFrames[index] =
          foundation::Rect(x, top + line.ascent - size.height, size.width, size.height);
    }
    for (const auto& set : line.characters) {
      result.characters.push_back(
          {set.run, set.start, set.length, {set.x, top + line.ascent - ascent(*set.font)}});
    }
    result.size.width = std::max(result.size.width, line.width);
    top += line.ascent + line.descent;
  }
  result.size.height = top;
  return result;
}

std::shared_ptr<const TextMeasurer> defaultTextMeasurer() {
  static const auto fixed = std::make_shared<const FixedMetricTextMeasurer>();
  auto& state = defaultMeasurer();
  std::lock_guard lock(state.mutex);
  return state.installed ? state.installed : fixed;
}

void setDefaultTextMeasurer(std::shared_ptr<const TextMeasurer> measurer) {
  // The application kit's own views (an open menu) measure their titles with it too.
  if (measurer) {
    appkit::setTextWidthMeasure([measurer](std::string_view text, double pointSize) {
      return measurer->measure(text, Font::system(pointSize), std::nullopt).width;
    });
  } else {
    appkit::setTextWidthMeasure(nullptr);
  }
  auto& state = defaultMeasurer();
  std::lock_guard lock(state.mutex);
  state.installed = std::move(measurer);
}

}  // namespace ui
