// The colours of a drawing's pixels, for tests that read what was drawn.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

namespace rendertest {

struct Rgb {
  int red, green, blue;
};

// The colour of a drawn pixel (premultiplied ARGB), its alpha taken out.
inline Rgb rgbOf(std::uint32_t pixel) {
  const int alpha = static_cast<int>(pixel >> 24);
  auto unpremultiplied = [&](int shift) {
    const int value = static_cast<int>((pixel >> shift) & 0xFF);
    return alpha == 0 ? 0 : (value * 255 + alpha / 2) / alpha;
  };
  return {unpremultiplied(16), unpremultiplied(8), unpremultiplied(0)};
}

// Every channel within `tolerance` (of 255) of the expected colour's.
inline void expectColour(Rgb actual, Rgb expected, int tolerance) {
  EXPECT_NEAR(actual.red, expected.red, tolerance);
  EXPECT_NEAR(actual.green, expected.green, tolerance);
  EXPECT_NEAR(actual.blue, expected.blue, tolerance);
}

inline void expectColour(std::uint32_t pixel, Rgb expected, int tolerance) {
  expectColour(rgbOf(pixel), expected, tolerance);
}

}  // namespace rendertest
