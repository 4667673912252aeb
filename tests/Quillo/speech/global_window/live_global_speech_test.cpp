// The Global window's voice on the live X11 desktop, used as a person uses it: the application launched,
// its Global window opened with the hot key, a question typed or said, the chat service on 127.0.0.1
// answering, the answer spoken through eSpeak NG into a WAVE file and what the microphone hears (another
// WAVE file) recognised by PocketSphinx.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "KeyboardShortcuts/registry.h"
#include "Quillo/app/shortcut_names.h"
#include "Quillo/chat_model/settings_keys.h"
#include "Quillo/global/spotlight_window_controller.h"
#include "Quillo/speech/new_speech.h"
#include "Quillo/speech/synthesizer.h"
#include "platform/appkit/application.h"
#include "platform/appkit/controls.h"
#include "platform/desktop/audio/speech_decoder.h"
#include "platform/desktop/audio/wave_audio.h"
#include "platform/foundation/log.h"
#include "platform/render/pango_text_measurer.h"
#include "platform/ui/inspector.h"
#include "settings_store/key.h"
#include "tests/Quillo/app/app_world.h"
#include "tests/platform/desktop/x11/live_desktop_fixture.h"
#include "tests/support/chat_stream.h"
#include "tests/support/live/application_suppressions.h"
#include "tests/support/live/file_sound.h"
#include "tests/support/live/x_person.h"
#include "tests/support/temporary_folder.h"

namespace {

using testing::HasSubstr;
using testsupport::live::fileSoundSystem;
using testsupport::live::serveUntil;

constexpr const char* kChatPath = "/v1/chat/completions";
// Speaking and recognising in a sanitizer build on a busy machine take seconds each.
constexpr auto kSpeechWait = std::chrono::seconds(60);

// The views of one kind in a hierarchy, in depth-first order.
template <class V>
void collect(const std::shared_ptr<appkit::View>& view, std::vector<std::shared_ptr<appkit::View>>& found) {
  if (!view || view->isHidden()) return;
  if (dynamic_cast<V*>(view.get()) != nullptr) found.push_back(view);
  for (const auto& subview : view->subviews()) collect<V>(subview, found);
}

// The requests that reached the chat service (the server stands in for the maker's host too).
std::vector<testsupport::RecordedRequest> chatRequests() {
  std::vector<testsupport::RecordedRequest> requests;
  for (auto& request : apptest::remoteServices().requests())
    if (request.path == kChatPath) requests.push_back(std::move(request));
  return requests;
}

// The prompt of a request to the chat service (the text of its last message).
std::string promptOf(const testsupport::RecordedRequest& request) {
  const auto body = foundation::Json::parse(request.body);
  return body.at("messages").back().at("content").get<std::string>();
}

constexpr const char* kNothingHeard = "Speech recognition ended: No speech was recognised";

// Whether the log has the line `later` somewhere after the line `earlier`.
bool saidAfter(const foundation::LogCapture& log, const std::string& earlier, const std::string& later) {
  const auto lines = log.lines();
  const auto first = std::find(lines.begin(), lines.end(), earlier);
  return first != lines.end() && std::find(first, lines.end(), later) != lines.end();
}

class LiveGlobalWindowSpeech : public testsupport::live::LiveDesktopTest {
 protected:
  void SetUp() override {
    LiveDesktopTest::SetUp();
    if (IsSkipped()) return;
    if (auto missing = desktop::audio::SpeechDecoder::missingModelReason(); !missing.empty()) {
      GTEST_SKIP() << "No speech recognition: " << missing;
    }
    ASSERT_TRUE(person.isConnected());
    render::installPangoTextMeasurer();
    apptest::freshApplicationPointedAtServices();
    // The native chat in the main window: the chat service's web page is no part of this.
    Defaults::set(Quillo::Keys::showNative(), true);
    Defaults::set(Quillo::Keys::speakGlobalOutLoud(), true);
    // Control-Option-Command-G: the X server knows them as Control, Alt and Super.
    KeyboardShortcuts::storeShortcut(KeyboardShortcuts::Shortcut(5, 0x1000 | 0x800 | 0x100),
                                     Quillo::ShortcutNames::showSpotlight);
  }
  void TearDown() override {
    controller.reset();
    application.reset();
    foundation::RunLoop::main().runUntilIdle();
    LiveDesktopTest::TearDown();
  }

  // Launches the application and opens its Global window with the hot key; empty when it showed,
  // otherwise what went wrong.
  std::string openGlobalWindow() {
    application = std::make_unique<apptest::LaunchedApplication>();
    const auto delegate = application->delegate();
    // The person presses the hot key once the main window the application shows at launch has the focus.
    if (!serveUntil([&] { return isActive("Quillo"); })) return "the main window never had the focus";
    person.pressCombination({"Control_L", "Alt_L", "Super_L"}, "g");
    if (!serveUntil([&] { return delegate->spotlightWindowController != nullptr; }))
      return "the hot key opened no Global window";
    controller =
        std::dynamic_pointer_cast<Quillo::SpotlightWindowController>(delegate->spotlightWindowController);
    shown = presenterOf(*controller->window());
    if (shown == nullptr) return "the Global window is not on the display";
    // Holding the keyboard (the bar takes the keys without becoming the active window), and drawn once
    // more, so the window manager has placed it where the pointer will find it.
    if (!serveUntil([&] { return shown->isHoldingKeyboard(); })) return "the Global window never took the keys";
    if (!controller->window()->isKeyWindow()) return "the Global window is not key";
    if (!testsupport::live::drawAgainAndWait(*shown)) return "the Global window is not drawn";
    return "";
  }

  // What the person sees of the Global window, for a failure's message.
  std::string state() const {
    if (application->delegate()->spotlightWindowController != controller)
      return "the Global window has closed";
    return "field \"" + fieldText() + "\", answer \"" + answer() + "\"";
  }

  std::unique_ptr<ui::testing::Inspector> views() const {
    return std::make_unique<ui::testing::Inspector>(controller->hostingView());
  }
  std::string fieldText() const {
    auto inspector = views();
    return inspector->find(ui::testing::type("TextField")).primitive<ui::detail::TextInputSpec>()->text.get();
  }
  std::string placeholder() const {
    auto inspector = views();
    return inspector->find(ui::testing::type("TextField")).primitive<ui::detail::TextInputSpec>()->title;
  }
  std::string answer() const {
    auto inspector = views();
    return inspector->exists(ui::testing::type("ScrollView"))
               ? inspector->find(ui::testing::type("ScrollView")).text()
               : "";
  }

  // Clicks, through the X server, the middle of a view of the window once the bar is what the pointer
  // reaches there: a click that missed the bar, still being placed, would go to the window under it and
  // take the keys from the bar.
  void click(const std::shared_ptr<appkit::View>& view) {
    const auto frame = view->convertRectToView(view->bounds(), nullptr);
    testsupport::live::clickIn(*shown, {frame.midX(), frame.midY()});
  }
  std::shared_ptr<appkit::View> queryField() const {
    std::vector<std::shared_ptr<appkit::View>> fields;
    collect<appkit::TextField>(controller->window()->contentView(), fields);
    return fields.empty() ? nullptr : fields.front();
  }
  // The leftmost button of the query bar: the microphone.
  std::shared_ptr<appkit::View> microphoneButton() const {
    std::vector<std::shared_ptr<appkit::View>> buttons;
    collect<appkit::Button>(controller->window()->contentView(), buttons);
    std::shared_ptr<appkit::View> leftmost;
    for (const auto& button : buttons) {
      if (!leftmost || button->convertRectToView(button->bounds(), nullptr).minX() <
                           leftmost->convertRectToView(leftmost->bounds(), nullptr).minX())
        leftmost = button;
    }
    return leftmost;
  }

  // Records `text` as eSpeak NG says it into `file`, with a synthesiser of the application's own.
  bool record(const std::string& text, const std::filesystem::path& file) {
    live->speech().setSoundSystem(fileSoundSystem(file, std::nullopt));
    auto synthesizer = Quillo::Synthesizer::make();
    synthesizer->speak(text);
    return serveUntil([&] { return synthesizer->finished.get(); }, kSpeechWait);
  }

  testsupport::live::XPerson person;
  testsupport::TemporaryFolder folder;
  std::unique_ptr<apptest::LaunchedApplication> application;
  std::shared_ptr<Quillo::SpotlightWindowController> controller;
  desktop::x11::GtkWindowPresenter* shown = nullptr;
};

TEST_F(LiveGlobalWindowSpeech, ATypedQuestionsShortAnswerIsSpokenIntoAFileThatIsHeardBackAsHello) {
  const auto answerFile = folder.path() / "answer.wav";
  live->speech().setSoundSystem(fileSoundSystem(answerFile, std::nullopt));
  apptest::replyWith({"Hello", " world."});
  foundation::LogCapture log;
  ASSERT_EQ(openGlobalWindow(), "");

  // The person types a question into the field and presses Return.
  auto field = queryField();
  ASSERT_NE(field, nullptr);
  click(field);
  for (const char* key : {"h", "i"}) person.pressCombination({}, key);
  ASSERT_TRUE(serveUntil([&] { return fieldText() == "hi"; })) << fieldText();
  person.pressCombination({}, "Return");

  // The answer is shown and spoken to its end, into the file.
  ASSERT_TRUE(serveUntil([&] { return answer() == "Hello world."; })) << state();
  ASSERT_TRUE(serveUntil([&] { return log.contains("finished"); }, kSpeechWait));
  const auto requests = chatRequests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(promptOf(requests.back()), "hi");
  EXPECT_GT(desktop::audio::readWaveFile(answerFile).duration(), 0.3);

  // The application's recogniser, hearing that file, hears "hello".
  live->speech().setSoundSystem(fileSoundSystem(std::nullopt, answerFile));
  auto recognizer = Quillo::NewSpeech::make(false);
  bool wasRecording = false;
  auto subscription = recognizer->isRecording.publisher().sink(
      [&](bool isRecording) { wasRecording = wasRecording || isRecording; });
  recognizer->startRecording();
  ASSERT_TRUE(serveUntil([&] { return wasRecording && !recognizer->isRecording.get(); }, kSpeechWait));
  EXPECT_THAT(recognizer->transcript.get(), HasSubstr("hello"));
}

TEST_F(LiveGlobalWindowSpeech, HandsFreeHearsTheQuestionAsksTheServiceSpeaksTheAnswerAndListensAgain) {
  Defaults::set(Quillo::Keys::conversationModeEnabled(), true);
  // What the person says, recorded beforehand, and the quiet the microphone hears after the answer.
  const auto questionFile = folder.path() / "question.wav";
  ASSERT_TRUE(record("Hello world.", questionFile));
  const auto quietFile = folder.path() / "quiet.wav";
  desktop::audio::writeWaveFile(quietFile, {16000, std::vector<std::int16_t>(16000, 0)});
  const auto answerFile = folder.path() / "answer.wav";
  live->speech().setSoundSystem(fileSoundSystem(answerFile, questionFile));

  // The reply waits until the test lets it go, so that the microphone can be given the quiet first.
  auto gate = std::make_shared<testsupport::PieceGate>();
  auto reply = testsupport::ScriptedReply::inPieces(
      {testsupport::chunkLine("Hello world."), "data: [DONE]\n\n"}, gate);
  reply.contentType = "text/event-stream";
  apptest::remoteServices().reply("POST", kChatPath, reply);
  const std::size_t requestsBefore = chatRequests().size();

  foundation::LogCapture log;
  ASSERT_EQ(openGlobalWindow(), "");
  EXPECT_EQ(placeholder(), "Type your prompt");

  // The microphone button starts the conversation; the question is heard and shown in the field.
  auto microphone = microphoneButton();
  ASSERT_NE(microphone, nullptr);
  click(microphone);
  ASSERT_TRUE(serveUntil([&] { return placeholder() == "Say your prompt"; })) << state();
  ASSERT_TRUE(serveUntil([&] { return !fieldText().empty(); }, kSpeechWait)) << state();

  // A second after the text last changed it is sent: the request reaches the service with the text the
  // field shows. (What PocketSphinx makes of one rendition differs from run to run now and then, "hello
  // world" most often, so only the first test holds it to "hello".)
  ASSERT_TRUE(serveUntil([&] { return chatRequests().size() > requestsBefore; }, kSpeechWait));
  const auto requests = chatRequests();
  EXPECT_FALSE(promptOf(requests.back()).empty());
  EXPECT_EQ(promptOf(requests.back()), fieldText());

  // The answer is shown and spoken into the file; the synthesiser says it has finished.
  live->speech().setSoundSystem(fileSoundSystem(answerFile, quietFile));
  EXPECT_FALSE(std::filesystem::exists(answerFile));  // nothing has been said yet
  gate->open();
  ASSERT_TRUE(serveUntil([&] { return answer() == "Hello world."; })) << state();
  ASSERT_TRUE(serveUntil([&] { return log.contains("finished"); }, kSpeechWait));
  EXPECT_GT(desktop::audio::readWaveFile(answerFile).duration(), 0.3);

  // The view listens again: the field is emptied for the next question and the microphone's quiet is
  // heard to its end.
  ASSERT_TRUE(serveUntil([&] { return fieldText().empty(); })) << fieldText();
  EXPECT_EQ(placeholder(), "Say your prompt");
  EXPECT_TRUE(serveUntil([&] { return saidAfter(log, "finished", kNothingHeard); }, kSpeechWait));
  EXPECT_EQ(chatRequests().size(), requestsBefore + 1);

  // The hot key closes the window.
  person.pressCombination({"Control_L", "Alt_L", "Super_L"}, "g");
  EXPECT_TRUE(serveUntil([&] { return application->delegate()->spotlightWindowController == nullptr; }));
}

}  // namespace
