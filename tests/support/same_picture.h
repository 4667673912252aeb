// Whether two drawn pictures are the same pixel for pixel; when not, how many pixels differ and where the
// first one is, for the failure's message.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/render/canvas.h"

namespace testsupport {

inline ::testing::AssertionResult samePicture(const render::Canvas& drawn, const render::Canvas& expected) {
  if (drawn.pixelsWide() != expected.pixelsWide() || drawn.pixelsHigh() != expected.pixelsHigh())
    return ::testing::AssertionFailure() << "the pictures differ in size";
  int differing = 0;
  std::string first;
  for (int y = 0; y < drawn.pixelsHigh(); ++y) {
    for (int x = 0; x < drawn.pixelsWide(); ++x) {
      if (drawn.pixel(x, y) == expected.pixel(x, y)) continue;
      if (differing++ == 0) first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
    }
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differing << " pixels differ, the first at " << first;
}

}  // namespace testsupport
