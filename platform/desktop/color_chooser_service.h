// The desktop's colour chooser: a window of its own in which a person picks a colour for the program.
#pragma once

#include <functional>
#include <string>

namespace desktop {

// A colour as the chooser shows and answers it: components from 0 to 1.
struct ChooserColor {
  double red = 0, green = 0, blue = 0, alpha = 1;
  bool operator==(const ChooserColor&) const = default;
};

// The chooser as the person sees it when it opens.
struct ColorChooserRequest {
  std::string title;
  ChooserColor color;
  // Whether the person can choose an opacity; without, every colour picked is opaque.
  bool showsAlpha = true;
  bool operator==(const ColorChooserRequest&) const = default;
};

// There is one chooser. It stays open while the person works in it and the program goes on; what they
// pick and their closing it come back through the calls given when it was shown, on the main thread.
// Called on the main thread.
class ColorChooserService {
 public:
  using Picked = std::function<void(ChooserColor)>;
  using Closed = std::function<void()>;

  virtual ~ColorChooserService() = default;

  // Shows the chooser with the request's colour, or brings the open one forward showing it; the calls
  // of an earlier show are dropped. `picked` is told each colour the person picks, `closed` that they
  // closed the chooser.
  virtual void show(const ColorChooserRequest& request, Picked picked, Closed closed) = 0;
  // Takes the chooser off the screen without telling anyone (the program closed it).
  virtual void close() = 0;
  virtual bool isShown() const = 0;
};

}  // namespace desktop
