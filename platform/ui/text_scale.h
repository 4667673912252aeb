// How large the desktop sets text: the person's text-size setting, as a factor of the standard size.
#pragma once

#include "platform/ui/environment.h"

namespace ui {

// 1 at the desktop's standard text size, 1.25 when the person asked for text a quarter larger. The views
// that follow the setting scale their base sizes by it; the window's desktop sets it for its views.
struct TextScaleKey {
  using Value = double;
  static double defaultValue() { return 1; }
};

}  // namespace ui
