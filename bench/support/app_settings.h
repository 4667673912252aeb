// What the benchmarks that show the application's views set up: the standard settings in a folder of
// their own, and text set in the fonts of the drawing tests.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "Quillo/chat_model/settings_keys.h"
#include "platform/foundation/user_defaults.h"
#include "platform/render/text_engine.h"
#include "settings_store/key.h"

namespace benchsupport {

// The standard settings live in a folder of their own (named after the benchmark) while it runs, with
// Markdown on.
struct AppSettings {
  explicit AppSettings(const std::string& benchmark) {
    folder = std::filesystem::temp_directory_path() /
             ("quillo-" + benchmark + "-bench-" + std::to_string(::getpid()));
    foundation::UserDefaults::setStandard(foundation::UserDefaults::suite("standard", folder));
    Defaults::set(Quillo::Keys::apiKey(), std::string("sk-benchmark"));
    Defaults::set(Quillo::Keys::enableMarkdown(), true);
  }
  ~AppSettings() {
    foundation::UserDefaults::setStandard(nullptr);
    std::filesystem::remove_all(folder);
  }
  AppSettings(const AppSettings&) = delete;
  AppSettings& operator=(const AppSettings&) = delete;
  std::filesystem::path folder;
};

// Text set in the fonts of the drawing tests and a Japanese font, so figures compare across machines of a
// kind.
inline void pinFonts() {
  static const bool pinned = [] {
    render::TextEngine::shared().pinFonts(QUILLO_BENCH_FONTS);
    return true;
  }();
  (void)pinned;
}

}  // namespace benchsupport
