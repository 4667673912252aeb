#include "platform/render/text_engine.h"

#include <fontconfig/fontconfig.h>
#include <malloc.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>

#include "platform/foundation/hash_combine.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/text_error.h"
#include "platform/foundation/unicode.h"
#include "platform/foundation/utf16.h"

namespace render {

namespace {

// How long after texts are forgotten the memory freed goes back to the system: time for the update that
// drops their views to run and for their windows to draw it (the views that left are let go only once
// their window has seen that update), and well within a second of a conversation being cleared.
constexpr double kTrimDelaySeconds = 0.3;

// Whether a trim is waiting for its time: forgetting again meanwhile adds none. Atomic: read and written on
// the main thread, the trim itself runs on a thread of its own.
std::atomic<bool> isTrimScheduled = false;

// Hands the heap's free memory back to the system a little later, on a thread of its own: giving back what
// a long conversation held takes a while, and the windows go on meanwhile.
void giveFreedMemoryBack() {
  if (isTrimScheduled.exchange(true)) return;
  foundation::RunLoop::main().asyncAfter(foundation::durationFromSeconds(kTrimDelaySeconds), [] {
    isTrimScheduled = false;
    std::thread([] { malloc_trim(0); }).detach();
  });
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
[[gnu::section(".preinit_array"), gnu::used]] void (*const glibSlicesWithMalloc)(int, char**, char**) =
    allocateGLibSlicesWithMalloc;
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

// Whether a layout set without a width places its lines as a layout of `width` would: none is wider, so
// none would wrap, and each starts at the left edge either way (left-aligned, left to right).
bool fitsUnwrapped(PangoLayout* layout, double width) {
  if (pango_layout_get_alignment(layout) != PANGO_ALIGN_LEFT || pango_layout_is_wrapped(layout)) return false;
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  if (logical.x < 0 || std::int64_t{logical.x} + logical.width > pangoUnits(width)) return false;
  for (GSList* line = pango_layout_get_lines_readonly(layout); line; line = line->next) {
    auto* shown = static_cast<PangoLayoutLine*>(line->data);
    if (pango_layout_line_get_resolved_direction(shown) != PANGO_DIRECTION_LTR) return false;
  }
  return true;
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

// A long text is set in pieces of whole paragraphs, each its own layout stacked under the one before:
// Pango counts a paragraph's characters from the start of its layout's text, so one layout of many
// paragraphs costs the square of the text's length, while pieces cost no more than their sum. A text of
// one piece is set as a whole. Pieces are not made where a line's place depends on the other paragraphs
// too: lines aligned to the widest line (no width given), or cut off at a height.
constexpr std::size_t kPieceBytes = 1024;

struct Piece {
  std::size_t start = 0;  // byte offsets of the piece's characters in the text; the line break that
  std::size_t end = 0;    // ends a piece belongs to neither piece
};

std::vector<Piece> piecesOf(const std::string& text, const TextSetting& setting) {
  const bool alignsToWidestLine = !setting.width && setting.alignment != ui::TextAlignment::leading;
  if (text.size() <= kPieceBytes || alignsToWidestLine || setting.maximumHeight)
    return {Piece{0, text.size()}};
  std::vector<Piece> pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t lineBreak =
        start + kPieceBytes < text.size() ? text.find('\n', start + kPieceBytes) : std::string::npos;
    if (lineBreak == std::string::npos) {
      pieces.push_back(Piece{start, text.size()});
      return pieces;
    }
    // A carriage return before the line feed belongs to the same line break.
    const bool isCarriageReturnFirst = lineBreak > start && text[lineBreak - 1] == '\r';
    pieces.push_back(Piece{start, lineBreak - (isCarriageReturnFirst ? 1 : 0)});
    start = lineBreak + 1;
  }
}

// One piece's layout (a reference of its own: the cache may drop it while later pieces are set) and where
// it stands: `start` in the text's bytes, `top` below the text's top in Pango units.
struct PlacedLayout {
  GPointer<PangoLayout> layout;
  std::size_t start = 0;
  std::size_t end = 0;
  int top = 0;
  PangoRectangle logical{};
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

  // Laid-out texts, kept in two generations: a text found in the older one moves to the newer one, and
  // the older one is dropped whole when the newer one is full. So the cache stays bounded and a text used
  // in every frame never leaves it. A generation is full at a number of texts or at the memory its
  // layouts hold, whichever comes first: a reply streamed in brings a new text of its last paragraph with
  // every piece. A laid-out text holds about 90 bytes for each of its characters (the text, each
  // character's break attributes, the glyphs and their clusters, the items and runs) besides what a
  // layout and its lines hold whatever the text.
  static constexpr std::size_t generationSize = 4096;
  static constexpr std::size_t generationBytes = 24 * 1024 * 1024;
  static constexpr std::size_t bytesPerCharacter = 96;
  static constexpr std::size_t bytesPerLayout = 1024;
  static std::size_t bytesHeld(const LayoutKey& key) {
    return bytesPerLayout + bytesPerCharacter * key.text.characters().size();
  }
  struct Entry {
    LayoutKey key;
    GPointer<PangoLayout> layout;
  };
  std::unordered_multimap<std::size_t, Entry> current, previous;
  std::size_t currentBytes = 0, previousBytes = 0;  // held by the layouts of each generation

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
    current.clear();
    previous.clear();
    currentBytes = previousBytes = 0;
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

  // The text's layouts, one for each piece, from the top down.
  std::vector<PlacedLayout> placedLayouts(const ui::AttributedString& text, const TextSetting& setting,
                                          bool isForMeasuring) {
    std::vector<PlacedLayout> placed;
    int top = 0;
    for (const auto& piece : piecesOf(text.characters(), setting)) {
      const bool isWhole = piece.start == 0 && piece.end == text.characters().size();
      const ui::AttributedString part =
          isWhole ? ui::AttributedString() : text.substring(piece.start, piece.end - piece.start);
      const ui::AttributedString& characters = isWhole ? text : part;
      const bool isForDrawing = !isForMeasuring || characters.runs().size() <= runsMeasuredAsDrawn;
      PangoLayout* made = layout(characters, setting, isForDrawing, true);
      PlacedLayout entry{
          GPointer<PangoLayout>(PANGO_LAYOUT(g_object_ref(made))), piece.start, piece.end, top, {}};
      pango_layout_get_extents(made, nullptr, &entry.logical);
      top += entry.logical.height + pango_layout_get_spacing(made);
      placed.push_back(std::move(entry));
    }
    return placed;
  }

  // The layout of the text set so. A text set to a width that its lines without one fit in may be given
  // its layout without a width (`mayBeUnwrapped`): it is the same but for the width it was told, and a
  // text is often measured for its ideal size first and then at the width it is offered.
  PangoLayout* layout(const ui::AttributedString& text, const TextSetting& setting, bool isForDrawing = true,
                      bool mayBeUnwrapped = false) {
    registerFontFile(setting.font);
    for (const auto& run : text.runs()) {
      if (const auto& font = text.attributes(run).font) registerFontFile(*font);
    }
    const std::size_t textHash = text.hashValue();
    const std::size_t hash = hashOf(textHash, setting, isForDrawing);
    if (PangoLayout* found = kept(text, setting, isForDrawing, hash)) return found;
    if (mayBeUnwrapped && setting.width && std::isfinite(*setting.width) && !setting.maximumHeight) {
      TextSetting unwrapped = setting;
      unwrapped.width.reset();
      PangoLayout* whole = kept(text, unwrapped, isForDrawing, hashOf(textHash, unwrapped, isForDrawing));
      if (whole && fitsUnwrapped(whole, *setting.width)) return whole;
    }
    LayoutKey key{text, setting, isForDrawing};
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
    pango_layout_set_spacing(layout, pangoUnits(std::max(0.0, setting.lineSpacing)));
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
    return keep(hash, Entry{std::move(key), std::move(made)});
  }

  // The layout kept for the text set so, if any; one found in the older generation moves to the newer.
  PangoLayout* kept(const ui::AttributedString& text, const TextSetting& setting, bool isForDrawing,
                    std::size_t hash) {
    auto isSought = [&](const Entry& entry) {
      return entry.key.isForDrawing == isForDrawing && entry.key.setting == setting && entry.key.text == text;
    };
    auto [first, last] = current.equal_range(hash);
    for (auto it = first; it != last; ++it) {
      if (isSought(it->second)) return it->second.layout.get();
    }
    std::tie(first, last) = previous.equal_range(hash);
    for (auto it = first; it != last; ++it) {
      if (isSought(it->second)) {
        auto node = previous.extract(it);
        previousBytes -= bytesHeld(node.mapped().key);
        return keep(hash, std::move(node.mapped()));
      }
    }
    return nullptr;
  }

  PangoLayout* keep(std::size_t hash, Entry entry) {
    const std::size_t bytes = bytesHeld(entry.key);
    if (!current.empty() && (current.size() >= generationSize || currentBytes + bytes > generationBytes)) {
      previous = std::move(current);
      current.clear();
      previousBytes = currentBytes;
      currentBytes = 0;
    }
    currentBytes += bytes;
    return current.emplace(hash, std::move(entry))->second.layout.get();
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

namespace {

// The size of a text given no width at all: every character stands on a line of its own (blank paragraphs
// keep one line). Pango would lay that out a line at a time, at a cost that grows with the square of the
// text's length, so the lines are counted instead, each as high as a line of the text's font.
struct CharacterLines {
  std::size_t lineCount = 0;
  std::string distinctCharacters;  // one per line, for the widest
};

CharacterLines characterLines(const std::string& text) {
  CharacterLines result;
  std::set<std::string> seen;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    std::size_t lines = 0;
    for (auto& cluster : foundation::graphemeClusters(std::string_view(text).substr(
             start, end == std::string::npos ? std::string::npos : end - start))) {
      if (cluster == " " || cluster == "\t") continue;
      ++lines;
      if (seen.insert(cluster).second)
        result.distinctCharacters += (result.distinctCharacters.empty() ? "" : "\n") + cluster;
    }
    result.lineCount += std::max<std::size_t>(lines, 1);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return result;
}

}  // namespace

foundation::Size TextEngine::measure(const ui::AttributedString& text, const TextSetting& setting) {
  if (setting.width && *setting.width < 1 && !text.isEmpty() && setting.breaksWords) {
    const auto lines = characterLines(text.characters());
    TextSetting unwrapped = setting;
    unwrapped.width.reset();
    unwrapped.maximumHeight.reset();
    const double width = measure(ui::AttributedString(lines.distinctCharacters), unwrapped).width;
    const double lineCount = static_cast<double>(lines.lineCount);
    return {width,
            lineCount * lineHeight(setting.font) + (lineCount - 1) * std::max(0.0, setting.lineSpacing)};
  }
  std::lock_guard lock(state_->mutex);
  const auto placed = state_->placedLayouts(text, setting, true);
  int left = std::numeric_limits<int>::max(), right = std::numeric_limits<int>::min();
  for (const auto& piece : placed) {
    left = std::min(left, piece.logical.x);
    right = std::max(right, piece.logical.x + piece.logical.width);
  }
  double width = static_cast<double>(right - left) / PANGO_SCALE;
  double height = static_cast<double>(placed.back().top + placed.back().logical.height) / PANGO_SCALE;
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
  const auto placed = state_->placedLayouts(text, setting, true);
  const auto& first = placed.front();
  const auto& last = placed.back();
  PangoLayoutIter* lines = pango_layout_get_iter(last.layout.get());
  while (pango_layout_iter_next_line(lines)) {
  }
  const int lastBaseline = pango_layout_iter_get_baseline(lines);
  pango_layout_iter_free(lines);
  return {static_cast<double>(first.top + pango_layout_get_baseline(first.layout.get())) / PANGO_SCALE,
          static_cast<double>(last.top + lastBaseline) / PANGO_SCALE};
}

std::vector<ui::CharacterBox> TextEngine::characterBoxes(const ui::AttributedString& text,
                                                         const TextSetting& setting) {
  std::vector<ui::CharacterBox> boxes;
  if (text.isEmpty()) return boxes;
  std::lock_guard lock(state_->mutex);
  // Piece by piece and line by line, the characters of each run of the text on that line, where they
  // stand (a run set right to left among others may stand in more than one place).
  for (const auto& piece : state_->placedLayouts(text, setting, false)) {
    PangoLayoutIter* lines = pango_layout_get_iter(piece.layout.get());
    do {
      PangoLayoutLine* line = pango_layout_iter_get_line_readonly(lines);
      PangoRectangle extents;
      pango_layout_iter_get_line_extents(lines, nullptr, &extents);
      const auto lineStart = piece.start + static_cast<std::size_t>(line->start_index);
      const auto lineEnd = lineStart + static_cast<std::size_t>(line->length);
      for (const auto& run : text.runs()) {
        const std::size_t from = std::max(lineStart, run.start), to = std::min(lineEnd, run.start + run.length);
        if (from >= to) continue;
        int* ranges = nullptr;
        int count = 0;
        pango_layout_line_get_x_ranges(line, static_cast<int>(from - piece.start),
                                       static_cast<int>(to - piece.start), &ranges, &count);
        for (int i = 0; i < count; ++i) {
          boxes.push_back(ui::CharacterBox{
              from, to - from,
              foundation::Rect(static_cast<double>(ranges[2 * i]) / PANGO_SCALE,
                               static_cast<double>(piece.top + extents.y) / PANGO_SCALE,
                               static_cast<double>(ranges[2 * i + 1] - ranges[2 * i]) / PANGO_SCALE,
                               static_cast<double>(extents.height) / PANGO_SCALE)});
        }
        g_free(ranges);
      }
    } while (pango_layout_iter_next_line(lines));
    pango_layout_iter_free(lines);
  }
  return boxes;
}

void TextEngine::draw(cairo_t* cr, const ui::AttributedString& text, const TextSetting& setting,
                      foundation::Point origin, ui::ResolvedColor defaultColor,
                      std::optional<ByteRange> selection, ui::ResolvedColor selectionColor) {
  std::lock_guard lock(state_->mutex);
  const auto placed = state_->placedLayouts(text, setting, false);
  cairo_save(cr);
  double top, bottom, left, right;
  cairo_clip_extents(cr, &left, &top, &right, &bottom);
  for (const auto& piece : placed) {
    PangoLayout* layout = piece.layout.get();
    const foundation::Point pieceOrigin{origin.x, origin.y + static_cast<double>(piece.top) / PANGO_SCALE};
    if (pieceOrigin.y > bottom) break;
    if (pieceOrigin.y + static_cast<double>(piece.logical.height) / PANGO_SCALE < top) continue;
    if (selection && selection->length > 0 && selection->start < piece.end &&
        selection->start + selection->length > piece.start) {
      cairo_set_source_rgba(cr, selectionColor.red, selectionColor.green, selectionColor.blue,
                            selectionColor.opacity);
      const int start = static_cast<int>(std::max(selection->start, piece.start) - piece.start),
                end =
                    static_cast<int>(std::min(selection->start + selection->length, piece.end) - piece.start);
      PangoLayoutIter* lines = pango_layout_get_iter(layout);
      do {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(lines);
        PangoRectangle extents;
        pango_layout_iter_get_line_extents(lines, nullptr, &extents);
        int* ranges = nullptr;
        int count = 0;
        pango_layout_line_get_x_ranges(line, start, end, &ranges, &count);
        for (int i = 0; i < count; ++i) {
          cairo_rectangle(
              cr,
              pieceOrigin.x + static_cast<double>(ranges[2 * i]) / PANGO_SCALE,  // the layout's coordinates
              pieceOrigin.y + static_cast<double>(extents.y) / PANGO_SCALE,
              static_cast<double>(ranges[2 * i + 1] - ranges[2 * i]) / PANGO_SCALE,
              static_cast<double>(extents.height) / PANGO_SCALE);
        }
        g_free(ranges);
      } while (pango_layout_iter_next_line(lines));
      pango_layout_iter_free(lines);
      cairo_fill(cr);
    }
    cairo_set_source_rgba(cr, defaultColor.red, defaultColor.green, defaultColor.blue, defaultColor.opacity);
    if (placed.size() == 1 && pango_layout_get_line_count(layout) <= 8) {
      cairo_move_to(cr, pieceOrigin.x, pieceOrigin.y);
      pango_cairo_show_layout(cr, layout);
      continue;
    }
    // A long text in a scroll view is mostly out of sight: only the lines the clip lets through are set.
    PangoLayoutIter* lines = pango_layout_get_iter(layout);
    do {
      PangoRectangle extents;
      pango_layout_iter_get_line_extents(lines, nullptr, &extents);
      const double lineTop = pieceOrigin.y + static_cast<double>(extents.y) / PANGO_SCALE;
      const double lineBottom = lineTop + static_cast<double>(extents.height) / PANGO_SCALE;
      if (lineTop > bottom) break;
      if (lineBottom < top) continue;
      cairo_move_to(cr, pieceOrigin.x + static_cast<double>(extents.x) / PANGO_SCALE,
                    pieceOrigin.y + static_cast<double>(pango_layout_iter_get_baseline(lines)) / PANGO_SCALE);
      pango_cairo_show_layout_line(cr, pango_layout_iter_get_line_readonly(lines));
    } while (pango_layout_iter_next_line(lines));
    pango_layout_iter_free(lines);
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
  return state_->current.size() + state_->previous.size();
}

std::size_t TextEngine::cachedLayoutBytes() const {
  std::lock_guard lock(state_->mutex);
  return state_->currentBytes + state_->previousBytes;
}

void TextEngine::forgetLayouts() {
  {
    std::lock_guard lock(state_->mutex);
    state_->forgetLayouts();
  }
  giveFreedMemoryBack();
}

}  // namespace render
