// The native chat against a scripted chat service on 127.0.0.1: sending, streaming, failures with advice,
// clearing, deleting, sending again and copying, as a person does them.
#include "Quillo/chat_views/main_chat.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Quillo/app/app_state.h"
#include "Quillo/chat_model/clearer_error.h"
#include "Quillo/chat_model/settings_keys.h"
#include "Quillo/chat_views/api_key_onboarding.h"
#include "Quillo/chat_views/chat_bubble.h"
#include "Quillo/chat_views/chat_view_modifiers.h"
#include "Quillo/chat_views/main_chat_input.h"
#include "Quillo/common/small_button.h"
#include "platform/appkit/event.h"
#include "platform/appkit/event_dispatch.h"
#include "platform/appkit/menu_window.h"
#include "platform/appkit/pasteboard.h"
#include "platform/foundation/display_frames.h"
#include "platform/foundation/json_text.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/context_menu.h"
#include "platform/ui/inspector.h"
#include "platform/ui/observable_object.h"
#include "platform/ui/views.h"
#include "tests/Quillo/chat_views/chat_views_environment.h"
#include "tests/support/chat_stream.h"
#include "tests/support/loopback_server.h"

namespace {

using Quillo::AppState;
using Quillo::Conversation;
using Quillo::Message;
using Quillo::Role;
using ui::testing::button;
using ui::testing::text;
using ui::testing::textField;

// Stored as the API key in SetUp. As the onboarding test below shows, a key like this brings up
// the chat instead of onboarding.
constexpr const char* kKey = "sk-test-0123456789";

using testsupport::chunkLine;
using testsupport::streamedBody;

// Builds the error JSON the service returns for a failure: a message and a type under "error".
std::string errorBody(const std::string& message) {
  foundation::Json body = {{"error", {{"message", message}, {"type", "invalid_request_error"}}}};
  return body.dump();
}

// The native chat bound to the app state, as the popover and the main window show it.
class ChatHarness final : public ui::View {
 public:
  explicit ChatHarness(std::shared_ptr<AppState> state) : state_(std::move(state)) {}
  ui::AnyView body() const override {
    // Reads and writes the client and the conversation through the observed app state, so the view
    // and the tests share one conversation.
    auto api = state_.binding<std::shared_ptr<Quillo::ChatGPTAPI>>(
        [](AppState& s) { return s.api.get(); },
        [](AppState& s, std::shared_ptr<Quillo::ChatGPTAPI> v) { s.api.set(v); });
    auto conversation =
        state_.binding<Conversation>([](AppState& s) { return s.mainConversations.get(); },
                                     [](AppState& s, Conversation v) { s.mainConversations.set(v); });
    // The token encoder maker yields an empty pointer.
    return ui::AnyView(Quillo::MainChat(api, conversation)).environment<Quillo::TokenEncoderMakerKey>([] {
      return std::shared_ptr<GPTTokenizer::GPTEncoder>();
    });
  }

 private:
  ui::ObservedObject<AppState> state_;
};

class MainChatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Empties the defaults, then points the custom API at the loopback server. All defaults are
    // written before AppState::make and the host are built.
    chatviewstest::emptyStandardSuite();
    Defaults::set(Quillo::Keys::apiKey(), kKey);
    Defaults::set(Quillo::Keys::useCustomAPI(), true);
    Defaults::set(Quillo::Keys::azureKey(), server.baseURL());
    Defaults::set(Quillo::Keys::apiModel(), Quillo::Model::gpt4);
    Defaults::set(Quillo::Keys::customSystemPrompt(), "Be brief.");
    state = AppState::make();
    host = std::make_unique<ui::testing::Host>(ChatHarness(state));
  }
  void TearDown() override {
    // Cancels the sink first, because it captures this and appends to shownReplies. The host is
    // reset before the state it observes.
    shownRepliesWatch = {};
    host.reset();
    state.reset();
  }

  // Returns a copy of the conversation's messages at the moment of the call.
  std::vector<Message> messages() const { return state->mainConversations.get().messages; }
  // The pointer over a reply at `point` shows its row's "Copy" control, and a secondary click on the reply
  // opens the row's menu, which ends in "Delete".
  void expectCopyControlAndMenu(const ui::testing::ViewRef& reply, ui::Point point) {
    host->hover(point);
    EXPECT_EQ(host->find(ui::testing::type<Quillo::SmallButton>()).opacity(), 1);
    host->rightTap(reply);
    // The menu opened by the secondary click. It is closed afterwards so it doesn't carry into the
    // rest of the test.
    auto menu = appkit::MenuWindow::current();
    ASSERT_NE(menu, nullptr);
    ASSERT_FALSE(menu->menu()->items().empty());
    EXPECT_EQ(menu->menu()->items().back()->title(), "Delete");
    menu->close();
  }
  std::vector<std::string> contents() const {
    std::vector<std::string> result;
    for (const auto& message : messages()) result.push_back(message.content);
    return result;
  }
  void send(const std::string& message) {
    // The chat input is the text field with an empty title.
    host->type(host->find(textField("")), message);
    host->tap(button("Send"));
  }
  // Sends "Hi" and lets the reply "First second" arrive as far as its first piece; the rest waits for the
  // returned gate. Null when "First" never showed.
  std::shared_ptr<testsupport::PieceGate> sendWithReplyHeldAfterFirstPiece() {
    auto gate = std::make_shared<testsupport::PieceGate>();
    server.reply("POST", "/v1/chat/completions",
                 testsupport::ScriptedReply::inPieces(
                     {chunkLine("First"), chunkLine(" second"), "data: [DONE]\n\n"}, gate));
    send("Hi");
    gate->release(1);
    if (!host->runUntil([&] { return messages().size() == 2 && messages()[1].content == "First"; }))
      return nullptr;
    return gate;
  }
  // Serves a reply of `pieces` that the returned gate holds back, records the reply as every change of the
  // conversation shows it in `shownReplies`, sends "Hi" and lets the first piece arrive. Null when that
  // piece never showed.
  std::shared_ptr<testsupport::PieceGate> sendWithPiecesHeldAfterTheFirst(
      const std::vector<std::string>& pieces) {
    std::vector<std::string> lines;
    for (const auto& piece : pieces) lines.push_back(chunkLine(piece));
    lines.push_back("data: [DONE]\n\n");
    auto gate = std::make_shared<testsupport::PieceGate>();
    server.reply("POST", "/v1/chat/completions", testsupport::ScriptedReply::inPieces(lines, gate));
    // Records the reply only while the conversation has exactly the user's message and the reply.
    shownRepliesWatch = state->mainConversations.publisher().sink([this](const Conversation& conversation) {
      if (conversation.messages.size() == 2) shownReplies.push_back(conversation.messages[1].content);
    });
    send("Hi");
    gate->release(1);
    if (!host->runUntil([&] { return messages().size() == 2 && messages()[1].content == pieces[0]; }))
      return nullptr;
    return gate;
  }
  // Waits until the reply has ended (the Send button is back).
  void waitForReply() {
    // Send comes back only once writing has ended, so its return marks the end of the reply.
    ASSERT_TRUE(host->runUntil([&] {
      host->settle();
      return host->exists(button("Send"));
    }));
  }
  void reply(std::vector<std::string> pieces) {
    // The whole streamed body is served at once with status 200 as an event stream.
    server.reply("POST", "/v1/chat/completions",
                 testsupport::ScriptedReply::text(streamedBody(pieces), 200, "text/event-stream"));
  }
  // Runs the row menu entry of the row showing `shown`.
  void chooseFromMenu(const std::string& shown, const std::string& entry, std::size_t index = 0) {
    // index picks among rows that show the same text.
    auto rows = host->findAll(ui::testing::type<Quillo::ChatBubble>());
    std::vector<ui::testing::ViewRef> matching;
    for (const auto& row : rows) {
      if (row.exists(text(shown))) matching.push_back(row);
    }
    ASSERT_GT(matching.size(), index);
    // Walks up from the row to the nearest context menu and runs the entry's action directly,
    // without opening the menu. A missing entry or menu fails the test.
    for (auto node = matching[index].parent(); node; node = node->parent()) {
      if (auto* menu = node->node().modifierAs<ui::ContextMenuModifier>()) {
        for (const auto& candidate : menu->entries) {
          if (candidate.isSeparator() || candidate.title != entry) continue;
          candidate.action();
          host->settle();
          return;
        }
        FAIL() << "no entry " << entry << " in " << menu->describe();
      }
    }
    FAIL() << "no context menu around " << shown;
  }

  // The toolbar's copy item: the button showing the symbol "doc.on.doc.fill".
  static ui::testing::ViewQuery copyItem() {
    return ui::testing::ViewQuery("copy item", [](const ui::detail::Node& node) {
      auto* image = node.primitiveAs<ui::detail::ImageSpec>();
      return image && image->name == "doc.on.doc.fill";
    });
  }
  // How opaque the invitation of the empty state is drawn, counting every opacity above it.
  double emptyStateOpacity() const {
    auto invitation = host->find(text("Type something to start talking to ChatGPT"));
    double opacity = 1;
    // Multiplies the opacity of the node and of every ancestor. For example, 0.8 under 1 gives
    // 0.8, and any 0 above it gives 0.
    for (const ui::detail::Node* node = &invitation.node(); node; node = node->parent()) {
      if (auto* m = node->modifierAs<ui::OpacityModifier>()) opacity *= m->opacity;
    }
    return opacity;
  }

  testsupport::LoopbackServer server;
  std::shared_ptr<AppState> state;
  std::unique_ptr<ui::testing::Host> host;
  std::vector<std::string> shownReplies;  // the reply as each change of the conversation showed it
  concurrency::AnyCancellable shownRepliesWatch;
};

TEST_F(MainChatTest, SendingStreamsTheReplyIntoTheConversation) {
  reply({"Hel", "lo ", "there"});
  send("Hi");
  EXPECT_EQ(host->find(textField("")).primitive<ui::detail::TextInputSpec>()->text.get(), "");
  waitForReply();
  EXPECT_EQ(contents(), (std::vector<std::string>{"Hi", "Hello there"}));
  EXPECT_EQ(messages()[1].role, Role::assistant);
  EXPECT_TRUE(host->exists(text("Hello there")));

  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  auto body = foundation::parseJson(requests[0].body);
  // The request must carry the model, a temperature of 0.5, the system prompt first and the user's
  // message last.
  EXPECT_EQ(body.at("model"), "gpt-4");
  EXPECT_EQ(body.at("temperature"), 0.5);
  EXPECT_EQ(body.at("messages").front().at("content"), "Be brief.");
  EXPECT_EQ(body.at("messages").back().at("content"), "Hi");
}

TEST_F(MainChatTest, TheLastMessageOfTheConversationIsKeptInView) {
  auto target = [&] {
    auto found = host->findAll(ui::testing::ViewQuery("scroll target", [](const ui::detail::Node& node) {
      return node.modifierAs<ui::ScrollTargetModifier>() != nullptr;
    }));
    // There must be exactly one scroll target. It is empty before any message and then holds the
    // last message's id string.
    EXPECT_EQ(found.size(), 1u);
    if (found.empty()) return std::optional<std::string>();
    const auto* modifier = found[0].node().modifierAs<ui::ScrollTargetModifier>();
    return modifier->target ? std::optional<std::string>(modifier->shown) : std::nullopt;
  };
  EXPECT_EQ(target(), std::nullopt);
  reply({"Hello"});
  send("Hi");
  waitForReply();
  EXPECT_EQ(target(), messages().back().id.uuidString());
}

TEST_F(MainChatTest, FailuresBecomeAssistantMessagesWithAdviceForKnownOnes) {
  struct Case {
    std::string serviceMessage;
    std::vector<std::string> added;
  };
  // A known failure adds its advice before the service's message. An unknown one adds only the
  // message.
  const auto advice = *Quillo::adviceForFailure("You exceeded your current quota");
  const Case cases[] = {
      {"You exceeded your current quota", {advice, "You exceeded your current quota"}},
      {"Something else broke", {"Something else broke"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.serviceMessage);
    // Each case starts from an empty conversation.
    state->mainConversations.set(Conversation());
    server.reply("POST", "/v1/chat/completions",
                 testsupport::ScriptedReply::json(errorBody(c.serviceMessage), 429));
    send("Hi");
    waitForReply();
    auto expected = std::vector<std::string>{"Hi"};
    expected.insert(expected.end(), c.added.begin(), c.added.end());
    EXPECT_EQ(contents(), expected);
  }
}

TEST_F(MainChatTest, AnErrorRecordUnderASuccessStatusShowsTheServicesMessageWithItsAdvice) {
  const std::string message = "You exceeded your current quota, please check your plan.";
  // An error record is treated as a failure even under status 200.
  server.reply("POST", "/v1/chat/completions", testsupport::ScriptedReply::json(errorBody(message), 200));
  send("Hi");
  waitForReply();
  const auto shown = contents();
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(shown.front(), "Hi");
  EXPECT_EQ(shown[shown.size() - 2], *Quillo::adviceForFailure(message));
  EXPECT_EQ(shown.back(), message);
  state->api.get()->waitUntilRepliesEnd();
  // After the replies end, the client's history holds nothing of the failed exchange.
  EXPECT_TRUE(state->api.get()->historyList().empty());
}

TEST_F(MainChatTest, ANetworkFailureAddsItsDescription) {
  // Nothing listens on this port, so the request fails and its description becomes the reply.
  Defaults::set(Quillo::Keys::azureKey(),
                "http://127.0.0.1:" + std::to_string(testsupport::unusedLoopbackPort()));
  send("Hi");
  waitForReply();
  ASSERT_EQ(messages().size(), 2u);
  EXPECT_EQ(messages()[1].role, Role::assistant);
  EXPECT_FALSE(messages()[1].content.empty());
}

TEST_F(MainChatTest, AFailureMidStreamKeepsThePartialReplyFollowedByTheFailure) {
  auto streamed = testsupport::ScriptedReply::text(streamedBody({"Part", "ial"}), 200, "text/event-stream");
  streamed.pieces = {chunkLine("Part"), chunkLine("ial")};
  // The server sends both pieces and then drops the connection. The partial reply stays, and the
  // failure follows as a third message.
  streamed.dropsConnection = true;
  server.reply("POST", "/v1/chat/completions", streamed);
  send("Hi");
  waitForReply();
  ASSERT_EQ(messages().size(), 3u);
  EXPECT_EQ(messages()[1].content, "Partial");
  EXPECT_EQ(messages()[2].role, Role::assistant);
}

TEST_F(MainChatTest, PiecesThatArriveFasterThanTheScreenIsFreeAreShownInOrderAFewAtATime) {
  // The first of 200 pieces of 50 bytes arrives alone; the other 199 are all read by the client while the
  // main thread is busy elsewhere.
  std::vector<std::string> pieces;
  std::string whole;
  for (int i = 0; i < 200; ++i) {
    std::string piece = "Piece " + std::to_string(i) + " of the reply";
    // Each piece is 49 characters plus a space or, every tenth piece, a newline, so every piece is
    // exactly 50 bytes.
    piece.resize(49, '.');
    pieces.push_back(piece + (i % 10 == 9 ? "\n" : " "));
    whole += pieces.back();
  }
  auto gate = sendWithPiecesHeldAfterTheFirst(pieces);
  ASSERT_TRUE(gate);
  const auto& shown = shownReplies;
  auto& mainLoop = foundation::RunLoop::main();
  // The client waits for the next piece; once it has read every other one, it has asked the main thread
  // to show them and then to end the reply.
  const std::size_t waiting = mainLoop.pendingCount();
  gate->open();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (mainLoop.pendingCount() < waiting + 2 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  ASSERT_GE(mainLoop.pendingCount(), waiting + 2);
  waitForReply();

  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), whole);
  EXPECT_EQ(contents(), (std::vector<std::string>{"Hi", whole}));
  // Each showing adds whole pieces, in order, and no more than about six lines.
  std::size_t before = 0;
  for (const auto& text : shown) {
    ASSERT_EQ(whole.compare(0, text.size(), text), 0) << text;
    ASSERT_EQ(text.size() % 50, 0u);
    // 512 bytes leave room for at most ten 50-byte pieces in one showing.
    EXPECT_LE(text.size() - before, 512u);
    before = text.size();
  }
  // The empty message, the first piece, then 199 pieces at 10 a showing: twenty more showings, not 199.
  EXPECT_EQ(shown.size(), 22u);
}

TEST_F(MainChatTest, PiecesThatArriveWithinADisplayFrameAreShownTogetherAtTheNextFrame) {
  // The display draws a frame every 16 ms. The first piece is shown at once; the next ones arrive while
  // the screen still shows that frame.
  foundation::ScopedDisplayFrameInterval frames(std::chrono::milliseconds(16));
  std::vector<std::string> pieces;
  std::string whole;
  for (int i = 0; i < 6; ++i) {
    pieces.push_back("Piece " + std::to_string(i) + ". ");
    whole += pieces.back();
  }
  auto gate = sendWithPiecesHeldAfterTheFirst(pieces);
  ASSERT_TRUE(gate);
  const auto& shown = shownReplies;
  const std::size_t changesAtFirstFrame = shown.size();

  // Five more pieces; the reply has not ended. However long the main thread runs, nothing changes until
  // the next frame is due.
  auto& mainLoop = foundation::RunLoop::main();
  const std::size_t waiting = mainLoop.pendingCount();
  gate->release(5);
  // The count of 6 includes the first piece that was already released.
  ASSERT_TRUE(gate->waitUntilWritten(6));
  ASSERT_TRUE(host->runUntil([&] { return mainLoop.pendingCount() > waiting; }));
  // Runs only the work that is due now, so the frame-timed showing stays queued.
  host->runUntil([&] { return !mainLoop.hasDueWork(); });
  EXPECT_EQ(shown.size(), changesAtFirstFrame);
  EXPECT_EQ(messages()[1].content, pieces[0]);

  // At the frame, what arrived shows in one change: whole pieces, in order.
  host->advance(0.016);
  ASSERT_EQ(shown.size(), changesAtFirstFrame + 1);
  EXPECT_GT(shown.back().size(), pieces[0].size());
  EXPECT_EQ(whole.compare(0, shown.back().size(), shown.back()), 0) << shown.back();

  // The reply's end shows whatever is left at once.
  gate->open();
  waitForReply();
  EXPECT_EQ(contents(), (std::vector<std::string>{"Hi", whole}));
  for (const auto& text : shown) EXPECT_EQ(whole.compare(0, text.size(), text), 0) << text;
}

TEST_F(MainChatTest, StopEndsTheReplyAndKeepsWhatArrived) {
  const auto gate = sendWithReplyHeldAfterFirstPiece();
  ASSERT_TRUE(gate);
  host->tap(button("Stop"));
  waitForReply();
  // The gate opens only after Stop, so the rest of the reply must not reach the kept message.
  gate->open();
  EXPECT_EQ(messages()[1].content, "First");
}

TEST_F(MainChatTest, TheClearCommandKeepsTheClientsHistoryAndTheToolbarClearEmptiesIt) {
  reply({"Answer"});
  send("Question");
  waitForReply();
  state->api.get()->waitUntilRepliesEnd();
  EXPECT_EQ(state->api.get()->historyList().size(), 2u);

  send("/clear");  // Send sends it as a message; Return runs the command
  waitForReply();
  host->type(host->find(textField("")), "/clear");
  auto* input = host->find(ui::testing::type<Quillo::MainChatInput>()).node().instance();
  // Calls submitMessage, which Return triggers, so "/clear" runs as the command. It empties the
  // conversation but keeps the client's history.
  static_cast<const Quillo::MainChatInput*>(input)->submitMessage();
  host->settle();
  EXPECT_TRUE(messages().empty());
  EXPECT_FALSE(state->api.get()->historyList().empty());

  reply({"Again"});
  send("More");
  waitForReply();
  // Command-K clears everything. The title and the prompt return to their starting values and the
  // client's history is emptied.
  EXPECT_TRUE(host->pressKey("k", ui::EventModifiers::command));
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(state->mainConversations.get().title, "ChatGPT");
  EXPECT_EQ(state->mainConversations.get().prompt, "Be brief.");
  EXPECT_TRUE(state->api.get()->historyList().empty());
}

TEST_F(MainChatTest, DeleteRemovesOnlyTheChosenOfTwoEqualMessages) {
  Conversation conversation;
  conversation.messages = {Message(Role::assistant, "same"), Message(Role::assistant, "same")};
  // The messages are equal in content and differ only by id, so deletion has to go by id.
  const auto secondID = conversation.messages[1].id;
  state->mainConversations.set(conversation);
  host->settle();
  chooseFromMenu("same", "Delete", 0);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].id, secondID);
}

TEST_F(MainChatTest, SendAgainEmptiesTheInputAndAppendsTheTextWithANewReply) {
  reply({"One"});
  send("Hello");
  waitForReply();
  host->type(host->find(textField("")), "draft");
  reply({"Two"});
  // "Send Again" sends the row's text even though the input holds a draft, and it empties the
  // input.
  chooseFromMenu("Hello", "Send Again");
  waitForReply();
  EXPECT_EQ(contents(), (std::vector<std::string>{"Hello", "One", "Hello", "Two"}));
  EXPECT_EQ(host->find(textField("")).primitive<ui::detail::TextInputSpec>()->text.get(), "");
}

TEST_F(MainChatTest, PiecesOfAReplyWhoseMessageWasDeletedAreDropped) {
  const auto gate = sendWithReplyHeldAfterFirstPiece();
  ASSERT_TRUE(gate);
  // Deletes the streaming reply while it is held. The pieces let through afterwards are dropped
  // and do not bring it back.
  chooseFromMenu("First", "Delete");
  gate->open();
  waitForReply();
  EXPECT_EQ(contents(), std::vector<std::string>{"Hi"});
}

TEST_F(MainChatTest, CopyingPutsEveryMessageWithItsRoleMarkOnThePasteboard) {
  Conversation conversation;
  conversation.messages = {Message(Role::system, "rules"), Message(Role::user, "q"),
                           Message(Role::assistant, "a")};
  state->mainConversations.set(conversation);
  host->settle();
  // System messages get no row but are still copied.
  EXPECT_FALSE(host->exists(text("rules")));
  host->tap(host->find(copyItem()));
  // Each message is copied as its role mark, a newline, its content and a blank line.
  EXPECT_EQ(appkit::Pasteboard::generalPasteboard().stringForType(appkit::pasteboardTypeString),
            "⚙️\nrules\n\n👱\nq\n\n🤖\na\n\n");
}

TEST_F(MainChatTest, OnlySystemMessagesShowNoRowsAndNoEmptyState) {
  Conversation conversation;
  conversation.messages = {Message(Role::system, "rules")};
  state->mainConversations.set(conversation);
  host->settle();
  EXPECT_TRUE(host->findAll(ui::testing::type<Quillo::ChatBubble>()).empty());
  // Only system messages means no rows, and the empty state stays hidden at opacity 0.
  EXPECT_EQ(emptyStateOpacity(), 0);
  state->mainConversations.set(Conversation());
  host->settle();
  EXPECT_DOUBLE_EQ(emptyStateOpacity(), 0.8);
}

TEST_F(MainChatTest, TheKeyDecidesBetweenOnboardingAndChat) {
  struct Case {
    std::string key;
    bool showsChat;
  };
  const Case cases[] = {
      {"sk-abc", true}, {"my-sk-key", true}, {"SK-ABC", false}, {"", false}, {"plain", false}};
  Conversation conversation;
  conversation.messages = {Message(Role::user, "q")};
  state->mainConversations.set(conversation);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    Defaults::set(Quillo::Keys::apiKey(), c.key);
    host->settle();
    EXPECT_EQ(host->exists(ui::testing::type<Quillo::APIKeyOnboard>()), !c.showsChat);
    EXPECT_TRUE(host->exists(copyItem()));
    EXPECT_EQ(host->exists(button("Clear")), !c.key.empty());
  }
}

TEST_F(MainChatTest, ALinkInAReplyOpensOnAClickWhileItsRowKeepsTheCopyControlAndItsMenu) {
  Defaults::set(Quillo::Keys::enableMarkdown(), true);
  Conversation conversation;
  conversation.messages = {Message(Role::assistant, "see [the docs](https://example.com/docs) first")};
  state->mainConversations.set(conversation);
  host->settle();
  const auto reply = host->find(text("see the docs first"));
  host->tapLink(reply, "the docs");
  // The click opens the link once.
  ASSERT_EQ(host->desktop().openedURLs().size(), 1u);
  EXPECT_EQ(host->desktop().openedURLs().front().absoluteString(), "https://example.com/docs");

  expectCopyControlAndMenu(reply, host->linkPoint(reply, "the docs"));
}

TEST_F(MainChatTest, AReplysWordsSelectedByADoubleClickDraggedAcrossThemLeaveItsRowsCopyControlAndMenu) {
  Defaults::set(Quillo::Keys::enableMarkdown(), true);
  Conversation conversation;
  conversation.messages = {Message(Role::assistant, "one two three four")};
  state->mainConversations.set(conversation);
  host->settle();
  const auto reply = host->find(text("one two three four"));
  const auto frame = host->frame(reply);
  // The reply's 18 characters all have the same advance. at(i) is 1 point inside character i.
  const double advance = frame.width() / 18;  // every character of the fixed-metric font is as wide
  auto at = [&](int index) { return ui::Point{frame.minX() + advance * index + 1, frame.midY()}; };
  auto pointer = [&](appkit::EventType type, ui::Point point, int clicks) {
    appkit::dispatchEvent(appkit::Event::mouseEvent(type, point, {}, 0, clicks), host->windowPointer());
    host->settle();
  };
  auto selected = [&] { return host->hostingView().selectedText(); };
  pointer(appkit::EventType::leftMouseDown, at(5), 1);
  pointer(appkit::EventType::leftMouseUp, at(5), 1);
  // The second click at index 5 selects the word "two".
  pointer(appkit::EventType::leftMouseDown, at(5), 2);
  EXPECT_EQ(selected(), "two");
  // A drag after a double click extends the selection by whole words, forwards to "four" or
  // backwards to "one", and it stays anchored on "two".
  pointer(appkit::EventType::leftMouseDragged, at(15), 2);
  EXPECT_EQ(selected(), "two three four");
  pointer(appkit::EventType::leftMouseDragged, at(1), 2);
  EXPECT_EQ(selected(), "one two");
  pointer(appkit::EventType::leftMouseUp, at(1), 2);
  // Releasing the mouse puts the selection on the selection pasteboard.
  EXPECT_EQ(appkit::Pasteboard::selectionPasteboard().stringForType(appkit::pasteboardTypeString), "one two");

  expectCopyControlAndMenu(reply, at(9));
  // Hovering and the menu leave the selection unchanged.
  EXPECT_EQ(selected(), "one two");
}

}  // namespace
