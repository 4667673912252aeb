/*
 * Reads an SVG document's size by plain text search of its root tag, and loads images from the
 * main bundle with that size. The root tag is the text between the first "<svg" and the next '>';
 * it is searched for width and height, then for a viewBox. fromFile reads the whole file and falls
 * back to 16 by 16 when neither source gives a size. Images are values: withSymbolConfiguration
 * returns a changed copy.
 */
#include "platform/appkit/image.h"

#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/appkit/svg_stated_size.h"
#include "platform/foundation/bundle.h"

namespace appkit {
namespace {

// Used when neither the stated size nor the viewBox yields one.
constexpr foundation::Size kUnstatedSize{16, 16};

// The value of attribute `name` inside one tag's text, when it is quoted.
std::optional<std::string_view> attribute(std::string_view tag, std::string_view name) {
  // Searching again from at + 1 tries every occurrence, so a rejected match does not end the
  // search.
  for (std::size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
    // Whole attribute names only: "stroke-width" is not "width".
    if (at == 0 || !std::isspace(static_cast<unsigned char>(tag[at - 1]))) continue;
    std::size_t next = at + name.size();
    while (next < tag.size() && std::isspace(static_cast<unsigned char>(tag[next]))) ++next;
    // Whitespace is allowed around '='; an occurrence not followed by '=' is skipped and the
    // search goes on.
    if (next >= tag.size() || tag[next] != '=') continue;
    ++next;
    while (next < tag.size() && std::isspace(static_cast<unsigned char>(tag[next]))) ++next;
    if (next >= tag.size() || (tag[next] != '"' && tag[next] != '\'')) continue;
    const char quote = tag[next];
    const std::size_t end = tag.find(quote, next + 1);
    // An unclosed quote ends the search with nothing, even if a later occurrence would match.
    if (end == std::string_view::npos) return std::nullopt;
    return tag.substr(next + 1, end - next - 1);
  }
  return std::nullopt;
}

// A positive length: a number, optionally followed by "px".
std::optional<double> length(std::string_view text) {
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // !(value > 0) also rejects NaN, besides zero and negatives.
  if (error != std::errc() || !(value > 0)) return std::nullopt;
  std::string_view rest(end, static_cast<std::size_t>(text.data() + text.size() - end));
  // "24px" and "24" both give 24; "50%" or "2em" give nothing.
  if (!rest.empty() && rest != "px") return std::nullopt;
  return value;
}

// Splits on whitespace and commas: "0 0 24 24" gives four numbers, and any token that is not a
// number, as in "0 0 a 24", empties the whole result.
std::vector<double> numbers(std::string_view text) {
  std::vector<double> result;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && (std::isspace(static_cast<unsigned char>(text[at])) || text[at] == ',')) ++at;
    if (at >= text.size()) break;
    double value = 0;
    auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
    if (error != std::errc()) return {};
    result.push_back(value);
    at = static_cast<std::size_t>(end - text.data());
  }
  return result;
}

// The text of the document's root element's tag, after its name.
std::optional<std::string_view> rootTag(std::string_view document) {
  const std::size_t start = document.find("<svg");
  if (start == std::string_view::npos) return std::nullopt;
  const std::size_t end = document.find('>', start);
  if (end == std::string_view::npos) return std::nullopt;
  // The 4 skips "<svg": `<svg width="8">` gives ` width="8"`.
  return document.substr(start + 4, end - start - 4);
}

}  // namespace

std::optional<foundation::Size> svgStatedSize(std::string_view document) {
  const auto tag = rootTag(document);
  if (!tag) return std::nullopt;
  auto width = attribute(*tag, "width");
  auto height = attribute(*tag, "height");
  // Width and height are needed together; with only one of them svgDocumentSize falls back to the
  // viewBox.
  if (!width || !height) return std::nullopt;
  auto w = length(*width);
  auto h = length(*height);
  if (!w || !h) return std::nullopt;
  return foundation::Size{*w, *h};
}

std::optional<foundation::Size> svgDocumentSize(std::string_view document) {
  if (auto stated = svgStatedSize(document)) return stated;
  const auto tag = rootTag(document);
  if (!tag) return std::nullopt;
  if (auto viewBox = attribute(*tag, "viewBox")) {
    auto values = numbers(*viewBox);
    // The viewBox's third and fourth numbers are its width and height: "0 0 24 24" gives 24 by 24.
    if (values.size() == 4 && values[2] > 0 && values[3] > 0) return foundation::Size{values[2], values[3]};
  }
  return std::nullopt;
}

std::optional<Image> Image::named(std::string_view name) {
  // Looks up name with the svg extension in the main bundle; the bare name becomes the image's
  // name.
  auto path = foundation::Bundle::main()->pathForResource(name, "svg");
  if (!path) return std::nullopt;
  return fromFile(std::string(name), *path);
}

std::optional<Image> Image::fromFile(std::string name, const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  // A file that cannot be opened gives nothing; a readable file with no usable size still gives an
  // image of the unstated size.
  if (!file) return std::nullopt;
  std::ostringstream contents;
  contents << file.rdbuf();
  const auto size = svgDocumentSize(contents.str()).value_or(kUnstatedSize);
  return Image(std::move(name), path, size);
}

Image Image::withSymbolConfiguration(SymbolConfiguration configuration) const {
  Image configured = *this;
  configured.symbolConfiguration_ = configuration;
  return configured;
}

}  // namespace appkit
