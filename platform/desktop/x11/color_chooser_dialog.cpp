/*
 * Shows one GTK colour chooser dialog at a time and reuses it while it is open. show stores the
 * callbacks and sets the title, alpha and colour. The dialog's response signal lands in responded,
 * which reads the colour on OK, closes the dialog and then runs the callbacks. close disconnects
 * the signal before destroying the widget and clears both callbacks, and the destructor closes
 * too.
 */
#include "platform/desktop/x11/color_chooser_dialog.h"

#include <optional>
#include <utility>

namespace desktop::x11 {

ColorChooserDialog::~ColorChooserDialog() { close(); }

void ColorChooserDialog::show(const ColorChooserRequest& request, Picked picked, Closed closed) {
  picked_ = std::move(picked);
  closed_ = std::move(closed);
  // A second show while the dialog is open only retitles and recolours it. Its callbacks replace
  // the earlier ones, which then never run.
  if (dialog_ == nullptr) {
    dialog_ = gtk_color_chooser_dialog_new(request.title.c_str(), nullptr);
    gtk_window_set_keep_above(GTK_WINDOW(dialog_), TRUE);
    g_signal_connect(dialog_, "response", G_CALLBACK(&ColorChooserDialog::responded), this);
  } else {
    gtk_window_set_title(GTK_WINDOW(dialog_), request.title.c_str());
  }
  auto* chooser = GTK_COLOR_CHOOSER(dialog_);
  gtk_color_chooser_set_use_alpha(chooser, request.showsAlpha);
  const GdkRGBA color{request.color.red, request.color.green, request.color.blue,
                      request.showsAlpha ? request.color.alpha : 1.0};
  gtk_color_chooser_set_rgba(chooser, &color);
  // The editor straight away, as the person came to make a colour of their own.
  g_object_set(dialog_, "show-editor", TRUE, nullptr);
  gtk_window_present(GTK_WINDOW(dialog_));
}

void ColorChooserDialog::close() {
  if (dialog_ == nullptr) return;
  GtkWidget* dialog = std::exchange(dialog_, nullptr);
  // Disconnecting first keeps a response raised during destruction from reaching this object.
  g_signal_handlers_disconnect_by_data(dialog, this);
  gtk_widget_destroy(dialog);
  picked_ = nullptr;
  closed_ = nullptr;
}

void ColorChooserDialog::responded(GtkDialog* dialog, gint response, gpointer data) {
  auto& self = *static_cast<ColorChooserDialog*>(data);
  std::optional<ChooserColor> color;
  if (response == GTK_RESPONSE_OK) {
    GdkRGBA rgba;
    gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(dialog), &rgba);
    color = ChooserColor{rgba.red, rgba.green, rgba.blue, rgba.alpha};
  }
  // Taken before the dialog goes: what they run may show the chooser again.
  auto picked = std::move(self.picked_);
  auto closed = std::move(self.closed_);
  self.close();
  if (color && picked) picked(*color);
  if (closed) closed();
}

}  // namespace desktop::x11
