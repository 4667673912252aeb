// Quillo on the live desktop, used as a person would through the X server: its status item in the tray,
// a click there opening the popover, a prompt typed and sent with Return to the scripted chat service,
// the streamed reply drawn on the screen as the renderer draws it, and Ctrl-Q quitting; a setting chosen
// from a picker's menu and a message deleted through its context menu, both read back from the settings
// file.
#include <gtk/gtk.h>

#include <fstream>
#include <optional>
#include <sstream>

#include "Quillo/chat_model/settings_keys.h"
#include "platform/appkit/application.h"
#include "platform/appkit/controls.h"
#include "platform/appkit/menu_window.h"
#include "platform/appkit/popover.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/hosting.h"
#include "platform/render/pango_text_measurer.h"
#include "platform/ui/hosting_controller.h"
#include "settings_store/key.h"
#include "tests/Quillo/app/app_world.h"
#include "tests/platform/desktop/x11/live_desktop_fixture.h"
#include "tests/support/live/application_suppressions.h"

// Xlib's macros (None, Bool, Status) clash with names above: it comes last.
#include <X11/keysym.h>


namespace {

using testsupport::live::FixtureProgram;
using testsupport::live::HeldKey;
using testsupport::live::LiveDesktopTest;
using testsupport::live::pressKey;
using testsupport::live::serveUntil;

namespace q = ui::testing;

// The first editable text of a hierarchy (the popover's prompt field).
std::shared_ptr<appkit::View> firstEditableView(const std::shared_ptr<appkit::View>& view) {
  if (!view || view->isHidden()) return nullptr;
  auto* text = dynamic_cast<appkit::TextView*>(view.get());
  auto* field = dynamic_cast<appkit::TextField*>(view.get());
  if ((text != nullptr && text->acceptsFirstResponder()) ||
      (field != nullptr && field->acceptsFirstResponder()))
    return view;
  for (const auto& subview : view->subviews())
    if (auto found = firstEditableView(subview)) return found;
  return nullptr;
}

// The value stored under a key in the standard settings file, as another program reading the file finds it.
std::optional<foundation::PlistValue> storedInSettingsFile(const std::string& key) {
  std::ifstream file(foundation::UserDefaults::standard()->filePath());
  if (!file) return std::nullopt;
  std::stringstream text;
  text << file.rdbuf();
  try {
    const auto stored = foundation::readXMLPropertyList(text.str());
    const auto* entries = stored.dictionaryValue();
    if (entries == nullptr) return std::nullopt;
    auto found = entries->find(key);
    if (found == entries->end()) return std::nullopt;
    return found->second;
  } catch (const foundation::TextError&) {
    return std::nullopt;  // caught in the middle of being replaced
  }
}

// The point of a view's centre on the display, in a shown window.
foundation::Point displayPoint(const desktop::x11::GtkWindowPresenter& shown, const appkit::View& view) {
  const auto frame = view.convertRectToView(view.bounds(), nullptr);
  const auto origin = testsupport::live::contentOrigin(shown);
  return {origin.x + frame.midX(), origin.y + frame.midY()};
}

class LiveApplication : public LiveDesktopTest {
 protected:
  void SetUp() override {
    LiveDesktopTest::SetUp();
    if (IsSkipped()) return;
    render::installPangoTextMeasurer();
    apptest::freshApplicationPointedAtServices();
    // The native chat, not the chat service's web page.
    Defaults::set(Quillo::Keys::showNative(), true);
  }
  void TearDown() override {
    appkit::Application::shared().resetForTesting();
    foundation::RunLoop::main().runUntilIdle();
    LiveDesktopTest::TearDown();
  }
};

TEST_F(LiveApplication, StatusItemPopoverPromptStreamedReplyAndCtrlQ) {
  apptest::replyWith({"Hello", " from", " the", " service"});
  FixtureProgram tray(
      {"trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24"});
  ASSERT_TRUE(tray.isStarted());
  apptest::LaunchedApplication launched;
  auto delegate = launched.delegate();
  ASSERT_NE(delegate, nullptr);

  // The status item in the tray.
  const auto itemNumber = delegate->statusBarItem()->itemNumber();
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GtkStatusIcon* icon = live->statusBar().trayIcon(itemNumber);
  ASSERT_NE(icon, nullptr);
  ASSERT_TRUE(serveUntil([&] { return gtk_status_icon_is_embedded(icon); })) << tray.output();
  G_GNUC_END_IGNORE_DEPRECATIONS

  // A click on it opens the popover, an undecorated window by the icon.
  ASSERT_TRUE(
      testsupport::live::clickTrayIconUntil(icon, [&] { return delegate->popover->isShown(); }));
  auto popoverWindow = delegate->popover->window();
  auto* shown = live->windowServer().presenter(popoverWindow->windowNumber());
  ASSERT_NE(shown, nullptr);
  ASSERT_TRUE(serveUntil([&] { return gtk_widget_get_mapped(shown->widget()); }));
  EXPECT_FALSE(gtk_window_get_decorated(GTK_WINDOW(shown->widget())));

  // A prompt typed into its field and sent with Return.
  std::shared_ptr<appkit::View> field;
  ASSERT_TRUE(
      serveUntil([&] { return (field = firstEditableView(popoverWindow->contentView())) != nullptr; }));
  const auto fieldFrame = field->convertRectToView(field->bounds(), nullptr);
  ASSERT_TRUE(serveUntil([&] { return popoverWindow->isKeyWindow(); }));
  const auto origin = testsupport::live::contentOrigin(*shown);
  testsupport::live::clickAt(static_cast<int>(origin.x + fieldFrame.midX()),
                             static_cast<int>(origin.y + fieldFrame.midY()));
  for (unsigned long key : {XK_h, XK_i}) pressKey(key);
  pressKey(XK_Return);

  // The streamed reply arrives and is drawn.
  auto controller =
      std::dynamic_pointer_cast<ui::HostingController>(delegate->popover->contentViewController());
  ASSERT_NE(controller, nullptr);
  ui::testing::Inspector popover(controller->graph());
  ASSERT_TRUE(serveUntil([&] {
    popover.settle();
    return popover.exists(q::text("Hello from the service"));
  })) << popover.dump();
  // Compared clear of the tray's panel, which stands above the popover's top edge.
  popoverWindow->setFrameOrigin({popoverWindow->frame().minX(), popoverWindow->frame().minY() - 40});
  ASSERT_TRUE(serveUntil([&] { return testsupport::live::contentOrigin(*shown).y >= 40; }));
  ASSERT_TRUE(testsupport::live::drawAgainAndWait(*shown));
  EXPECT_EQ(testsupport::live::differingPixels(*shown), 0);

  // Ctrl-Q quits.
  pressKey(XK_q, HeldKey::control);
  EXPECT_TRUE(serveUntil([] { return appkit::Application::shared().isTerminating(); }));
}

// Waits until the open menu's window is on the display and clicks the item with this title there.
void chooseFromOpenMenu(desktop::x11::X11Desktop& live, const std::string& title) {
  std::shared_ptr<appkit::MenuWindow> menu;
  desktop::x11::GtkWindowPresenter* shown = nullptr;
  ASSERT_TRUE(serveUntil([&] {
    menu = appkit::MenuWindow::current();
    shown = menu ? live.windowServer().presenter(menu->windowNumber()) : nullptr;
    return shown != nullptr && gtk_widget_get_mapped(shown->widget());
  }));
  const auto& items = menu->menu()->items();
  std::optional<std::size_t> index;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i]->title() == title) index = i;
  }
  ASSERT_TRUE(index.has_value()) << "no item " << title;
  const auto row = menu->menuView().rectOfItem(*index);
  const auto origin = testsupport::live::contentOrigin(*shown);
  testsupport::live::clickAt(static_cast<int>(origin.x + row.midX()), static_cast<int>(origin.y + row.midY()));
  ASSERT_TRUE(serveUntil([] { return appkit::MenuWindow::current() == nullptr; }));
}

TEST_F(LiveApplication, APickerOfTheSettingsWindowOpensItsMenuAndTheChoiceReachesTheSettingsFile) {
  apptest::LaunchedApplication launched;
  auto settings = launched.scenes.showSettingsWindow();
  ASSERT_NE(settings, nullptr);
  auto* shown = live->windowServer().presenter(settings->windowNumber());
  ASSERT_NE(shown, nullptr);
  ASSERT_TRUE(serveUntil([&] { return gtk_widget_get_mapped(shown->widget()); }));
  auto hosting = std::dynamic_pointer_cast<ui::HostingView>(settings->contentView());
  ASSERT_NE(hosting, nullptr);
  ui::testing::Inspector content(hosting->graph());
  auto picker = hosting->platformView(content.find(q::picker("Text Size")).node());
  ASSERT_NE(picker, nullptr);

  const auto at = displayPoint(*shown, *picker);
  testsupport::live::clickAt(static_cast<int>(at.x), static_cast<int>(at.y));
  chooseFromOpenMenu(*live, "Large");
  EXPECT_TRUE(serveUntil([] {
    const auto stored = storedInSettingsFile(Quillo::Keys::fontSize().name());
    return stored && stored->stringValue() && *stored->stringValue() == "large";
  }));
  // The window the person clicked in has the keyboard, and the menu left it there.
  EXPECT_TRUE(serveUntil([&] { return settings->isKeyWindow(); }));
}

TEST_F(LiveApplication, ASecondaryClickOnAMessageOpensItsMenuAndDeleteRemovesItFromTheStoredConversation) {
  Defaults::set(Quillo::Keys::mainConversations(),
                Quillo::Conversation(foundation::UUID(),
                                     {Quillo::Message(Quillo::Role::user, "Keep this one"),
                                      Quillo::Message(Quillo::Role::assistant, "Remove this reply")},
                                     "ChatGPT", ""));
  apptest::LaunchedApplication launched;
  std::shared_ptr<appkit::StyledWindow> main;
  for (const auto& window : appkit::Application::shared().windows())
    if (window->title() == "Quillo") main = window;
  ASSERT_NE(main, nullptr);
  auto* shown = live->windowServer().presenter(main->windowNumber());
  ASSERT_NE(shown, nullptr);
  ASSERT_TRUE(serveUntil([&] { return gtk_widget_get_mapped(shown->widget()); }));
  auto hosting = std::dynamic_pointer_cast<ui::HostingView>(main->contentView());
  ASSERT_NE(hosting, nullptr);
  ui::testing::Inspector content(hosting->graph());
  // The row of the reply: the view giving it its context menu.
  std::shared_ptr<appkit::View> row;
  for (auto node = content.find(q::text("Remove this reply")).parent(); node && !row; node = node->parent())
    row = std::dynamic_pointer_cast<ui::ContextMenuHost>(hosting->platformView(node->node()));
  ASSERT_NE(row, nullptr);

  const auto at = displayPoint(*shown, *row);
  testsupport::live::rightClickAt(static_cast<int>(at.x), static_cast<int>(at.y));
  chooseFromOpenMenu(*live, "Delete");
  EXPECT_TRUE(serveUntil([] {
    const auto stored = storedInSettingsFile(Quillo::Keys::mainConversations().name());
    const auto* text = stored ? stored->stringValue() : nullptr;
    return text && text->find("Keep this one") != std::string::npos &&
           text->find("Remove this reply") == std::string::npos;
  }));
}

}  // namespace
