// Draws a window's view hierarchy with Cairo: the views each hosting view evaluated (text set with Pango,
// images, shapes and colours, with their backgrounds, overlays, clip shapes, opacity, shadows and offsets)
// and the platform's controls, at the frames layout gave them, scrolled as their scroll views are.
#pragma once

#include <cairo.h>

#include <vector>

#include "platform/appkit/view.h"
#include "platform/appkit/window.h"
#include "platform/render/canvas.h"
#include "platform/render/image_library.h"
#include "platform/render/text_engine.h"

namespace render {

// Main thread only, like the views it draws.
class Renderer {
 public:
  explicit Renderer(TextEngine& textEngine = TextEngine::shared(),
                    ImageLibrary& images = ImageLibrary::shared());

  // The window's content at `scale` pixels per point, over the window background colour of the colour
  // scheme its views are shown in.
  Canvas draw(const appkit::Window& window, double scale = 1) const;
  // The same into a surface of the caller's (a window's surface, drawn again for every frame).
  void draw(const appkit::Window& window, cairo_t* cr) const;
  // The part `area` of the screen (global coordinates) with `windows` drawn at their frames, the first
  // one at the back, over nothing (transparent): what a person sees of several windows, such as a window
  // with an open menu over it.
  Canvas draw(const std::vector<const appkit::Window*>& windows, foundation::Rect area, double scale = 1) const;
  // Draws `view` and its subviews, the view's top-left corner at the current origin of `cr`.
  void draw(const appkit::View& view, cairo_t* cr) const;

 private:
  // draw(window, cr) into an image surface.
  void drawInto(const appkit::Window& window, cairo_t* cr) const;

  TextEngine& textEngine_;
  ImageLibrary& images_;
};

// Whether an animation of a layer behind one of the window's views is running now (on the process's
// clock): drawn again, the window would look different. Main thread only.
bool hasRunningAnimations(const appkit::Window& window);

}  // namespace render
