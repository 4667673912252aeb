/*
 * Acts as a person at the X server over a display connection of its own. XPerson sends fake key
 * and pointer events through XTest, sets the lock modifiers through XKB and grabs key combinations
 * on the root window. Whether a grab failed is learned through an error handler installed just for
 * that grab. XErrorsLetPass is a scope guard that installs a handler ignoring errors and syncs on
 * entry and exit, so only errors from requests made inside its scope reach it. shownWindowsTitled
 * uses it while walking the window manager's client list for viewable windows with an exact title.
 */
#include "tests/support/live/x_person.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace testsupport::live {
namespace {

// Set by noteError; read only in grabCombination, between its reset and its return.
bool hasError = false;
int noteError(Display*, XErrorEvent*) {
  hasError = true;
  return 0;
}

// Ignoring every error keeps Xlib's default handler, which ends the process, from running when a
// window disappears mid-query.
int letPass(Display*, XErrorEvent*) { return 0; }

}  // namespace

XErrorsLetPass::XErrorsLetPass(_XDisplay* display) : display_(display) {
  // Syncing first sends errors of earlier requests to the previous handler, not to letPass.
  XSync(display_, False);
  // The previous handler is kept in the type the member is declared with and cast back on restore.
  previous_ = reinterpret_cast<int (*)(_XDisplay*, void*)>(XSetErrorHandler(letPass));
}

XErrorsLetPass::~XErrorsLetPass() {
  // Syncing before restoring makes errors of requests made inside the scope still reach letPass.
  XSync(display_, False);
  XSetErrorHandler(reinterpret_cast<XErrorHandler>(previous_));
}

// The display is null when no X server can be opened; only the destructor checks for that.
XPerson::XPerson() : display_(XOpenDisplay(nullptr)) {}

XPerson::~XPerson() {
  if (display_) XCloseDisplay(display_);
}

// The keysym name is looked up on each call; with isWaitingForServer the call returns only after
// the server has handled the event.
void XPerson::sendKey(const std::string& keysymName, bool isPress, bool isWaitingForServer) {
  const KeyCode keycode = XKeysymToKeycode(display_, XStringToKeysym(keysymName.c_str()));
  XTestFakeKeyEvent(display_, keycode, isPress ? True : False, CurrentTime);
  if (isWaitingForServer) XSync(display_, False);
}

void XPerson::holdDown(const std::string& key) { sendKey(key, true); }

void XPerson::letGoOf(const std::string& key) { sendKey(key, false); }

// Every key goes down, in order, before any is released, and one sync at the end sends them
// together.
void XPerson::sendChord(const std::vector<std::string>& keys) {
  for (const auto& key : keys) sendKey(key, true, false);
  for (const auto& key : keys) sendKey(key, false, false);
  XSync(display_, False);
}

// Modifiers go down in order and up in reverse around a tap of the key: {Control_L, Shift_L} and
// "a" give Control down, Shift down, a down, a up, Shift up, Control up.
void XPerson::pressCombination(const std::vector<std::string>& modifiers, const std::string& key) {
  for (const auto& modifier : modifiers) sendKey(modifier, true);
  sendKey(key, true);
  sendKey(key, false);
  for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) sendKey(*it, false);
}

void XPerson::click(int x, int y) {
  // Screen -1 moves the pointer on the current screen; button 1 is then pressed and released
  // there.
  XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
  XTestFakeButtonEvent(display_, 1, True, CurrentTime);
  XTestFakeButtonEvent(display_, 1, False, CurrentTime);
  XSync(display_, False);
}

void XPerson::setLockKeys(bool isCapsLockOn, bool isNumLockOn) {
  // Num Lock's modifier bit depends on the keymap and is looked up, while Caps Lock is LockMask.
  const unsigned int numLock = XkbKeysymToModifiers(display_, XK_Num_Lock);
  // Both bits are in the affected mask, so a false argument clears that lock instead of leaving it
  // as it was.
  XkbLockModifiers(display_, XkbUseCoreKbd, LockMask | numLock,
                   (isCapsLockOn ? LockMask : 0) | (isNumLockOn ? numLock : 0));
  XSync(display_, False);
}

// ORs each modifier's mask; a name with no modifier bit adds 0.
unsigned int XPerson::modifierMask(const std::vector<std::string>& modifiers) const {
  unsigned int mask = 0;
  for (const auto& modifier : modifiers)
    mask |= XkbKeysymToModifiers(display_, XStringToKeysym(modifier.c_str()));
  return mask;
}

bool XPerson::grabCombination(const std::vector<std::string>& modifiers, const std::string& key) {
  // Syncing first keeps an error of an earlier request from being counted against this grab.
  XSync(display_, False);
  hasError = false;
  const auto previous = XSetErrorHandler(noteError);
  XGrabKey(display_, XKeysymToKeycode(display_, XStringToKeysym(key.c_str())), modifierMask(modifiers),
           DefaultRootWindow(display_), False, GrabModeAsync, GrabModeAsync);
  // Syncing makes the grab's error, such as BadAccess when another client holds the combination,
  // arrive while noteError is installed.
  XSync(display_, False);
  XSetErrorHandler(previous);
  return !hasError;
}

void XPerson::ungrabCombination(const std::vector<std::string>& modifiers, const std::string& key) {
  XUngrabKey(display_, XKeysymToKeycode(display_, XStringToKeysym(key.c_str())), modifierMask(modifiers),
             DefaultRootWindow(display_));
  XSync(display_, False);
}

}  // namespace testsupport::live

namespace testsupport::live {

std::vector<unsigned long> shownWindowsTitled(_XDisplay* display, const std::string& title) {
  // Errors for windows destroyed between listing and querying them are ignored for the whole
  // function.
  const XErrorsLetPass letPass(display);
  std::vector<unsigned long> found;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // Reads up to 1024 entries of the window manager's client list; without one the call fails and
  // the list is empty.
  if (XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_CLIENT_LIST", False),
                         0, 1024, False, XA_WINDOW, &type, &format, &count, &after, &data) != Success ||
      data == nullptr)
    return found;
  // Xlib returns format-32 property data as an array of longs, which is what Window is.
  const auto* windows = reinterpret_cast<const ::Window*>(data);
  for (unsigned long i = 0; i < count; ++i) {
    char* name = nullptr;
    XWindowAttributes attributes;
    // Windows without a name are skipped; a fetched name is freed whether or not it matches.
    if (XFetchName(display, windows[i], &name) != 0 && name != nullptr) {
      // Only an exact title match on a window whose map state is IsViewable counts.
      if (title == name && XGetWindowAttributes(display, windows[i], &attributes) != 0 &&
          attributes.map_state == IsViewable)
        found.push_back(windows[i]);
      XFree(name);
    }
  }
  XFree(data);
  return found;
}

}  // namespace testsupport::live
