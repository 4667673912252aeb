#include "platform/desktop/x11/gtk_window.h"

#include <X11/extensions/XInput2.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/appkit/event_dispatch.h"
#include "platform/appkit/menu_window.h"
#include "platform/appkit/panel.h"
#include "platform/appkit/popover.h"
#include "platform/appkit/responder.h"
#include "platform/appkit/styled_window.h"
#include "platform/appkit/text_input_client.h"
#include "platform/desktop/desktop_choice.h"
#include "platform/desktop/hot_key_path.h"
#include "platform/desktop/x11/keys.h"
#include "platform/desktop/x11/screen_coordinates.h"
#include "platform/foundation/run_loop.h"
#include "platform/render/renderer.h"
#include "platform/ui/hosting.h"
#include "platform/ui/text_scale.h"

namespace desktop::x11 {

namespace {

using appkit::EventType;
using appkit::StyledWindow;

foundation::Point locationOf(double x, double y) { return foundation::Point{x, y}; }

// The presenter of a GTK window, kept on the window.
constexpr const char* kPresenterKey = "quillo-window-presenter";

}  // namespace

bool WindowChrome::isUnderWaylandCompositor() {
  static const bool isUnder = isWaylandSession(processEnvironment());
  return isUnder;
}

WindowChrome WindowChrome::of(const appkit::Window& window) {
  WindowChrome chrome;
  chrome.acceptsFocus = window.canBecomeKeyWindow();
  const auto* styled = dynamic_cast<const StyledWindow*>(&window);
  if (styled == nullptr) return chrome;
  const auto mask = styled->styleMask();
  // A titled window whose content fills its transparent title bar, the title hidden, draws that bar
  // itself: nothing of the window manager's belongs there.
  const bool drawsOwnTitlebar = (mask & StyledWindow::StyleMask::fullSizeContentView) != 0 &&
                                styled->titlebarAppearsTransparent() &&
                                styled->titleVisibility() == StyledWindow::TitleVisibility::hidden;
  chrome.isTitled = (mask & StyledWindow::StyleMask::titled) != 0 && !drawsOwnTitlebar;
  chrome.isResizable = (mask & StyledWindow::StyleMask::resizable) != 0;
  // The window manager has one layer above the normal windows for every level above theirs; among the
  // windows there, the one shown last stands in front (the popover over the sidebar's button).
  chrome.keepsAbove = styled->level() > StyledWindow::Level::normal;
  chrome.isSticky = (styled->collectionBehavior() & StyledWindow::CollectionBehavior::canJoinAllSpaces) != 0;
  chrome.ignoresMouseEvents = styled->ignoresMouseEvents();
  // A panel that does not activate its application yet may become key takes the keys without the focus:
  // the window manager would make a focused window the active one.
  // Under a Wayland compositor, though, the keyboard reaches this program's X server (XWayland) only while
  // one of its windows has the compositor's focus, so a held keyboard would get no keys while the person
  // works in another program: there such a panel takes the focus, as other windows do.
  chrome.takesKeysWithoutActivating = chrome.acceptsFocus &&
                                      (mask & StyledWindow::StyleMask::nonactivatingPanel) != 0 &&
                                      dynamic_cast<const appkit::Panel*>(&window) != nullptr &&
                                      !isUnderWaylandCompositor();
  if (chrome.takesKeysWithoutActivating) chrome.acceptsFocus = false;
  // Panels stand beside the application's windows; they are not windows of their own to switch to.
  chrome.skipsTaskbar =
      !chrome.isTitled ||
      (mask & (StyledWindow::StyleMask::utilityWindow | StyledWindow::StyleMask::nonactivatingPanel)) != 0;
  // Only what closes at a press anywhere else (menus, popovers) holds the pointer and the keyboard; a
  // window that merely stands high (the sidebar, a floating panel) leaves them to the person.
  chrome.isPopUp = (mask & StyledWindow::StyleMask::titled) == 0 &&
                   styled->level() >= StyledWindow::Level::popUpMenu &&
                   (dynamic_cast<const appkit::MenuWindow*>(&window) != nullptr ||
                    dynamic_cast<const appkit::PopoverWindow*>(&window) != nullptr);
  return chrome;
}

GtkWindowPresenter::GtkWindowPresenter(std::shared_ptr<appkit::Window> window) : window_(std::move(window)) {
  gtkWindow_ = gtk_window_new(WindowChrome::of(*window_).isPopUp ? GTK_WINDOW_POPUP : GTK_WINDOW_TOPLEVEL);
  g_object_ref_sink(gtkWindow_);
  // A place given to the window is where its content goes, as the window's frame says, and the places
  // the window manager reports are those of the content too: with the usual gravity, the window manager
  // would put its title bar there and the content below it, one title bar lower at each showing.
  gtk_window_set_gravity(GTK_WINDOW(gtkWindow_), GDK_GRAVITY_STATIC);
  g_object_set_data(G_OBJECT(gtkWindow_), kPresenterKey, this);
  area_ = WindowAccessibility::makeCanvas();
  gtk_widget_set_can_focus(area_, TRUE);
  accessibility_ = std::make_unique<WindowAccessibility>(area_, window_);
  accessibility_->setViewsChangedObserver([this] { setNeedsDisplay(); });
  gtk_widget_add_events(area_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                   GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK | GDK_KEY_PRESS_MASK |
                                   GDK_KEY_RELEASE_MASK | GDK_FOCUS_CHANGE_MASK | GDK_SCROLL_MASK |
                                   GDK_SMOOTH_SCROLL_MASK);
  GtkWidget* overlay = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(overlay), area_);
  childLayer_ = gtk_fixed_new();
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay), childLayer_);
  gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(overlay), childLayer_, TRUE);
  gtk_container_add(GTK_CONTAINER(gtkWindow_), overlay);
  g_signal_connect(area_, "draw", G_CALLBACK(&GtkWindowPresenter::drawn), this);
  g_signal_connect(area_, "button-press-event", G_CALLBACK(&GtkWindowPresenter::buttonEvent), this);
  g_signal_connect(area_, "button-release-event", G_CALLBACK(&GtkWindowPresenter::buttonEvent), this);
  g_signal_connect(area_, "motion-notify-event", G_CALLBACK(&GtkWindowPresenter::motionEvent), this);
  g_signal_connect(area_, "scroll-event", G_CALLBACK(&GtkWindowPresenter::scrollEvent), this);
  g_signal_connect(area_, "enter-notify-event", G_CALLBACK(&GtkWindowPresenter::crossingEvent), this);
  g_signal_connect(area_, "leave-notify-event", G_CALLBACK(&GtkWindowPresenter::crossingEvent), this);
  g_signal_connect(gtkWindow_, "key-press-event", G_CALLBACK(&GtkWindowPresenter::keyEvent), this);
  g_signal_connect(gtkWindow_, "key-release-event", G_CALLBACK(&GtkWindowPresenter::keyEvent), this);
  g_signal_connect(gtkWindow_, "focus-in-event", G_CALLBACK(&GtkWindowPresenter::focusEvent), this);
  g_signal_connect(gtkWindow_, "focus-out-event", G_CALLBACK(&GtkWindowPresenter::focusEvent), this);
  g_signal_connect(gtkWindow_, "configure-event", G_CALLBACK(&GtkWindowPresenter::configured), this);
  g_signal_connect(gtkWindow_, "delete-event", G_CALLBACK(&GtkWindowPresenter::deleted), this);
  g_signal_connect(area_, "grab-broken-event", G_CALLBACK(&GtkWindowPresenter::grabBroken), this);
  g_signal_connect(gtkWindow_, "grab-broken-event", G_CALLBACK(&GtkWindowPresenter::keyboardGrabBroken),
                   this);
  g_signal_connect(gtkWindow_, "map-event", G_CALLBACK(&GtkWindowPresenter::mapped), this);
  inputMethod_ = gtk_im_multicontext_new();
  g_signal_connect(inputMethod_, "commit", G_CALLBACK(&GtkWindowPresenter::committed), this);
  g_signal_connect(inputMethod_, "preedit-changed", G_CALLBACK(&GtkWindowPresenter::preeditChanged), this);
  // XInput 2 focus events name no GDK window before GDK translates them, so only a filter of all events
  // sees them.
  gdk_window_add_filter(nullptr, &GtkWindowPresenter::filterGrabFocusChange, this);
  updateChrome();
}

GtkWindowPresenter::~GtkWindowPresenter() {
  if (animationTick_ != 0) gtk_widget_remove_tick_callback(area_, animationTick_);
  wantsHeldKeyboard_ = false;
  letGoOfKeyboard();
  updateKeyboardGrab(false);
  releaseInput();
  gdk_window_remove_filter(nullptr, &GtkWindowPresenter::filterGrabFocusChange, this);
  g_signal_handlers_disconnect_by_data(inputMethod_, this);
  gtk_im_context_set_client_window(inputMethod_, nullptr);
  g_object_unref(inputMethod_);
  if (pendingPress_ != nullptr) gdk_event_free(reinterpret_cast<GdkEvent*>(pendingPress_));
  g_object_set_data(G_OBJECT(gtkWindow_), kPresenterKey, nullptr);
  g_signal_handlers_disconnect_by_data(gtkWindow_, this);
  g_signal_handlers_disconnect_by_data(area_, this);
  accessibility_.reset();
  GList* lent = gtk_container_get_children(GTK_CONTAINER(childLayer_));
  for (GList* item = lent; item != nullptr; item = item->next)
    gtk_container_remove(GTK_CONTAINER(childLayer_), GTK_WIDGET(item->data));
  g_list_free(lent);
  gtk_widget_destroy(gtkWindow_);
  g_object_unref(gtkWindow_);
}

void GtkWindowPresenter::updateChrome() {
  const auto chrome = WindowChrome::of(*window_);
  auto* gtkWindow = GTK_WINDOW(gtkWindow_);
  gtk_window_set_title(gtkWindow, window_->title().c_str());
  gtk_window_set_decorated(gtkWindow, chrome.isTitled);
  gtk_window_set_resizable(gtkWindow, chrome.isResizable);
  gtk_window_set_keep_above(gtkWindow, chrome.keepsAbove);
  if (chrome.isSticky)
    gtk_window_stick(gtkWindow);
  else
    gtk_window_unstick(gtkWindow);
  gtk_window_set_accept_focus(gtkWindow, chrome.acceptsFocus);
  gtk_window_set_skip_taskbar_hint(gtkWindow, chrome.skipsTaskbar);
  gtk_window_set_skip_pager_hint(gtkWindow, chrome.skipsTaskbar);
  if (!chrome.isTitled) {
    gtk_window_set_type_hint(gtkWindow,
                             chrome.isPopUp ? GDK_WINDOW_TYPE_HINT_POPUP_MENU : GDK_WINDOW_TYPE_HINT_UTILITY);
  }
  hasAppliedShape_ = false;
  updateShapes();
}

void GtkWindowPresenter::updateShapes() {
  GdkWindow* surface = gtk_widget_get_window(gtkWindow_);
  if (surface == nullptr) return;
  const bool ignoresMouse = WindowChrome::of(*window_).ignoresMouseEvents;
  const auto* styled = dynamic_cast<const StyledWindow*>(window_.get());
  auto shape = styled != nullptr ? styled->clickRegion() : std::nullopt;
  if (hasAppliedShape_ && shape == appliedShape_ && ignoresMouse == appliedIgnoresMouse_) return;
  hasAppliedShape_ = true;
  appliedShape_ = shape;
  appliedIgnoresMouse_ = ignoresMouse;
  cairo_region_t* region = nullptr;
  if (shape) {
    region = cairo_region_create();
    for (const auto& rect : *shape) {
      const int left = static_cast<int>(std::floor(rect.minX()));
      const int top = static_cast<int>(std::floor(rect.minY()));
      const cairo_rectangle_int_t area{left, top, static_cast<int>(std::ceil(rect.maxX())) - left,
                                       static_cast<int>(std::ceil(rect.maxY())) - top};
      cairo_region_union_rectangle(region, &area);
    }
  }
  gdk_window_shape_combine_region(surface, region, 0, 0);
  if (ignoresMouse) {
    // An empty input shape: every click goes to the window below.
    cairo_region_t* nothing = cairo_region_create();
    gdk_window_input_shape_combine_region(surface, nothing, 0, 0);
    cairo_region_destroy(nothing);
  } else {
    gdk_window_input_shape_combine_region(surface, region, 0, 0);
  }
  if (region != nullptr) cairo_region_destroy(region);
}

void GtkWindowPresenter::setFrame(foundation::Rect frame) {
  if (frame == shownFrame_) return;
  shownFrame_ = frame;
  const int width = std::max(1, static_cast<int>(std::lround(frame.size.width)));
  const int height = std::max(1, static_cast<int>(std::lround(frame.size.height)));
  gtk_widget_set_size_request(area_, width, height);
  gtk_window_resize(GTK_WINDOW(gtkWindow_), width, height);
  const int top = mainScreenBottom() - static_cast<int>(std::lround(frame.origin.y)) - height;
  gtk_window_move(GTK_WINDOW(gtkWindow_), static_cast<int>(std::lround(frame.origin.x)), top);
}

void GtkWindowPresenter::show(bool makeKey) {
  setFrame(window_->frame());
  // Under a compositor a window that lets clicks through gets an alpha channel, so its clear parts (the
  // rounded corners within its shape) show what lies beneath; the visual must be chosen before the window
  // is made on the server.
  const auto* styled = dynamic_cast<const StyledWindow*>(window_.get());
  if (styled != nullptr && styled->letsClicksThrough() && !gtk_widget_get_realized(gtkWindow_)) {
    GdkScreen* screen = gtk_widget_get_screen(gtkWindow_);
    GdkVisual* rgba = gdk_screen_get_rgba_visual(screen);
    if (rgba != nullptr && gdk_screen_is_composited(screen)) {
      gtk_widget_set_visual(gtkWindow_, rgba);
      gtk_widget_set_app_paintable(gtkWindow_, TRUE);
    }
  }
  // A window that lets clicks through where it draws nothing (the sidebar over the whole screen) takes
  // the focus only when the person clicks into what it draws, never by being shown.
  const auto chrome = WindowChrome::of(*window_);
  const bool takesFocus =
      makeKey && chrome.acceptsFocus && (chrome.isPopUp || styled == nullptr || !styled->letsClicksThrough());
  const bool holdsKeys = makeKey && chrome.takesKeysWithoutActivating;
  gtk_window_set_focus_on_map(GTK_WINDOW(gtkWindow_), takesFocus);
  // The shapes are the window's before it is mapped: a window that is clear but for a part of it (the
  // sidebar's overlay over the whole screen) never catches, not even for a moment after it appears, the
  // clicks meant for the windows below, and a window manager framing such a window finds its shape at once.
  const bool isMapped = gtk_widget_get_mapped(gtkWindow_);
  gtk_widget_realize(gtkWindow_);
  // The window manager gives a window the focus as it maps it only when its user time is newer than that
  // of the window with the focus.
  if (takesFocus && !isMapped)
    gdk_x11_window_set_user_time(gtk_widget_get_window(gtkWindow_), focusRequestTime());
  updateChrome();  // the input shape needs the realised window
  gtk_widget_show_all(gtkWindow_);
  gtk_im_context_set_client_window(inputMethod_, gtk_widget_get_window(area_));
  applyPointerShape();
  if (takesFocus) {
    noteKeyGivenAt(focusRequestTime());
    gtk_window_present_with_time(GTK_WINDOW(gtkWindow_), focusRequestTime());
    gtk_widget_grab_focus(area_);
    window_->makeKeyWindow();
  } else if (holdsKeys) {
    wantsHeldKeyboard_ = true;
    noteKeyGivenAt(focusRequestTime());
    holdKeyboard();
  } else if (makeKey) {
    // The application makes the window key once it is shown; the keyboard stays where it is, and so does
    // key status: with the window that has the focus, or none of ours.
    foundation::RunLoop::main().async([weak = std::weak_ptr<appkit::Window>(window_)] {
      auto window = weak.lock();
      if (!window || !window->isKeyWindow()) return;
      if (auto focused = focusedWindowOtherThan(*window))
        focused->makeKeyWindow();
      else
        window->resignKeyWindow();
    });
  }
  if (chrome.isPopUp) grabInput();
}

std::shared_ptr<appkit::Window> GtkWindowPresenter::focusedWindowOtherThan(const appkit::Window& window) {
  std::shared_ptr<appkit::Window> focused;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* item = toplevels; item != nullptr; item = item->next) {
    auto* shown = static_cast<GtkWindowPresenter*>(g_object_get_data(G_OBJECT(item->data), kPresenterKey));
    if (shown != nullptr && shown->window_.get() != &window && gtk_window_is_active(GTK_WINDOW(item->data)))
      focused = shown->window_;
  }
  g_list_free(toplevels);
  return focused;
}

// An active grab of the keyboard moves no focus: the X server keeps the input focus, and the window
// manager its active window, where they were, and sends every key here. (Taking the focus instead, even
// without the window manager's help, makes the window manager follow it: it names the focused window
// active, or none when that window is not one it manages.) While the keyboard is held, the hot keys other
// programs and this one hold as passive grabs cannot fire; this program's own are given their keys (see
// setHeldKeyObserver).
void GtkWindowPresenter::holdKeyboard() {
  if (!wantsHeldKeyboard_ || isHoldingKeyboard_) return;
  GdkWindow* surface = gtk_widget_get_window(gtkWindow_);
  // Only a viewable window can take the keyboard: one the window manager has not mapped yet takes it once
  // mapped.
  if (surface == nullptr || !gdk_window_is_viewable(surface)) return;
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(gtkWindow_));
  if (seat == nullptr || gdk_seat_grab(seat, surface, GDK_SEAT_CAPABILITY_KEYBOARD, FALSE, nullptr, nullptr,
                                       nullptr, nullptr) != GDK_GRAB_SUCCESS)
    return;
  isHoldingKeyboard_ = true;
  gtk_widget_grab_focus(area_);
  gtk_im_context_focus_in(inputMethod_);
  window_->makeKeyWindow();
  setNeedsDisplay();
}

void GtkWindowPresenter::letGoOfKeyboard() {
  if (!isHoldingKeyboard_) return;
  isHoldingKeyboard_ = false;
  GdkDisplay* display = gtk_widget_get_display(gtkWindow_);
  if (GdkSeat* seat = gdk_display_get_default_seat(display)) gdk_seat_ungrab(seat);
  gtk_im_context_focus_out(inputMethod_);
  takeKeysOfEndedHold(gdk_x11_display_get_xdisplay(display));
}

// Keys pressed before the X server let go of the keyboard came here all the same, though the window is
// done with them (it is closing, or the person went elsewhere): the hot keys among them are given on, so
// that a hot key pressed just after the one that closed the window is not lost; the others are dropped.
// The round trip brings every such key into the queue; only this window held the keyboard then.
void GtkWindowPresenter::takeKeysOfEndedHold(Display* display) {
  XSync(display, False);
  int opcode = 0, firstEvent = 0, firstError = 0;
  if (!XQueryExtension(display, "XInputExtension", &opcode, &firstEvent, &firstError)) return;
  XEvent event;
  while (XCheckIfEvent(
      display, &event,
      [](Display*, XEvent* queued, XPointer argument) -> Bool {
        return queued->type == GenericEvent &&
               queued->xcookie.extension == *reinterpret_cast<int*>(argument) &&
               (queued->xcookie.evtype == XI_KeyPress || queued->xcookie.evtype == XI_KeyRelease);
      },
      reinterpret_cast<XPointer>(&opcode))) {
    if (!XGetEventData(display, &event.xcookie)) continue;
    const auto* key = static_cast<const XIDeviceEvent*>(event.xcookie.data);
    if (heldKeyObserver_ && key->event == xWindow())
      heldKeyObserver_(static_cast<unsigned int>(key->detail), static_cast<unsigned int>(key->mods.effective),
                       event.xcookie.evtype == XI_KeyPress);
    XFreeEventData(display, &event.xcookie);
  }
}

void GtkWindowPresenter::stopHoldingKeyboard() {
  wantsHeldKeyboard_ = false;
  letGoOfKeyboard();
  setNeedsDisplay();
  if (focusLossObserver_) focusLossObserver_();
  // Key status goes back to the window of ours that kept the focus meanwhile, if any. Last: losing it may
  // close the window.
  const auto window = window_;
  if (!window->isKeyWindow()) return;
  if (auto focused = focusedWindowOtherThan(*window))
    focused->makeKeyWindow();
  else
    window->resignKeyWindow();
}

void GtkWindowPresenter::resumeHeldKeyboards() {
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* item = toplevels; item != nullptr; item = item->next) {
    auto* shown = static_cast<GtkWindowPresenter*>(g_object_get_data(G_OBJECT(item->data), kPresenterKey));
    if (shown == nullptr) continue;
    shown->holdKeyboard();
    if (shown->isGrabLent_ && shown->isShown()) {
      shown->isGrabLent_ = false;
      shown->grabInput();
    }
  }
  g_list_free(toplevels);
}

void GtkWindowPresenter::pointerPressedAt(foundation::Point displayLocation) {
  if (!wantsHeldKeyboard_) return;
  GdkWindow* surface = gtk_widget_get_window(gtkWindow_);
  if (surface == nullptr) return;
  int x = 0, y = 0;
  gdk_window_get_origin(surface, &x, &y);
  const foundation::Rect shown(x, y, gdk_window_get_width(surface), gdk_window_get_height(surface));
  if (shown.contains(displayLocation)) return;
  // A press on a menu open over the window chooses from it; the menu reads its keys from the key window.
  const foundation::Point global{displayLocation.x, mainScreenBottom() - displayLocation.y};
  if (auto menu = appkit::MenuWindow::current(); menu && menu->frame().contains(global)) return;
  stopHoldingKeyboard();
}

gboolean GtkWindowPresenter::animationTick(GtkWidget*, GdkFrameClock*, gpointer data) {
  auto& self = *static_cast<GtkWindowPresenter*>(data);
  if (!render::hasRunningAnimations(*self.window_)) {
    self.animationTick_ = 0;
    return G_SOURCE_REMOVE;
  }
  gtk_widget_queue_draw(self.area_);
  return G_SOURCE_CONTINUE;
}

gboolean GtkWindowPresenter::mapped(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<GtkWindowPresenter*>(data)->holdKeyboard();
  return FALSE;
}

guint32& GtkWindowPresenter::lastKeyGivenTime() {
  static guint32 time = 0;
  return time;
}

void GtkWindowPresenter::noteKeyGivenAt(guint32 time) {
  if (time != GDK_CURRENT_TIME) lastKeyGivenTime() = time;
}

gboolean GtkWindowPresenter::keyboardGrabBroken(GtkWidget*, GdkEventGrabBroken* event, gpointer data) {
  auto& self = *static_cast<GtkWindowPresenter*>(data);
  if (!self.isHoldingKeyboard_) return FALSE;
  self.isHoldingKeyboard_ = false;
  // A pop-up of this program (a menu opened from the window) took the keyboard over and gives it back when
  // it closes; another program's grab means the person went there.
  gpointer owner = nullptr;
  if (event->grab_window != nullptr) gdk_window_get_user_data(event->grab_window, &owner);
  if (owner == nullptr) self.stopHoldingKeyboard();
  return FALSE;
}

guint32 GtkWindowPresenter::focusRequestTime() const {
  // Shown by the program's own doing (a global hot key, a timer) there is no event of this window to
  // date the request with; the window manager would take an undated request for one the person did not
  // make and leave the focus where it is. The X server's time now is the time of that doing.
  const guint32 time = gtk_get_current_event_time();
  if (time != GDK_CURRENT_TIME) return time;
  GdkWindow* surface = gtk_widget_get_window(gtkWindow_);
  return surface != nullptr ? gdk_x11_get_server_time(surface) : GDK_CURRENT_TIME;
}

void GtkWindowPresenter::grabInput() {
  if (hasGrab_) return;
  GdkWindow* surface = gtk_widget_get_window(area_);
  if (surface == nullptr) return;
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(area_));
  // The window is mapped already (no window manager stands between a pop-up and the server), so the grab
  // can be taken at once; without it (another program holds a grab) the menu still works, and closes when
  // the application loses the keyboard.
  hasGrab_ = gdk_seat_grab(seat, surface, GDK_SEAT_CAPABILITY_ALL, TRUE, nullptr, nullptr, nullptr,
                           nullptr) == GDK_GRAB_SUCCESS;
}

void GtkWindowPresenter::releaseInput() {
  if (!hasGrab_) return;
  hasGrab_ = false;
  gdk_seat_ungrab(gdk_display_get_default_seat(gtk_widget_get_display(area_)));
  resumeHeldKeyboards();
}

gboolean GtkWindowPresenter::grabBroken(GtkWidget*, GdkEventGrabBroken* event, gpointer data) {
  // Another program took the pointer or the keyboard: the menu can no longer see a press elsewhere, so it
  // closes, as a menu does when its application loses the keyboard. A pop-up of this program opened over
  // it (a message's menu in the popover) only borrows the grab.
  auto& self = *static_cast<GtkWindowPresenter*>(data);
  if (!self.hasGrab_) return FALSE;
  self.hasGrab_ = false;
  gpointer owner = nullptr;
  if (event->grab_window != nullptr) gdk_window_get_user_data(event->grab_window, &owner);
  // GDK names the window whose grab broke ours only when it is one of this program's. Its report may come
  // after that window has gone (the menu closed as it was chosen from; its window belongs to no widget
  // any more): the grab is over by then and is taken back at once.
  if (event->grab_window != nullptr && owner != self.area_ && owner != self.gtkWindow_) {
    self.isGrabLent_ = owner != nullptr || appkit::MenuWindow::current() != nullptr;
    if (!self.isGrabLent_ && self.isShown()) self.grabInput();
    return FALSE;
  }
  if (auto* styled = dynamic_cast<StyledWindow*>(self.window_.get())) styled->close();
  return FALSE;
}

void GtkWindowPresenter::hide() {
  wantsHeldKeyboard_ = false;
  isGrabLent_ = false;
  letGoOfKeyboard();
  updateKeyboardGrab(false);
  releaseInput();
  gtk_widget_hide(gtkWindow_);
  if (window_->isKeyWindow()) window_->resignKeyWindow();
}

bool GtkWindowPresenter::isShown() const { return gtk_widget_get_visible(gtkWindow_); }

void GtkWindowPresenter::setTakesAllKeys(bool isTaking) {
  isTakingAllKeys_ = isTaking;
  updateKeyboardGrab(isShown() && gtk_window_has_toplevel_focus(GTK_WINDOW(gtkWindow_)));
}

void GtkWindowPresenter::setPointerShape(PointerShape shape) {
  if (shape == pointerShape_) return;
  pointerShape_ = shape;
  applyPointerShape();
}

void GtkWindowPresenter::applyPointerShape() {
  GdkWindow* surface = gtk_widget_get_window(area_);
  if (surface == nullptr) return;
  GdkCursor* cursor = nullptr;
  if (pointerShape_ == PointerShape::pointingHand) {
    // The cursor theme's hand; without a theme, the X server's own hand.
    GdkDisplay* display = gdk_window_get_display(surface);
    cursor = gdk_cursor_new_from_name(display, "pointer");
    if (cursor == nullptr) cursor = gdk_cursor_new_for_display(display, GDK_HAND2);
  }
  gdk_window_set_cursor(surface, cursor);  // none: the window's default arrow
  if (cursor != nullptr) g_object_unref(cursor);
}

void GtkWindowPresenter::updateKeyboardGrab(bool hasFocus) {
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(gtkWindow_));
  if (seat == nullptr) return;
  const bool wantsGrab = isTakingAllKeys_ && hasFocus;
  if (wantsGrab && !hasKeyboardGrab_) {
    GdkWindow* surface = gtk_widget_get_window(gtkWindow_);
    hasKeyboardGrab_ =
        surface != nullptr && gdk_seat_grab(seat, surface, GDK_SEAT_CAPABILITY_KEYBOARD, FALSE, nullptr,
                                            nullptr, nullptr, nullptr) == GDK_GRAB_SUCCESS;
  } else if (!wantsGrab && hasKeyboardGrab_) {
    gdk_seat_ungrab(seat);
    hasKeyboardGrab_ = false;
  }
}

void GtkWindowPresenter::setColorScheme(ui::ColorScheme scheme) {
  auto hosting = std::dynamic_pointer_cast<ui::HostingView>(window_->contentView());
  if (!hosting || hosting->graph().environment().colorScheme() == scheme) return;
  auto environment = hosting->graph().environment();
  environment.set<ui::ColorSchemeKey>(scheme);
  hosting->graph().setEnvironment(std::move(environment));
  setNeedsDisplay();
}

void GtkWindowPresenter::setTextScale(double scale) {
  auto hosting = std::dynamic_pointer_cast<ui::HostingView>(window_->contentView());
  if (!hosting || hosting->graph().environment().get<ui::TextScaleKey>() == scale) return;
  auto environment = hosting->graph().environment();
  environment.set<ui::TextScaleKey>(scale);
  hosting->graph().setEnvironment(std::move(environment));
  setNeedsDisplay();
}

void GtkWindowPresenter::setNeedsDisplay() {
  // The shape first: GDK draws only inside a window's shape, so a part its views now cover beyond the
  // shape (a panel sliding into a window that showed nothing) would never be drawn, and the shape that a
  // drawing brings up to date would never grow.
  updateShapes();
  gtk_widget_queue_draw(area_);
}

void GtkWindowPresenter::displayNow() {
  setNeedsDisplay();
  GdkWindow* surface = gtk_widget_get_window(gtkWindow_);
  if (surface == nullptr) return;
  // GTK paints from its frame clock, which GLib runs only once the main queue has run dry; painting the
  // window's pending area at once is what GDK's older, deprecated call still does.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gdk_window_process_updates(surface, TRUE);
  G_GNUC_END_IGNORE_DEPRECATIONS
  gdk_display_flush(gdk_window_get_display(surface));
}

std::uint64_t GtkWindowPresenter::xWindow() const {
  GdkWindow* surface = gtk_widget_get_window(gtkWindow_);
  return surface != nullptr ? gdk_x11_window_get_xid(surface) : 0;
}

gboolean GtkWindowPresenter::drawn(GtkWidget*, cairo_t* cr, gpointer data) {
  auto& self = *static_cast<GtkWindowPresenter*>(data);
  render::Renderer().draw(*self.window_, cr);
  if (self.animationTick_ == 0 && render::hasRunningAnimations(*self.window_))
    self.animationTick_ =
        gtk_widget_add_tick_callback(self.area_, &GtkWindowPresenter::animationTick, data, nullptr);
  self.updateShapes();
  self.followTextInput();
  self.accessibility_->update();
  return FALSE;
}

std::shared_ptr<appkit::View> GtkWindowPresenter::textInputView() const {
  auto focused = appkit::firstResponder(*window_);
  return dynamic_cast<appkit::TextInputClient*>(focused.get()) != nullptr ? focused : nullptr;
}

void GtkWindowPresenter::followTextInput() {
  const auto view = textInputView();
  if (view != textInputView_.lock()) {
    // A composition belongs to the view it was begun in.
    gtk_im_context_reset(inputMethod_);
    textInputView_ = view;
    toldCaret_.reset();
  }
  if (!view) return;
  const auto caret = dynamic_cast<appkit::TextInputClient&>(*view).caretRectInWindow();
  if (!caret || caret == toldCaret_) return;
  toldCaret_ = caret;
  const GdkRectangle area{static_cast<int>(std::floor(caret->minX())),
                          static_cast<int>(std::floor(caret->minY())),
                          std::max(1, static_cast<int>(std::ceil(caret->width()))),
                          std::max(1, static_cast<int>(std::ceil(caret->height())))};
  gtk_im_context_set_cursor_location(inputMethod_, &area);
}

int GtkWindowPresenter::countClicks(const GdkEventButton& press) {
  gint interval = 400, distance = 5;
  g_object_get(gtk_widget_get_settings(area_), "gtk-double-click-time", &interval,
               "gtk-double-click-distance", &distance, nullptr);
  const foundation::Point place{press.x, press.y};
  const bool isRepeat = press.button == lastPressButton_ &&
                        press.time - lastPressTime_ <= static_cast<guint32>(std::max(0, interval)) &&
                        std::abs(place.x - lastPressPlace_.x) <= distance &&
                        std::abs(place.y - lastPressPlace_.y) <= distance;
  clickCount_ = isRepeat ? clickCount_ + 1 : 1;
  lastPressButton_ = press.button;
  lastPressTime_ = press.time;
  lastPressPlace_ = place;
  return clickCount_;
}

void GtkWindowPresenter::deliver(const appkit::Event& event) {
  // Keep the window alive through its own event: a view may close it.
  auto window = window_;
  const bool isMenuOpen = appkit::MenuWindow::current() != nullptr;
  appkit::dispatchEvent(event, window);
  setNeedsDisplay();
  if (isMenuOpen && menuEventObserver_) menuEventObserver_();
}

gboolean GtkWindowPresenter::buttonEvent(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto& self = *static_cast<GtkWindowPresenter*>(data);
  // GDK follows the second and third press with a double- and triple-press event of its own; the
  // presses themselves were delivered already.
  if (event->type == GDK_2BUTTON_PRESS || event->type == GDK_3BUTTON_PRESS) return TRUE;
  const bool isPress = event->type == GDK_BUTTON_PRESS;
  // A release ends the click its press counted.
  const int clicks = isPress ? self.countClicks(*event) : self.clickCount_;
  if (isPress) {
    gtk_widget_grab_focus(self.area_);
    // A click moves the caret: a composition in progress is given up, as in GTK's own fields.
    gtk_im_context_reset(self.inputMethod_);
    if (self.pressObserver_)
      self.pressObserver_(foundation::Point{event->x_root, mainScreenBottom() - event->y_root});
  }
  EventType type;
  switch (event->button) {
    case 1:
      type = isPress ? EventType::leftMouseDown : EventType::leftMouseUp;
      break;
    case 3:
      type = isPress ? EventType::rightMouseDown : EventType::rightMouseUp;
      break;
    default:
      type = isPress ? EventType::otherMouseDown : EventType::otherMouseUp;
      break;
  }
  self.deliver(appkit::Event::mouseEvent(type, locationOf(event->x, event->y),
                                         applicationModifiers(static_cast<GdkModifierType>(event->state)), 0,
                                         clicks));
  return TRUE;
}

gboolean GtkWindowPresenter::motionEvent(GtkWidget*, GdkEventMotion* event, gpointer data) {
  auto& self = *static_cast<GtkWindowPresenter*>(data);
  EventType type = EventType::mouseMoved;
  if (event->state & GDK_BUTTON1_MASK)
    type = EventType::leftMouseDragged;
  else if (event->state & GDK_BUTTON3_MASK)
    type = EventType::rightMouseDragged;
  else if (event->state & GDK_BUTTON2_MASK)
    type = EventType::otherMouseDragged;
  self.deliver(appkit::Event::mouseEvent(type, locationOf(event->x, event->y),
                                         applicationModifiers(static_cast<GdkModifierType>(event->state))));
  return TRUE;
}

gboolean GtkWindowPresenter::scrollEvent(GtkWidget*, GdkEventScroll* event, gpointer data) {
  auto& self = *static_cast<GtkWindowPresenter*>(data);
  // A notch of the wheel moves the content by a few lines; a touchpad's swipe by its share of a notch.
  constexpr double notch = 40;
  double dx = 0, dy = 0;
  switch (event->direction) {
    case GDK_SCROLL_UP:
      dy = notch;
      break;
    case GDK_SCROLL_DOWN:
      dy = -notch;
      break;
    case GDK_SCROLL_LEFT:
      dx = notch;
      break;
    case GDK_SCROLL_RIGHT:
      dx = -notch;
      break;
    case GDK_SCROLL_SMOOTH:
      dx = -event->delta_x * notch;
      dy = -event->delta_y * notch;
      break;
  }
  // Shift turns the wheel sideways, as elsewhere on the desktop.
  if ((event->state & GDK_SHIFT_MASK) && dx == 0) std::swap(dx, dy);
  self.deliver(
      appkit::Event::scrollWheelEvent(locationOf(event->x, event->y), dx, dy,
                                      applicationModifiers(static_cast<GdkModifierType>(event->state))));
  return TRUE;
}

gboolean GtkWindowPresenter::crossingEvent(GtkWidget*, GdkEventCrossing* event, gpointer data) {
  auto& self = *static_cast<GtkWindowPresenter*>(data);
  const auto type = event->type == GDK_ENTER_NOTIFY ? EventType::mouseEntered : EventType::mouseExited;
  self.deliver(appkit::Event::mouseEvent(type, locationOf(event->x, event->y),
                                         applicationModifiers(static_cast<GdkModifierType>(event->state))));
  return TRUE;
}

void GtkWindowPresenter::deliverKey(const GdkEventKey& event, std::string characters) {
  const bool isPress = event.type == GDK_KEY_PRESS;
  const auto code = virtualKeyCode(event.hardware_keycode).value_or(0);
  const auto state = static_cast<GdkModifierType>(event.state);
  auto modifiers = applicationModifiers(state);
  // A shortcut recorder records the keys held as global hot keys name them, not as key equivalents do.
  const auto hotKeyFlags = hotKeyModifierFlags(state);
  if (event.is_modifier) {
    // The state of a modifier's own event is the state before it: the flags change now.
    deliver(appkit::Event::keyEvent(EventType::flagsChanged, code, modifiers)
                .withHotKeyModifierFlags(hotKeyFlags));
    return;
  }
  // Ignoring modifiers other than Shift, as a key equivalent reads the key.
  std::string unmodified = charactersOfKey(event.keyval);
  if (characters.empty()) characters = unmodified;
  deliver(appkit::Event::keyEvent(isPress ? EventType::keyDown : EventType::keyUp, code, modifiers,
                                  characters, unmodified)
              .withHotKeyModifierFlags(hotKeyFlags));
}

gboolean GtkWindowPresenter::keyEvent(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto& self = *static_cast<GtkWindowPresenter*>(data);
  if (self.isHoldingKeyboard_ && self.heldKeyObserver_ &&
      self.heldKeyObserver_(event->hardware_keycode, event->state, event->type == GDK_KEY_PRESS))
    return TRUE;
  if (GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(self.gtkWindow_));
      focus != nullptr && gtk_widget_is_ancestor(focus, self.childLayer_))
    return FALSE;  // GTK hands it to the focused widget
  if (event->is_modifier) {
    self.deliverKey(*event, {});
    return TRUE;
  }
  // Text goes through the input method first (compose sequences, non-Latin scripts); it commits the text
  // that the press types. Key equivalents (with Ctrl) and keys that type nothing go straight on.
  const bool isEquivalent = (event->state & GDK_CONTROL_MASK) != 0;
  if (!isEquivalent) {
    if (self.pendingPress_ != nullptr) gdk_event_free(reinterpret_cast<GdkEvent*>(self.pendingPress_));
    self.pendingPress_ = reinterpret_cast<GdkEventKey*>(gdk_event_copy(reinterpret_cast<GdkEvent*>(event)));
    self.isCommitting_ = false;
    const bool isTaken = gtk_im_context_filter_keypress(self.inputMethod_, event);
    const bool didCommit = self.isCommitting_;
    gdk_event_free(reinterpret_cast<GdkEvent*>(self.pendingPress_));
    self.pendingPress_ = nullptr;
    if (isTaken) {
      // A press whose text was committed was delivered with it; one that only composes is not a key press
      // of the views. Its release goes on, as the press did.
      return TRUE;
    }
    if (didCommit) return TRUE;
  }
  self.deliverKey(*event, {});
  return TRUE;
}

void GtkWindowPresenter::committed(GtkIMContext*, gchar* text, gpointer data) {
  auto& self = *static_cast<GtkWindowPresenter*>(data);
  self.isCommitting_ = true;
  if (self.pendingPress_ != nullptr) {
    self.deliverKey(*self.pendingPress_, text);
  } else {
    // Text an input method commits on its own (a finished composition): a key press typing it.
    GdkEventKey press{};
    press.type = GDK_KEY_PRESS;
    self.deliverKey(press, text);
  }
}

void GtkWindowPresenter::preeditChanged(GtkIMContext* context, gpointer data) {
  auto& self = *static_cast<GtkWindowPresenter*>(data);
  gchar* text = nullptr;
  gint cursor = 0;
  gtk_im_context_get_preedit_string(context, &text, nullptr, &cursor);
  const std::string composed = text != nullptr ? text : "";
  g_free(text);
  if (auto view = self.textInputView()) {
    auto& client = dynamic_cast<appkit::TextInputClient&>(*view);
    if (composed.empty()) {
      client.unmarkText();
    } else {
      // GTK counts the composition's cursor in characters.
      const gchar* at = g_utf8_offset_to_pointer(
          composed.c_str(), std::clamp<glong>(cursor, 0, g_utf8_strlen(composed.c_str(), -1)));
      client.setMarkedText(composed, static_cast<std::size_t>(at - composed.c_str()));
    }
  }
  self.setNeedsDisplay();
}

// A keyboard grab (a global hot key held down, another program's menu) does not move the input focus, yet
// the X server tells the focused window that it lost the focus when the grab begins and got it back when
// it ends, and GDK passes both on as focus changes. Taken as such, the focus "coming back" at the release
// of a hot key makes this window key again just after the hot key's action made another window key, which
// may close that window at once (a panel that closes on losing key status). Those changes are dropped
// here; real focus changes arrive as usual.
//
// While this window takes every key (a shortcut recorder records), its own keyboard grab keeps GDK from
// seeing the focus leave: a click into another program, or the window manager switching windows, moves
// the focus "while grabbed", which GDK ignores. The grab is let go then, so the person's keys reach the
// window they now type in, and the focus change that the release brings tells the window it lost the
// focus.
GdkFilterReturn GtkWindowPresenter::filterGrabFocusChange(GdkXEvent* xEvent, GdkEvent*, gpointer data) {
  auto& self = *static_cast<GtkWindowPresenter*>(data);
  const auto* event = static_cast<const XEvent*>(xEvent);
  if (event->type != GenericEvent || event->xcookie.data == nullptr) return GDK_FILTER_CONTINUE;
  if (event->xcookie.evtype != XI_FocusIn && event->xcookie.evtype != XI_FocusOut) return GDK_FILTER_CONTINUE;
  const auto* focus = static_cast<const XIFocusInEvent*>(event->xcookie.data);
  const std::uint64_t window = self.xWindow();
  if (window == 0 || focus->event != window) return GDK_FILTER_CONTINUE;
  const bool isFocusOut = event->xcookie.evtype == XI_FocusOut;
  // The focus that reaches a window only after this program gave key status to another of its windows
  // (the window manager was slow to tell) is older news than that: the window takes it without becoming
  // key. X's times wrap around after 49 days, hence the signed difference.
  if (!isFocusOut && focus->mode == XINotifyNormal)
    self.isFocusInOutdated_ = static_cast<std::int32_t>(focus->time - lastKeyGivenTime()) < 0;
  if (isFocusOut && focus->mode == XINotifyWhileGrabbed && focus->detail != XINotifyInferior &&
      self.hasKeyboardGrab_) {
    self.isLettingGoForLostFocus_ = true;
    self.updateKeyboardGrab(false);
    return GDK_FILTER_CONTINUE;
  }
  if (isFocusOut && focus->mode == XINotifyUngrab && self.isLettingGoForLostFocus_) {
    self.isLettingGoForLostFocus_ = false;
    return GDK_FILTER_CONTINUE;
  }
  switch (focus->mode) {
    case XINotifyGrab:
    case XINotifyUngrab:
    case XINotifyPassiveGrab:
    case XINotifyPassiveUngrab:
      return GDK_FILTER_REMOVE;
    default:
      return GDK_FILTER_CONTINUE;
  }
}

gboolean GtkWindowPresenter::focusEvent(GtkWidget*, GdkEventFocus* event, gpointer data) {
  auto& self = *static_cast<GtkWindowPresenter*>(data);
  self.isLettingGoForLostFocus_ = false;
  self.updateKeyboardGrab(event->in != 0);
  if (event->in) {
    const bool isOutdated = std::exchange(self.isFocusInOutdated_, false);
    if (isOutdated && appkit::Window::keyWindow() != nullptr) {
      self.setNeedsDisplay();
      return FALSE;
    }
    gtk_im_context_focus_in(self.inputMethod_);
    self.window_->makeKeyWindow();
  } else {
    gtk_im_context_focus_out(self.inputMethod_);
    if (self.window_->isKeyWindow()) self.window_->resignKeyWindow();
    if (self.focusLossObserver_) self.focusLossObserver_();
  }
  self.setNeedsDisplay();
  return FALSE;
}

// Whether the X window's parent is the root window: not (or not yet) put into a window manager's frame.
bool GtkWindowPresenter::standsOnRoot() const {
  GdkWindow* surface = gtk_widget_get_window(gtkWindow_);
  if (surface == nullptr) return false;
  Display* display = GDK_WINDOW_XDISPLAY(surface);
  ::Window root = 0, parent = 0;
  ::Window* children = nullptr;
  unsigned int count = 0;
  gdk_x11_display_error_trap_push(gdk_window_get_display(surface));
  const bool isAsked = XQueryTree(display, GDK_WINDOW_XID(surface), &root, &parent, &children, &count) != 0;
  gdk_x11_display_error_trap_pop_ignored(gdk_window_get_display(surface));
  if (children != nullptr) XFree(children);
  return isAsked && parent == root;
}

gboolean GtkWindowPresenter::configured(GtkWidget*, GdkEventConfigure* event, gpointer data) {
  auto& self = *static_cast<GtkWindowPresenter*>(data);
  const double height = event->height;
  // Where a window the window manager framed stands on the screen is said by the window manager's own
  // notices (sent events, in screen coordinates). The X server's notices speak of the place in the frame,
  // which GDK turns into a place on the screen by asking where the frame is then: while the window
  // manager is still framing and placing the window (as it maps), that is the frame's first place, the
  // screen's top-left corner. Those give the size only.
  const bool isPlaceSaid = event->send_event != 0 || self.standsOnRoot();
  const double left = isPlaceSaid ? event->x : self.shownFrame_.minX();
  const double top = isPlaceSaid ? mainScreenBottom() - event->y - height : self.shownFrame_.maxY() - height;
  const foundation::Rect frame(foundation::Point{left, top},
                               foundation::Size{static_cast<double>(event->width), height});
  // Recorded first: the window tells its window server, which gives the frame back.
  self.shownFrame_ = frame;
  if (frame != self.window_->frame()) self.window_->setFrame(frame);
  return FALSE;
}

gboolean GtkWindowPresenter::deleted(GtkWidget*, GdkEvent*, gpointer data) {
  // The window manager's close button closes the window as its own close would; the presenter stays.
  auto& self = *static_cast<GtkWindowPresenter*>(data);
  if (auto* styled = dynamic_cast<StyledWindow*>(self.window_.get())) styled->close();
  self.hide();
  return TRUE;
}

}  // namespace desktop::x11
