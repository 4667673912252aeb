// The small view pieces of the native chat show in the text dump.
#include "Quillo/chat_views/chat_view_modifiers.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/inspector.h"
#include "platform/ui/views.h"

namespace {

TEST(ChatViewModifiers, PiecesShowInTheDump) {
  ui::testing::Host host(Quillo::allowsHitTesting(
      Quillo::lineLimit(Quillo::scrollTarget(ui::Text::verbatim("x"), std::nullopt), 10), false));
  const auto dumped = host.dump();
  EXPECT_NE(dumped.find("allowsHitTesting(false)"), std::string::npos) << dumped;
  EXPECT_NE(dumped.find("lineLimit(10)"), std::string::npos) << dumped;
  EXPECT_NE(dumped.find("scrollTarget(none)"), std::string::npos) << dumped;
}

}  // namespace
