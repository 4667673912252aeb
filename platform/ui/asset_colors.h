// The application's own named colours: the "Assets" catalogue, read from the main bundle's Colors.plist.
#pragma once

#include <optional>
#include <string>

#include "platform/ui/color.h"

namespace ui {

// One named colour in light and in dark appearance.
struct AssetColor {
  ResolvedColor light;
  ResolvedColor dark;

  bool operator==(const AssetColor&) const = default;
};

// The colour of that name in the main bundle's "Colors.plist": a dictionary from name to a dictionary of
// "light" and "dark", each "#RRGGBB" or "#RRGGBBAA" in sRGB (a missing "dark" takes the light one).
// Nothing when the bundle has no such file or no such name, or the entry cannot be read. The file is read
// once per resource folder. Thread-safe.
std::optional<AssetColor> assetColor(const std::string& name);

// "#RRGGBB" or "#RRGGBBAA" (either letter case) as a colour; nothing for any other text.
std::optional<ResolvedColor> colorFromHexText(const std::string& text);

}  // namespace ui
