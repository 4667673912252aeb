// The colour chooser as GTK's colour chooser dialog, opened on its editor: a spectrum, hue and opacity
// sliders and a field for the colour's hexadecimal name.
#pragma once

#include <gtk/gtk.h>

#include "platform/desktop/color_chooser_service.h"

namespace desktop::x11 {

// Main thread only, as the service asks. The dialog is not modal: the program goes on while it is open.
// The colour reaches the program when the person presses "Select" (or activates a colour); Cancel and the
// window's close button close it without a colour.
class ColorChooserDialog final : public ColorChooserService {
 public:
  ColorChooserDialog() = default;
  ~ColorChooserDialog() override;
  ColorChooserDialog(const ColorChooserDialog&) = delete;
  ColorChooserDialog& operator=(const ColorChooserDialog&) = delete;

  void show(const ColorChooserRequest& request, Picked picked, Closed closed) override;
  void close() override;
  bool isShown() const override { return dialog_ != nullptr; }

  // The dialog while it is open (null otherwise), for the desktop's own tests.
  GtkWidget* dialog() const { return dialog_; }

 private:
  static void responded(GtkDialog* dialog, gint response, gpointer self);

  GtkWidget* dialog_ = nullptr;
  Picked picked_;
  Closed closed_;
};

}  // namespace desktop::x11
