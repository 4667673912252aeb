// The web chat's wrapper around the web view: what it injects and loads, how the page's events reach its
// owner, and the file panels for file inputs and data: URL images.
#include "Quillo/web_chat/web_view_wrapper.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Quillo/chat_model/settings_keys.h"
#include "Quillo/web_chat/chat_page_address.h"
#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"
#include "web_chat_environment.h"

namespace {

using namespace std::chrono_literals;
using webchattest::headlessPage;
using webchattest::TemporaryDirectory;

// One report from the wrapper's load-status callback: whether a load is under way, plus the error
// of a failed one. The defaulted == lets a whole sequence of reports be compared with EXPECT_EQ.
struct LoadStatus {
  bool isLoading;
  std::optional<webkit::WebError> error;
  bool operator==(const LoadStatus&) const = default;
};

// Reads the whole file as raw bytes. Binary mode keeps bytes such as \r\n as they are, so saved
// image contents compare exactly.
std::string fileContents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Fixture that records each wrapper's load-status reports and shows wrappers the way the view
// layer does: coordinator first, then the native view, then a settle so the deferred first load
// runs.
class WebChat : public webchattest::WebChatTest {
 protected:
  // A wrapper for `address` whose load-status reports go to `statuses`.
  Quillo::WebViewWrapper wrapper(std::string address = "https://chat.example/") {
    // The first binding is a constant false and the last an empty string, so only the address and
    // the status callback differ between the tests that use this helper.
    return Quillo::WebViewWrapper(
        std::move(address), ui::Binding<bool>::constant(false),
        [statuses = statuses_](bool isLoading, const std::optional<webkit::WebError>& error) {
          statuses->push_back({isLoading, error});
        },
        ui::Binding<std::string>::constant(""));
  }
  // Makes the web view as the view layer does, and lets its first load happen.
  std::shared_ptr<webkit::WebView> show(const Quillo::WebViewWrapper& wrapper) {
    // Kept in a member so the coordinator lives as long as the test, which goes on to drive
    // navigation and script events through this web view.
    coordinator_ = wrapper.makeCoordinator();
    auto webView = wrapper.makeNSView(coordinator_);
    // The page load is queued for the next turn of the main queue, as
    // LoadsThePageOnTheNextTurnOfTheMainQueue shows, so without this settle loads() would still be
    // empty.
    settle();
    return webView;
  }
  std::vector<LoadStatus>& statuses() { return *statuses_; }

 private:
  // Shared rather than a plain vector so the callback copies held inside wrappers can push into
  // the same list the test reads.
  std::shared_ptr<std::vector<LoadStatus>> statuses_ = std::make_shared<std::vector<LoadStatus>>();
  std::shared_ptr<Quillo::WebViewWrapper::Coordinator> coordinator_;
};

TEST_F(WebChat, InjectsTheEnterKeyAndAttachButtonScriptsAtDocumentEndInAllFrames) {
  const std::string enterKey = Quillo::WebViewWrapper::kEnterKeyScript;
  const std::string attach = Quillo::WebViewWrapper::kAttachButtonScript;
  // The sizes pin both scripts byte for byte; the attach script's text is checked only through its
  // length.
  EXPECT_EQ(enterKey.size(), 188u);
  EXPECT_EQ(attach.size(), 149u);
  EXPECT_EQ(enterKey,
            "window.addEventListener('keydown', function(event) {\n"
            "   if (event.key == \"Enter\" && !event.shiftKey) {\n"
            "       window.webkit.messageHandlers.userHitSend.postMessage('userHitSend');\n"
            "   }\n"
            "});");

  auto webView = show(wrapper());
  // Order matters: the enter-key script is added before the attach script, and both carry the same
  // flags.
  const std::vector<desktop::InjectedScript> expected{{enterKey, true, false}, {attach, true, false}};
  EXPECT_EQ(headlessPage(*webView)->injectedScripts(), expected);
  const std::vector<std::string> handlers{"userHitSend", "attachImage"};
  // Only these two names are registered, so a message under any other name has no receiver (see
  // EveryRegisteredMessageNameCountsAsAChatEventAndOthersReachNothing).
  EXPECT_EQ(webView->configuration()->userContentController->scriptMessageHandlerNames(), handlers);
}

TEST_F(WebChat, PresentsTheDesktopSafariUserAgentOnlyWhileTheSettingIsOn) {
  struct Case {
    std::optional<bool> stored;
    std::string userAgent;
  };
  // An unset setting and an explicit false both keep the page's default agent; only a stored true
  // swaps in the custom desktop string.
  const Case cases[] = {
      {std::nullopt, desktop::HeadlessWebPage::kDefaultUserAgent},
      {false, desktop::HeadlessWebPage::kDefaultUserAgent},
      {true,
       "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
       "Version/16.1 "
       "Safari/605.1.15"},
  };
  auto& suite = *foundation::UserDefaults::standard();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.userAgent);
    if (c.stored) {
      // Written straight into the standard defaults, which is the store the wrapper reads when it
      // makes a view.
      suite.setObject(foundation::PlistValue(*c.stored), "useCustomUserAgent");
    } else {
      suite.removeObject("useCustomUserAgent");
    }
    // A fresh web view for each case, because the agent is applied only when a view is made, as
    // the next test shows.
    auto webView = show(wrapper());
    EXPECT_EQ(headlessPage(*webView)->userAgent(), c.userAgent);
  }
}

TEST_F(WebChat, TurningTheUserAgentSettingOnChangesOnlyWebViewsMadeAfterwards) {
  auto before = show(wrapper());
  foundation::UserDefaults::standard()->setObject(foundation::PlistValue(true), "useCustomUserAgent");
  auto after = show(wrapper());
  // The earlier view keeps no custom agent even though the setting is now on.
  EXPECT_FALSE(before->customUserAgent().has_value());
  EXPECT_EQ(after->customUserAgent(), Quillo::WebViewWrapper::kCustomUserAgent);
}

TEST_F(WebChat, OpensTheRootPageOrTheGPT4PageOfTheChatService) {
  // With the setting unset the root address comes back; once it is on, the chat path with the
  // model query is returned instead.
  EXPECT_EQ(Quillo::chatPageAddress(), "https://chat.openai.com");
  Defaults::set(Quillo::Keys::webDefaultToGPT4(), true);
  EXPECT_EQ(Quillo::chatPageAddress(), "https://chat.openai.com/chat?model=gpt-4");

  auto webView = show(wrapper(Quillo::chatPageAddress()));
  // Exactly one load, of the address the wrapper was given.
  const std::vector<desktop::PageLoad> loads{{"https://chat.openai.com/chat?model=gpt-4", 60.0}};
  EXPECT_EQ(headlessPage(*webView)->loads(), loads);
}

TEST_F(WebChat, LoadsThePageOnTheNextTurnOfTheMainQueue) {
  auto w = wrapper("https://chat.example/c/1");
  auto coordinator = w.makeCoordinator();
  auto webView = w.makeNSView(coordinator);
  // makeNSView only schedules the load, so nothing is requested until the queue turns.
  EXPECT_TRUE(headlessPage(*webView)->loads().empty());
  settle();
  EXPECT_EQ(headlessPage(*webView)->currentURL(), "https://chat.example/c/1");
}

TEST_F(WebChat, AnAddressThatIsNotAURLLoadsNothingAndReportsNothing) {
  // None of these addresses is accepted as a URL: empty, plain words, no scheme, and a space
  // inside the host.
  for (const std::string address : {"", "not a url", "chat.example/path", "https://exa mple.com/"}) {
    SCOPED_TRACE(address);
    auto webView = show(wrapper(address));
    EXPECT_TRUE(headlessPage(*webView)->loads().empty());
  }
  // No status report either, because no navigation ever starts.
  EXPECT_TRUE(statuses().empty());
}

TEST_F(WebChat, ReportsCommitAsLoadingAndFinishOrFailureAsDone) {
  auto webView = show(wrapper());
  // A commit reports loading with no error. A finish and a fail both report done, and only the
  // failure carries its error, here in the NSURLErrorDomain domain with code -1001.
  headlessPage(*webView)->commitNavigation();
  headlessPage(*webView)->finishNavigation();
  headlessPage(*webView)->commitNavigation();
  headlessPage(*webView)->failNavigation(-1001, "The request timed out.");
  const std::vector<LoadStatus> expected{
      {true, std::nullopt},
      {false, std::nullopt},
      {true, std::nullopt},
      {false, webkit::WebError{"NSURLErrorDomain", -1001, "The request timed out."}},
  };
  EXPECT_EQ(statuses(), expected);
}

TEST_F(WebChat, NavigationsWithoutALoadStatusCallbackAreFine) {
  // A null status callback, so the wrapper has to skip the report rather than call it.
  Quillo::WebViewWrapper w("https://chat.example/", ui::Binding<bool>::constant(false), nullptr,
                           ui::Binding<std::string>::constant(""));
  auto webView = show(w);
  headlessPage(*webView)->commitNavigation();
  headlessPage(*webView)->finishNavigation();
  headlessPage(*webView)->failNavigation(1, "failed");
  // The test passes simply by getting here without a crash.
  settle();
}

TEST_F(WebChat, AnEnterKeyPressRaisesClickSendForHalfASecond) {
  auto w = wrapper();
  auto webView = show(w);
  // Capture starts after show, so output from the first load is not counted.
  foundation::LogCapture log;
  // postScriptMessage returns whether some handler received the message.
  ASSERT_TRUE(headlessPage(*webView)->postScriptMessage("userHitSend", "\"userHitSend\""));
  // The flag goes up as soon as the message is received, before any view update.
  EXPECT_TRUE(w.clickSend());
  // An update while the flag is up prints three lines: the message, the receipt line, and a
  // selector for a button inside a div holding a textarea followed by a button.
  w.updateNSView(*webView);
  const std::vector<std::string> lines{R"(<ScriptMessage name: "userHitSend" body: "userHitSend">)",
                                       "receive it!", "div:has(> textarea + button) button"};
  EXPECT_EQ(log.lines(), lines);

  // Still raised at 499 ms and down at 500 ms, so the raised period is half a second counted from
  // the message.
  advance(499ms);
  EXPECT_TRUE(w.clickSend());
  advance(1ms);
  EXPECT_FALSE(w.clickSend());
  w.updateNSView(*webView);
  // Still three lines: an update made while the flag is down adds nothing.
  EXPECT_EQ(log.lines().size(), 3u);  // nothing printed while the flag is down
}

TEST_F(WebChat, TheFirstResetEndsTheRaisedPeriodOfTwoQuickPresses) {
  auto w = wrapper();
  auto webView = show(w);
  foundation::LogCapture log;
  headlessPage(*webView)->postScriptMessage("userHitSend", "\"userHitSend\"");
  advance(300ms);
  headlessPage(*webView)->postScriptMessage("userHitSend", "\"userHitSend\"");
  advance(200ms);
  // At 500 ms the first press's reset lowers the flag, even though the second press came only 200
  // ms ago.
  EXPECT_FALSE(w.clickSend());
  advance(300ms);
  // At 800 ms the second press's reset finds the flag already down. A later press neither extends
  // nor restarts the period.
  EXPECT_FALSE(w.clickSend());
}

TEST_F(WebChat, EveryRegisteredMessageNameCountsAsAChatEventAndOthersReachNothing) {
  struct Case {
    std::string name;
    std::string body;
    bool received;
  };
  // Both registered names raise the send flag and print the receipt whatever the body holds;
  // attachImage gets no separate handling.
  const Case cases[] = {
      {"userHitSend", "\"userHitSend\"", true},
      {"attachImage", R"({"name":"photo.png"})", true},
      {"buttonClicked", "null", false},  // the attach script posts here; nothing listens
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto w = wrapper();
    auto webView = show(w);
    foundation::LogCapture log;
    EXPECT_EQ(headlessPage(*webView)->postScriptMessage(c.name, c.body), c.received);
    EXPECT_EQ(w.clickSend(), c.received);
    EXPECT_EQ(log.contains("receive it!"), c.received);
    // Lets any pending reset run out before the next case begins.
    advance(1s);
  }
}

TEST_F(WebChat, TheCoordinatorKeepsTheWrapperAsItWasWhenMade) {
  auto w = wrapper("https://chat.example/first");
  auto coordinator = w.makeCoordinator();
  // Reassigning the wrapper does not reach the coordinator, which holds the parent as it was when
  // makeCoordinator ran.
  w = wrapper("https://chat.example/second");
  EXPECT_EQ(coordinator->parent.urlString(), "https://chat.example/first");
}

TEST_F(WebChat, SaysOverCapacityOncePerFinishedLoadOfTheSubscriberSignInPage) {
  struct Case {
    std::string html;
    bool isSignInPage;
  };
  // The match ignores letter case but not spacing: the double space in the third case keeps it
  // from matching.
  const Case cases[] = {
      {"<html><h1>ChatGPT Plus Subscriber Login</h1></html>", true},
      {"<html>CHATGPT PLUS SUBSCRIBER LOGIN</html>", true},
      {"<html>chatgpt plus subscriber  login</html>", false},
      {"<html>Welcome back</html>", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.html);
    auto webView = show(wrapper());
    headlessPage(*webView)->setDocumentHTML(c.html);
    foundation::LogCapture log;
    // Two finishes. Each one reads the document's outer HTML and logs once on a match, so a
    // sign-in page logs twice, once per finished load.
    headlessPage(*webView)->finishNavigation();
    headlessPage(*webView)->finishNavigation();
    settle();
    const auto lines = log.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Over capacity"), c.isSignInPage ? 2 : 0);
    // The HTML is read after every finish, whether or not it matches.
    EXPECT_EQ(headlessPage(*webView)->evaluatedScripts(),
              (std::vector<std::string>{"document.documentElement.outerHTML",
                                        "document.documentElement.outerHTML"}));
  }
}

TEST_F(WebChat, AFileInputIsAnsweredWithTheFilesChosenInAnOpenPanel) {
  struct Case {
    bool allowsMultipleSelection;
    std::optional<std::vector<std::string>> chosen;
    std::optional<std::vector<std::string>> handedToPage;
  };
  // Chosen paths reach the page as file URLs. A single-selection input keeps only the first file
  // even when the panel returns two, and a cancel hands the page nullopt.
  const Case cases[] = {
      {false, std::vector<std::string>{"/photos/cat.png"},
       std::vector<std::string>{"file:///photos/cat.png"}},
      {true, std::vector<std::string>{"/photos/a.png", "/photos/b.png"},
       std::vector<std::string>{"file:///photos/a.png", "file:///photos/b.png"}},
      {false, std::vector<std::string>{"/photos/a.png", "/photos/b.png"},
       std::vector<std::string>{"file:///photos/a.png"}},
      {true, std::nullopt, std::nullopt},  // cancelled
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.allowsMultipleSelection);
    auto webView = show(wrapper());
    // The answer is queued before the click, so it is waiting when the panel opens.
    desktop().web().filePanels().answerNextOpenPanel(c.chosen);
    headlessPage(*webView)->clickFileInput(c.allowsMultipleSelection);
    settle();
    // Each click gets exactly one answer, a cancel included.
    ASSERT_EQ(headlessPage(*webView)->fileChoices().size(), 1u);
    EXPECT_EQ(headlessPage(*webView)->fileChoices()[0], c.handedToPage);
    // The last panel was an open panel for files, and its multiple-selection setting mirrors the
    // input's.
    const auto shown = desktop().web().filePanels().shownPanels().back();
    EXPECT_EQ(shown.kind, desktop::FilePanelRequest::Kind::open);
    EXPECT_TRUE(shown.canChooseFiles);
    EXPECT_EQ(shown.allowsMultipleSelection, c.allowsMultipleSelection);
  }
}

TEST_F(WebChat, ADataURLImageIsSavedThroughASavePanelAndNeverShown) {
  TemporaryDirectory directory;
  const auto destination = directory.path() / "saved image.png";
  auto webView = show(wrapper());
  desktop().web().filePanels().answerNextSavePanel(destination.string());

  headlessPage(*webView)->followLink("data:image/png;base64,iVBORw0KGgo=");
  settle();

  ASSERT_EQ(headlessPage(*webView)->navigationDecisions().size(), 1u);
  // The navigation is refused, so the page never shows the image and no further load starts.
  EXPECT_EQ(headlessPage(*webView)->navigationDecisions()[0].allowed, false);
  EXPECT_EQ(headlessPage(*webView)->loads().size(), 1u);  // only the chat page itself
  ASSERT_EQ(desktop().web().filePanels().shownPanels().size(), 1u);
  EXPECT_EQ(desktop().web().filePanels().shownPanels()[0].kind, desktop::FilePanelRequest::Kind::save);
  // The suggested name is fixed; it does not come from the URL or the destination.
  EXPECT_EQ(desktop().web().filePanels().shownPanels()[0].nameFieldStringValue, "image.png");
  // The file holds exactly the decoded Base64 payload.
  EXPECT_EQ(fileContents(destination), std::string("\x89PNG\r\n\x1a\n"));
}

TEST_F(WebChat, ASavedImageReplacesAnExistingFileWhole) {
  TemporaryDirectory directory;
  const auto destination = directory.path() / "image.png";
  // Pre-fills a longer file, so a save that overwrote only its start would leave a tail behind.
  std::ofstream(destination) << "an older, longer file that must not leave a tail behind";
  auto webView = show(wrapper());
  desktop().web().filePanels().answerNextSavePanel(destination.string());
  headlessPage(*webView)->followLink("data:image/png;base64,TWFu");
  settle();
  EXPECT_EQ(fileContents(destination), "Man");
  // Exactly one entry, so no temporary or backup file is left beside the image.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory.path()), {}), 1);  // no leftovers
}

TEST_F(WebChat, ASavedImageGetsTheUsualPermissionsLessTheFileCreationMaskWhichStaysAsItWas) {
  struct Case {
    mode_t mask;
    std::filesystem::perms permissions;
  };
  using std::filesystem::perms;
  // The expected mode is 0666 less the mask: 022 gives 0644, 077 gives 0600, and 0 leaves 0666.
  const Case cases[] = {
      {022, perms::owner_read | perms::owner_write | perms::group_read | perms::others_read},
      {077, perms::owner_read | perms::owner_write},
      {0, perms::owner_read | perms::owner_write | perms::group_read | perms::group_write |
              perms::others_read | perms::others_write},
  };
  // umask sets a mask and returns the previous one; the process mask is kept here and restored at
  // the end.
  const mode_t original = ::umask(022);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mask);
    TemporaryDirectory directory;
    const auto destination = directory.path() / "image.png";
    ::umask(c.mask);
    auto webView = show(wrapper());
    desktop().web().filePanels().answerNextSavePanel(destination.string());
    headlessPage(*webView)->followLink("data:image/png;base64,TWFu");
    settle();
    EXPECT_EQ(fileContents(destination), "Man");
    EXPECT_EQ(std::filesystem::status(destination).permissions(), c.permissions);
    // Setting the mask again returns the current one, which shows the save did not change it.
    EXPECT_EQ(::umask(c.mask), c.mask);
  }
  ::umask(original);
}

TEST_F(WebChat, AMalformedDataURLIsCancelledWithoutAskingOrSaving) {
  // One answer is queued for all the cases, and it must still be pending after each one, which
  // proves no panel was asked for.
  desktop().web().filePanels().answerNextSavePanel("/nonexistent/should-not-be-used.png");
  for (const std::string url : {
           "data:image/png;base64",                             // no comma: the address itself is no Base64
           "data:image/png;base64,",                            // nothing to save
           "data:image/png;base64,%69VBORw0KGgo=",              // percent-encoded
           "data:image/png;base64,iVBORw0KGgo=,TWFu",           // a second comma
           "data:text/html,%3Cscript%3Ealert(1)%3C/script%3E",  // not Base64 at all
           "DATA:image/png;base64,****",                        // the scheme in capitals is still data:
       }) {
    SCOPED_TRACE(url);
    auto webView = show(wrapper());
    headlessPage(*webView)->followLink(url);
    settle();
    // Refused just like a valid data URL, but with no panel and no write.
    EXPECT_EQ(headlessPage(*webView)->navigationDecisions().back().allowed, false);
    EXPECT_EQ(headlessPage(*webView)->loads().size(), 1u);
    EXPECT_TRUE(desktop().web().filePanels().shownPanels().empty());
    EXPECT_EQ(desktop().web().filePanels().pendingAnswerCount(), 1u);
  }
}

TEST_F(WebChat, ACancelledSavePanelSavesNothing) {
  TemporaryDirectory directory;
  auto webView = show(wrapper());
  // nullopt answers the save panel as a cancel.
  desktop().web().filePanels().answerNextSavePanel(std::nullopt);
  headlessPage(*webView)->followLink("data:image/png;base64,TWFu");
  settle();
  EXPECT_EQ(desktop().web().filePanels().shownPanels().size(), 1u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory.path()), {}), 0);
}

TEST_F(WebChat, AFailedWriteIsReportedAndLeavesNothingBehind) {
  TemporaryDirectory directory;
  auto webView = show(wrapper());
  // The destination sits in a folder that does not exist, so the write fails.
  desktop().web().filePanels().answerNextSavePanel((directory.path() / "missing" / "image.png").string());
  foundation::LogCapture log;
  headlessPage(*webView)->followLink("data:image/png;base64,TWFu");
  settle();
  ASSERT_EQ(log.lines().size(), 1u);
  // rfind from position 0 is a prefix test: the single line must begin with this text.
  EXPECT_EQ(log.lines()[0].rfind("Error saving the file: ", 0), 0u) << log.lines()[0];
  // The failed save creates none of the missing parent folders.
  EXPECT_FALSE(std::filesystem::exists(directory.path() / "missing"));
}

TEST_F(WebChat, OtherLinksAreAllowed) {
  auto webView = show(wrapper());
  headlessPage(*webView)->followLink("https://chat.example/c/2");
  headlessPage(*webView)->followLink("mailto:someone@example.com");
  settle();
  // Both the https link and the mailto link are allowed; only data: URLs get the save handling.
  for (const auto& decision : headlessPage(*webView)->navigationDecisions())
    EXPECT_EQ(decision.allowed, true);
  EXPECT_TRUE(desktop().web().filePanels().shownPanels().empty());
}

TEST_F(WebChat, ADownloadIsOnlyPrinted) {
  auto webView = show(wrapper());
  foundation::LogCapture log;
  headlessPage(*webView)->receiveDownload("https://chat.example/file.zip");
  // The download is printed as its response URL, and nothing else happens.
  EXPECT_EQ(log.lines(), std::vector<std::string>{"<URLResponse URL: https://chat.example/file.zip>"});
}

}  // namespace
