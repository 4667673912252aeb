// How wide a line of text is in the system font, for the application kit's views that size themselves to
// their text (an open menu). The view layer installs its text measurer here, so that a menu is measured as
// the rest of its window is.
#pragma once

#include <functional>
#include <string_view>

namespace appkit {

// The width in points of `text` on one line in the system font of `pointSize`. Until a measure is
// installed every character (Unicode scalar value) advances by half the point size. Thread-safe.
double textWidth(std::string_view text, double pointSize);

// Installs the measure textWidth asks (null: the fallback above). Thread-safe.
void setTextWidthMeasure(std::function<double(std::string_view text, double pointSize)> measure);

}  // namespace appkit
