/*
 * Drives the global quick-query panel. A query bar sends the typed or spoken prompt to the chat
 * API, the reply streams into the output state on a worker task, and the answer area shows it with
 * a copy control. Each send withdraws the previous reply by flagging its SpotlightReply and
 * cancelling its task, and every main-thread write checks that flag, so a late piece from an older
 * reply is dropped. A finished reply is either spoken aloud or, in conversation mode, listening
 * restarts, and the synthesizer's finished signal also restarts listening. The view is copied into
 * closures, and the copies write the same state.
 */
#include "Quillo/global/spotlight_view.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <limits>
#include <utility>

#include "Quillo/app/status_bar_delegate.h"
#include "Quillo/chat_model/clearer_error.h"
#include "Quillo/chat_model/settings_keys.h"
#include "Quillo/common/debounced_change.h"
#include "platform/appkit/image.h"
#include "platform/appkit/pasteboard.h"
#include "platform/concurrency/main_actor.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/text_error.h"
#include "platform/foundation/unicode.h"
#include "platform/speech/speech_recognizer.h"
#include "platform/ui/aspect_ratio.h"
#include "platform/ui/layout/geometry_reader.h"
#include "platform/ui/progress_view.h"
#include "platform/ui/scale_effect.h"
#include "platform/ui/scene.h"
#include "platform/ui/text_field_modifiers.h"
#include "platform/ui/views.h"
#include "settings_store/key.h"

namespace Quillo {
namespace {

constexpr double kReplyTemperature = 0.5;
constexpr auto kRefocusDelay = std::chrono::seconds(1);
constexpr auto kCopiedShowTime = std::chrono::seconds(2);
// Two debounce waits on the transcript: after 0.1 s with no change the transcript fills the field,
// and after 1 s it is sent as the query.
constexpr double kApplyTranscriptDelay = 0.1;
constexpr double kSendTranscriptDelay = 1.0;
constexpr double kMaxAnswerHeight = 500;

// What a reply task changes on the main thread, each change only while its reply is the view's newest.
struct ReplyTarget {
  std::shared_ptr<SpotlightReply> reply;
  ui::State<std::string> output;
  std::function<void()> finish;
  std::function<void(const std::string&)> fail;
};

// The reply task's body, on a worker: the call and every wait for a piece happen here.
void streamAnswer(const std::shared_ptr<ChatGPTAPI>& api, const std::string& query, Model model,
                  const ReplyTarget& target) {
  // Read inside each MainActor::run, on the main thread where isWithdrawn is also set, so the
  // check and the write it guards cannot interleave with a new send.
  auto isCurrent = [&] { return !target.reply->isWithdrawn; };
  try {
    auto stream = api->streamReply(query, model, kSpotlightSystemText, kReplyTemperature);
    while (auto piece = stream.next()) {
      // Checked after each piece arrives, so a cancelled task stops at its next piece and that
      // piece is dropped, rather than reading the whole stream.
      concurrency::checkCancellation();
      // Each piece is appended to the output's current value, so the answer grows as it streams; a
      // withdrawn reply's pieces are skipped, which leaves the newer reply's text intact.
      concurrency::MainActor::run([&] {
        if (isCurrent()) target.output.set(target.output.get() + *piece);
      });
    }
    concurrency::MainActor::run([&] {
      if (isCurrent()) target.finish();
    });
  } catch (const concurrency::CancellationError&) {
    // Withdrawn: the view has moved on and wants nothing more from this reply.
  } catch (const foundation::TextError& failure) {
    // TextErrors pass through spotlightFailureText, which may add advice, while other exceptions
    // below show their raw message.
    const std::string text = failure.text();
    concurrency::MainActor::run([&] {
      if (isCurrent()) target.fail(spotlightFailureText(text));
    });
  } catch (const std::exception& failure) {
    const std::string text = failure.what();
    concurrency::MainActor::run([&] {
      if (isCurrent()) target.fail(text);
    });
  }
}

// The application's icon, measured as its picture is drawn, so that scaled to fit the bar it keeps its
// proportions.
ui::Image applicationIcon() {
  ui::Image icon("abouticon");
  // Sized from the named picture when one exists; otherwise the image carries no explicit size.
  if (auto picture = appkit::Image::named("abouticon")) return icon.withSize(picture->size());
  return icon;
}

}  // namespace

std::string spotlightFailureText(const std::string& failureText) {
  // The advice is put directly before the failure text, with no separator added here.
  if (auto advice = adviceForFailure(failureText)) return *advice + failureText;
  return failureText;
}

SpotlightView::SpotlightView()
    : globalApiModel_(Keys::globalApiModel()),
      speakGlobalOutLoud_(Keys::speakGlobalOutLoud()),
      maxLengthForSpeaking_(Keys::maxLengthForSpeaking()),
      conversationModeEnabled_(Keys::conversationModeEnabled()),
      synthesizer_([] { return Synthesizer::make(); }),
      api_(std::make_shared<ChatGPTAPI>(Defaults::get(Keys::apiKey()))),
      speech_([] { return NewSpeech::make(false); }) {}

void SpotlightView::submitQuery() const {
  sendQuery();
  // Focus is dropped now and restored one second later by a queued write to the same focus state.
  isInputFocused_.set(false);
  foundation::RunLoop::main().asyncAfter(kRefocusDelay,
                                         [isInputFocused = isInputFocused_] { isInputFocused.set(true); });
}

void SpotlightView::sendQuery() const {
  foundation::log("send query");
  auto speech = speech_.get();
  // Recording stops before the send, so further transcript changes do not drive the debounced send
  // into another sendQuery.
  if (conversationModeEnabled_.get() && speech->inConversation.get()) speech->stopRecording();
  output_.set("");
  loading_.set(true);
  // Must run before reply_ is replaced, since it flags the reply currently stored there.
  withdrawReply();

  auto reply = std::make_shared<SpotlightReply>();
  reply_.set(reply);
  // The copy writes the same output and loading state as this view, so finishReply and failReply
  // called on it update what is shown.
  auto self = *this;
  ReplyTarget target{reply, output_, [self] { self.finishReply(); },
                     [self](const std::string& text) { self.failReply(text); }};
  auto api = *api_;
  // The API, query and model are read now, so edits to the field after sending do not reach this
  // reply.
  const std::string query = *searchQuery_;
  const Model model = globalApiModel_.get();
  task_.set(concurrency::Task<void>([api, query, model, target] { streamAnswer(api, query, model, target); }));
}

void SpotlightView::withdrawReply() const {
  if (auto running = *reply_) running->isWithdrawn = true;
  // The flag stops main-thread writes at once, while cancellation is noticed only at the task's
  // next piece.
  if (task_->isValid()) task_->cancel();
}

void SpotlightView::finishReply() const {
  const std::string answer = *output_;
  auto speech = speech_.get();
  // Example: with a limit of 300, a 120-grapheme answer is spoken, but a 300-grapheme one is not,
  // because the comparison is strict.
  if (speakGlobalOutLoud_.get() &&
      static_cast<std::int64_t>(foundation::graphemeCount(answer)) < maxLengthForSpeaking_.get()) {
    // Listening, if any, resumes once speaking has finished.
    synthesizer_->speak(answer);
  } else if (speech->inConversation.get()) {
    // Clears the old query so the field is empty while the next prompt is heard.
    searchQuery_.set("");
    speech->startRecording();
  }
  loading_.set(false);
}

void SpotlightView::failReply(const std::string& failureText) const {
  output_.set(failureText);
  loading_.set(false);
}

void SpotlightView::toggleListening() const {
  auto speech = speech_.get();
  if (!speech->inConversation.get()) {
    speech->inConversation.set(true);
    speech::SpeechRecognizer::requestAuthorization([](speech::SpeechRecognizerAuthorizationStatus) {});
    speech->startRecording();
  } else {
    speech->inConversation.set(false);
    speech->stopRecording();
  }
}

void SpotlightView::applyTranscript(const std::string& transcript) const {
  // An empty transcript leaves the typed query as it is.
  if (!transcript.empty()) searchQuery_.set(transcript);
}

void SpotlightView::sendTranscript(const std::string& transcript) const {
  // An empty transcript sends nothing, so the debounced send never fires an empty query.
  if (transcript.empty()) return;
  searchQuery_.set(transcript);
  sendQuery();
}

void SpotlightView::resumeListeningAfterSpeech(bool finished) const {
  auto speech = speech_.get();
  // `finished` is the synthesizer's new value. Only true restarts listening, and only in
  // conversation mode while a conversation is on.
  if (conversationModeEnabled_.get() && speech->inConversation.get() && finished) {
    searchQuery_.set("");
    speech->startRecording();
  }
}

void SpotlightView::stopListeningOnDisappear() const {
  withdrawReply();
  auto speech = speech_.get();
  // Recording stops only when a recognition task exists; inConversation is left as it is.
  if (conversationModeEnabled_.get() && speech->hasRecognitionTask()) speech->stopRecording();
}

void SpotlightView::copyAnswer() const {
  auto pasteboard = appkit::Pasteboard::generalPasteboard();
  pasteboard.declareTypes({appkit::pasteboardTypeString});
  pasteboard.setString(*output_, appkit::pasteboardTypeString);
  copied_.set(true);
  // Shows "Copied" for two seconds. A second copy within that time queues another reset, and the
  // first reset hides the label early.
  foundation::RunLoop::main().asyncAfter(kCopiedShowTime, [copied = copied_] { copied.set(false); });
}

void SpotlightView::closeGlobalWindow() const {
  if (auto delegate = StatusBarDelegate::shared()) delegate->closeSpotlightWindow();
}

ui::AnyView SpotlightView::microphoneButton() const {
  using namespace ui;
  auto self = *this;
  auto speech = speech_.get();
  // The spinner overlays the microphone, and their opacities swap while a reply loads.
  const bool isLoading = *loading_;
  auto symbol = AnyView(Image::systemName("mic.fill"))
                    .font(Font::largeTitle())
                    .foregroundStyle(speech->inConversation.get() ? Color::teal() : Color::secondary())
                    .opacity(isLoading ? 0 : 1);
  auto button = Button([self] { self.toggleListening(); }, symbol)
                    .buttonStyle(ButtonStyle::plain)
                    .padding(Edges::leading, 12)
                    .overlay(scaleEffect(ProgressView(), 0.8).opacity(isLoading ? 1 : 0));
  // Every change of the transcript restarts both waits.
  const std::string transcript = speech->transcript.get();
  button = onDebouncedChange<std::string>(button, transcript, kApplyTranscriptDelay,
                                          [self](const std::string& heard) { self.applyTranscript(heard); });
  return onDebouncedChange<std::string>(button, transcript, kSendTranscriptDelay,
                                        [self](const std::string& heard) { self.sendTranscript(heard); });
}

ui::AnyView SpotlightView::queryBar() const {
  using namespace ui;
  auto self = *this;
  const bool isInConversation = speech_->inConversation.get();
  const bool showsMicrophone = conversationModeEnabled_.get();
  return GeometryReader([self, isInConversation, showsMicrophone](const GeometryProxy& geometry) {
           // The field's height is the bar's height less the padding on both sides, floored at
           // zero for a bar shorter than twice the padding.
           auto field = AnyView(TextField(isInConversation ? "Say your prompt" : "Type your prompt",
                                          self.searchQuery_.binding()))
                            .frame(std::nullopt, std::max(0.0, geometry.size().height - 2 * imagePadding))
                            .padding(Edges::horizontal, 12)
                            .font(Font::system(28, FontWeight::regular, FontDesign::standard));
           field = textFieldStyle(field, TextFieldStyle::plain)
                       .onSubmit([self] { self.submitQuery(); })
                       .focused(self.isInputFocused_.binding());
           field = onExitCommand(field, [self] { self.closeGlobalWindow(); });
           auto settings = SettingsLink(scaledToFit(applicationIcon().resizable()));
           std::vector<AnyView> items;
           // The microphone appears only when conversation mode is enabled, ahead of the field.
           if (showsMicrophone) items.push_back(self.microphoneButton());
           items.push_back(field);
           items.push_back(settings);
           return HStack(VerticalAlignment::center, 0.0, items).padding(Edges::leading, imagePadding);
         })
      .frame(std::nullopt, kSpotlightBarHeight);
}

ui::AnyView SpotlightView::copyControl() const {
  using namespace ui;
  auto self = *this;
  // While copied is set, a plain label replaces the button.
  AnyView control = *copied_ ? AnyView(Text("Copied"))
                             : Button([self] { self.copyAnswer(); }, Label("Copy", "doc.on.doc.fill"))
                                   .buttonStyle(ButtonStyle::plain);
  // Opacity only hides the control, so it stays laid out and the answer's size does not change as
  // the pointer enters or leaves.
  return control.padding(5)
      .padding(Edges::horizontal, 2)
      .background(RoundedRectangle(8, CornerStyle::continuous)
                      .fill(Color::controlBackgroundColor())
                      .shadow(Color::black().opacity(0.1), 4, 0, 0))
      .padding(12)
      .opacity(*isHoveringOverAnswer_ ? 1 : 0);
}

ui::AnyView SpotlightView::answerArea() const {
  using namespace ui;
  // The fill lies behind the whole text, as wide as the area. (Beside the text in a stack, the fill would
  // be offered no height, as a vertical scroll view offers its content none, and would cross the answer
  // as a thin band.)
  FrameModifier fullWidth;
  fullWidth.maxWidth = std::numeric_limits<double>::infinity();
  fullWidth.alignment = Alignment::leading();
  auto answer = AnyView(Text::verbatim(*output_))
                    .font(Font::title())
                    .padding(12)
                    .padding(Edges::horizontal, 4)
                    .foregroundStyle(Color::labelColor())
                    .lineSpacing(2)
                    .textSelection(true)
                    .frame(fullWidth)
                    .background(AnyView(Color::controlBackgroundColor().opacity(0.7)));
  auto content = AnyView(answer)
                     .clipShape(RoundedRectangle(10, CornerStyle::continuous))
                     .padding(2)
                     .overlay(copyControl(), Alignment::topTrailing());
  FrameModifier atMost;
  atMost.maxHeight = kMaxAnswerHeight;
  // The scroll view caps the answer at 500 points high, and a longer answer scrolls inside that
  // height.
  return ScrollView(content, Axis::vertical, true)
      .frame(atMost)
      .onHover([hovering = isHoveringOverAnswer_](bool isInside) { hovering.set(isInside); })
      .padding(Edges::horizontal | Edges::bottom, imagePadding);
}

ui::AnyView SpotlightView::body() const {
  using namespace ui;
  auto self = *this;
  std::vector<AnyView> rows{queryBar()};
  // The answer area appears only when output is non-empty, so it is absent before the first piece
  // arrives and after sendQuery clears the output.
  if (!output_->empty()) rows.push_back(answerArea());
  return VStack(HorizontalAlignment::center, 0.0, rows)
      .frame(kSpotlightWidth, std::nullopt)
      .onChange<bool>(synthesizer_->finished.get(), [self](const bool& finished) {
        self.resumeListeningAfterSpeech(finished);
      })
      .onDisappear([self] { self.stopListeningOnDisappear(); });
}

}  // namespace Quillo
