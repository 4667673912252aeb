// Light or dark, as the desktop's setting says, followed while the program runs.
#pragma once

#include <gtk/gtk.h>

#include <cstddef>
#include <functional>
#include <map>

#include "platform/ui/color_scheme.h"

namespace desktop::x11 {

// Dark when the desktop prefers dark: the freedesktop colour-scheme setting (GNOME's
// org.gnome.desktop.interface color-scheme, where installed), GTK's dark-theme preference, or a GTK theme
// named as a dark one ("Adwaita-dark"). The text scale is the desktop's text-size setting, as the desktop
// hands it to GTK (its font resolution against the standard 96 dots per inch: GNOME's text scaling factor
// reaches GTK so). Main thread only; observers are called there when either changes.
class GtkAppearance {
 public:
  using Observer = std::function<void(ui::ColorScheme)>;
  using TextScaleObserver = std::function<void(double)>;

  GtkAppearance();
  ~GtkAppearance();
  GtkAppearance(const GtkAppearance&) = delete;
  GtkAppearance& operator=(const GtkAppearance&) = delete;

  ui::ColorScheme colorScheme() const { return scheme_; }
  double textScale() const { return textScale_; }
  std::size_t addObserver(Observer observer);
  void removeObserver(std::size_t token);
  std::size_t addTextScaleObserver(TextScaleObserver observer);

 private:
  static void settingChanged(GObject*, GParamSpec*, gpointer self);
  static void interfaceSettingChanged(GSettings*, gchar*, gpointer self);
  ui::ColorScheme readScheme() const;
  double readTextScale() const;
  void update();

  GtkSettings* settings_ = nullptr;
  GSettings* interfaceSettings_ = nullptr;
  std::vector<gulong> handlers_;
  gulong interfaceHandler_ = 0;
  ui::ColorScheme scheme_ = ui::ColorScheme::light;
  double textScale_ = 1;
  std::map<std::size_t, Observer> observers_;
  std::map<std::size_t, TextScaleObserver> textScaleObservers_;
  std::size_t nextToken_ = 1;
};

}  // namespace desktop::x11
