// Draws the application's icon (an SVG file) as a square PNG picture of a given size, for the desktop's
// icon theme: quillo-icon-png <icon.svg> <size> <out.png>.
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <icon.svg> <size> <out.png>\n", argv[0]);
    return 2;
  }
  // atoi returns 0 for text that is not a number, so such input fails the size check below.
  const int size = std::atoi(argv[2]);
  if (size <= 0 || size > 4096) {
    std::fprintf(stderr, "%s: the size must be a number of pixels from 1 to 4096, not \"%s\"\n", argv[0],
                 argv[2]);
    // Usage errors exit with 2 and read, draw or write failures with 1.
    return 2;
  }
  GError* error = nullptr;
  // The handle is released through g_object_unref on every return path; the GError is freed only
  // when the library set one.
  std::unique_ptr<RsvgHandle, decltype(&g_object_unref)> icon(rsvg_handle_new_from_file(argv[1], &error),
                                                              &g_object_unref);
  if (!icon) {
    std::fprintf(stderr, "%s: cannot read %s: %s\n", argv[0], argv[1],
                 error != nullptr ? error->message : "");
    if (error != nullptr) g_error_free(error);
    return 1;
  }
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size), &cairo_surface_destroy);
  // Declared after the surface, the context is destroyed before it.
  std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cairo(cairo_create(surface.get()), &cairo_destroy);
  // The whole document is scaled into a size × size square.
  const RsvgRectangle viewport{0, 0, static_cast<double>(size), static_cast<double>(size)};
  if (!rsvg_handle_render_document(icon.get(), cairo.get(), &viewport, &error)) {
    std::fprintf(stderr, "%s: cannot draw %s: %s\n", argv[0], argv[1],
                 error != nullptr ? error->message : "");
    if (error != nullptr) g_error_free(error);
    return 1;
  }
  // Flushing makes sure all drawing has reached the pixel data before it is written.
  cairo_surface_flush(surface.get());
  if (cairo_surface_write_to_png(surface.get(), argv[3]) != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[3]);
    return 1;
  }
  return 0;
}
