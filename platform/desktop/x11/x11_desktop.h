// The live desktop of an X11 session, through GTK 3: the services the platform layers reach, served by
// the display, the clipboard, GTK's dialogs and GIO.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/appkit/workspace.h"  // ActivationAnnouncer: other applications coming forward
#include "platform/desktop/atspi/atspi_accessibility.h"
#include "platform/desktop/atspi/atspi_field_input.h"
#include "platform/desktop/audio/live_speech.h"
#include "platform/desktop/desktop.h"
#include "platform/desktop/desktop_choice.h"
#include "platform/desktop/hot_key_service.h"
#include "platform/desktop/input_event_service.h"
#include "platform/desktop/lazy_web_engine.h"
#include "platform/desktop/permission_service.h"
#include "platform/desktop/synthetic_input_service.h"
#include "platform/desktop/x11/color_chooser_dialog.h"
#include "platform/desktop/x11/gtk_appearance.h"
#include "platform/desktop/x11/gtk_dialogs.h"
#include "platform/desktop/x11/gtk_input_settings.h"
#include "platform/desktop/x11/gtk_main_loop.h"
#include "platform/desktop/x11/gtk_motion_settings.h"
#include "platform/desktop/x11/gtk_pasteboard.h"
#include "platform/desktop/x11/portal_keyboard.h"
#include "platform/desktop/x11/url_opener.h"
#include "platform/desktop/x11/x11_status_bar.h"
#include "platform/desktop/x11/x11_window_server.h"
#include "platform/desktop/x11/x11_workspace.h"

namespace desktop::x11 {

// One per process, made and destroyed on the thread that becomes the main thread. While it lives, the
// main run loop runs inside GTK's (RunLoop::main().run() serves the display too), and the workspace's
// notification centre hears when another application comes forward.
//
// Global hot keys, the input event stream and typing into other applications are live where the session
// has them (X, with the XInput 2 and XTest extensions), each on an X connection of its own. In a Wayland
// session, where no program may watch another's keys or type into it, the input stream and typing are
// those of other applications' text fields on the accessibility bus (AtspiFieldInput) when the bus
// answers, and the frontmost application is the one whose element has the focus there; global hot keys
// are bound by the desktop: through the desktop portal's global shortcuts where it offers them, else as
// GNOME's custom shortcuts on GNOME, else through the program's command line that the person binds in the
// desktop's settings (the way taken is logged once). What the bus does not answer for reaches nothing,
// and the desktop says so once. Other applications' elements are read through AT-SPI when the session's
// accessibility bus answers.
class X11Desktop final : public Desktop, public PermissionService {
 public:
  // Opens the display the environment names (DISPLAY). Throws foundation::TextError saying why it
  // cannot: no display is named, or it does not answer. In a Wayland session it runs through XWayland
  // and logs once what is not available there.
  static std::unique_ptr<X11Desktop> open(const EnvironmentReader& environment);
  // This desktop as a kind for chooseDesktop.
  static DesktopKind kind();

  ~X11Desktop() override;

  WorkspaceService& workspace() override { return workspace_; }
  PasteboardService& pasteboard() override { return pasteboard_; }
  PasteboardService& selectionPasteboard() override { return selectionPasteboard_; }
  InputSettingsService& inputSettings() override { return inputSettings_; }
  MotionSettingsService& motion() override { return motion_; }
  AlertService& alerts() override { return alerts_; }
  FilePanelService& filePanels() override { return filePanels_; }
  ColorChooserDialog& colorChooser() override { return colorChooser_; }
  // Addresses open the ways the session offers (see URLOpener); when none opens one, the person is told in
  // an alert that shows the address and can copy it.
  URLOpener& urlOpener() override { return urlOpener_; }
  PermissionService& permissions() override { return *this; }
  X11WindowServer& windowServer() override { return windowServer_; }
  X11StatusBar& statusBar() override { return statusBar_; }
  InputEventService& inputEvents() override {
    return fieldInput_ ? static_cast<InputEventService&>(*fieldInput_) : *inputEvents_;
  }
  SyntheticInputService& syntheticInput() override {
    return fieldInput_ ? static_cast<SyntheticInputService&>(*fieldInput_) : *syntheticInput_;
  }
  HotKeyService& hotKeys() override { return *hotKeys_; }
  atspi::AtspiAccessibility& accessibility() override { return accessibility_; }
  // Speech through eSpeak NG and PocketSphinx, heard and captured through the machine's sound system.
  audio::LiveSpeech& speech() override { return speech_; }
  // Pages of the chat service through WebKitGTK, one web process for all. The engine module is loaded
  // when a page is first shown, and the engine stops once no page has been shown for a while.
  LazyWebEngine& web() override { return web_; }

  // Light or dark, as the desktop's setting says.
  GtkAppearance& appearance() { return appearance_; }
  GtkMainLoop& mainLoop() { return mainLoop_; }

  // An X session asks no permission of its programs: each is granted, except that reading other
  // applications' elements ("accessibility") needs the session's accessibility bus to answer, the
  // microphone needs one to be there and speech recognition needs its model.
  bool isPermissionGranted(std::string_view permission) const override;
  // Nothing can grant accessibility from inside the program: asked for it while the bus does not answer,
  // the desktop tells the person, once, how to turn accessibility on (logged, and in an alert).
  void requestPermission(std::string_view permission) override;

 private:
  X11Desktop();
  // In a Wayland session whose accessibility bus answers, Inline's input and typing go through the fields
  // on the bus; logs once which way Inline goes.
  void followFieldsWhereKeysAreOutOfReach();
  // Types text as keys through the desktop portal's remote-desktop keyboard, opened on first use; false
  // where the session offers none or the person refused. Called on the thread that types.
  bool typeThroughPortal(const std::string& text);
  // Every window of the program carries the application's icon.
  void showApplicationIconOnEveryWindow();

  GtkMainLoop mainLoop_;
  X11Workspace workspace_;
  X11WindowServer windowServer_;
  X11StatusBar statusBar_;
  GtkPasteboard pasteboard_;
  GtkPasteboard selectionPasteboard_{GDK_SELECTION_PRIMARY};
  GtkInputSettings inputSettings_;
  GtkMotionSettings motion_;
  GtkAlerts alerts_;
  GtkFilePanels filePanels_;
  ColorChooserDialog colorChooser_;
  GtkAppearance appearance_;
  std::unique_ptr<HotKeyService> hotKeys_;
  std::unique_ptr<InputEventService> inputEvents_;
  std::unique_ptr<SyntheticInputService> syntheticInput_;
  atspi::AtspiAccessibility accessibility_;
  // Opened once, by the first answer that needs it; outlives fieldInput_, which types through it.
  std::once_flag portalKeyboardOpened_;
  std::unique_ptr<PortalKeyboard> portalKeyboard_;
  // Inline's input in a Wayland session whose accessibility bus answers; null elsewhere.
  std::unique_ptr<atspi::AtspiFieldInput> fieldInput_;
  std::unique_ptr<appkit::Workspace::ActivationAnnouncer> activationAnnouncer_;
  audio::LiveSpeech speech_;
  LazyWebEngine web_;
  URLOpener urlOpener_;
};

// The alert telling the person that no program of the desktop opened the address: the address itself, and
// a button that copies it.
AlertRequest addressNotOpenedAlert(const foundation::URL& url);
// The button of that alert that copies the address.
inline constexpr std::size_t kCopyAddressButton = 0;

// What a person in a Wayland session misses when this program runs through XWayland; empty outside one.
std::string waylandLimitations(const EnvironmentReader& environment);

// How Inline follows the person's typing in other applications and types its answers on this desktop, as
// the one line logged when the desktop starts.
std::string inlinePathNotice(bool isWaylandSession, bool isFieldInputListening);

// What a person in a Wayland session whose desktop lets no program take global keys can do instead: bind
// the program's command line in the desktop's own keyboard settings.
std::string desktopSettingsAdvice();

// What a person can do to turn accessibility on, when the session's accessibility bus does not answer.
std::string accessibilityAdvice();

}  // namespace desktop::x11
