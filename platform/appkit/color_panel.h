// The application's one colour panel: the desktop's colour chooser working for the active colour well.
#pragma once

#include <memory>

#include "platform/appkit/controls.h"

namespace appkit {

// Main thread only. The panel shows itself as the installed desktop's colour chooser, in which a person
// picks colours; without a desktop it is only a record of being open.
class ColorPanel final : public std::enable_shared_from_this<ColorPanel> {
  struct Token {};

 public:
  using Components = ColorWell::Components;

  // The shared panel, made the first time it is asked for.
  static std::shared_ptr<ColorPanel> shared();
  explicit ColorPanel(Token) {}

  // The title the chooser carries.
  static constexpr const char* kTitle = "Colors";

  Components color() const { return color_; }
  // Sets the colour the panel shows when it is next put on the screen, without telling the active well
  // (the well's own colour, when it opens the panel).
  void setColor(Components color) { color_ = color; }
  bool showsAlpha() const { return showsAlpha_; }
  void setShowsAlpha(bool showsAlpha) { showsAlpha_ = showsAlpha; }

  // The well the panel works for, if any.
  std::shared_ptr<ColorWell> activeWell() const { return activeWell_.lock(); }
  void setActiveWell(const std::shared_ptr<ColorWell>& well) { activeWell_ = well; }

  // Puts the panel on the screen (the desktop's chooser, showing the panel's colour), or keeps it there.
  void orderFront();
  bool isVisible() const { return isVisible_; }

  // A person picks a colour in the panel: it becomes the panel's colour and the active well's. Only a
  // panel on the screen can be used; returns whether the colour was taken.
  bool pickColor(Components color);

  // Takes the panel off the screen and leaves the active well inactive.
  void close();

 private:
  // The person closed the chooser.
  void closedByPerson();

  Components color_;
  bool showsAlpha_ = true;
  bool isVisible_ = false;
  std::weak_ptr<ColorWell> activeWell_;
};

}  // namespace appkit
