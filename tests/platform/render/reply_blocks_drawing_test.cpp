// Blocks of replies as they are drawn with real fonts: a list's markers standing on the baseline of their
// item's text at every base size, and the bar of a quote in the checkbox theme running its whole height.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "MarkdownRender/styles/text_styles.h"
#include "MarkdownRender/styles/theme.h"
#include "MarkdownRender/views/markdown_environment.h"
#include "MarkdownRender/views/markdown_view.h"
#include "platform/render/pango_text_measurer.h"
#include "platform/render/renderer.h"
#include "platform/ui/views.h"
#include "platform/ui/window_host.h"

namespace {

using ui::testing::text;
using ui::testing::type;
using ui::testing::WindowHost;

constexpr int kScale = 4;

// The channels of a pixel added up, for telling ink from what lies behind it.
int brightness(std::uint32_t pixel) {
  return static_cast<int>(((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF));
}

// The pixel row, in points from the window's top, just below the lowest ink drawn in a box of the window
// (the box's most common colour is what lies behind the ink); nothing when the box holds no ink.
std::optional<double> inkBottom(const render::Canvas& canvas, const ui::Rect& box) {
  const int left = static_cast<int>(box.minX() * kScale), right = static_cast<int>(box.maxX() * kScale);
  const int top = static_cast<int>(box.minY() * kScale), bottom = static_cast<int>(box.maxY() * kScale);
  std::map<std::uint32_t, int> counts;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) ++counts[canvas.pixel(x, y)];
  if (counts.empty()) return std::nullopt;
  const auto behind = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                        return a.second < b.second;
                      })->first;
  for (int y = bottom - 1; y >= top; --y) {
    for (int x = left; x < right; ++x) {
      if (std::abs(brightness(canvas.pixel(x, y)) - brightness(behind)) > 200)
        return static_cast<double>(y + 1) / kScale;
    }
  }
  return std::nullopt;
}

MarkdownRender::Theme themeOfBaseSize(double points) {
  auto theme = MarkdownRender::Theme::standardTheme();
  theme.text = MarkdownRender::builtTextStyle(MarkdownRender::FontSize(points));
  return theme;
}

TEST(ReplyListsDrawn, NumbersStandOnTheBaselineOfTheirItemsTextAtEveryBaseSize) {
  struct Case {
    const char* name;
    MarkdownRender::Theme theme;
  };
  const Case cases[] = {
      {"13 points", themeOfBaseSize(13)},
      {"16 points", themeOfBaseSize(16)},
      {"20 points", themeOfBaseSize(20)},
      {"the checkbox theme", MarkdownRender::Theme::checkboxTheme()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WindowHost host(
        ui::AnyView(MarkdownRender::theme(MarkdownRender::Markdown("1. xxxx\n2. zzzz\n"), c.theme))
            .padding(10),
        {300, 200}, std::make_shared<render::PangoTextMeasurer>());
    const auto canvas = render::Renderer().draw(host.window(), kScale);
    for (const auto& [marker, item] : {std::pair("1.", "xxxx"), std::pair("2.", "zzzz")}) {
      SCOPED_TRACE(marker);
      const auto markerBottom = inkBottom(canvas, host.frame(text(marker)));
      const auto itemBottom = inkBottom(canvas, host.frame(text(item)));
      ASSERT_TRUE(markerBottom && itemBottom);
      EXPECT_NEAR(*markerBottom, *itemBottom, 0.5);
    }
  }
}

TEST(ReplyQuotesDrawn, TheCheckboxThemesBarRunsTheQuotesWholeHeight) {
  WindowHost host(
      ui::AnyView(MarkdownRender::theme(MarkdownRender::Markdown("> first\n>\n> second\n>\n> third\n"),
                                        MarkdownRender::Theme::checkboxTheme()))
          .padding(10),
      {300, 300}, std::make_shared<render::PangoTextMeasurer>());
  const auto first = host.frame(text("first")), third = host.frame(text("third"));
  const auto bar = host.frame(type("RoundedRectangle"));
  ASSERT_LT(bar.maxX(), first.minX());
  const auto canvas = render::Renderer().draw(host.window(), kScale);
  // The bar's colour, #E4E4E8, from beside the first line to beside the last; the page's beside it.
  const int x = static_cast<int>(bar.midX() * kScale);
  for (double y : {first.midY(), (first.midY() + third.midY()) / 2, third.midY()}) {
    SCOPED_TRACE(y);
    const auto pixel = canvas.pixel(x, static_cast<int>(y * kScale));
    EXPECT_NEAR(static_cast<int>((pixel >> 16) & 0xFF), 0xE4, 3);
    EXPECT_NEAR(static_cast<int>((pixel >> 8) & 0xFF), 0xE4, 3);
    EXPECT_NEAR(static_cast<int>(pixel & 0xFF), 0xE8, 3);
  }
  EXPECT_LE(bar.minY(), first.minY());
  EXPECT_GE(bar.maxY(), third.maxY());
}

}  // namespace
