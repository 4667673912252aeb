// A reply in the chat on the live desktop as a person uses its text: the pointer is a hand over a link in
// it and a click hands the link to the desktop's browser (a logging one, the session's default), in the
// main window and in the popover opened from the tray; part of the reply selected by dragging across it,
// a word by a double click and whole words by a double click dragged on reach another program through the
// clipboard and the primary selection.
#include <gtk/gtk.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "Quillo/chat_model/conversation.h"
#include "Quillo/chat_model/settings_keys.h"
#include "platform/appkit/pasteboard.h"
#include "platform/appkit/popover.h"
#include "platform/appkit/responder.h"
#include "platform/ui/hosting.h"
#include "platform/ui/hosting_controller.h"
#include "platform/ui/inspector.h"
#include "settings_store/key.h"
#include "tests/Quillo/app/app_world.h"
#include "tests/platform/desktop/x11/application/live_application_fixture.h"
#include "tests/platform/desktop/x11/application/popover_from_tray.h"
#include "tests/platform/desktop/x11/live_desktop_fixture.h"

// Key symbols only (macros named XK_...), none of Xlib's clashing names.
#include <X11/keysym.h>

namespace {

using testsupport::live::contentsOf;
using testsupport::live::FixtureProgram;
using testsupport::live::serveUntil;
namespace q = ui::testing;

std::string pasted(const appkit::Pasteboard& pasteboard) {
  return pasteboard.stringForType(appkit::pasteboardTypeString).value_or("");
}

constexpr const char* kReply = "Please read [the guide](https://example.com/guide) before you start";
constexpr const char* kShown = "Please read the guide before you start";

class LiveReplyText : public testsupport::live::LiveApplicationTest {
 protected:
  void SetUp() override {
    LiveApplicationTest::SetUp();
    if (IsSkipped()) return;
    opened = testsupport::live::registerLoggingBrowser();
    Defaults::set(Quillo::Keys::enableMarkdown(), true);
    Defaults::set(Quillo::Keys::mainConversations(),
                  Quillo::Conversation(foundation::UUID(),
                                       {Quillo::Message(Quillo::Role::user, "Where do I begin?"),
                                        Quillo::Message(Quillo::Role::assistant, kReply)},
                                       "ChatGPT", ""));
  }

  // The display point of a point of a hosting view's window.
  static std::pair<int, int> onScreen(const desktop::x11::GtkWindowPresenter& in, foundation::Point point) {
    const auto origin = testsupport::live::contentOrigin(in);
    return {static_cast<int>(origin.x + point.x), static_cast<int>(origin.y + point.y)};
  }

  // Points at the reply's link in a shown window until the pointer is a hand, and clicks it until the
  // browser has been given its address.
  void clickLinkIn(const std::shared_ptr<ui::HostingView>& view, appkit::StyledWindow& window,
                   const desktop::x11::GtkWindowPresenter& in) {
    ui::testing::Inspector content(view);
    ASSERT_TRUE(serveUntil([&] {
      content.settle();
      return content.exists(q::text(kShown));
    })) << content.dump();
    const auto [x, y] = onScreen(in, content.linkPoint(content.find(q::text(kShown)), "the guide"));
    ASSERT_TRUE(testsupport::live::waitUntilOnTopAt(in, x, y));
    testsupport::live::movePointerTo(x, y);
    EXPECT_TRUE(serveUntil([&] { return window.pointerShape() == desktop::PointerShape::pointingHand; }));
    testsupport::live::clickAt(x, y);
    EXPECT_TRUE(serveUntil([&] { return contentsOf(opened) == "https://example.com/guide\n"; }))
        << contentsOf(opened);
  }

  // Launches the application and waits until its main window is on the display with the keyboard.
  void openMainWindow() {
    launched = std::make_unique<apptest::LaunchedApplication>();
    ASSERT_TRUE(
        serveUntil([&] { return (main = testsupport::live::applicationWindowTitled("Quillo")) != nullptr; }));
    ASSERT_TRUE(serveUntil([&] {
      shown = presenterOf(*main);
      return shown && gtk_widget_get_mapped(shown->widget()) && main->isKeyWindow();
    }));
    hosting = std::dynamic_pointer_cast<ui::HostingView>(main->contentView());
    ASSERT_NE(hosting, nullptr);
  }

  std::filesystem::path opened;
  std::unique_ptr<apptest::LaunchedApplication> launched;
  std::shared_ptr<appkit::StyledWindow> main;
  desktop::x11::GtkWindowPresenter* shown = nullptr;
  std::shared_ptr<ui::HostingView> hosting;
};

TEST_F(LiveReplyText, ALinkInAReplyOpensInTheBrowserFromTheMainWindow) {
  ASSERT_NO_FATAL_FAILURE(openMainWindow());
  ASSERT_NO_FATAL_FAILURE(clickLinkIn(hosting, *main, *shown));
}

TEST_F(LiveReplyText, ALinkInAReplyOpensInTheBrowserFromThePopover) {
  FixtureProgram tray(testsupport::live::trayCommand());
  ASSERT_TRUE(tray.isStarted());
  launched = std::make_unique<apptest::LaunchedApplication>();
  auto delegate = launched->delegate();
  ASSERT_NE(delegate, nullptr);
  ASSERT_NO_FATAL_FAILURE(testsupport::live::openPopoverFromTray(*live, tray, *delegate, shown));
  auto controller =
      std::dynamic_pointer_cast<ui::HostingController>(delegate->popover->contentViewController());
  ASSERT_NE(controller, nullptr);
  auto window = std::dynamic_pointer_cast<appkit::StyledWindow>(delegate->popover->window());
  ASSERT_NE(window, nullptr);
  ASSERT_NO_FATAL_FAILURE(
      clickLinkIn(std::dynamic_pointer_cast<ui::HostingView>(controller->view()), *window, *shown));
}

TEST_F(LiveReplyText, PartOfAReplyDraggedAcrossAWordDoubleClickedAndWordsDraggedOverReachAnotherProgram) {
  ASSERT_NO_FATAL_FAILURE(openMainWindow());
  ui::testing::Inspector content(hosting);
  ASSERT_TRUE(serveUntil([&] {
    content.settle();
    return content.exists(q::text(kShown));
  })) << content.dump();
  const auto reply = content.find(q::text(kShown));
  const auto frame = content.frame(reply);
  // From the left edge of the reply's text to the middle of its link.
  const auto [fromX, fromY] = onScreen(*shown, {frame.minX() + 1, frame.midY()});
  const auto [toX, toY] = onScreen(*shown, content.linkPoint(reply, "the guide"));
  ASSERT_TRUE(testsupport::live::waitUntilOnTopAt(*shown, fromX, fromY));
  testsupport::live::pressPointerAt(fromX, fromY);
  ASSERT_TRUE(serveUntil([&] { return appkit::firstResponder(*main) != nullptr; }));
  testsupport::live::movePointerTo((fromX + toX) / 2, toY);
  testsupport::live::movePointerTo(toX, toY);
  ASSERT_TRUE(serveUntil([&] { return hosting->selectedText().rfind("Please read t", 0) == 0; }))
      << hosting->selectedText();
  testsupport::live::releasePointerAt(toX, toY);
  const std::string dragged = hosting->selectedText();
  ASSERT_TRUE(serveUntil([&] { return pasted(appkit::Pasteboard::selectionPasteboard()) == dragged; }));
  FixtureProgram primary({QUILLO_FIXTURE_CLIPBOARD_TOOL, "get-primary"});
  EXPECT_TRUE(serveUntil([&] {
    return primary.output().find("text:" + dragged + "\n") != std::string::npos;
  })) << primary.output();
  // No link opened: the press selected text.
  EXPECT_EQ(contentsOf(opened), "");

  // A double click on "start" selects it; Ctrl-C puts it on the clipboard.
  const auto [wordX, wordY] = onScreen(*shown, {frame.maxX() - 8, frame.midY()});
  testsupport::live::clickAt(wordX, wordY);
  testsupport::live::clickAt(wordX, wordY);
  ASSERT_TRUE(serveUntil([&] { return hosting->selectedText() == "start"; })) << hosting->selectedText();
  testsupport::live::pressKey(XK_c, testsupport::live::HeldKey::control);
  ASSERT_TRUE(serveUntil([&] { return pasted(appkit::Pasteboard::generalPasteboard()) == "start"; }));
  FixtureProgram clipboard({QUILLO_FIXTURE_CLIPBOARD_TOOL, "get"});
  EXPECT_TRUE(serveUntil([&] { return clipboard.output().find("text:start\n") != std::string::npos; }))
      << clipboard.output();

  // A double click on "Please" held and dragged into the link takes whole words: up to the end of "guide".
  const auto [pleaseX, pleaseY] = onScreen(*shown, {frame.minX() + 6, frame.midY()});
  testsupport::live::clickAt(pleaseX, pleaseY);
  ASSERT_TRUE(serveUntil([&] { return hosting->selectedText().empty(); })) << hosting->selectedText();
  testsupport::live::pressPointerAt(pleaseX, pleaseY);
  ASSERT_TRUE(serveUntil([&] { return hosting->selectedText() == "Please"; })) << hosting->selectedText();
  testsupport::live::movePointerTo((pleaseX + toX) / 2, toY);
  testsupport::live::movePointerTo(toX, toY);
  ASSERT_TRUE(serveUntil([&] { return hosting->selectedText() == "Please read the guide"; }))
      << hosting->selectedText();
  testsupport::live::releasePointerAt(toX, toY);
  testsupport::live::pressKey(XK_c, testsupport::live::HeldKey::control);
  ASSERT_TRUE(
      serveUntil([&] { return pasted(appkit::Pasteboard::generalPasteboard()) == "Please read the guide"; }));
  FixtureProgram words({QUILLO_FIXTURE_CLIPBOARD_TOOL, "get"});
  EXPECT_TRUE(serveUntil([&] {
    return words.output().find("text:Please read the guide\n") != std::string::npos;
  })) << words.output();
  EXPECT_EQ(contentsOf(opened), "");
}

}  // namespace
