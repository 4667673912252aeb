#include "platform/render/text_engine.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/foundation/hash_combine.h"
#include "platform/foundation/memory_release.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/text_error.h"
#include "platform/foundation/unicode.h"
#include "platform/foundation/utf16.h"

namespace render {

namespace {

// How long after texts are forgotten the memory freed goes back to the system at the soonest: time for the
// update that drops their views to run and for their windows to draw it (the views that left are let go
// only once their window has seen that update), and well within a second of a conversation being cleared.
constexpr double kTrimDelaySeconds = 0.3;

// Whether forgotten texts' memory waits for its time to go back: forgetting again meanwhile adds no wait.
std::atomic<bool> isTrimScheduled = false;

// Hands the heap's free memory back to the system a little later, once the texts and views let go of
// meanwhile are freed too (see `foundation::beginFreeing`).
void giveFreedMemoryBack() {
  if (isTrimScheduled.exchange(true)) return;
  foundation::beginFreeing();
  foundation::RunLoop::main().asyncAfter(foundation::durationFromSeconds(kTrimDelaySeconds), [] {
    isTrimScheduled = false;
    foundation::endFreeing();
  });
}

// How many laid-out texts are freed under one hold of the engine's lock.
constexpr std::size_t kReleasedAtOnce = 32;

// Frees `values` on a thread of its own: tens of thousands of laid-out texts of a long conversation take
// a tenth of a second and more to free, which the thread that let go of them (the main thread, when a
// conversation is cleared) no longer waits for. Pango's objects share the engine's context and font map,
// so they are freed a few at a time under `mutex`, which a text drawn meanwhile waits for no longer than
// one batch.
template <class Values>
void releaseElsewhere(const std::shared_ptr<std::mutex>& mutex, Values values) {
  if (values.empty()) return;
  foundation::beginFreeing();
  std::thread([mutex, values = std::move(values)]() mutable {
    while (!values.empty()) {
      std::lock_guard lock(*mutex);
      for (std::size_t n = 0; n < kReleasedAtOnce && !values.empty(); ++n) values.erase(values.begin());
    }
    foundation::endFreeing();
  }).detach();
}

}  // namespace

namespace {

// Pango keeps the lines, runs and glyph strings of its layouts in GLib's slice allocator, which in the
// GLib releases before 2.76 (later ones hand every slice to malloc) keeps freed slices in per-thread
// magazines for many seconds and returns a page only once every slice on it is free: the memory of a long
// reply that was cleared stayed with the process. With slices from malloc it goes back to the system at
// the next trim. GLib takes the choice when it first hands out a slice, which its own libraries do as they
// are loaded, before any constructor of ours runs; a program's pre-initialisation runs before every shared
// library's, so the choice is made there. (Programs built with the address sanitizer keep GLib's own
// allocator: the leak checker takes what GLib keeps for good in slices for leaks once malloc holds it.)
#if !defined(__SANITIZE_ADDRESS__)
void allocateGLibSlicesWithMalloc(int, char**, char**) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  g_slice_set_config(G_SLICE_CONFIG_ALWAYS_MALLOC, TRUE);
  G_GNUC_END_IGNORE_DEPRECATIONS
}
[[gnu::section(".preinit_array"),
  gnu::used]] void (*const glibSlicesWithMalloc)(int, char**, char**) = allocateGLibSlicesWithMalloc;
#endif

struct GObjectRelease {
  void operator()(void* object) const { g_object_unref(object); }
};
template <class T>
using GPointer = std::unique_ptr<T, GObjectRelease>;

struct DescriptionRelease {
  void operator()(PangoFontDescription* description) const { pango_font_description_free(description); }
};
using DescriptionPointer = std::unique_ptr<PangoFontDescription, DescriptionRelease>;

// Pango measures in ints of 1/1024 point; a length beyond their range is taken as the nearest end.
int pangoUnits(double points) {
  constexpr double kLeast = std::numeric_limits<int>::min(), kMost = std::numeric_limits<int>::max();
  return static_cast<int>(std::clamp(std::round(points * PANGO_SCALE), kLeast, kMost));
}

// The space between lines of a text set so, in Pango units.
int spacingOf(const TextSetting& setting) { return pangoUnits(std::max(0.0, setting.lineSpacing)); }

// Pango adds up a line's advances in an int of its units, which passes its limit on a line of about two
// million points (a paragraph of a few hundred thousand characters set on one line) and wraps around to a
// wrong width. The widest a line is let be, with room to spare for the glyph that passes it: a line that
// would be wider is wrapped there.
constexpr int kWidestLine = 1 << 30;

PangoWeight pangoWeight(ui::FontWeight weight) {
  switch (weight) {
    case ui::FontWeight::ultraLight:
      return PANGO_WEIGHT_ULTRALIGHT;
    case ui::FontWeight::thin:
      return PANGO_WEIGHT_THIN;
    case ui::FontWeight::light:
      return PANGO_WEIGHT_LIGHT;
    case ui::FontWeight::regular:
      return PANGO_WEIGHT_NORMAL;
    case ui::FontWeight::medium:
      return PANGO_WEIGHT_MEDIUM;
    case ui::FontWeight::semibold:
      return PANGO_WEIGHT_SEMIBOLD;
    case ui::FontWeight::bold:
      return PANGO_WEIGHT_BOLD;
    case ui::FontWeight::heavy:
      return PANGO_WEIGHT_ULTRABOLD;
    case ui::FontWeight::black:
      return PANGO_WEIGHT_HEAVY;
  }
  return PANGO_WEIGHT_NORMAL;
}

// The family a recipe asks for: the generic families stand for the system's designs, so the fontconfig
// configuration in use decides the faces.
std::string familyOf(const ui::Font& font) {
  if (font.isMonospaced()) return "monospace";
  if ((font.kind() == ui::Font::Kind::custom || font.kind() == ui::Font::Kind::file) &&
      !font.name().empty()) {
    return font.name();
  }
  return font.design() == ui::FontDesign::serif ? "serif" : "sans-serif";
}

DescriptionPointer descriptionOf(const ui::Font& font) {
  DescriptionPointer description(pango_font_description_new());
  pango_font_description_set_family(description.get(), familyOf(font).c_str());
  // Sizes are in the view layer's points, one point per pixel at scale 1, whatever the resolution.
  const double size =
      font.size() > 0 && std::isfinite(font.size()) ? font.size() : ui::pointSize(ui::TextStyle::body);
  pango_font_description_set_absolute_size(description.get(), std::min(size, 4096.0) * PANGO_SCALE);
  pango_font_description_set_weight(description.get(), pangoWeight(font.weight()));
  pango_font_description_set_style(description.get(),
                                   font.isItalic() ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  if (font.hasLowercaseSmallCaps()) {
    pango_font_description_set_variant(description.get(), font.hasUppercaseSmallCaps()
                                                              ? PANGO_VARIANT_ALL_SMALL_CAPS
                                                              : PANGO_VARIANT_SMALL_CAPS);
  }
  return description;
}

// OpenType features a recipe asks for that a description cannot say.
std::string featuresOf(const ui::Font& font) {
  std::string features;
  if (font.hasMonospacedDigits()) features += "tnum=1";
  if (font.hasUppercaseSmallCaps() && !font.hasLowercaseSmallCaps())
    features += features.empty() ? "c2sc=1" : ",c2sc=1";
  return features;
}

guint16 channel(double value) {
  return static_cast<guint16>(std::lround(std::clamp(value, 0.0, 1.0) * 65535));
}

// Attributes for one layout, written run after run. An attribute equal to the one of its kind just
// before it, and starting where that one ends, lengthens it instead of joining the list: Pango walks the
// list from its start again for every run of glyphs it colours, so a long text's cost grows with the
// square of the number of attributes (a highlighted code block sets the same font on every token).
class AttributeWriter {
 public:
  // With `isForDrawing` false only what decides where glyphs stand is written (fonts, their features,
  // spacing, hyphens): colours, lines through or under the text and backgrounds move no glyph.
  explicit AttributeWriter(bool isForDrawing) : isForDrawing_(isForDrawing), list_(pango_attr_list_new()) {}

  bool isForDrawing() const { return isForDrawing_; }

  void insert(PangoAttribute* attribute, std::size_t start, std::size_t end) {
    const guint startIndex = static_cast<guint>(start);
    const guint endIndex = end == std::numeric_limits<std::size_t>::max() ? PANGO_ATTR_INDEX_TO_TEXT_END
                                                                          : static_cast<guint>(end);
    for (PangoAttribute* last : lastOfKind_) {
      if (last->klass->type == attribute->klass->type && last->end_index == startIndex &&
          pango_attribute_equal(last, attribute)) {
        last->end_index = endIndex;
        pango_attribute_destroy(attribute);
        return;
      }
    }
    attribute->start_index = startIndex;
    attribute->end_index = endIndex;
    pango_attr_list_insert(list_, attribute);  // the list owns it; it stays here to be lengthened
    std::erase_if(lastOfKind_,
                  [&](PangoAttribute* last) { return last->klass->type == attribute->klass->type; });
    lastOfKind_.push_back(attribute);
  }

  // The list, handed over to the caller.
  PangoAttrList* release() { return std::exchange(list_, nullptr); }
  ~AttributeWriter() {
    if (list_) pango_attr_list_unref(list_);
  }
  AttributeWriter(const AttributeWriter&) = delete;
  AttributeWriter& operator=(const AttributeWriter&) = delete;

 private:
  bool isForDrawing_;
  PangoAttrList* list_;
  std::vector<PangoAttribute*> lastOfKind_;  // the latest attribute of each kind written, one each
};

void insertColor(AttributeWriter& list, const ui::ResolvedColor& color, bool isBackground, std::size_t start,
                 std::size_t end) {
  const guint16 r = channel(color.red), g = channel(color.green), b = channel(color.blue);
  // Pango takes alphas from 1 (see-through) up.
  const guint16 alpha = std::max<guint16>(channel(color.opacity), 1);
  if (isBackground) {
    list.insert(pango_attr_background_new(r, g, b), start, end);
    list.insert(pango_attr_background_alpha_new(alpha), start, end);
  } else {
    list.insert(pango_attr_foreground_new(r, g, b), start, end);
    list.insert(pango_attr_foreground_alpha_new(alpha), start, end);
  }
}

void insertFontFeatures(AttributeWriter& list, const ui::Font& font, std::size_t start, std::size_t end) {
  auto features = featuresOf(font);
  if (!features.empty()) list.insert(pango_attr_font_features_new(features.c_str()), start, end);
}

PangoAttrList* attributesOf(const ui::AttributedString& text, const TextSetting& setting, bool isForDrawing) {
  AttributeWriter list(isForDrawing);
  // A word broken across lines is broken as it is, without a hyphen that is not in the text: the
  // characters drawn are the characters of the text (and measuring and drawing share this list).
  list.insert(pango_attr_insert_hyphens_new(false), 0, std::numeric_limits<std::size_t>::max());
  insertFontFeatures(list, setting.font, 0, std::numeric_limits<std::size_t>::max());
  for (const auto& run : text.runs()) {
    const auto& a = text.attributes(run);
    const std::size_t start = run.start, end = run.start + run.length;
    if (a.font) {
      list.insert(pango_attr_font_desc_new(descriptionOf(*a.font).get()), start, end);
      insertFontFeatures(list, *a.font, start, end);
    }
    if (auto spacing = a.tracking ? a.tracking : a.kern; spacing && std::isfinite(*spacing)) {
      list.insert(pango_attr_letter_spacing_new(pangoUnits(std::clamp(*spacing, -100.0, 100.0))), start, end);
    }
    if (!list.isForDrawing()) continue;
    if (a.foregroundColor) {
      insertColor(list, a.foregroundColor->resolved(setting.colorScheme), false, start, end);
    } else if (a.link) {
      insertColor(list, ui::Color::accentColor().resolved(setting.colorScheme), false, start, end);
    }
    if (a.backgroundColor)
      insertColor(list, a.backgroundColor->resolved(setting.colorScheme), true, start, end);
    if (a.strikethrough.value_or(false)) {
      list.insert(pango_attr_strikethrough_new(true), start, end);
      if (a.strikethroughStyle && a.strikethroughStyle->color) {
        auto c = a.strikethroughStyle->color->resolved(setting.colorScheme);
        list.insert(pango_attr_strikethrough_color_new(channel(c.red), channel(c.green), channel(c.blue)),
                    start, end);
      }
    }
    if (a.underline.value_or(false)) {
      list.insert(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), start, end);
      if (a.underlineStyle && a.underlineStyle->color) {
        auto c = a.underlineStyle->color->resolved(setting.colorScheme);
        list.insert(pango_attr_underline_color_new(channel(c.red), channel(c.green), channel(c.blue)), start,
                    end);
      }
    }
  }
  return list.release();
}

PangoAlignment pangoAlignment(ui::TextAlignment alignment) {
  switch (alignment) {
    case ui::TextAlignment::leading:
      return PANGO_ALIGN_LEFT;
    case ui::TextAlignment::center:
      return PANGO_ALIGN_CENTER;
    case ui::TextAlignment::trailing:
      return PANGO_ALIGN_RIGHT;
  }
  return PANGO_ALIGN_LEFT;
}

struct LayoutKey {
  ui::AttributedString text;
  TextSetting setting;
  bool isForDrawing = true;  // with every attribute, or only those that place glyphs
  bool operator==(const LayoutKey&) const = default;
};

std::size_t hashOf(std::size_t textHash, const TextSetting& s, bool isForDrawing) {
  std::size_t seed = textHash;
  seed = foundation::combineHash(seed, s.font.hashValue());
  seed = foundation::combineHash(seed, std::hash<double>{}(s.width.value_or(-1)));
  seed = foundation::combineHash(seed, std::hash<double>{}(s.lineSpacing));
  seed = foundation::combineHash(seed, static_cast<std::size_t>(s.alignment));
  seed = foundation::combineHash(seed, static_cast<std::size_t>(s.colorScheme));
  seed = foundation::combineHash(seed, std::hash<double>{}(s.maximumHeight.value_or(-1)));
  seed = foundation::combineHash(seed, static_cast<std::size_t>(s.breaksWords));
  return foundation::combineHash(seed, static_cast<std::size_t>(isForDrawing));
}

// Whether every line of a layout fits in `width` and starts at the left edge (left-aligned, left to right),
// where it would start in a layout of that width too.
bool linesFit(PangoLayout* layout, double width) {
  if (pango_layout_get_alignment(layout) != PANGO_ALIGN_LEFT || pango_layout_get_justify(layout) ||
      pango_layout_is_ellipsized(layout))
    return false;
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  if (logical.x < 0 || std::int64_t{logical.x} + logical.width > pangoUnits(width)) return false;
  for (GSList* line = pango_layout_get_lines_readonly(layout); line; line = line->next) {
    auto* shown = static_cast<PangoLayoutLine*>(line->data);
    if (pango_layout_line_get_resolved_direction(shown) != PANGO_DIRECTION_LTR) return false;
  }
  return true;
}

// Whether each line of a layout but the first starts after a space or a line break: a word broken between
// its characters may be broken elsewhere, or drawn otherwise, at another width.
bool breaksOnlyAfterSpaces(PangoLayout* layout) {
  const char* text = pango_layout_get_text(layout);
  for (GSList* line = pango_layout_get_lines_readonly(layout); line; line = line->next) {
    const int start = static_cast<PangoLayoutLine*>(line->data)->start_index;
    if (start > 0 && !std::strchr(" \t\n", text[start - 1])) return false;
  }
  return true;
}

// Whether a layout set without a width places its lines as a layout of `width` would: none is wider, so
// none would wrap.
bool fitsUnwrapped(PangoLayout* layout, double width) {
  return !pango_layout_is_wrapped(layout) && linesFit(layout, width);
}

// The most bytes of a text that can never be wider than the widest line let be, however set: no glyph
// advances more than a few times its font's size.
std::size_t bytesWithinWidestLine(const ui::AttributedString& text, const ui::Font& font) {
  constexpr double kWidestAdvanceInSizes = 16;
  double largestSize = font.size();
  for (const auto& run : text.runs()) {
    if (const auto& runFont = text.attributes(run).font) largestSize = std::max(largestSize, runFont->size());
  }
  return static_cast<std::size_t>(std::max(
      1.0, std::floor(kWidestLine / (std::max(1.0, largestSize) * kWidestAdvanceInSizes * PANGO_SCALE))));
}

// Pango adds up the advances of an item (a stretch it shapes in one go, over which no attribute changes)
// in an int as well, and fits a line from whole items: a run of the text longer than `longest` bytes is
// cut into items no wider than the widest line, by an attribute that changes nothing (font fallback,
// which is on anyway) on every other stretch. The cuts fall before an ASCII character, which starts a new
// character, where there is one.
void limitItemLength(PangoAttrList* list, const std::string& text, std::size_t runStart, std::size_t runEnd,
                     std::size_t longest) {
  constexpr std::size_t kLookBack = 256;
  bool isMarked = false;
  for (std::size_t start = runStart; start < runEnd;) {
    std::size_t end = std::min(runEnd, start + longest);
    if (end < runEnd) {
      std::size_t cut = end;
      auto startsCharacter = [&](std::size_t at) {
        return static_cast<unsigned char>(text[at]) < 0x80 && text[at - 1] != '\r';
      };
      while (cut > start + 1 && end - cut < kLookBack && !startsCharacter(cut)) --cut;
      if (!startsCharacter(cut)) {
        for (cut = end; cut > start + 1 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80;) --cut;
      }
      end = cut;
    }
    if (isMarked) {
      PangoAttribute* cutting = pango_attr_fallback_new(TRUE);
      cutting->start_index = static_cast<guint>(start);
      cutting->end_index = static_cast<guint>(end);
      pango_attr_list_insert(list, cutting);
    }
    isMarked = !isMarked;
    start = end;
  }
}

// Whether a line of the layout is wider than the widest let be, its advances added up without overflow.
bool hasLineWiderThanWidest(PangoLayout* layout) {
  for (GSList* line = pango_layout_get_lines_readonly(layout); line; line = line->next) {
    std::int64_t width = 0;
    for (GSList* run = static_cast<PangoLayoutLine*>(line->data)->runs; run; run = run->next) {
      const PangoGlyphString* glyphs = static_cast<PangoGlyphItem*>(run->data)->glyphs;
      for (int i = 0; i < glyphs->num_glyphs; ++i) width += glyphs->glyphs[i].geometry.width;
    }
    if (width > kWidestLine) return true;
  }
  return false;
}

// A long text is set in pieces, each its own layout: Pango counts a paragraph's characters from the start
// of its layout's text for every line it sets, so one layout of many lines costs the square of the text's
// length, while pieces cost no more than their sum, and a text that grows at its end (a reply streamed in)
// sets again only its last pieces. Paragraphs are gathered into pieces of whole paragraphs, stacked each
// under the one before; a long paragraph is a piece of its own, set in stretches (see `stretchEnd`). A text
// of one piece is set as a whole. Pieces are not made where a line's place depends on the other paragraphs
// too: lines aligned to the widest line (no width given), or cut off at a height.
constexpr std::size_t kPieceBytes = 1024;
// A paragraph longer than this is set in stretches of about `kStretchBytes`.
constexpr std::size_t kLongParagraphBytes = 8192;
constexpr std::size_t kStretchBytes = 1024;

struct Piece {
  std::size_t start = 0;  // byte offsets of the piece's characters in the text; the line break that
  std::size_t end = 0;    // ends a piece belongs to neither piece
  bool isLongParagraph = false;
};

std::vector<Piece> piecesOf(const std::string& text, const TextSetting& setting) {
  const bool alignsToWidestLine = !setting.width && setting.alignment != ui::TextAlignment::leading;
  if (text.size() <= kPieceBytes || alignsToWidestLine || setting.maximumHeight)
    return {Piece{0, text.size()}};
  std::vector<Piece> pieces;
  // Paragraphs from `groupStart` to `groupEnd` wait to be gathered into a piece, when there are any.
  std::optional<std::size_t> groupStart;
  std::size_t groupEnd = 0;
  for (std::size_t start = 0;;) {
    const std::size_t lineBreak = text.find('\n', start);
    const bool isLast = lineBreak == std::string::npos;
    // A carriage return before the line feed belongs to the same line break.
    const std::size_t end =
        isLast ? text.size() : lineBreak - (lineBreak > start && text[lineBreak - 1] == '\r' ? 1 : 0);
    if (end - start > kLongParagraphBytes) {
      if (groupStart) pieces.push_back(Piece{*groupStart, groupEnd});
      pieces.push_back(Piece{start, end, true});
      groupStart.reset();
    } else {
      if (!groupStart) groupStart = start;
      groupEnd = end;
      if (isLast || lineBreak >= *groupStart + kPieceBytes) {
        pieces.push_back(Piece{*groupStart, groupEnd});
        groupStart.reset();
      }
    }
    if (isLast) return pieces;
    start = lineBreak + 1;
  }
}

// Where the stretch of a long paragraph that starts at `from` ends, about `length` bytes on: after a space
// where there is one near, else before a character that is shaped on its own (an ASCII one, a letter, a
// digit or a punctuation mark starting a character), else between characters. Set to a width, stretches
// keep the lines of the whole paragraph wherever they end (see `State::placeStretches`); set side by side on
// one line, glyphs on either side of a space are shaped apart anyway. The end depends only on the
// characters before it, so a paragraph that grows keeps its stretches.
std::size_t stretchEnd(const std::string& text, std::size_t from, std::size_t paragraphEnd,
                       std::size_t length = kStretchBytes) {
  constexpr std::size_t kLookBack = 512;
  if (paragraphEnd - from <= length) return paragraphEnd;
  const std::size_t target = from + length, lowest = target - std::min(kLookBack, length / 2);
  for (std::size_t cut = target; cut > lowest; --cut) {
    if (text[cut - 1] == ' ' && text[cut] != ' ') return cut;
  }
  for (std::size_t cut = target; cut > lowest; --cut) {
    if (static_cast<unsigned char>(text[cut]) < 0x80 && static_cast<unsigned char>(text[cut - 1]) < 0x80 &&
        text[cut - 1] != '\r')
      return cut;
  }
  const std::string_view characters(text);
  for (std::size_t cut = target; cut > lowest; --cut) {
    if ((static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) continue;
    const auto category = foundation::generalCategoryOfFirstScalar(characters.substr(cut, 4));
    if (category &&
        (foundation::isLetter(*category) || foundation::isNumber(*category) ||
         foundation::isPunctuation(*category)) &&
        foundation::isCharacterBoundary(characters.substr(0, paragraphEnd), cut))
      return cut;
  }
  std::size_t cut = target;
  while (cut > from + 1 && !foundation::isCharacterBoundary(characters.substr(0, paragraphEnd), cut)) --cut;
  return cut;
}

// Whether a text may hold characters written right to left, or marks that make text so: letters of the
// scripts from Hebrew to Syriac and their presentation forms, those beyond U+10800, and the marks among the
// general punctuation. A few left-to-right letters near them read as "maybe".
bool mayBeRightToLeft(std::string_view text) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0xD6) continue;
    const auto next = at + 1 < text.size() ? static_cast<unsigned char>(text[at + 1]) : 0;
    const auto third = at + 2 < text.size() ? static_cast<unsigned char>(text[at + 2]) : 0;
    if (lead <= 0xDF) return true;                                  // U+0580 to U+07FF
    if (lead == 0xE0 && next >= 0xA0 && next <= 0xA3) return true;  // U+0800 to U+08FF
    if (lead == 0xEF && next >= 0xAC && next <= 0xBB) return true;  // U+FB00 to U+FEFF
    if (lead == 0xE2 && next == 0x80 && (third == 0x8F || (third >= 0xAA && third <= 0xAE))) return true;
    if (lead == 0xE2 && next == 0x81 && third >= 0xA6 && third <= 0xA9) return true;  // isolates
    if (lead == 0xF0 && (next == 0x90 || next == 0x9E)) return true;  // U+10000.. and U+1E000..
  }
  return false;
}

// Where a piece of the text stands: the first `lineCount` lines of its layout show the text's characters
// [start, end), and its layout is set from the characters [start, setEnd) (a stretch of a long paragraph
// is set with the line after it, which decided where its own lines end). `left` and `top` place the
// layout's top-left corner in the text, in Pango units; `logical` is the extent of the lines shown; the
// baselines of the first and last of them lie so far below the layout's top.
struct PiecePlace {
  std::size_t start = 0;
  std::size_t end = 0;
  std::size_t setEnd = 0;
  bool isWholePiece = true;  // a piece of whole paragraphs, which may be given its layout without a width
  std::int64_t left = 0;
  std::int64_t top = 0;
  int lineCount = 0;
  PangoRectangle logical{};
  int firstBaseline = 0;
  int lastBaseline = 0;
};

// A piece's place with its layout (a reference of its own: the cache may drop it while later pieces are
// set).
struct PlacedLayout {
  GPointer<PangoLayout> layout;
  PiecePlace place;
};

// Places a whole layout of the characters [start, end).
PlacedLayout placedWhole(PangoLayout* layout, std::size_t start, std::size_t end, bool isWholePiece) {
  PlacedLayout placed{GPointer<PangoLayout>(PANGO_LAYOUT(g_object_ref(layout))), {}};
  PiecePlace& place = placed.place;
  place.start = start;
  place.end = place.setEnd = end;
  place.isWholePiece = isWholePiece;
  pango_layout_get_extents(layout, nullptr, &place.logical);
  place.lineCount = pango_layout_get_line_count(layout);
  place.firstBaseline = pango_layout_get_baseline(layout);
  PangoLayoutIter* lines = pango_layout_get_iter(layout);
  while (pango_layout_iter_next_line(lines)) {
  }
  place.lastBaseline = pango_layout_iter_get_baseline(lines);
  pango_layout_iter_free(lines);
  return placed;
}

// The place of the first `count` lines of a placed layout (fewer than it has), and of the characters they
// show.
PiecePlace keptLines(const PlacedLayout& placed, int count) {
  PiecePlace place = placed.place;
  PangoLayoutIter* lines = pango_layout_get_iter(placed.layout.get());
  int left = std::numeric_limits<int>::max(), right = std::numeric_limits<int>::min();
  for (int line = 0; line < count; ++line) {
    PangoRectangle extents;
    pango_layout_iter_get_line_extents(lines, nullptr, &extents);
    left = std::min(left, extents.x);
    right = std::max(right, extents.x + extents.width);
    place.lastBaseline = pango_layout_iter_get_baseline(lines);
    pango_layout_iter_next_line(lines);
  }
  PangoRectangle next;
  pango_layout_iter_get_line_extents(lines, nullptr, &next);
  const int nextStart = pango_layout_iter_get_index(lines);
  pango_layout_iter_free(lines);
  // The next line stands the layout's spacing below the last one kept.
  place.logical = {left, place.logical.y, right - left,
                   next.y - pango_layout_get_spacing(placed.layout.get()) - place.logical.y};
  place.lineCount = count;
  place.end = place.start + static_cast<std::size_t>(nextStart);
  return place;
}

// Where a part of a text stands set on its own, and where all its lines but the last stand (when it has
// two lines or more, and that was asked for).
struct MeasuredPart {
  PiecePlace all;
  std::optional<PiecePlace> allButLast;
};

// Where the lines of a layout of the characters [start, end) stand: all of them, and, when asked for, all
// but the last.
MeasuredPart placesIn(PangoLayout* layout, std::size_t start, std::size_t end, bool isWholePiece,
                      bool withoutLastLine) {
  const PlacedLayout placed = placedWhole(layout, start, end, isWholePiece);
  MeasuredPart measured{placed.place, std::nullopt};
  if (withoutLastLine && placed.place.lineCount >= 2)
    measured.allButLast = keptLines(placed, placed.place.lineCount - 1);
  return measured;
}

// The places of a part measured from its own start, for the part starting at `start`.
MeasuredPart movedBy(const MeasuredPart& measured, std::size_t start, bool isWholePiece) {
  auto moved = [&](PiecePlace place) {
    place.start += start;
    place.end += start;
    place.setEnd += start;
    place.isWholePiece = isWholePiece;
    return place;
  };
  MeasuredPart result{moved(measured.all), std::nullopt};
  if (measured.allButLast) result.allButLast = moved(*measured.allButLast);
  return result;
}

// Values kept for texts set so, in two generations: a value found in the older one moves to the newer
// one, and the older one is dropped whole when the newer one is full, at a number of values or at the
// memory they hold, whichever comes first. So the cache stays bounded and a value used in every frame
// never leaves it.
template <class Value>
class Generations {
 public:
  // Values forgotten all at once are freed under `mutex` on a thread of their own. Each generation is made
  // room for at its number of values: filled without growing on the way.
  Generations(std::shared_ptr<std::mutex> mutex, std::size_t size, std::size_t bytes)
      : mutex_(std::move(mutex)), size_(size), bytes_(bytes) {
    current_.reserve(size_);
  }

  // The value kept for the key, if any; one found in the older generation moves to the newer.
  const Value* find(std::size_t hash, const ui::AttributedString& text, const TextSetting& setting,
                    bool isForDrawing) {
    auto isSought = [&](const Entry& entry) {
      return entry.key.isForDrawing == isForDrawing && entry.key.setting == setting && entry.key.text == text;
    };
    auto [first, last] = current_.equal_range(hash);
    for (auto it = first; it != last; ++it) {
      if (isSought(it->second)) return &it->second.value;
    }
    std::tie(first, last) = previous_.equal_range(hash);
    for (auto it = first; it != last; ++it) {
      if (isSought(it->second)) {
        auto node = previous_.extract(it);
        previousBytes_ -= node.mapped().bytes;
        return &keep(hash, std::move(node.mapped()));
      }
    }
    return nullptr;
  }

  // Keeps a value that holds `bytes` of memory.
  const Value& keep(std::size_t hash, LayoutKey key, Value value, std::size_t bytes) {
    return keep(hash, Entry{std::move(key), std::move(value), bytes});
  }

  void clear() {
    releaseElsewhere(mutex_, std::exchange(current_, {}));
    releaseElsewhere(mutex_, std::exchange(previous_, {}));
    current_.reserve(size_);
    currentBytes_ = previousBytes_ = 0;
  }
  std::size_t count() const { return current_.size() + previous_.size(); }
  std::size_t bytes() const { return currentBytes_ + previousBytes_; }

 private:
  struct Entry {
    LayoutKey key;
    Value value;
    std::size_t bytes = 0;
  };

  const Value& keep(std::size_t hash, Entry entry) {
    if (!current_.empty() && (current_.size() >= size_ || currentBytes_ + entry.bytes > bytes_)) {
      previous_ = std::move(current_);
      current_.clear();
      current_.reserve(size_);
      previousBytes_ = currentBytes_;
      currentBytes_ = 0;
    }
    currentBytes_ += entry.bytes;
    return current_.emplace(hash, std::move(entry))->second.value;
  }

  std::shared_ptr<std::mutex> mutex_;
  std::size_t size_, bytes_;
  std::unordered_multimap<std::size_t, Entry> current_, previous_;
  std::size_t currentBytes_ = 0, previousBytes_ = 0;  // held by the values of each generation
};

}  // namespace

// The size of a text given no width at all: every character stands on a line of its own (blank paragraphs
// keep one line). Pango would lay that out a line at a time, at a cost that grows with the square of the
// text's length, so the lines are counted instead, each as high as a line of the text's font. A text that
// grows (a reply streamed in) is counted on from where the text before it ended, not from its start.
namespace {
class CharacterLines {
 public:
  // Whether `text` goes on from the text counted last, so that counting it costs only what it adds.
  bool isContinuedBy(std::string_view text) const { return text.starts_with(counted_); }
  std::size_t counted() const { return counted_.size(); }

  // The lines and distinct characters of `text` (well-formed UTF-8).
  void count(std::string_view text) {
    if (!isContinuedBy(text)) *this = {};
    // Everything but the last character is counted for good: what comes after the text can join only its
    // last character (a combining mark, a second regional indicator, a line feed after a carriage return).
    const std::size_t from = counted_.size(), lastStart = addAllButLast(text, from);
    counted_.append(text.substr(from, lastStart - from));
    last_ = text.substr(lastStart);
  }
  std::size_t lineCount() const {
    return finishedLines_ + std::max<std::size_t>(charactersInLine_ + (isBlank(last_) ? 0 : 1), 1);
  }
  // One of each character, a line each, for the widest.
  std::string distinctCharacters() const {
    if (isBlank(last_) || seen_.contains(last_)) return distinct_;
    return distinct_ + (distinct_.empty() ? "" : "\n") + last_;
  }

 private:
  static bool isBlank(std::string_view character) {
    return character.empty() || character == " " || character == "\t";
  }
  std::size_t addAllButLast(std::string_view text, std::size_t start) {
    while (true) {
      const std::size_t end = text.find('\n', start);
      const std::string_view line = text.substr(start, end == std::string::npos ? end : end - start);
      foundation::CharacterWalk walk(line);
      for (std::size_t at = 0; at < line.size();) {
        const std::size_t next = walk.characterEnd(at);
        if (end == std::string::npos && next == line.size()) return start + at;
        add(line.substr(at, next - at));
        at = next;
      }
      if (end == std::string::npos) return text.size();
      finishedLines_ += std::max<std::size_t>(charactersInLine_, 1);
      charactersInLine_ = 0;
      start = end + 1;
    }
  }
  void add(std::string_view character) {
    if (isBlank(character)) return;
    ++charactersInLine_;
    if (!seen_.insert(std::string(character)).second) return;
    if (!distinct_.empty()) distinct_ += '\n';
    distinct_ += character;
  }

  std::string counted_;  // the text counted, up to its last character
  std::string last_;
  std::size_t finishedLines_ = 0;
  std::size_t charactersInLine_ = 0;
  std::unordered_set<std::string> seen_;
  std::string distinct_;
};
}  // namespace

struct TextEngine::State {
  // Guards everything below, and every use of a layout made here (which shares the context and the font
  // map); laid-out texts for editing hold it as long as they live.
  std::shared_ptr<std::mutex> mutexHolder = std::make_shared<std::mutex>();
  std::mutex& mutex = *mutexHolder;
  GPointer<PangoFontMap> fontMap;
  GPointer<PangoContext> context;
  std::set<std::string> registeredFiles;

  // Laid-out texts. A generation is full at a number of texts or at the memory its layouts hold: a reply
  // streamed in brings a new text of its last paragraph with every piece. A laid-out text holds about 90
  // bytes for each of its characters (the text, each character's break attributes, the glyphs and their
  // clusters, the items and runs) besides what a layout and its lines hold whatever the text.
  static constexpr std::size_t bytesPerCharacter = 96;
  static constexpr std::size_t bytesPerLayout = 1024;
  static std::size_t bytesHeld(const LayoutKey& key) {
    return bytesPerLayout + bytesPerCharacter * key.text.characters().size();
  }
  Generations<GPointer<PangoLayout>> layouts{mutexHolder, 4096, 24 * 1024 * 1024};
  // The width each text was last set to, by the text and the rest of its setting: a text placed in a view
  // is measured at the width offered, then set again at the width of its widest line, or a little more.
  // Pango fills a line with what fits and breaks before the first character that does not, so a layout
  // whose lines all fit a narrower width has the lines a layout of that width would have.
  std::unordered_map<std::size_t, double> lastWidths;
  static constexpr std::size_t lastWidthsKept = 8192;
  // Where the pieces of texts of more than one piece stand, so that a long text measured again, or drawn
  // where only a few of its pieces show, needs no layout of the pieces out of sight (which the layouts
  // kept may not hold all of).
  Generations<std::vector<PiecePlace>> places{mutexHolder, 256, 16 * 1024 * 1024};
  // Where the parts of texts set in pieces stand when measured from a layout of their own (see
  // `measuredPart`), for a text that grows or is measured again once `places` has let it go. A part's
  // characters with their runs are a few KB; its layout, which is not kept, a hundred.
  Generations<MeasuredPart> measuredParts{mutexHolder, 8192, 16 * 1024 * 1024};
  // The texts last measured to no width (a window measures several as they grow), the latest first.
  std::array<CharacterLines, 4> characterLines;
  CharacterLines& characterLinesFor(std::string_view text) {
    auto found = characterLines.end() - 1;
    for (auto lines = characterLines.begin(); lines != characterLines.end(); ++lines) {
      if (lines->isContinuedBy(text) && (!found->isContinuedBy(text) || lines->counted() > found->counted()))
        found = lines;
    }
    std::rotate(characterLines.begin(), found, found + 1);
    return characterLines.front();
  }

  void makeContext() {
    context.reset(pango_font_map_create_context(fontMap.get()));
    pango_cairo_context_set_resolution(context.get(), 96);
    // Fixed antialiasing and unhinted metrics: glyph positions then depend on nothing but the fonts, so
    // measuring and drawing agree. How each font's outlines are hinted is its configuration's (the pinned
    // fonts of tests and screenshots hint none): a colour emoji font, whose glyphs are bitmaps, draws
    // nothing at all when told to hint none.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_DEFAULT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
    pango_cairo_context_set_font_options(context.get(), options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context.get(), false);
    forgetLayouts();
  }

  void forgetLayouts() {
    layouts.clear();
    places.clear();
    lastWidths.clear();
    measuredParts.clear();
  }

  // Font files named by recipes join the configuration in use the first time they are asked for.
  void registerFontFile(const ui::Font& font) {
    if (font.kind() != ui::Font::Kind::file || font.path().empty()) return;
    if (!registeredFiles.insert(font.path()).second) return;
    auto* fcMap = PANGO_FC_FONT_MAP(fontMap.get());
    FcConfig* config = pango_fc_font_map_get_config(fcMap);
    if (!config) config = FcConfigGetCurrent();
    FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(font.path().c_str()));
    pango_fc_font_map_config_changed(fcMap);
    forgetLayouts();
  }

  // A text of this many runs or fewer is measured from the layout it is drawn from; one of more runs is
  // measured from a layout of its own without colours, whose cost grows with the text's length alone.
  static constexpr std::size_t runsMeasuredAsDrawn = 64;

  // Where the text's pieces stand, from the top down.
  std::vector<PiecePlace> placesOf(const ui::AttributedString& text, const TextSetting& setting) {
    auto pieces = piecesOf(text.characters(), setting);
    if (pieces.size() == 1 && !pieces.front().isLongParagraph)
      return {measuredPart(text, setting, 0, text.characters().size(), true).all};
    const std::size_t hash = hashOf(text.hashValue(), setting, false);
    if (const auto* found = places.find(hash, text, setting, false)) return *found;
    std::vector<PiecePlace> placed;
    std::int64_t top = 0;
    for (const auto& piece : pieces) {
      if (piece.isLongParagraph && placeStretches(text, setting, piece, top, placed)) continue;
      PiecePlace whole = measuredPart(text, setting, piece.start, piece.end, true).all;
      whole.top = top;
      top += whole.logical.height + spacingOf(setting);
      placed.push_back(whole);
    }
    const std::size_t bytes = text.characters().size() + placed.size() * sizeof(PiecePlace);
    return places.keep(hash, LayoutKey{text, setting, false}, std::move(placed), bytes);
  }

  // The layout a piece of the text is drawn from.
  GPointer<PangoLayout> layoutOf(const ui::AttributedString& text, const TextSetting& setting,
                                 const PiecePlace& place) {
    const bool isWhole = place.start == 0 && place.setEnd == text.characters().size();
    const ui::AttributedString part =
        isWhole ? ui::AttributedString() : text.substring(place.start, place.setEnd - place.start);
    PangoLayout* made = layout(isWhole ? text : part, setting, true, place.isWholePiece);
    return GPointer<PangoLayout>(PANGO_LAYOUT(g_object_ref(made)));
  }

  // Where the characters [start, end) of the text stand set on their own to be measured; with
  // `withoutLastLine`, also where all their lines but the last stand. A part of a text set in pieces that is
  // measured from a layout without colours keeps only its places, not that layout: it is never drawn (the
  // text's places are kept besides), and the layouts of a long paragraph's stretches would hold a hundred
  // bytes for each of its characters.
  MeasuredPart measuredPart(const ui::AttributedString& text, const TextSetting& setting, std::size_t start,
                            std::size_t end, bool isWholePiece, bool withoutLastLine = false) {
    const bool isWhole = start == 0 && end == text.characters().size();
    const ui::AttributedString part = isWhole ? ui::AttributedString() : text.substring(start, end - start);
    const ui::AttributedString& characters = isWhole ? text : part;
    const bool isForDrawing = characters.runs().size() <= runsMeasuredAsDrawn;
    if (isForDrawing || isWhole) {
      return placesIn(layout(characters, setting, isForDrawing, isWholePiece), start, end, isWholePiece,
                      withoutLastLine);
    }
    // Kept as set from the start of its own characters: a text that grows holds the same part elsewhere.
    const std::size_t hash = hashOf(characters.hashValue(), setting, false);
    const MeasuredPart* found = measuredParts.find(hash, characters, setting, false);
    if (!found) {
      const GPointer<PangoLayout> made = newLayout(characters, setting, false);
      const std::size_t bytes = characters.characters().size() +
                                characters.runs().size() * sizeof(ui::AttributedString::Run) +
                                sizeof(LayoutKey) + sizeof(MeasuredPart);
      found = &measuredParts.keep(hash, LayoutKey{characters, setting, false},
                                  placesIn(made.get(), 0, end - start, isWholePiece, true), bytes);
    }
    return movedBy(*found, start, isWholePiece);
  }

  // Sets a long paragraph in stretches below `top` and moves `top` below it. Set to a width, each stretch is
  // set with the characters up to the next stretch's end and keeps all its lines but the last: Pango fills
  // a line with what fits and breaks it at the last opportunity before the first character that does not,
  // so no character after a line changes it, and the lines kept are those of the whole paragraph; the next
  // stretch starts where the last line started. Set without a width, the stretches stand side by side on
  // the paragraph's one line, on one baseline. A paragraph with characters written right to left, or
  // holding breaks other than line feeds, is left whole (false): Pango sets the direction of each
  // paragraph it is given from its first letters, and orders lines from both directions as a whole.
  bool placeStretches(const ui::AttributedString& text, const TextSetting& setting, const Piece& paragraph,
                      std::int64_t& top, std::vector<PiecePlace>& placed) {
    const std::string& characters = text.characters();
    const std::string_view shown =
        std::string_view(characters).substr(paragraph.start, paragraph.end - paragraph.start);
    if (mayBeRightToLeft(shown) || shown.find('\r') != std::string_view::npos) return false;
    if (setting.width && std::isfinite(*setting.width)) {
      for (std::size_t from = paragraph.start;;) {
        std::size_t length = kStretchBytes, to = stretchEnd(characters, from, paragraph.end, length);
        MeasuredPart stretch = measuredPart(text, setting, from, to, false, true);
        // A stretch all on one line (a word wider than the width kept whole) grows until it has a line to
        // give up.
        while (to < paragraph.end && !stretch.allButLast) {
          length *= 2;
          to = stretchEnd(characters, from, paragraph.end, length);
          stretch = measuredPart(text, setting, from, to, false, true);
        }
        PiecePlace place = to < paragraph.end ? *stretch.allButLast : stretch.all;
        place.top = top;
        top += place.logical.height + spacingOf(setting);
        from = place.end;
        placed.push_back(place);
        if (to == paragraph.end) return true;
      }
    }
    const std::size_t firstPlaced = placed.size();
    std::int64_t left = 0;
    int ascent = 0, descent = 0, spacing = 0;
    for (std::size_t from = paragraph.start; from < paragraph.end;) {
      const std::size_t to = stretchEnd(characters, from, paragraph.end);
      PiecePlace place = measuredPart(text, setting, from, to, false).all;
      if (place.lineCount != 1) {
        placed.resize(firstPlaced);
        return false;
      }
      place.left = left - place.logical.x;
      left += place.logical.width;
      ascent = std::max(ascent, place.firstBaseline - place.logical.y);
      descent = std::max(descent, place.logical.y + place.logical.height - place.firstBaseline);
      spacing = spacingOf(setting);
      placed.push_back(place);
      from = to;
    }
    // The line is as high as its highest stretch above the baseline and its deepest below.
    for (auto place = placed.begin() + static_cast<std::ptrdiff_t>(firstPlaced); place != placed.end();
         ++place)
      place->top = top + ascent - place->firstBaseline;
    top += ascent + descent + spacing;
    return true;
  }

  // The layout of the text set so. A text set to a width that its lines without one fit in may be given
  // its layout without a width (`mayBeUnwrapped`): it is the same but for the width it was told, and a
  // text is often measured for its ideal size first and then at the width it is offered.
  PangoLayout* layout(const ui::AttributedString& text, const TextSetting& setting, bool isForDrawing = true,
                      bool mayBeUnwrapped = false) {
    const std::size_t textHash = text.hashValue();
    const std::size_t hash = hashOf(textHash, setting, isForDrawing);
    if (const auto* found = layouts.find(hash, text, setting, isForDrawing)) return found->get();
    if (mayBeUnwrapped && setting.width && std::isfinite(*setting.width) && !setting.maximumHeight) {
      TextSetting unwrapped = setting;
      unwrapped.width.reset();
      const auto* whole =
          layouts.find(hashOf(textHash, unwrapped, isForDrawing), text, unwrapped, isForDrawing);
      if (whole && fitsUnwrapped(whole->get(), *setting.width)) return whole->get();
      if (auto* wider = widerLayout(text, textHash, setting, isForDrawing)) return wider;
    }
    LayoutKey key{text, setting, isForDrawing};
    GPointer<PangoLayout> made = newLayout(text, setting, isForDrawing);
    if (mayBeUnwrapped && setting.width && std::isfinite(*setting.width) && !setting.maximumHeight) {
      if (lastWidths.size() >= lastWidthsKept) lastWidths.clear();
      lastWidths[widthlessHash(textHash, setting, isForDrawing)] = *setting.width;
    }
    const std::size_t bytes = bytesHeld(key);
    return layouts.keep(hash, std::move(key), std::move(made), bytes).get();
  }

  // A new layout of the text set so, kept nowhere.
  GPointer<PangoLayout> newLayout(const ui::AttributedString& text, const TextSetting& setting,
                                  bool isForDrawing) {
    // A font file named for the first time joins the fonts (and the layouts kept are let go) first.
    registerFontFile(setting.font);
    for (const auto& run : text.runs()) {
      if (const auto& font = text.attributes(run).font) registerFontFile(*font);
    }
    GPointer<PangoLayout> made(pango_layout_new(context.get()));
    PangoLayout* layout = made.get();
    pango_layout_set_text(layout, text.characters().data(), static_cast<int>(text.characters().size()));
    pango_layout_set_font_description(layout, descriptionOf(setting.font).get());
    PangoAttrList* attributes = attributesOf(text, setting, isForDrawing);
    const std::size_t safeBytes = bytesWithinWidestLine(text, setting.font);
    for (const auto& run : text.runs()) {
      if (run.length > safeBytes)
        limitItemLength(attributes, text.characters(), run.start, run.start + run.length, safeBytes);
    }
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);
    pango_layout_set_alignment(layout, pangoAlignment(setting.alignment));
    pango_layout_set_spacing(layout, spacingOf(setting));
    if (setting.width && std::isfinite(*setting.width)) {
      // A unit more than asked, so that a width measured from this very text gives back the same lines.
      pango_layout_set_width(layout, std::clamp(pangoUnits(*setting.width), 0, kWidestLine - 1) + 1);
      pango_layout_set_wrap(layout, setting.breaksWords ? PANGO_WRAP_WORD_CHAR : PANGO_WRAP_WORD);
    } else if (text.characters().size() > safeBytes && hasLineWiderThanWidest(layout)) {
      pango_layout_set_width(layout, kWidestLine);
      pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    if (setting.maximumHeight && std::isfinite(*setting.maximumHeight)) {
      pango_layout_set_height(
          layout, std::clamp(pangoUnits(*setting.maximumHeight), 0, std::numeric_limits<int>::max() - 1) + 1);
      pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    }
    return made;
  }

  static std::size_t widthlessHash(std::size_t textHash, TextSetting setting, bool isForDrawing) {
    setting.width.reset();
    return hashOf(textHash, setting, isForDrawing);
  }

  // The layout kept of the text set to the width it was last set to, when that is wider than the setting's
  // and the layout's lines all fit the setting's width.
  PangoLayout* widerLayout(const ui::AttributedString& text, std::size_t textHash, const TextSetting& setting,
                           bool isForDrawing) {
    const auto last = lastWidths.find(widthlessHash(textHash, setting, isForDrawing));
    if (last == lastWidths.end() || !(last->second > *setting.width)) return nullptr;
    TextSetting wider = setting;
    wider.width = last->second;
    const auto* found = layouts.find(hashOf(textHash, wider, isForDrawing), text, wider, isForDrawing);
    return found && linesFit(found->get(), *setting.width) && breaksOnlyAfterSpaces(found->get())
               ? found->get()
               : nullptr;
  }
};

TextEngine::TextEngine() : state_(std::make_unique<State>()) {
  state_->fontMap.reset(pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT));
  state_->makeContext();
}

TextEngine::~TextEngine() = default;

TextEngine& TextEngine::shared() {
  static TextEngine* engine =
      new TextEngine();  // lives as long as the process: fonts are drawn until the end
  return *engine;
}

void TextEngine::pinFonts(const std::filesystem::path& configurationFile) {
  FcConfig* config = FcConfigCreate();
  if (!FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(configurationFile.c_str()), FcTrue) ||
      !FcConfigBuildFonts(config)) {
    FcConfigDestroy(config);
    throw foundation::TextError("The font configuration " + configurationFile.string() +
                                " could not be read.");
  }
  std::lock_guard lock(state_->mutex);
  auto* fcMap = PANGO_FC_FONT_MAP(state_->fontMap.get());
  pango_fc_font_map_set_config(fcMap, config);  // the font map keeps its own reference
  FcConfigDestroy(config);
  state_->registeredFiles.clear();
  state_->makeContext();
}

foundation::Size TextEngine::measure(const ui::AttributedString& text, const TextSetting& setting) {
  if (setting.width && *setting.width < 1 && !text.isEmpty() && setting.breaksWords) {
    std::string distinctCharacters;
    double lineCount = 0;
    {
      std::lock_guard lock(state_->mutex);
      const std::string& characters = text.characters();
      const std::string sanitized =
          foundation::isValidUtf8(characters) ? std::string() : foundation::sanitizedUtf8(characters);
      const std::string_view valid = sanitized.empty() ? std::string_view(characters) : sanitized;
      auto& lines = state_->characterLinesFor(valid);
      lines.count(valid);
      distinctCharacters = lines.distinctCharacters();
      lineCount = static_cast<double>(lines.lineCount());
    }
    TextSetting unwrapped = setting;
    unwrapped.width.reset();
    unwrapped.maximumHeight.reset();
    const double width = measure(ui::AttributedString(std::move(distinctCharacters)), unwrapped).width;
    return {width,
            lineCount * lineHeight(setting.font) + (lineCount - 1) * std::max(0.0, setting.lineSpacing)};
  }
  std::lock_guard lock(state_->mutex);
  std::int64_t left = std::numeric_limits<std::int64_t>::max(),
               right = std::numeric_limits<std::int64_t>::min();
  std::int64_t bottom = 0;
  for (const auto& piece : state_->placesOf(text, setting)) {
    left = std::min(left, piece.left + piece.logical.x);
    right = std::max(right, piece.left + piece.logical.x + piece.logical.width);
    bottom = std::max(bottom, piece.top + piece.logical.y + piece.logical.height);
  }
  const double width = static_cast<double>(right - left) / PANGO_SCALE;
  const double height = static_cast<double>(bottom) / PANGO_SCALE;
  return {std::ceil(width * 64) / 64, std::ceil(height * 64) / 64};
}

double TextEngine::lineHeight(const ui::Font& font) {
  TextSetting setting;
  setting.font = font;
  return measure(ui::AttributedString(" "), setting).height;
}

ui::TextBaselines TextEngine::baselines(const ui::AttributedString& text, const TextSetting& setting) {
  if (text.isEmpty()) {
    // An empty text stands on the line of its font.
    TextSetting line = setting;
    line.width.reset();
    return baselines(ui::AttributedString(" "), line);
  }
  std::lock_guard lock(state_->mutex);
  const auto placed = state_->placesOf(text, setting);
  const auto& first = placed.front();
  const auto& last = placed.back();
  return {static_cast<double>(first.top + first.firstBaseline) / PANGO_SCALE,
          static_cast<double>(last.top + last.lastBaseline) / PANGO_SCALE};
}

namespace {

// Calls `visit` with an iterator standing on each line the piece shows, from the top, until it returns
// false.
template <class Visit>
void forEachShownLine(PangoLayout* layout, const PiecePlace& piece, Visit visit) {
  PangoLayoutIter* lines = pango_layout_get_iter(layout);
  for (int line = 0; line < piece.lineCount; ++line) {
    if (!visit(lines) || !pango_layout_iter_next_line(lines)) break;
  }
  pango_layout_iter_free(lines);
}

}  // namespace

std::vector<ui::CharacterBox> TextEngine::characterBoxes(const ui::AttributedString& text,
                                                         const TextSetting& setting) {
  std::vector<ui::CharacterBox> boxes;
  if (text.isEmpty()) return boxes;
  std::lock_guard lock(state_->mutex);
  const auto& runs = text.runs();
  // Piece by piece and line by line, the characters of each run of the text on that line, where they
  // stand (a run set right to left among others may stand in more than one place).
  for (const auto& piece : state_->placesOf(text, setting)) {
    const auto layout = state_->layoutOf(text, setting, piece);
    forEachShownLine(layout.get(), piece, [&](PangoLayoutIter* lines) {
      PangoLayoutLine* line = pango_layout_iter_get_line_readonly(lines);
      PangoRectangle extents;
      pango_layout_iter_get_line_extents(lines, nullptr, &extents);
      const auto lineStart = piece.start + static_cast<std::size_t>(line->start_index);
      const auto lineEnd = lineStart + static_cast<std::size_t>(line->length);
      // The runs from the one holding the line's start.
      auto run =
          std::upper_bound(runs.begin(), runs.end(), lineStart,
                           [](std::size_t at, const ui::AttributedString::Run& r) { return at < r.start; });
      if (run != runs.begin()) --run;
      for (; run != runs.end() && run->start < lineEnd; ++run) {
        const std::size_t from = std::max(lineStart, run->start),
                          to = std::min(lineEnd, run->start + run->length);
        if (from >= to) continue;
        int* ranges = nullptr;
        int count = 0;
        pango_layout_line_get_x_ranges(line, static_cast<int>(from - piece.start),
                                       static_cast<int>(to - piece.start), &ranges, &count);
        for (int i = 0; i < count; ++i) {
          const foundation::Rect frame(static_cast<double>(piece.left + ranges[2 * i]) / PANGO_SCALE,
                                       static_cast<double>(piece.top + extents.y) / PANGO_SCALE,
                                       static_cast<double>(ranges[2 * i + 1] - ranges[2 * i]) / PANGO_SCALE,
                                       static_cast<double>(extents.height) / PANGO_SCALE);
          // A run that goes on from one stretch of a line to the next beside it is one stretch of
          // characters.
          if (!boxes.empty() && piece.start == from && boxes.back().start + boxes.back().length == from &&
              boxes.back().frame.maxX() == frame.minX() && boxes.back().frame.minY() == frame.minY() &&
              boxes.back().frame.height() == frame.height() &&
              text.attributesAt(boxes.back().start) == text.attributesAt(from)) {
            boxes.back().length += to - from;
            boxes.back().frame.size.width = frame.maxX() - boxes.back().frame.minX();
            continue;
          }
          boxes.push_back(ui::CharacterBox{from, to - from, frame});
        }
        g_free(ranges);
      }
      return true;
    });
  }
  return boxes;
}

void TextEngine::draw(cairo_t* cr, const ui::AttributedString& text, const TextSetting& setting,
                      foundation::Point origin, ui::ResolvedColor defaultColor,
                      std::optional<ByteRange> selection, ui::ResolvedColor selectionColor) {
  std::lock_guard lock(state_->mutex);
  const auto placed = state_->placesOf(text, setting);
  cairo_save(cr);
  double top, bottom, left, right;
  cairo_clip_extents(cr, &left, &top, &right, &bottom);
  // Where a point of a piece, in Pango units from its layout's top-left corner, is drawn: the units are
  // added up before they become points, so a line stands where it would in one layout of the text.
  auto atX = [&](const PiecePlace& piece, std::int64_t x) {
    return origin.x + static_cast<double>(piece.left + x) / PANGO_SCALE;
  };
  auto atY = [&](const PiecePlace& piece, std::int64_t y) {
    return origin.y + static_cast<double>(piece.top + y) / PANGO_SCALE;
  };
  // The pieces the clip lets through (stretches of a long line set side by side too), with their layouts.
  std::vector<std::pair<const PiecePlace*, GPointer<PangoLayout>>> shown;
  for (const auto& piece : placed) {
    if (atY(piece, 0) > bottom || atY(piece, piece.logical.y + piece.logical.height) < top ||
        atX(piece, piece.logical.x) > right || atX(piece, piece.logical.x + piece.logical.width) < left)
      continue;
    shown.emplace_back(&piece, state_->layoutOf(text, setting, piece));
  }
  // The selection's background under all the text, filled at once so that where the lines of two pieces
  // meet no seam is left.
  if (selection && selection->length > 0) {
    for (const auto& [piece, layout] : shown) {
      if (selection->start >= piece->end || selection->start + selection->length <= piece->start) continue;
      // A selection that goes on past a line reaches the edge of the layout on that line, as it does
      // when the next line is the next piece's: its end is taken as far as the layout's characters go.
      const int start = static_cast<int>(std::max(selection->start, piece->start) - piece->start),
                end = static_cast<int>(std::min(selection->start + selection->length, piece->setEnd) -
                                       piece->start);
      forEachShownLine(layout.get(), *piece, [&](PangoLayoutIter* lines) {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(lines);
        PangoRectangle extents;
        pango_layout_iter_get_line_extents(lines, nullptr, &extents);
        int* ranges = nullptr;
        int count = 0;
        pango_layout_line_get_x_ranges(line, start, end, &ranges, &count);
        for (int i = 0; i < count; ++i) {
          // The ranges are in the layout's coordinates.
          cairo_rectangle(cr, atX(*piece, ranges[2 * i]), atY(*piece, extents.y),
                          static_cast<double>(ranges[2 * i + 1] - ranges[2 * i]) / PANGO_SCALE,
                          static_cast<double>(extents.height) / PANGO_SCALE);
        }
        g_free(ranges);
        return true;
      });
    }
    cairo_set_source_rgba(cr, selectionColor.red, selectionColor.green, selectionColor.blue,
                          selectionColor.opacity);
    cairo_fill(cr);
  }
  cairo_set_source_rgba(cr, defaultColor.red, defaultColor.green, defaultColor.blue, defaultColor.opacity);
  for (const auto& [piece, layout] : shown) {
    if (placed.size() == 1 && piece->lineCount <= 8 &&
        piece->lineCount == pango_layout_get_line_count(layout.get())) {
      cairo_move_to(cr, atX(*piece, 0), atY(*piece, 0));
      pango_cairo_show_layout(cr, layout.get());
      continue;
    }
    // A long text in a scroll view is mostly out of sight: only the lines the clip lets through are set.
    forEachShownLine(layout.get(), *piece, [&](PangoLayoutIter* lines) {
      PangoRectangle extents;
      pango_layout_iter_get_line_extents(lines, nullptr, &extents);
      if (atY(*piece, extents.y) > bottom) return false;
      if (atY(*piece, extents.y + extents.height) < top) return true;
      cairo_move_to(cr, atX(*piece, extents.x), atY(*piece, pango_layout_iter_get_baseline(lines)));
      pango_cairo_show_layout_line(cr, pango_layout_iter_get_line_readonly(lines));
      return true;
    });
  }
  cairo_restore(cr);
}

namespace {

// A Pango layout read for editing: the lines are taken once, everything else is asked of the layout
// under the engine's lock.
class PangoLaidOutText final : public appkit::LaidOutText {
 public:
  PangoLaidOutText(std::shared_ptr<std::mutex> mutex, PangoLayout* layout, std::string text)
      : mutex_(std::move(mutex)), layout_(PANGO_LAYOUT(g_object_ref(layout))), text_(std::move(text)) {
    PangoRectangle logical;
    pango_layout_get_extents(layout_.get(), nullptr, &logical);
    size_ = {std::ceil(static_cast<double>(logical.width) / PANGO_SCALE * 64) / 64,
             std::ceil(static_cast<double>(logical.height) / PANGO_SCALE * 64) / 64};
    PangoLayoutIter* lines = pango_layout_get_iter(layout_.get());
    do {
      PangoRectangle extents;
      pango_layout_iter_get_line_extents(lines, nullptr, &extents);
      const PangoLayoutLine* line = pango_layout_iter_get_line_readonly(lines);
      lines_.push_back({static_cast<std::size_t>(std::max(0, line->start_index)), text_.size(),
                        static_cast<double>(extents.y) / PANGO_SCALE,
                        static_cast<double>(extents.height) / PANGO_SCALE});
    } while (pango_layout_iter_next_line(lines));
    pango_layout_iter_free(lines);
    // Each line reaches to where the next starts: its line break (and a wrap's spaces) included.
    for (std::size_t i = 0; i + 1 < lines_.size(); ++i) lines_[i].end = lines_[i + 1].start;
    if (lines_.empty()) lines_.push_back({0, text_.size(), 0, size_.height});
    lines_.front().start = 0;
  }

  const std::string& text() const override { return text_; }
  foundation::Size size() const override { return size_; }
  const std::vector<appkit::TextLine>& lines() const override { return lines_; }

  double caretOffset(std::size_t position) const override {
    std::lock_guard lock(*mutex_);
    PangoRectangle strong;
    pango_layout_get_cursor_pos(layout_.get(), index(position), &strong, nullptr);
    return static_cast<double>(strong.x) / PANGO_SCALE;
  }

  std::size_t positionNearest(std::size_t line, double x) const override {
    line = std::min(line, lines_.size() - 1);
    std::size_t position = 0;
    {
      std::lock_guard lock(*mutex_);
      int found = 0, trailing = 0;
      pango_layout_line_x_to_index(pangoLine(line), units(x), &found, &trailing);
      position = advanced(found, trailing);
    }
    // The end of a line that is not the last starts the next line: the caret stays on this one.
    if (line + 1 < lines_.size() && position >= lines_[line].end) position = lineEnd(line);
    return std::max(position, lines_[line].start);
  }

  std::size_t characterAt(std::size_t line, double x) const override {
    line = std::min(line, lines_.size() - 1);
    std::lock_guard lock(*mutex_);
    int found = 0, trailing = 0;
    pango_layout_line_x_to_index(pangoLine(line), units(x), &found, &trailing);
    return static_cast<std::size_t>(std::clamp<int>(found, 0, static_cast<int>(text_.size())));
  }

  std::optional<std::size_t> positionBeside(std::size_t position, bool isRightward) const override {
    std::lock_guard lock(*mutex_);
    int moved = 0, trailing = 0;
    pango_layout_move_cursor_visually(layout_.get(), TRUE, index(position), 0, isRightward ? 1 : -1, &moved,
                                      &trailing);
    if (moved < 0 || moved == G_MAXINT) return std::nullopt;
    return advanced(moved, trailing);
  }

  std::vector<std::pair<double, double>> spans(std::size_t line, std::size_t start,
                                               std::size_t end) const override {
    line = std::min(line, lines_.size() - 1);
    std::lock_guard lock(*mutex_);
    int* ranges = nullptr;
    int count = 0;
    pango_layout_line_get_x_ranges(pangoLine(line), index(start), index(end), &ranges, &count);
    std::vector<std::pair<double, double>> result;
    for (int i = 0; i < count; ++i) {
      result.emplace_back(static_cast<double>(ranges[2 * i]) / PANGO_SCALE,
                          static_cast<double>(ranges[2 * i + 1]) / PANGO_SCALE);
    }
    g_free(ranges);
    return result;
  }

 private:
  int index(std::size_t position) const { return static_cast<int>(std::min(position, text_.size())); }
  static int units(double points) { return pangoUnits(std::clamp(points, -1e6, 1e6)); }
  // Under the lock.
  PangoLayoutLine* pangoLine(std::size_t line) const {
    return pango_layout_get_line_readonly(layout_.get(), static_cast<int>(line));
  }
  // The position `characters` characters after a byte index.
  std::size_t advanced(int found, int characters) const {
    std::size_t position =
        static_cast<std::size_t>(std::clamp<int>(found, 0, static_cast<int>(text_.size())));
    for (; characters > 0 && position < text_.size(); --characters) {
      do {
        ++position;
      } while (position < text_.size() && (static_cast<unsigned char>(text_[position]) & 0xC0) == 0x80);
    }
    return position;
  }

  std::shared_ptr<std::mutex> mutex_;
  GPointer<PangoLayout> layout_;
  std::string text_;
  foundation::Size size_;
  std::vector<appkit::TextLine> lines_;
};

}  // namespace

std::shared_ptr<const appkit::LaidOutText> TextEngine::layOutForEditing(const std::string& text,
                                                                        const TextSetting& setting) {
  // Pango reads only well-formed text; the positions then refer to it.
  std::string valid = foundation::sanitizedUtf8(text);
  std::lock_guard lock(state_->mutex);
  PangoLayout* layout = state_->layout(ui::AttributedString(valid), setting);
  return std::make_shared<PangoLaidOutText>(state_->mutexHolder, layout, std::move(valid));
}

std::size_t TextEngine::cachedLayoutCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->layouts.count();
}

std::size_t TextEngine::cachedLayoutBytes() const {
  std::lock_guard lock(state_->mutex);
  return state_->layouts.bytes();
}

void TextEngine::forgetLayouts() {
  {
    std::lock_guard lock(state_->mutex);
    state_->forgetLayouts();
  }
  giveFreedMemoryBack();
}

}  // namespace render
