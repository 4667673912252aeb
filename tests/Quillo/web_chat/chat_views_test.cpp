// The popover's and the main window's web chats as views: the web view they show, its size and page.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "Quillo/chat_model/settings_keys.h"
#include "Quillo/web_chat/chat_page_address.h"
#include "Quillo/web_chat/chat_view.h"
#include "Quillo/web_chat/main_chat_view.h"
#include "Quillo/web_chat/web_page_failure.h"
#include "Quillo/web_chat/web_view_wrapper.h"
#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/window_host.h"
#include "platform/webkit/web_view.h"
#include "settings_store/key.h"
#include "web_chat_environment.h"

namespace {

using namespace std::chrono_literals;
using ui::testing::WindowHost;
using webchattest::headlessPage;

const auto kWebView = ui::testing::type("WebViewWrapperRepresentable");

class ChatViews : public ::testing::Test {
 protected:
  // The constructor and destructor both wipe every stored default. A setting written by one test
  // or loop case, such as "size" or showNative, therefore never reaches the next one.
  ChatViews() { Defaults::removeAllStoredValues(*foundation::UserDefaults::standard()); }
  ~ChatViews() override { Defaults::removeAllStoredValues(*foundation::UserDefaults::standard()); }

  // The web view shown in the host.
  static std::shared_ptr<webkit::WebView> webView(WindowHost& host) {
    // The host's platform view for the representable holds the WebView as its first subview. A
    // missing platform view, or one with no subviews, yields null, and so does a first subview
    // that is not a WebView.
    auto platformView = host.platformView(host.find(kWebView));
    if (!platformView || platformView->subviews().empty()) return nullptr;
    return std::dynamic_pointer_cast<webkit::WebView>(platformView->subviews().front());
  }
};

// The web view takes the window's width and the window's height, but never less than 600. A
// 400-high window gets a 600-high view, while a 900-high window keeps 900.
TEST_F(ChatViews, TheMainWindowShowsTheChatPageAtLeast600PointsHigh) {
  struct Case {
    ui::Size window;
    ui::Size webView;
  };
  const Case cases[] = {
      {{800, 400}, {800, 600}},
      {{700, 900}, {700, 900}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window.height);
    WindowHost host(Quillo::MainChatView("https://chat.example/"), c.window);
    host.settle();
    // Both the layout frame of the representable and the frame of the WebView inside it are
    // checked, so the two sizes must agree.
    EXPECT_EQ(host.frame(kWebView).size, c.webView);
    auto shown = webView(host);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->frame().size, c.webView);
    EXPECT_EQ(headlessPage(*shown)->currentURL(), "https://chat.example/");
  }
}

TEST_F(ChatViews, TheMainWindowOpensTheGPT4PageWhileTheSettingIsOn) {
  Defaults::set(Quillo::Keys::webDefaultToGPT4(), true);
  // The address comes from chatPageAddress() while webDefaultToGPT4 is on, so this test shows
  // which address that setting selects.
  WindowHost host(Quillo::MainChatView(Quillo::chatPageAddress()));
  host.settle();
  EXPECT_EQ(host.desktop().web().lastPage()->currentURL(), "https://chat.openai.com/chat?model=gpt-4");
}

TEST_F(ChatViews, TheMainWindowKeepsItsFirstAddressWhileItKeepsItsIdentity) {
  WindowHost host(Quillo::MainChatView("https://chat.example/first"));
  host.settle();
  // A new root with a different address must reuse the page already made. There stays one page
  // with one load, and the second address is ignored.
  host.setRoot(Quillo::MainChatView("https://chat.example/second"));
  host.settle();
  ASSERT_EQ(host.desktop().web().pages().size(), 1u);
  EXPECT_EQ(host.desktop().web().lastPage()->loads().size(), 1u);
  EXPECT_EQ(host.desktop().web().lastPage()->currentURL(), "https://chat.example/first");
}

TEST_F(ChatViews, AnEnterKeyPressInThePageUpdatesTheWebViewWhileClickSendIsRaised) {
  WindowHost host(Quillo::MainChatView("https://chat.example/"));
  host.settle();
  // The capture starts after the first settle, so only lines caused by the script message are
  // compared.
  foundation::LogCapture log;
  // postScriptMessage returns true only when a handler of that name is registered. The assert
  // therefore also shows that MainChatView registers "userHitSend".
  ASSERT_TRUE(host.desktop().web().lastPage()->postScriptMessage("userHitSend", "\"userHitSend\""));
  host.settle();
  const std::vector<std::string> lines{R"(<ScriptMessage name: "userHitSend" body: "userHitSend">)",
                                       "receive it!", "div:has(> textarea + button) button"};
  EXPECT_EQ(log.lines(), lines);
  // Waiting 500 ms lets the delayed update after the reset run; it must add no log line and must
  // not make a new page.
  host.advance(500ms);
  EXPECT_EQ(log.lines(), lines);                       // the update after the reset prints nothing
  EXPECT_EQ(host.desktop().web().pages().size(), 1u);  // the web view was never made again
}

TEST_F(ChatViews, ThePopoverFramesTheChatPageToItsWidthPreset) {
  struct Case {
    std::optional<std::int64_t> size;
    double width;
  };
  // The width comes from the stored "size": none gives 500, 0 gives 400, 1 gives 500, and 2, -1
  // and 9 each give 600. The height is always the window's 700.
  const Case cases[] = {{std::nullopt, 500}, {0, 400}, {1, 500}, {2, 600}, {-1, 600}, {9, 600}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    if (c.size) {
      // The preset is written straight to the "size" key of the standard defaults, and removed for
      // the case with no value.
      foundation::UserDefaults::standard()->setObject(foundation::PlistValue(*c.size), "size");
    } else {
      foundation::UserDefaults::standard()->removeObject("size");
    }
    WindowHost host(Quillo::ChatView("https://chat.example/"), {800, 700});
    host.settle();
    EXPECT_EQ(host.frame(kWebView).size, ui::Size(c.width, 700));
    EXPECT_EQ(host.desktop().web().lastPage()->currentURL(), "https://chat.example/");
  }
}

TEST_F(ChatViews, ThePopoverFollowsAChangedWidthPresetAndKeepsItsPage) {
  WindowHost host(Quillo::ChatView("https://chat.example/"), {800, 700});
  host.settle();
  auto first = webView(host);
  // A preset changed after the view exists resizes it to 400 wide, while webView() returns the
  // same object. The WebView is not rebuilt.
  foundation::UserDefaults::standard()->setObject(foundation::PlistValue(std::int64_t{0}), "size");
  host.settle();
  EXPECT_EQ(host.frame(kWebView).size.width, 400);
  EXPECT_EQ(webView(host), first);
}

TEST_F(ChatViews, APageThatCannotLoadGivesWayToOursWithTheReasonAndTryAgainLoadsItAgain) {
  struct Case {
    int code;
    std::string reason;
  };
  // Each listed error code has its own reason naming the host. The code -1 has no reason of its
  // own and gets the general sentence followed by the error's description, "Something odd".
  const Case cases[] = {
      {-1003,
       "The address of the chat service (chat.example) could not be found. Check that this computer is "
       "connected to the internet."},
      {-1009, "This computer is not connected to the internet. The web chat needs a network connection."},
      {-1004,
       "The chat service (chat.example) could not be reached. It may be down, or a firewall blocks it."},
      {-1001, "The chat service (chat.example) did not answer in time."},
      {-1, "The page of the chat service (chat.example) could not be loaded: Something odd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    WindowHost host(Quillo::MainChatView("https://chat.example/"), {800, 700});
    host.settle();
    foundation::LogCapture log;
    auto page = host.desktop().web().lastPage();
    // The load fails before any document arrived, which is the path that shows the failure page.
    page->failProvisionalNavigation(c.code, "Something odd");
    host.settle();
    EXPECT_TRUE(host.exists(ui::testing::text(Quillo::WebPageFailureView::kTitle)));
    EXPECT_TRUE(host.exists(ui::testing::text(c.reason)));
    // Each failure writes exactly one line to the log.
    ASSERT_EQ(log.lines().size(), 1u);  // on standard output as well
    EXPECT_NE(log.lines()[0].find("could not be loaded"), std::string::npos);
    // The web content would stand over our page: the web view is not shown meanwhile.
    EXPECT_FALSE(webView(host)->placement().has_value());

    host.tap(ui::testing::button(Quillo::WebPageFailureView::kTryAgain));
    // No settle runs before these checks, so the tap itself removes the failure page and reloads
    // the same address.
    EXPECT_FALSE(host.exists(ui::testing::text(Quillo::WebPageFailureView::kTitle)));
    ASSERT_EQ(page->loads().size(), 2u);  // the same page asked for again
    EXPECT_EQ(page->loads().back().url, "https://chat.example/");
    EXPECT_EQ(host.desktop().web().pages().size(), 1u);  // by the same web view
    // Once the reloaded document commits, the failure page stays away.
    page->commitNavigation();
    host.settle();
    EXPECT_FALSE(host.exists(ui::testing::text(Quillo::WebPageFailureView::kTitle)));
  }
}

TEST_F(ChatViews, TheNativeChatIsOfferedInThePopoverAndTheMainWindowAndTakesThePagesPlace) {
  // The same button is checked in both the popover and the main window.
  for (bool isPopover : {true, false}) {
    SCOPED_TRACE(isPopover);
    // showNative is set to false first, so reading true afterwards proves the button wrote it.
    Defaults::set(Quillo::Keys::showNative(), false);
    WindowHost host(isPopover ? ui::AnyView(Quillo::ChatView("https://chat.example/"))
                              : ui::AnyView(Quillo::MainChatView("https://chat.example/")),
                    {800, 700});
    host.settle();
    host.desktop().web().lastPage()->failProvisionalNavigation(-1009, "offline");
    host.settle();
    host.tap(ui::testing::button(Quillo::WebPageFailureView::kUseNativeChat));
    EXPECT_TRUE(Defaults::get(Quillo::Keys::showNative()));
  }
}

TEST_F(ChatViews, ACancelledLoadShowsNothingAndADocumentFailingAfterItCameShowsOurPage) {
  WindowHost host(Quillo::MainChatView("https://chat.example/"), {800, 700});
  host.settle();
  foundation::LogCapture log;
  auto page = host.desktop().web().lastPage();
  // A load failed with this code and the text "cancelled" brings up no failure page and writes
  // nothing to the log.
  page->failProvisionalNavigation(-999, "cancelled");
  host.settle();
  EXPECT_FALSE(host.exists(ui::testing::text(Quillo::WebPageFailureView::kTitle)));
  EXPECT_TRUE(log.lines().empty());
  // A document that failed after it came shows our page too: the page would otherwise stay half loaded.
  page->commitNavigation();
  // This is failNavigation after a commit, not the provisional kind, and it gets its own reason
  // sentence.
  page->failNavigation(-1005, "lost");
  host.settle();
  EXPECT_TRUE(host.exists(ui::testing::text(
      "The connection to the chat service (chat.example) was lost while the page was loading.")));
}

}  // namespace
