// An application window shown on the X display: a GTK window of the window's frame, drawn by the
// renderer, whose pointer and key events go to the window's views.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/appkit/window.h"
#include "platform/desktop/window_server_service.h"  // PointerShape
#include "platform/desktop/x11/gtk_accessibility.h"
#include "platform/ui/color_scheme.h"

struct _XDisplay;

namespace desktop::x11 {

// How the window manager is asked to treat a window.
struct WindowChrome {
  // A title bar and border from the window manager; none for borderless windows, popovers and windows
  // that draw their own title bar.
  bool isTitled = true;
  bool isResizable = true;
  // Above the normal windows (any level higher than theirs).
  bool keepsAbove = false;
  // On every workspace.
  bool isSticky = false;
  // Whether it takes keyboard focus when shown.
  bool acceptsFocus = true;
  // A panel that takes the keyboard without becoming the window manager's active window: the application
  // the person works in stays the active one while the keys come here (a non-activating panel that may
  // become key). It never takes the focus itself.
  bool takesKeysWithoutActivating = false;
  // Clicks pass through it to the windows below.
  bool ignoresMouseEvents = false;
  // Left out of the task bar and pager (panels, popovers).
  bool skipsTaskbar = false;
  // A menu or popover open on the screen: a window the window manager leaves alone (placed exactly where its
  // frame says, on whichever monitor that is), which has the pointer and the keyboard while it is shown.
  bool isPopUp = false;

  // The chrome a window's style asks for (a plain window is titled and resizable).
  static WindowChrome of(const appkit::Window& window);
  // Whether this program's X server is XWayland, in a Wayland session.
  static bool isUnderWaylandCompositor();
  bool operator==(const WindowChrome&) const = default;
};

// Main thread only. Shows nothing until show(); the GTK window goes with this object.
class GtkWindowPresenter {
 public:
  explicit GtkWindowPresenter(std::shared_ptr<appkit::Window> window);
  ~GtkWindowPresenter();
  GtkWindowPresenter(const GtkWindowPresenter&) = delete;
  GtkWindowPresenter& operator=(const GtkWindowPresenter&) = delete;

  // Shows the window at its frame (global coordinates, origin at the main screen's bottom-left) with the
  // chrome of its style, and gives it keyboard focus when `makeKey` and it accepts focus.
  void show(bool makeKey = true);
  void hide();
  bool isShown() const;
  // Moves and resizes the shown window (global coordinates); the same frame again does nothing.
  void setFrame(foundation::Rect frame);
  // Told of every press of the pointer in the window, at its global location.
  void setPressObserver(std::function<void(foundation::Point)> observer) {
    pressObserver_ = std::move(observer);
  }
  // Told when the window loses keyboard focus, or the keyboard it held without the focus.
  void setFocusLossObserver(std::function<void()> observer) { focusLossObserver_ = std::move(observer); }
  // Offered each key (its X key code, modifier state and whether it is pressed) that reaches the window
  // while it holds the keyboard without the focus: the keyboard held, the global hot keys cannot fire,
  // and this gives them their keys. A key it takes (true) goes no further.
  using HeldKeyObserver = std::function<bool(unsigned int keycode, unsigned int state, bool isPress)>;
  void setHeldKeyObserver(HeldKeyObserver observer) { heldKeyObserver_ = std::move(observer); }
  // A press of the pointer anywhere on the display (display coordinates), in any program's window: one
  // outside this window ends its hold on the keyboard, as a click into another window takes key status
  // from a non-activating panel.
  void pointerPressedAt(foundation::Point displayLocation);
  // Told after an event of this window that an open menu took (a key moving its highlight), so that the
  // menu's own window is drawn again too.
  void setMenuEventObserver(std::function<void()> observer) { menuEventObserver_ = std::move(observer); }
  // Shows the window's hosted views in the desktop's appearance; a window without hosted views keeps its
  // own.
  void setColorScheme(ui::ColorScheme scheme);
  // Hands the desktop's text size to the window's views (see ui::TextScaleKey).
  void setTextScale(double scale);
  // Draws the window again at the next frame (its views changed).
  void setNeedsDisplay();
  // Draws the window again now, and hands the drawing to the display (its views changed while the main
  // queue's work goes on).
  void displayNow();
  // Takes the window's title and chrome again.
  void updateChrome();
  // Whether every key the person presses comes to this window, also the combinations other programs hold
  // as global hot keys (the keyboard is grabbed for it). Only while the window has the focus: let go when
  // the person goes to another window, so that their typing reaches it, and taken again on return.
  void setTakesAllKeys(bool isTaking);
  // The pointer's shape over the window's drawing: the theme's pointing hand, or the arrow the window
  // shows by default.
  void setPointerShape(PointerShape shape);

  const std::shared_ptr<appkit::Window>& window() const { return window_; }
  // Whether the window holds the keyboard without the focus now (a window that takes keys without
  // activating, once on the screen).
  bool isHoldingKeyboard() const { return isHoldingKeyboard_; }
  GtkWidget* widget() const { return gtkWindow_; }
  // A GtkFixed over the renderer's drawing, as large as the content, for widgets of other toolkits that
  // show part of the content themselves (web pages), placed at content coordinates. The pointer passes
  // through it to the drawing wherever it holds no widget. Widgets put there are lent: they are taken out
  // again, not destroyed, when the GTK window goes, and keys typed while one of them has the focus are its.
  GtkWidget* childLayer() const { return childLayer_; }
  // The X window, 0 before it is shown the first time.
  std::uint64_t xWindow() const;

 private:
  static gboolean drawn(GtkWidget*, cairo_t* cr, gpointer self);
  static gboolean buttonEvent(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean motionEvent(GtkWidget*, GdkEventMotion* event, gpointer self);
  static gboolean crossingEvent(GtkWidget*, GdkEventCrossing* event, gpointer self);
  static gboolean scrollEvent(GtkWidget*, GdkEventScroll* event, gpointer self);
  static gboolean keyEvent(GtkWidget*, GdkEventKey* event, gpointer self);
  static gboolean focusEvent(GtkWidget*, GdkEventFocus* event, gpointer self);
  // Sees the X server's events before GDK does: drops the focus changes of this window that a keyboard
  // grab causes, and lets go of this window's own grab when the focus leaves it (see the definition).
  static GdkFilterReturn filterGrabFocusChange(GdkXEvent* xEvent, GdkEvent*, gpointer self);
  static gboolean configured(GtkWidget*, GdkEventConfigure* event, gpointer self);
  bool standsOnRoot() const;
  static gboolean deleted(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean grabBroken(GtkWidget*, GdkEventGrabBroken*, gpointer self);
  static gboolean keyboardGrabBroken(GtkWidget*, GdkEventGrabBroken* event, gpointer self);
  static gboolean mapped(GtkWidget*, GdkEvent*, gpointer self);
  // At each frame of the window's frame clock while an animation of its views runs: draws it again.
  static gboolean animationTick(GtkWidget*, GdkFrameClock*, gpointer self);
  static void committed(GtkIMContext*, gchar* text, gpointer self);
  static void preeditChanged(GtkIMContext* context, gpointer self);

  void deliver(const appkit::Event& event);
  // A pop-up takes the pointer and the keyboard of the whole display while it is shown, so that a press
  // anywhere else reaches it (and closes it) and keys reach the application; events over the program's
  // other windows still go to them.
  void grabInput();
  // The time to ask the window manager for the focus with: the event being handled, else the X server's
  // time now.
  guint32 focusRequestTime() const;
  void releaseInput();
  // The view with the window's focus when it takes text from the input method.
  std::shared_ptr<appkit::View> textInputView() const;
  // The input method starts afresh when the focus moves to another view, and is told where the caret is
  // (its candidate window stands beside it).
  void followTextInput();
  // How many presses at one place in quick succession a press of `button` makes (GTK's double-click
  // time and distance).
  int countClicks(const GdkEventButton& press);
  void deliverKey(const GdkEventKey& event, std::string characters);
  // A window that lets clicks through where it draws nothing is there, for the eye and for the pointer,
  // only where its views draw: its shape and input shape are that region (no compositor is needed to see
  // through the rest). Other windows are whole, unless they ignore the pointer. Applied again after each
  // drawing, as the views move; an unchanged region is not sent again.
  void updateShapes();
  // Grabs the keyboard when the window takes all keys and has the focus, lets it go otherwise.
  void updateKeyboardGrab(bool hasFocus);
  // A window that takes keys without activating holds the keyboard (an active grab) from the moment it is
  // on the screen until it is hidden or the person goes elsewhere; the X input focus, and with it the
  // window manager's active window, stays with the application the person works in. Taken once the window
  // is viewable, and again when a pop-up of this program that took it over (a menu) lets it go.
  void holdKeyboard();
  // The X server's time when this program last made one of its windows key by showing it: a focus
  // change that happened before it is outdated (see filterGrabFocusChange).
  static guint32& lastKeyGivenTime();
  static void noteKeyGivenAt(guint32 time);
  void letGoOfKeyboard();
  void takeKeysOfEndedHold(_XDisplay* display);
  // The person went elsewhere: the keyboard is let go and key status goes with it.
  void stopHoldingKeyboard();
  // Every presenter that wants the keyboard back takes it (a pop-up let it go).
  // The held keyboards and the grabs lent to a pop-up of this program, taken back once it let go.
  static void resumeHeldKeyboards();
  // The window of this program, other than `window`, whose GTK window has the keyboard focus.
  static std::shared_ptr<appkit::Window> focusedWindowOtherThan(const appkit::Window& window);

  std::shared_ptr<appkit::Window> window_;
  // The frame the GTK window was last given or reported.
  foundation::Rect shownFrame_;
  std::function<void(foundation::Point)> pressObserver_;
  std::function<void()> focusLossObserver_;
  std::function<void()> menuEventObserver_;
  HeldKeyObserver heldKeyObserver_;
  GtkWidget* gtkWindow_ = nullptr;
  GtkWidget* area_ = nullptr;
  GtkWidget* childLayer_ = nullptr;
  GtkIMContext* inputMethod_ = nullptr;
  // The window's views on the accessibility bus, brought up to date after each drawing.
  std::unique_ptr<WindowAccessibility> accessibility_;
  // The key press the input method is working on, for the text it commits.
  GdkEventKey* pendingPress_ = nullptr;
  bool isCommitting_ = false;
  // The view the input method last worked for, and the caret it was last told of.
  std::weak_ptr<appkit::View> textInputView_;
  std::optional<foundation::Rect> toldCaret_;
  // The last press, for counting clicks: its button, time, place and count.
  guint lastPressButton_ = 0;
  guint32 lastPressTime_ = 0;
  foundation::Point lastPressPlace_;
  int clickCount_ = 1;
  // The shape last given to the X window: none while the window is whole.
  std::optional<std::vector<foundation::Rect>> appliedShape_;
  bool hasAppliedShape_ = false;
  bool appliedIgnoresMouse_ = false;
  bool isTakingAllKeys_ = false;
  PointerShape pointerShape_ = PointerShape::arrow;
  // Sets the pointer's shape on the drawing's GDK window, once there is one.
  void applyPointerShape();
  bool hasKeyboardGrab_ = false;
  // The keyboard grab was let go because the window manager gave the focus elsewhere: the focus change
  // that the release brings is the window's real loss of the focus, and is passed on.
  bool isLettingGoForLostFocus_ = false;
  // Shown to take keys without activating, until hidden or the person goes elsewhere; and whether the
  // keyboard is held now.
  bool wantsHeldKeyboard_ = false;
  bool isHoldingKeyboard_ = false;
  // The focus change being passed on to GDK happened before this program last gave key status by showing
  // a window.
  bool isFocusInOutdated_ = false;
  // The frame clock's callback while an animation runs; 0 otherwise.
  guint animationTick_ = 0;
  bool hasGrab_ = false;
  // A pop-up of this program opened over this one (a menu opened in a popover) took the grab over; this one
  // takes it back when that one lets go.
  bool isGrabLent_ = false;
};

}  // namespace desktop::x11
