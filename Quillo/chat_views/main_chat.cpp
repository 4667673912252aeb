#include "Quillo/chat_views/main_chat.h"

#include <algorithm>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Quillo/chat_model/clearer_error.h"
#include "Quillo/chat_model/settings_keys.h"
#include "Quillo/chat_views/api_key_onboarding.h"
#include "Quillo/chat_views/chat_bubble.h"
#include "Quillo/chat_views/chat_view_modifiers.h"
#include "Quillo/chat_views/main_chat_input.h"
#include "Quillo/chat_views/typing_indicator.h"
#include "platform/appkit/pasteboard.h"
#include "platform/concurrency/main_actor.h"
#include "platform/foundation/display_frames.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/text_error.h"
#include "platform/ui/context_menu.h"
#include "platform/ui/gradient.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/views.h"

namespace Quillo {

namespace {

constexpr double kReplyTemperature = 0.5;

std::string roleMark(Role role) {
  switch (role) {
    case Role::system:
      return "⚙️";
    case Role::user:
      return "👱";
    case Role::assistant:
      break;
  }
  return "🤖";
}

void appendMessage(const ui::Binding<Conversation>& conversations, Message message) {
  auto conversation = conversations.get();
  conversation.messages.push_back(std::move(message));
  conversations.set(std::move(conversation));
}

// What the reply task touches on the main thread: the conversation and the view's flag.
struct ReplyTarget {
  ui::Binding<Conversation> conversations;
  ui::State<bool> isWriting;

  // Every failure ends as assistant text after whatever part of the reply had arrived.
  void fail(const std::string& text, bool isTextFailure) const {
    if (isTextFailure) {
      if (auto advice = adviceForFailure(text)) {
        appendMessage(conversations, Message(Role::assistant, *advice));
        appendMessage(conversations, Message(Role::assistant, text));
        isWriting.set(false);
        return;
      }
    }
    foundation::log(text);
    isWriting.set(false);
    appendMessage(conversations, Message(Role::assistant, text));
  }

  // Pieces go to the reply's own message, found by id: the user may delete messages, clear the chat or
  // send again while a reply streams, so "the last message" is not a stable target. A reply whose
  // message is gone drops its further pieces. The reply's text grows at its end: what was shown of it
  // stays where it is, and only what came since is added.
  void show(const foundation::UUID& replyID, const std::string& soFar) const {
    conversations.modify([&](Conversation& conversation) {
      if (conversation.messages.empty()) {
        foundation::log("no messages found.");
        return;
      }
      auto found = std::find_if(conversation.messages.begin(), conversation.messages.end(),
                                [&](const Message& message) { return message.id == replyID; });
      if (found == conversation.messages.end()) return;
      std::string& content = found->content;
      if (content.size() <= soFar.size() && soFar.compare(0, content.size(), content) == 0) {
        content.append(soFar, content.size());
      } else {
        content = soFar;
      }
    });
  }
};

// The pieces of a reply on their way to the main thread. The worker adds each piece as it arrives and
// asks the main thread to show what came in the next display frame, unless it has asked already and not
// been served: pieces that arrive within one frame, or while the main thread is still busy with earlier
// ones, are shown together, as one change of the conversation. A turn shows whole pieces up to about six
// lines of text and leaves the rest to the turns after the update, so a service faster than the screen
// costs one update per six lines rather than one per piece, and no update lays out much more than that
// much new text (the view graph may leave a layout or two for the next turn, and a layout then takes in
// their text too).
class ArrivingText {
 public:
  ArrivingText(ReplyTarget target, foundation::UUID replyID)
      : target_(std::move(target)), replyID_(std::move(replyID)) {}

  // Whether every piece added has been shown. On the main thread.
  bool isShownWhole() {
    std::lock_guard lock(mutex_);
    return arrived_.empty();
  }

  // On the worker.
  static void add(const std::shared_ptr<ArrivingText>& self, std::string piece) {
    {
      std::lock_guard lock(self->mutex_);
      self->arrived_.push_back(std::move(piece));
      if (std::exchange(self->isAsked_, true)) return;
    }
    foundation::asyncNextFrame([self] { showMore(self); });
  }

  // Shows the pieces that arrived and have not been shown yet, as many as one turn shows. On the main
  // thread.
  static void showMore(const std::shared_ptr<ArrivingText>& self) { self->show(self); }

 private:
  static constexpr std::size_t kShownPerTurn = 512;  // bytes

  // On the main thread.
  void show(const std::shared_ptr<ArrivingText>& self) {
    bool isLeft = false;
    {
      std::lock_guard lock(mutex_);
      if (arrived_.empty()) return;  // shown already, by the reply's end
      const std::size_t start = shown_.size();
      while (!arrived_.empty() &&
             (shown_.size() == start || shown_.size() - start + arrived_.front().size() <= kShownPerTurn)) {
        shown_ += arrived_.front();
        arrived_.pop_front();
      }
      isLeft = !arrived_.empty();
      isAsked_ = isLeft;
    }
    target_.show(replyID_, shown_);
    // The rest is asked for after the update this showing brings.
    if (isLeft) foundation::RunLoop::main().async([self] { self->show(self); });
  }

  const ReplyTarget target_;
  const foundation::UUID replyID_;
  std::mutex mutex_;
  std::deque<std::string> arrived_;  // guarded by the mutex
  bool isAsked_ = false;             // guarded by the mutex
  std::string shown_;                // the main thread's alone
};

// The reply task's body, on a worker: the streaming call and every wait for a piece happen here; every
// change of the conversation and of the view's state is made on the main thread, in the order it comes.
void streamReply(const std::shared_ptr<ChatGPTAPI>& client, const std::string& text, Model model,
                 const std::string& systemText, const ReplyTarget& target) {
  std::shared_ptr<ArrivingText> arriving;
  // The end of the reply, its failure included, comes after every piece that arrived is shown.
  auto whenShown = [&arriving](const std::function<void()>& work) {
    for (bool isDone = false; !isDone;) {
      isDone = concurrency::MainActor::run([&] {
        if (arriving && !arriving->isShownWhole()) {
          // The reply has ended: what is left is shown now, not at the next frame.
          ArrivingText::showMore(arriving);
          return false;
        }
        work();
        return true;
      });
    }
  };
  try {
    if (!client) throw foundation::TextError("Invalid response");
    auto stream = client->streamReply(text, model, systemText, kReplyTemperature);
    Message reply(Role::assistant, "");
    const auto replyID = reply.id;
    concurrency::MainActor::run([&] { appendMessage(target.conversations, reply); });
    arriving = std::make_shared<ArrivingText>(target, replyID);
    while (auto piece = stream.next()) {
      concurrency::checkCancellation();
      ArrivingText::add(arriving, std::move(*piece));
    }
    whenShown([&] { target.isWriting.set(false); });
  } catch (const foundation::TextError& failure) {
    const std::string message = failure.text();
    whenShown([&] { target.fail(message, true); });
  } catch (const std::exception& failure) {
    const std::string message = failure.what();
    whenShown([&] { target.fail(message, false); });
  }
}

}  // namespace

std::string conversationTranscript(const Conversation& conversation) {
  std::string text;
  for (const auto& message : conversation.messages)
    text += roleMark(message.role) + "\n" + message.content + "\n\n";
  return text;
}

MainChat::MainChat(ui::Binding<std::shared_ptr<ChatGPTAPI>> api, ui::Binding<Conversation> mainConversations)
    : api_(std::move(api)),
      mainConversations_(std::move(mainConversations)),
      apiKey_(Keys::apiKey()),
      apiModel_(Keys::apiModel()) {}

void MainChat::sendUserMessage(const std::string& text) const {
  appendMessage(mainConversations_, Message(Role::user, text));
  messageText_.set("");
  isWriting_.set(true);
  // The client, the model and the system prompt of this moment serve the whole reply.
  auto client = api_.get();
  const Model model = apiModel_.get();
  const std::string systemText = Defaults::get(Keys::customSystemPrompt());
  ReplyTarget target{mainConversations_, isWriting_};
  task_.set(concurrency::Task<void>(
      [client, text, model, systemText, target] { streamReply(client, text, model, systemText, target); }));
}

void MainChat::clearConversation() const {
  auto conversation = mainConversations_.get();
  conversation.messages.clear();
  mainConversations_.set(std::move(conversation));
}

void MainChat::clearWholeConversation() const {
  mainConversations_.set(
      Conversation(foundation::UUID::random(), {}, "ChatGPT", Defaults::get(Keys::customSystemPrompt())));
  if (auto client = api_.get()) client->setHistoryList({});
}

void MainChat::deleteMessage(const Message& message) const {
  auto conversation = mainConversations_.get();
  auto found = std::find(conversation.messages.begin(), conversation.messages.end(), message);
  if (found == conversation.messages.end()) return;
  conversation.messages.erase(found);
  mainConversations_.set(std::move(conversation));
}

void MainChat::sendAgain(const Message& message) const {
  // One reply at a time: the Stop button and the writing flag belong to the latest send.
  if (*isWriting_) return;
  sendUserMessage(message.content);
}

void MainChat::copyConversation() const { copyTranscriptToPasteboard(mainConversations_.get()); }

void copyTranscriptToPasteboard(const Conversation& conversation) {
  auto pasteboard = appkit::Pasteboard::generalPasteboard();
  pasteboard.declareTypes({appkit::pasteboardTypeString});
  pasteboard.setString(conversationTranscript(conversation), appkit::pasteboardTypeString);
}

ui::AnyView MainChat::body() const {
  using namespace ui;
  // The actions below reach the chat through one shared copy of it: a copy holds its bindings and
  // settings wrappers, and the closures are copied many times over as the views are built.
  const auto self = std::make_shared<const MainChat>(*this);
  auto conversation = mainConversations_.get();
  const std::string apiKey = apiKey_.get();

  std::vector<AnyView> toolbarItems = {
      Button([self] { self->copyConversation(); }, Image::systemName("doc.on.doc.fill"))
          .help("Copy the entire conversation to your clipboard")};
  if (!apiKey.empty() && !conversation.messages.empty()) {
    toolbarItems.push_back(Button("Clear", [self] { self->clearWholeConversation(); }).keyboardShortcut("k"));
  }

  if (apiKey.find("sk-") == std::string::npos) return ui::toolbar(APIKeyOnboard(), toolbarItems);

  std::optional<foundation::UUID> lastID;
  if (!conversation.messages.empty()) lastID = conversation.messages.back().id;
  const bool isEmpty = conversation.messages.empty();

  // Each message shown is shared by its row's bubble and menu actions, not copied into each.
  std::vector<std::shared_ptr<const Message>> shown;
  for (auto& message : conversation.messages) {
    if (message.role != Role::system) shown.push_back(std::make_shared<const Message>(std::move(message)));
  }
  auto rows = ForEach(
      shown, [](const std::shared_ptr<const Message>& message) { return message->id; },
      [self](const std::shared_ptr<const Message>& message) {
        std::vector<ui::MenuEntry> entries;
        if (message->role == Role::user)
          entries.push_back(
              ui::MenuEntry::item("Send Again", [self, message] { self->sendAgain(*message); }));
        entries.push_back(ui::MenuEntry::separator());
        entries.push_back(ui::MenuEntry::item("Delete", [self, message] { self->deleteMessage(*message); }));
        return ui::contextMenu(ChatBubble(message), std::move(entries));
      });
  auto column =
      VStack(HorizontalAlignment::center, std::nullopt, rows, conditional(*loading_, LoadingBubble()))
          .padding(Edges::vertical);

  auto scroll = scrollTarget(ScrollView(column).background(Color::controlBackgroundColor()), lastID);

  auto emptyState = ZStack(Color::controlBackgroundColor(),
                           LinearGradient({Color::asset("emptyBG"), Color::asset("emptyBG")},
                                          UnitPoint::topLeading(), UnitPoint::bottomTrailing()),
                           VStack(Image("talk-button").resizable().frame(100, 100),
                                  Text("Type something to start talking to ChatGPT")
                                      .font(Font::title2().bold())
                                      .foregroundStyle(Color::white())
                                      .opacity(0.8)))
                        .opacity(isEmpty ? 1 : 0);

  auto input = MainChatInput(
      messageText_.binding(), isWriting_.binding(), task_.binding(), messageSelected_.binding(),
      [self](const std::string& text) { self->sendUserMessage(text); },
      [self] { self->clearConversation(); });

  return ui::toolbar(VStack(scroll.overlay(emptyState), input, Divider()), toolbarItems);
}

}  // namespace Quillo
