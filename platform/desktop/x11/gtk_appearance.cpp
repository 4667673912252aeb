/*
 * Reads the desktop's colour scheme and text scale, caches both, and calls the matching observers
 * when a later reading differs from the cached value. The colour scheme comes from the
 * org.gnome.desktop.interface color-scheme key, used only when that schema is installed and has
 * the key, and otherwise from GTK's dark-theme preference and theme name. GTK's setting
 * notifications and the GSettings change signal all lead to update(), which re-reads both values,
 * so a change to either setting also re-checks the other. Both kinds of observer draw tokens from
 * one counter, so removeObserver can erase a token from both maps without knowing its kind.
 */
#include "platform/desktop/x11/gtk_appearance.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace desktop::x11 {

namespace {

// Compares a lowercased copy, so "Theme-Dark", "theme:dark" and "theme_DARK" all count as dark;
// the name is taken by value so lowering it leaves the caller's string alone.
bool namesDarkTheme(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  return name.ends_with("-dark") || name.ends_with(":dark") || name.ends_with("_dark");
}

}  // namespace

// When there is no default GtkSettings, no GTK signals are connected, and the readers fall back to
// light and a scale of 1.
GtkAppearance::GtkAppearance() : settings_(gtk_settings_get_default()) {
  if (settings_ != nullptr) {
    for (const char* signal :
         {"notify::gtk-theme-name", "notify::gtk-application-prefer-dark-theme", "notify::gtk-xft-dpi"})
      handlers_.push_back(
          g_signal_connect(settings_, signal, G_CALLBACK(&GtkAppearance::settingChanged), this));
  }
  GSettingsSchemaSource* schemas = g_settings_schema_source_get_default();
  if (GSettingsSchema* schema =
          schemas ? g_settings_schema_source_lookup(schemas, "org.gnome.desktop.interface", TRUE) : nullptr) {
    // GSettings is made only when the installed schema has the key, so readScheme never reads a
    // key the schema lacks.
    if (g_settings_schema_has_key(schema, "color-scheme")) {
      interfaceSettings_ = g_settings_new("org.gnome.desktop.interface");
      interfaceHandler_ = g_signal_connect(interfaceSettings_, "changed::color-scheme",
                                           G_CALLBACK(&GtkAppearance::interfaceSettingChanged), this);
    }
    g_settings_schema_unref(schema);
  }
  scheme_ = readScheme();
  textScale_ = readTextScale();
}

GtkAppearance::~GtkAppearance() {
  for (gulong handler : handlers_) g_signal_handler_disconnect(settings_, handler);
  if (interfaceSettings_ != nullptr) {
    g_signal_handler_disconnect(interfaceSettings_, interfaceHandler_);
    g_object_unref(interfaceSettings_);
  }
}

// Tokens start at 1 and rise with every registration of either kind, so 0 is never handed out.
std::size_t GtkAppearance::addObserver(Observer observer) {
  observers_.emplace(nextToken_, std::move(observer));
  return nextToken_++;
}

// A token that is not registered, or was already removed, erases nothing.
void GtkAppearance::removeObserver(std::size_t token) {
  observers_.erase(token);
  textScaleObservers_.erase(token);
}

std::size_t GtkAppearance::addTextScaleObserver(TextScaleObserver observer) {
  textScaleObservers_.emplace(nextToken_, std::move(observer));
  return nextToken_++;
}

double GtkAppearance::readTextScale() const {
  if (settings_ == nullptr) return 1;
  gint dpi = -1;  // in 1024ths of a dot per inch; -1 for the default
  g_object_get(settings_, "gtk-xft-dpi", &dpi, nullptr);
  if (dpi <= 0) return 1;
  // Worked values: 98304 (96 × 1024) gives 1.0, and 147456 (144 dpi) gives 1.5.
  const double scale = static_cast<double>(dpi) / 1024.0 / 96.0;
  // A setting beyond reason (a damaged configuration) is not followed.
  return scale >= 0.5 && scale <= 4 ? scale : 1;
}

// A "prefer-dark" or "prefer-light" value decides the scheme at once; any other value, or an empty
// one, falls through to GTK's own settings.
ui::ColorScheme GtkAppearance::readScheme() const {
  if (interfaceSettings_ != nullptr) {
    gchar* preference = g_settings_get_string(interfaceSettings_, "color-scheme");
    const std::string value = preference != nullptr ? preference : "";
    g_free(preference);
    if (value == "prefer-dark") return ui::ColorScheme::dark;
    if (value == "prefer-light") return ui::ColorScheme::light;
  }
  if (settings_ == nullptr) return ui::ColorScheme::light;
  gboolean prefersDark = FALSE;
  gchar* themeName = nullptr;
  g_object_get(settings_, "gtk-application-prefer-dark-theme", &prefersDark, "gtk-theme-name", &themeName,
               nullptr);
  const bool isDarkTheme = themeName != nullptr && namesDarkTheme(themeName);
  g_free(themeName);
  return prefersDark || isDarkTheme ? ui::ColorScheme::dark : ui::ColorScheme::light;
}

// Each value notifies its own observers only when it differs from the cached one, so an unrelated
// setting change calls no one.
void GtkAppearance::update() {
  const auto scheme = readScheme();
  if (scheme != scheme_) {
    scheme_ = scheme;
    // A copy: an observer may add or remove observers.
    auto observers = observers_;
    for (auto& [token, observer] : observers)
      if (observer) observer(scheme);
  }
  const double scale = readTextScale();
  if (scale != textScale_) {
    textScale_ = scale;
    auto observers = textScaleObservers_;
    for (auto& [token, observer] : observers)
      if (observer) observer(scale);
  }
}

// Both callbacks ignore which property or key changed.
void GtkAppearance::settingChanged(GObject*, GParamSpec*, gpointer self) {
  static_cast<GtkAppearance*>(self)->update();
}

void GtkAppearance::interfaceSettingChanged(GSettings*, gchar*, gpointer self) {
  static_cast<GtkAppearance*>(self)->update();
}

}  // namespace desktop::x11
