/*
 * Decodes generated picture files of each supported format with BitmapImage::decode and checks the
 * size, the pixel count, the byte count and the corner colours. It then feeds in damaged, foreign
 * and oversized data, none of which may give an image. A decoded picture is expected to map one
 * point to one pixel, to store four bytes per pixel and to premultiply translucent colour. The
 * last test wraps a decoded image in a view and walks down through its modifier specs to the image
 * spec that holds the same bitmap.
 */
#include "MarkdownRender/views/bitmap_image.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "picture_bytes.h"
#include "platform/ui/views.h"

namespace MarkdownRender {
namespace {

using namespace testing;

// The colour of a decoded pixel, allowing for lossy formats.
void expectFillColour(std::uint32_t pixel, int tolerance) {
  // Pixels are packed with alpha in the top byte, then red, green and blue. Alpha must be opaque,
  // and each colour channel may differ from `fill` by at most `tolerance`.
  const int alpha = static_cast<int>(pixel >> 24), red = static_cast<int>((pixel >> 16) & 0xFF);
  const int green = static_cast<int>((pixel >> 8) & 0xFF), blue = static_cast<int>(pixel & 0xFF);
  EXPECT_EQ(alpha, 0xFF);
  EXPECT_LE(std::abs(red - fill[0]), tolerance);
  EXPECT_LE(std::abs(green - fill[1]), tolerance);
  EXPECT_LE(std::abs(blue - fill[2]), tolerance);
}

TEST(BitmapImage, DecodesCommonPictureFilesAsOnePointPerPixel) {
  struct Case {
    const char* name;
    std::string data;
    foundation::Size size;
    int tolerance;
  };
  // The tolerance is zero for lossless formats, and webp gets slack even when asked to be
  // lossless. A negative bmp height stores rows top-down, yet the size still comes out as 7 by 5.
  // The declaration case puts a UTF-8 byte order mark before the XML prolog, the comment and the
  // doctype.
  const Case cases[] = {
      {"png", png(640, 480), {640, 480}, 0},
      {"png at double resolution", png(1600, 800, 5669), {1600, 800}, 0},
      {"gif, its first frame", gif(32, 16), {32, 16}, 0},
      {"jpeg", jpeg(300, 200), {300, 200}, 4},
      {"lossy webp", webp(64, 48), {64, 48}, 6},
      {"webp asked to be lossless", webp(64, 48, true), {64, 48}, 6},
      {"bmp stored bottom-up", bmp(7, 5), {7, 5}, 0},
      {"bmp stored top-down", bmp(7, -5), {7, 5}, 0},
      {"svg", svg(40, 30), {40, 30}, 0},
      {"svg after a declaration, a comment and a document type",
       "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- drawn by hand -->\n<!DOCTYPE svg>\n" + svg(12, 9), {12, 9}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto image = BitmapImage::decode(c.data);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->size(), c.size);
    const auto& bitmap = *image->bitmap();
    // One point per pixel means 640 by 480 gives 307200 pixels. ASSERT stops the case here, so the
    // corner reads below only run on a buffer of full size.
    ASSERT_EQ(bitmap.pixels().size(), static_cast<std::size_t>(c.size.width * c.size.height));
    // byteCount counts four bytes for every pixel, so 640 by 480 reports 1228800.
    EXPECT_EQ(image->byteCount(), bitmap.pixels().size() * 4);
    expectFillColour(bitmap.pixel(0, 0), c.tolerance);
    // Reading the last pixel as well as the first shows that the whole buffer was filled, not just
    // its start.
    expectFillColour(bitmap.pixel(bitmap.pixelsWide() - 1, bitmap.pixelsHigh() - 1), c.tolerance);
  }
}

TEST(BitmapImage, TranslucentPixelsArePremultiplied) {
  // A 2 by 1 picture with an alpha channel and 8 bits per sample.
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, true, 8, 2, 1);
  gdk_pixbuf_fill(pixbuf, 0xFF800080);  // red 255, green 128, blue 0, alpha 128
  gchar* buffer = nullptr;
  gsize size = 0;
  ASSERT_TRUE(gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, nullptr));
  g_object_unref(pixbuf);
  auto image = BitmapImage::decode(std::string(buffer, size));
  g_free(buffer);
  ASSERT_TRUE(image.has_value());
  // The result is packed alpha, red, green, blue, with each colour scaled by alpha: red 255 × 128
  // / 255 = 128 (0x80), green 128 × 128 / 255 ≈ 64 (0x40), blue 0.
  EXPECT_EQ(image->bitmap()->pixel(1, 0), 0x80804000u);
}

TEST(BitmapImage, AnythingElseIsNoPicture) {
  struct Case {
    const char* name;
    std::string data;
  };
  std::string damagedPng = png(64, 64);
  // Flips bits in the 16 bytes that start halfway through, keeping the length, so only the content
  // is damaged.
  for (std::size_t i = damagedPng.size() / 2; i < damagedPng.size() / 2 + 16; ++i) damagedPng[i] ^= 0x5A;
  // A zero or negative side is refused. INT32_MIN is refused as a bmp height because it has no
  // positive counterpart in 32 bits. An svg is refused when it is malformed, nested inside another
  // element or states no size.
  const Case cases[] = {
      {"empty", ""},
      {"html", "<!doctype html><html><body>Not found</body></html>"},
      {"png cut inside its header", png(640, 480).substr(0, 20)},
      {"png cut inside its pixels", png(640, 480).substr(0, 60)},
      {"png with damaged pixels", damagedPng},
      {"png without width", pngHeader(0, 480)},
      {"gif without height", gif(32, 0)},
      {"jpeg without a frame", jpeg(300, 200).substr(0, 20) + std::string("\xFF\xD9", 2)},
      {"jpeg with a bad segment length", std::string("\xFF\xD8\xFF\xE0\x00\x00", 6)},
      {"webp cut short", webp(64, 48).substr(0, 40)},
      {"bmp of the lowest height", bmp(7, INT32_MIN)},
      {"bmp with negative width", bmp(-7, 5)},
      {"svg that is not well formed", "<svg width=\"10\" height=\"10\"><rect"},
      {"svg as an element of a page", "<html><svg width=\"10\" height=\"10\"></svg></html>"},
      {"svg without a size", "<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(BitmapImage::decode(c.data).has_value());
  }
}

TEST(BitmapImage, APictureOfMoreThanFiftyMegapixelsIsRefusedBeforeDecoding) {
  struct Case {
    const char* name;
    std::string data;
  };
  // The limit is fifty million pixels, and 8000 × 6251 = 50,008,000 is just over it. The largest
  // png sides give an area of about 4.6e18, beyond any 32-bit product. The four 0xFF bytes set
  // both 16-bit sides of the gif header to 65535. The svg asks for 20000 × 20000, which is four
  // hundred million pixels.
  const Case cases[] = {
      {"png", pngHeader(8000, 6251)},
      {"png far too large", pngHeader(0x7FFFFFFF, 0x7FFFFFFF)},
      {"gif", "GIF89a" + std::string("\xFF\xFF\xFF\xFF", 4) + std::string(3, '\0')},
      {"svg", svg(20000, 20000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(BitmapImage::decode(c.data).has_value());
  }
}

TEST(BitmapImage, AViewCarriesThePixelsToBeDrawn) {
  // The view receives a shared_ptr to a const copy of the decoded image.
  auto image = std::make_shared<const BitmapImage>(*BitmapImage::decode(png(4, 3)));
  auto view = bitmapImageView(image, "https://example.com/a.png", false);
  const ui::detail::ViewSpec* spec = view.spec().get();
  // Modifiers wrap their content in layers of ModifiedSpec, and peeling them off leaves the
  // primitive underneath.
  while (auto* modified = dynamic_cast<const ui::detail::ModifiedSpec*>(spec))
    spec = modified->content().get();
  auto* imageSpec = dynamic_cast<const ui::detail::ImageSpec*>(spec);
  ASSERT_NE(imageSpec, nullptr);
  // The spec holds the image's own bitmap handle, not a new one.
  EXPECT_EQ(imageSpec->bitmap, image->bitmap());
}

}  // namespace
}  // namespace MarkdownRender
