// The size an SVG document states for itself, read from its text alone (no SVG library is loaded for it).
#pragma once

#include <optional>
#include <string_view>

#include "platform/foundation/geometry.h"

namespace appkit {

// The width and height the document's root element states in plain numbers or in "px", which is the size
// the document is drawn at by default; nothing when it states no such pair (no width or height, or one in
// other units or in percent).
std::optional<foundation::Size> svgStatedSize(std::string_view document);

}  // namespace appkit
