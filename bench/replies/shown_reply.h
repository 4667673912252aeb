// What the benchmarks of replies share: settings of their own, the drawing tests' pinned fonts, and a view
// in a window of its own that is evaluated, laid out with real font metrics and drawn as the program
// draws it.
#pragma once

#include <cairo.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Quillo/chat_model/settings_keys.h"
#include "bench/support/app_settings.h"
#include "bench/support/swift_chunk.h"
#include "platform/appkit/window.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"
#include "platform/render/canvas.h"
#include "platform/render/pango_text_measurer.h"
#include "platform/render/renderer.h"
#include "platform/ui/hosting.h"
#include "settings_store/key.h"

namespace replybench {

using benchsupport::swiftChunk;

// The standard settings in a folder of their own while the benchmarks run, with Markdown on.
struct Settings : benchsupport::AppSettings {
  Settings() : AppSettings("replies") {}
};

using benchsupport::pinFonts;

// A view in a window of `size`, measured with real fonts and drawn into a surface kept from frame to frame.
struct Scene {
  Scene(ui::AnyView view, foundation::Size size)
      : window(std::make_shared<appkit::Window>(foundation::Rect(0, 0, size.width, size.height))),
        hosting(ui::HostingView::make(std::move(view), {0, 0, size.width, size.height},
                                      std::make_shared<render::PangoTextMeasurer>())),
        canvas(static_cast<int>(size.width), static_cast<int>(size.height)) {
    window->setContentView(hosting);
  }
  // One frame of the window as it is now.
  void draw() {
    cairo_t* cr = cairo_create(canvas.surface());
    renderer.draw(*window, cr);
    cairo_destroy(cr);
    cairo_surface_flush(canvas.surface());
  }
  std::shared_ptr<appkit::Window> window;
  std::shared_ptr<ui::HostingView> hosting;
  render::Renderer renderer;
  render::Canvas canvas;
};

// CPU seconds of the whole process, and of the calling thread alone.
inline double processSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}
inline double threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The process's resident memory in megabytes, from /proc/self/statm (0 when it cannot be read).
inline double residentMegabytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  if (!(statm >> pages >> resident)) return 0;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}


// `lines` lines of Swift (a multiple of 25), the first a comment naming `take` so that every take differs.
inline std::string swiftCode(int lines, int take) {
  std::string code = "// take " + std::to_string(take) + "\n";
  for (int index = 0; index * 25 + 1 < lines; ++index) code += swiftChunk(index);
  return code;
}

}  // namespace replybench
