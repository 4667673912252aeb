// The recorder as a person sees it drawn: the shortcut centred in the field, the clear button drawn at the
// field's end while there is a shortcut, and a click taken by the clear button only where it is drawn.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "KeyboardShortcuts/recorder/recorder.h"
#include "KeyboardShortcuts/registry.h"
#include "platform/appkit/event.h"
#include "platform/foundation/user_defaults.h"
#include "platform/render/pango_text_measurer.h"
#include "platform/render/renderer.h"
#include "platform/ui/window_host.h"
#include "tests/support/fontconfig_suppression.h"

namespace {

using KeyboardShortcuts::Name;
using KeyboardShortcuts::Recorder;
using KeyboardShortcuts::RecorderCocoa;
using KeyboardShortcuts::Shortcut;

// How far a pixel is from the field's white, 0 to 255, from its green channel.
int ink(std::uint32_t pixel) { return 255 - static_cast<int>((pixel >> 8) & 0xFF); }

class RecorderDrawing : public ::testing::Test {
 protected:
  RecorderDrawing() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillo-recorder-draw-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    foundation::UserDefaults::setStandard(foundation::UserDefaults::suite("standard", folder_));
    KeyboardShortcuts::detail::resetRegistryForTesting();
    host_ = std::make_unique<ui::testing::WindowHost>(Recorder(Name("openChat")), ui::Size{200, 60},
                                                      std::make_shared<render::PangoTextMeasurer>());
    KeyboardShortcuts::storeShortcut(Shortcut(40, 0x300), Name("openChat"));  // ⇧⌘K
    host_->settle();
    recorder_ = std::dynamic_pointer_cast<RecorderCocoa>(
        host_->platformView(host_->find(ui::testing::type("RecorderRepresentable"))));
  }
  ~RecorderDrawing() override {
    host_.reset();
    KeyboardShortcuts::detail::resetRegistryForTesting();
    foundation::UserDefaults::setStandard(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // The control's frame in the window.
  foundation::Rect field() const { return recorder_->convertRectToView(recorder_->bounds(), nullptr); }
  // The most ink in a rectangle of the window's drawing.
  int inkIn(const render::Canvas& canvas, foundation::Rect area) const {
    int most = 0;
    for (int y = int(area.minY()); y < int(area.maxY()); ++y)
      for (int x = int(area.minX()); x < int(area.maxX()); ++x)
        most = std::max(most, ink(canvas.pixel(x, y)));
    return most;
  }
  // The columns between which the text's ink lies, left of the clear button's room.
  std::pair<int, int> textColumns(const render::Canvas& canvas) const {
    const auto f = field();
    int first = -1, last = -1;
    for (int x = int(f.minX()) + 3; x < int(f.maxX() - recorder_->cancelButtonRoom()); ++x) {
      if (inkIn(canvas, {double(x), f.minY() + 4, 1, f.height() - 8}) > 100) {
        if (first < 0) first = x;
        last = x;
      }
    }
    return {first, last};
  }
  void click(foundation::Point point) {
    host_->window().sendEvent(appkit::Event::mouseEvent(appkit::EventType::leftMouseDown, point));
    host_->window().sendEvent(appkit::Event::mouseEvent(appkit::EventType::leftMouseUp, point));
    host_->settle();
  }

  std::filesystem::path folder_;
  std::unique_ptr<ui::testing::WindowHost> host_;
  std::shared_ptr<RecorderCocoa> recorder_;
};

TEST_F(RecorderDrawing, ShowsTheShortcutCentredWithItsClearButtonDrawn) {
  ASSERT_NE(recorder_, nullptr);
  const auto canvas = render::Renderer().draw(host_->window());
  const auto button = recorder_->cancelButtonFrame();
  ASSERT_TRUE(button);
  const auto f = field();
  const foundation::Rect drawnButton(f.minX() + button->minX() + 3, f.minY() + button->minY() + 3,
                                     button->width() - 6, button->height() - 6);
  EXPECT_GT(inkIn(canvas, drawnButton), 60);
  // The text stands in the middle of the room beside the button.
  const auto [first, last] = textColumns(canvas);
  ASSERT_GE(first, 0);
  const double middle = f.minX() + (f.width() - recorder_->cancelButtonRoom()) / 2;
  EXPECT_NEAR((first + last) / 2.0, middle, 6);
}

TEST_F(RecorderDrawing, OnlyTheDrawnClearButtonTakesAClick) {
  ASSERT_NE(recorder_, nullptr);
  const auto f = field();
  // The corner of the field's end, beside the round button: a click into the field, which records.
  click({f.maxX() - recorder_->cancelButtonRoom() + 1, f.minY() + 1});
  EXPECT_EQ(KeyboardShortcuts::readStoredShortcut(Name("openChat")), Shortcut(40, 0x300));
  EXPECT_TRUE(recorder_->isRecording());
  // The button's middle clears the shortcut; the button then is neither drawn nor clickable.
  const auto button = recorder_->cancelButtonFrame();
  ASSERT_TRUE(button);
  click({f.minX() + button->midX(), f.minY() + button->midY()});
  EXPECT_EQ(KeyboardShortcuts::readStoredShortcut(Name("openChat")), std::nullopt);
  EXPECT_FALSE(recorder_->cancelButtonFrame());
  const auto canvas = render::Renderer().draw(host_->window());
  EXPECT_LT(inkIn(canvas, {f.minX() + button->minX() + 3, f.minY() + button->minY() + 3, button->width() - 6,
                           button->height() - 6}),
            60);
}

}  // namespace
