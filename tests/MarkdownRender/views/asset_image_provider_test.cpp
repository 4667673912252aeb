/*
 * Tests providers that map a URL to an asset name and load the matching picture from a bundle
 * directory. The block provider decodes the picture off the main thread on first display, keeps
 * the pixels for later views, and fits the picture to the available width; without a URL or a
 * decodable picture it ends up showing nothing. The inline provider returns an image spec holding
 * the name, label, size and pixels, and falls back to the main bundle when no bundle is given.
 */
#include "MarkdownRender/views/asset_image_provider.h"

#include <gtest/gtest.h>

#include "layout_fixture.h"

namespace MarkdownRender {
namespace {

using ui::Rect;
using ui::testing::type;
using ui::testing::WindowHost;

// Each call makes a new Bundle over the fixture assets directory under the test source root.
std::shared_ptr<foundation::Bundle> assets() {
  return std::make_shared<foundation::Bundle>(std::filesystem::path(QUILLO_TEST_DIR) / "fixtures" / "assets");
}

// The parse result is dereferenced, so every text passed here must be a URL that parses.
foundation::URL urlOf(const std::string& text) { return *foundation::URL::parse(text); }

TEST(AssetImageProvider, ShowsTheBundledPictureNamedByTheLastPathComponentFittedToTheWidth) {
  // The query string is dropped and only the last path component names the asset.
  EXPECT_EQ(defaultAssetName(urlOf("https://example.com/images/chart.png?x=1")), "chart.png");
  AssetImageProvider provider(defaultAssetName, assets());
  WindowHost host(
      testing::inCorner(provider.imageView(urlOf("https://example.com/images/chart.png")), {300, 600}),
      {300, 600});
  // Decoded off the main thread the first time it is shown.
  ASSERT_TRUE(host.runUntil([&] { return host.exists(type("ResizeToFitLayout")); })) << host.dump();
  // The 600 × 300 picture fitted to a width of 300 keeps its 2:1 ratio, giving 300 × 150.
  EXPECT_EQ(host.frame(type("ResizeToFitLayout")), Rect(0, 0, 300, 150));
  EXPECT_NE(host.find(type("Image")).primitive<ui::detail::ImageSpec>()->bitmap, nullptr);

  // Shown again, the kept pixels are there at once.
  WindowHost again(
      testing::inCorner(provider.imageView(urlOf("https://example.com/images/chart.png")), {300, 600}),
      {300, 600});
  // No runUntil here: the same provider already holds the decoded pixels, so the layout exists on
  // the first pass.
  EXPECT_EQ(again.frame(type("ResizeToFitLayout")), Rect(0, 0, 300, 150));
}

TEST(AssetImageProvider, DrawsNothingWithoutAURLOrAPicture) {
  AssetImageProvider provider(defaultAssetName, assets());
  struct Case {
    const char* name;
    std::optional<foundation::URL> url;
  };
  const Case cases[] = {
      {"no URL", std::nullopt},
      {"no such file", urlOf("https://example.com/missing.png")},
      {"not a picture", urlOf("https://example.com/notes.txt")},
      {"a path outside the bundle", urlOf("https://example.com/..%2F..%2Fimage_loader_test.cpp")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WindowHost host(testing::inCorner(ui::VStack(provider.imageView(c.url)), {300, 600}), {300, 600});
    // A file that is no picture is found so off the main thread, and then nothing is there at all.
    ASSERT_TRUE(host.runUntil([&] { return !host.exists(type("Color")); })) << host.dump();
    EXPECT_FALSE(host.exists(type("Image")));
  }
}

TEST(AssetInlineImageProvider, GivesTheBundlesPictureWithItsPixelsAndTheLabelAtThePicturesSize) {
  struct Case {
    const char* name;
    std::optional<foundation::Size> size;
    bool hasPixels;
  };
  const Case cases[] = {{"chart.png", foundation::Size{600, 300}, true}, {"missing.png", std::nullopt, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The name function ignores the URL and returns the case name, so the URL's own file name
    // plays no part.
    AssetInlineImageProvider provider([&](const foundation::URL&) { return std::string(c.name); }, assets());
    const auto image = provider.inlineImage(urlOf("https://example.com/a.png"), "The chart");
    const auto& spec = image.imageSpec();
    EXPECT_EQ(spec.name, c.name);
    EXPECT_EQ(spec.label, "The chart");
    EXPECT_EQ(spec.size, c.size);
    EXPECT_EQ(spec.bitmap != nullptr, c.hasPixels);
  }
}

TEST(AssetInlineImageProvider, WithoutABundleLooksInTheMainBundle) {
  // With no bundle given, the provider reads the main bundle, so its resource directory is pointed
  // at the fixtures and then reset before the checks.
  foundation::Bundle::setMainResourceDirectory(std::filesystem::path(QUILLO_TEST_DIR) / "fixtures" /
                                               "assets");
  AssetInlineImageProvider provider;
  const auto image = provider.inlineImage(urlOf("https://example.com/images/chart.png"), "");
  foundation::Bundle::setMainResourceDirectory(std::nullopt);
  EXPECT_NE(image.imageSpec().bitmap, nullptr);
  EXPECT_EQ(image.imageSpec().size, (foundation::Size{600, 300}));
}

}  // namespace
}  // namespace MarkdownRender
