// A side of a rectangle on the screen, where popovers open beside a view.
#pragma once

#include <cstdint>

namespace appkit {

// With the platform's raw values, taken on the screen: minY is the lower side.
enum class RectEdge : std::uint64_t { minX = 0, minY = 1, maxX = 2, maxY = 3 };

}  // namespace appkit
