/*
 * Checks that Rect::united gives the smallest rectangle holding both, in either order.
 */
#include "platform/foundation/geometry.h"

#include <gtest/gtest.h>

namespace {

using foundation::Rect;

TEST(Geometry, TheUnionOfTwoRectanglesHoldsBothAndNoMore) {
  struct Case {
    Rect a, b, united;
  };
  // Last case: x spans -10 to 10 and y spans -5 to 15, so the union is Rect(-10, -5, 20, 20).
  const Case cases[] = {
      {Rect(0, 0, 10, 10), Rect(5, 5, 10, 10), Rect(0, 0, 15, 15)},      // overlapping
      {Rect(20, 30, 5, 5), Rect(0, 0, 10, 10), Rect(0, 0, 25, 35)},      // apart, the second first
      {Rect(0, 0, 100, 100), Rect(10, 10, 5, 5), Rect(0, 0, 100, 100)},  // one inside the other
      {Rect(-10, 5, 10, 10), Rect(0, -5, 10, 10), Rect(-10, -5, 20, 20)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.a.united(c.b), c.united);
    EXPECT_EQ(c.b.united(c.a), c.united);
  }
}

}  // namespace
