/*
 * Compares a drawn canvas with a golden PNG under fixtures/snapshots, or overwrites that golden
 * when QUILLO_UPDATE_SNAPSHOTS is "1". Two global test environments, registered during static
 * initialization, pin the fonts from the fixtures' fonts.conf and send settings to a temporary
 * suite before any test draws. On a mismatch the drawing is saved in a temporary quillo-snapshots
 * directory, with a difference image that marks in red each pixel whose largest channel difference
 * exceeds the tolerance.
 */
#include "tests/platform/render/snapshot.h"

#include <cstdlib>
#include <filesystem>

#include "platform/render/text_engine.h"
#include "tests/support/fontconfig_suppression.h"
#include "tests/support/temporary_settings_suite.h"

namespace rendertest {

namespace {

const std::filesystem::path fixtures = std::filesystem::path(QUILLO_TEST_DIR) / "fixtures";

// Every drawing of this program sets text in the pinned fonts, and settings go to a temporary suite.
class PinnedFonts : public ::testing::Environment {
 public:
  void SetUp() override { render::TextEngine::shared().pinFonts(fixtures / "fonts.conf"); }
};

// Only the registration matters; the returned pointers go unused, and gtest takes ownership of
// each environment.
const auto* const fonts = ::testing::AddGlobalTestEnvironment(new PinnedFonts);
const auto* const settings =
    ::testing::AddGlobalTestEnvironment(new testsupport::TemporaryStandardSuite("quillo-drawing-"));

bool isUpdating() {
  const char* value = std::getenv("QUILLO_UPDATE_SNAPSHOTS");
  // Only exactly "1" turns on updating; an unset variable or any other value compares.
  return value && std::string(value) == "1";
}

// Extracts one 8-bit channel, e.g. pixel 0xFF102030 with shift 8 gives 0x20.
int channel(std::uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }

}  // namespace

::testing::AssertionResult matchesSnapshot(const render::Canvas& drawing, const std::string& name,
                                           int tolerance) {
  const auto golden = fixtures / "snapshots" / (name + ".png");
  if (isUpdating()) {
    // In update mode nothing is compared, so the assertion always passes.
    drawing.writePNG(golden);
    return ::testing::AssertionSuccess() << "updated " << golden;
  }
  const auto failures = std::filesystem::temp_directory_path() / "quillo-snapshots";
  auto fail = [&](const std::string& why) {
    std::filesystem::create_directories(failures);
    drawing.writePNG(failures / (name + ".png"));
    return ::testing::AssertionFailure()
           << name << ": " << why << "; the drawing is in " << (failures / (name + ".png"))
           << " (scripts/update-snapshots.sh makes it the golden when intended)";
  };
  auto expected = render::Canvas::readPNG(golden);
  if (!expected) return fail("no golden picture " + golden.string());
  if (expected->pixelsWide() != drawing.pixelsWide() || expected->pixelsHigh() != drawing.pixelsHigh()) {
    return fail("the size differs from the golden's");
  }
  render::Canvas difference(drawing.pixelsWide(), drawing.pixelsHigh());
  auto* data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(difference.surface()));
  // Cairo's stride is in bytes and rows may be padded, so dividing by 4 gives pixels per row for
  // indexing.
  const int stride = cairo_image_surface_get_stride(difference.surface()) / 4;
  long differing = 0;
  int worst = 0;
  for (int y = 0; y < drawing.pixelsHigh(); ++y) {
    for (int x = 0; x < drawing.pixelsWide(); ++x) {
      const auto a = drawing.pixel(x, y), b = expected->pixel(x, y);
      int largest = 0;
      for (int shift : {0, 8, 16, 24})
        largest = std::max(largest, std::abs(channel(a, shift) - channel(b, shift)));
      worst = std::max(worst, largest);
      if (largest > tolerance) {
        ++differing;
        data[y * stride + x] = 0xFFFF0000;
      }
    }
  }
  // Marks the surface dirty, because its pixels were written directly rather than through cairo,
  // before it is saved.
  cairo_surface_mark_dirty(difference.surface());
  if (differing == 0) return ::testing::AssertionSuccess();
  std::filesystem::create_directories(failures);
  difference.writePNG(failures / (name + ".difference.png"));
  return fail(std::to_string(differing) + " pixels differ by more than " + std::to_string(tolerance) +
              " (at most " + std::to_string(worst) + ")");
}

}  // namespace rendertest
