#include "platform/desktop/x11/x11_status_bar.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gio/gio.h>
#include <libayatana-appindicator/app-indicator.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/appkit/application.h"
#include "platform/desktop/x11/gtk_main_loop.h"
#include "platform/desktop/x11/screen_coordinates.h"
#include "platform/foundation/run_loop.h"

// GtkStatusIcon is GTK's XEmbed tray icon: deprecated for StatusNotifier items, and still what a tray
// without a StatusNotifier host (trayer, stalonetray, older panels) shows.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace desktop::x11 {

namespace {

bool sessionHasStatusNotifierWatcher() {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus == nullptr) return false;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", "org.kde.StatusNotifierWatcher"), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE,
      1000, nullptr, nullptr);
  gboolean hasOwner = FALSE;
  if (reply != nullptr) {
    g_variant_get(reply, "(b)", &hasOwner);
    g_variant_unref(reply);
  }
  g_object_unref(bus);
  return hasOwner;
}

// The colour a tray draws its icons' foreground in: the one the tray announces on its manager window
// (_NET_SYSTEM_TRAY_COLORS: foreground, error, warning and success, each as red, green and blue from 0 to
// 65535), else the theme's text colour.
GdkRGBA trayForeground() {
  GdkRGBA colour{0, 0, 0, 1};
  GdkDisplay* display = gdk_display_get_default();
  if (display != nullptr && GDK_IS_X11_DISPLAY(display)) {
    Display* xDisplay = gdk_x11_display_get_xdisplay(display);
    const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(xDisplay));
    const ::Window manager = XGetSelectionOwner(xDisplay, XInternAtom(xDisplay, selection.c_str(), False));
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    gdk_x11_display_error_trap_push(display);  // the tray may go while it is asked
    const bool isRead =
        manager != 0 &&
        XGetWindowProperty(xDisplay, manager, XInternAtom(xDisplay, "_NET_SYSTEM_TRAY_COLORS", False), 0, 12,
                           False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success;
    gdk_x11_display_error_trap_pop_ignored(display);
    const bool isAnnounced = isRead && data != nullptr && type == XA_CARDINAL && format == 32 && count == 12;
    if (isAnnounced) {
      const auto* values = reinterpret_cast<const unsigned long*>(data);
      colour = {values[0] / 65535.0, values[1] / 65535.0, values[2] / 65535.0, 1};
    }
    if (data != nullptr) XFree(data);
    if (isAnnounced) return colour;
  }
  GtkWidget* probe = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_style_context_get_color(gtk_widget_get_style_context(probe), GTK_STATE_FLAG_NORMAL, &colour);
  gtk_widget_destroy(probe);
  return colour;
}

// A template picture as the tray shows it: its shape (the picture's alpha) in the tray's foreground
// colour, drawn large enough for the tray to scale down to any icon size. Null when the file cannot be
// read.
GdkPixbuf* templatePixbuf(const std::filesystem::path& path) {
  constexpr int kDrawnSize = 64;
  GdkPixbuf* drawn = gdk_pixbuf_new_from_file_at_size(path.c_str(), kDrawnSize, kDrawnSize, nullptr);
  if (drawn == nullptr) return nullptr;
  GdkPixbuf* pixbuf = gdk_pixbuf_add_alpha(drawn, FALSE, 0, 0, 0);
  g_object_unref(drawn);
  const GdkRGBA colour = trayForeground();
  const auto channel = [](double value) {
    return static_cast<guchar>(std::lround(std::clamp(value, 0.0, 1.0) * 255));
  };
  const guchar red = channel(colour.red), green = channel(colour.green), blue = channel(colour.blue);
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  for (int y = 0; y < gdk_pixbuf_get_height(pixbuf); ++y) {
    for (int x = 0; x < gdk_pixbuf_get_width(pixbuf); ++x) {
      guchar* pixel = pixels + y * stride + x * 4;
      pixel[0] = red;
      pixel[1] = green;
      pixel[2] = blue;
    }
  }
  return pixbuf;
}

// The name under which a StatusNotifier host finds a template picture: hosts draw an icon whose name ends
// in "-symbolic" in the panel's own colour. The folder given to the host holds it under that name, beside
// the copies of the program's other template pictures; empty when the folder cannot be made.
std::filesystem::path symbolicIconFile(const std::filesystem::path& path) {
  const auto folder = std::filesystem::path(g_get_user_runtime_dir()) / "quillo-status-icons";
  const auto file = folder / (path.stem().string() + "-symbolic" + path.extension().string());
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  std::filesystem::remove(file, error);
  std::filesystem::copy_file(path, file, error);
  return error ? std::filesystem::path() : file;
}

// Where the tray holding the icon stands on the display: the top-level window the icon's window is embedded
// in. Empty when it cannot be asked.
GdkRectangle trayArea(GtkStatusIcon* icon) {
  GdkRectangle area{0, 0, 0, 0};
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return area;
  Display* xDisplay = gdk_x11_display_get_xdisplay(display);
  gdk_x11_display_error_trap_push(display);  // the tray may go while it is asked
  ::Window window = gtk_status_icon_get_x11_window_id(icon);
  for (;;) {
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (window == 0 || !XQueryTree(xDisplay, window, &root, &parent, &children, &count)) {
      window = 0;
      break;
    }
    if (children != nullptr) XFree(children);
    if (parent == root) break;
    window = parent;
  }
  XWindowAttributes attributes;
  if (window != 0 && XGetWindowAttributes(xDisplay, window, &attributes)) {
    area = {attributes.x, attributes.y, attributes.width, attributes.height};
  }
  gdk_x11_display_error_trap_pop_ignored(display);
  return area;
}

// The edge of its monitor that a tray holding an icon at `area` (display pixels) runs along: a tray lying
// along the screen (as it says, or as its window is longer than high) runs along the nearer of the
// monitor's top and bottom, one standing upright along the nearer of its left and right.
ScreenEdge barEdge(const GdkRectangle& area, GtkOrientation orientation, const GdkRectangle& tray) {
  GdkRectangle monitorArea{0, 0, 0, 0};
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = display != nullptr ? gdk_display_get_monitor_at_point(
                                                 display, area.x + area.width / 2, area.y + area.height / 2)
                                           : nullptr;
  if (monitor != nullptr) gdk_monitor_get_geometry(monitor, &monitorArea);
  const bool isUpright = orientation == GTK_ORIENTATION_VERTICAL || tray.height > tray.width;
  if (!isUpright) {
    const int above = area.y - monitorArea.y;
    const int below = monitorArea.y + monitorArea.height - (area.y + area.height);
    return below < above ? ScreenEdge::bottom : ScreenEdge::top;
  }
  const int before = area.x - monitorArea.x;
  const int after = monitorArea.x + monitorArea.width - (area.x + area.width);
  return after < before ? ScreenEdge::right : ScreenEdge::left;
}

}  // namespace

struct X11StatusBar::Shown {
  ClickHandler onClick;
  GtkStatusIcon* icon = nullptr;
  AppIndicator* indicator = nullptr;
  GtkWidget* menu = nullptr;

  ~Shown() {
    letIconGo();
    if (indicator != nullptr) {
      app_indicator_set_status(indicator, APP_INDICATOR_STATUS_PASSIVE);
      g_object_unref(indicator);
    }
    if (menu != nullptr) {
      gtk_widget_destroy(menu);
      g_object_unref(menu);
    }
  }

  void click() const {
    if (onClick) onClick();
  }

  // The tray icon is made when the item has a picture to show and let go when it has none, never hidden
  // and shown again: GTK's tray icon, hidden before the tray has answered its first placement, counts that
  // placement again when it is shown anew, and its window's map then fails GDK's freeze count with a
  // critical warning.
  void makeIcon(const StatusItemImage& image) {
    icon = gtk_status_icon_new();
    setIconImage(image);
    g_signal_connect_swapped(icon, "activate", G_CALLBACK(+[](Shown* item) { item->click(); }), this);
    g_signal_connect(icon, "popup-menu", G_CALLBACK(+[](GtkStatusIcon*, guint, guint, gpointer data) {
                       gtk_menu_popup_at_pointer(GTK_MENU(static_cast<Shown*>(data)->menu), nullptr);
                     }),
                     this);
  }
  // A template picture is drawn in the tray's foreground colour, light on a dark tray and dark on a light
  // one; any other as it is.
  void setIconImage(const StatusItemImage& image) {
    GdkPixbuf* tinted = image.isTemplate ? templatePixbuf(image.path) : nullptr;
    if (tinted != nullptr) {
      gtk_status_icon_set_from_pixbuf(icon, tinted);
      g_object_unref(tinted);
    } else {
      gtk_status_icon_set_from_file(icon, image.path.c_str());
    }
  }
  void letIconGo() {
    if (icon == nullptr) return;
    g_signal_handlers_disconnect_by_data(icon, this);
    gtk_status_icon_set_visible(icon, FALSE);
    g_object_unref(icon);
    icon = nullptr;
  }
};

X11StatusBar::X11StatusBar(foundation::Rect mainScreenFrame)
    : kind_(sessionHasStatusNotifierWatcher() ? Kind::statusNotifier : Kind::trayIcon) {
  records_.setScreenFrame(mainScreenFrame);
}

X11StatusBar::~X11StatusBar() { shown_.clear(); }

std::uint64_t X11StatusBar::addItem(double width, ClickHandler onClick) {
  const auto number = records_.addItem(width, onClick);
  onMainThread([&] {
    auto shown = std::make_unique<Shown>();
    shown->onClick = std::move(onClick);
    auto* item = shown.get();
    // The menu: what a StatusNotifier host shows on a click, and a tray icon on the secondary button.
    shown->menu = gtk_menu_new();
    g_object_ref_sink(shown->menu);
    GtkWidget* open = gtk_menu_item_new_with_label("Open");
    g_signal_connect_swapped(open, "activate", G_CALLBACK(+[](Shown* item) { item->click(); }), item);
    GtkWidget* quit = gtk_menu_item_new_with_label("Quit");
    g_signal_connect(quit, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer) {
                       foundation::RunLoop::main().async([] { appkit::Application::shared().terminate(); });
                     }),
                     nullptr);
    // The application's main window comes to the front, opened anew when it was closed; an application
    // without one is reopened as when it is started again.
    GtkWidget* reopen = gtk_menu_item_new_with_label(kReopenEntry);
    g_signal_connect(reopen, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer) {
                       foundation::RunLoop::main().async([] {
                         auto& application = appkit::Application::shared();
                         if (!application.sendAction(appkit::Application::kShowMainWindowAction))
                           application.reopen();
                       });
                     }),
                     nullptr);
    gtk_menu_shell_append(GTK_MENU_SHELL(shown->menu), open);
    gtk_menu_shell_append(GTK_MENU_SHELL(shown->menu), reopen);
    gtk_menu_shell_append(GTK_MENU_SHELL(shown->menu), gtk_separator_menu_item_new());
    gtk_menu_shell_append(GTK_MENU_SHELL(shown->menu), quit);
    gtk_widget_show_all(shown->menu);
    if (kind_ == Kind::statusNotifier) {
      const std::string identifier =
          std::string(g_get_prgname() ? g_get_prgname() : "quillo") + "-" + std::to_string(number);
      shown->indicator = app_indicator_new(identifier.c_str(), "", APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
      app_indicator_set_menu(shown->indicator, GTK_MENU(shown->menu));
      app_indicator_set_secondary_activate_target(shown->indicator, open);
    }
    shown_[number] = std::move(shown);
  });
  return number;
}

void X11StatusBar::removeItem(std::uint64_t number) {
  records_.removeItem(number);
  onMainThread([&] { shown_.erase(number); });
}

void X11StatusBar::setWidth(std::uint64_t number, double width) { records_.setWidth(number, width); }

void X11StatusBar::setImage(std::uint64_t number, std::optional<StatusItemImage> image) {
  records_.setImage(number, image);
  show(number);
}

void X11StatusBar::setToolTip(std::uint64_t number, std::optional<std::string> toolTip) {
  records_.setToolTip(number, toolTip);
  show(number);
}

void X11StatusBar::show(std::uint64_t number) {
  const auto record = records_.item(number);
  if (!record) return;
  onMainThread([&] {
    auto found = shown_.find(number);
    if (found == shown_.end()) return;
    auto& shown = *found->second;
    const bool hasImage = record->image && !record->image->path.empty();
    if (kind_ == Kind::trayIcon) {
      if (!hasImage) return shown.letIconGo();
      if (shown.icon == nullptr)
        shown.makeIcon(*record->image);
      else
        shown.setIconImage(*record->image);
      gtk_status_icon_set_tooltip_text(shown.icon, record->toolTip ? record->toolTip->c_str() : nullptr);
    } else if (shown.indicator != nullptr) {
      if (hasImage) {
        // A StatusNotifier host finds the picture by name in a folder of icons.
        std::filesystem::path file = record->image->path;
        if (record->image->isTemplate) {
          if (auto symbolic = symbolicIconFile(file); !symbolic.empty()) file = symbolic;
        }
        app_indicator_set_icon_theme_path(shown.indicator, file.parent_path().c_str());
        app_indicator_set_icon_full(shown.indicator, file.stem().c_str(),
                                    record->toolTip ? record->toolTip->c_str() : "");
      }
      app_indicator_set_title(shown.indicator, record->toolTip ? record->toolTip->c_str() : "");
      app_indicator_set_status(shown.indicator,
                               hasImage ? APP_INDICATOR_STATUS_ACTIVE : APP_INDICATOR_STATUS_PASSIVE);
    }
  });
}

std::optional<StatusItemRecord> X11StatusBar::item(std::uint64_t number) const {
  auto record = records_.item(number);
  if (!record) return record;
  onMainThread([&] {
    GtkStatusIcon* icon = trayIcon(number);
    GdkRectangle area;
    GtkOrientation orientation = GTK_ORIENTATION_HORIZONTAL;
    if (icon == nullptr || !gtk_status_icon_is_embedded(icon) ||
        !gtk_status_icon_get_geometry(icon, nullptr, &area, &orientation))
      return;
    // The tray says where the icon is: the popover opens by it.
    record->frame = globalFrame(area);
    record->barEdge = barEdge(area, orientation, trayArea(icon));
  });
  return record;
}

GtkWidget* X11StatusBar::menu(std::uint64_t number) const {
  auto found = shown_.find(number);
  return found == shown_.end() ? nullptr : found->second->menu;
}

GtkStatusIcon* X11StatusBar::trayIcon(std::uint64_t number) const {
  auto found = shown_.find(number);
  return found == shown_.end() ? nullptr : found->second->icon;
}

}  // namespace desktop::x11

G_GNUC_END_IGNORE_DEPRECATIONS
