/*
 * Exercises ChatGPTAPI against a loopback HTTP server that records every request and answers with
 * scripted replies. Each test scripts the reply for the completions path, builds a client from the
 * key, the server's URL and an encoder that counts one token per byte, then calls fetchReply,
 * which turns failures into the text "Something went wrong", or streamReply, whose stream yields
 * pieces and ends with a failure or none. The checks cover the request sent, the pieces and
 * failure texts, the captured log and the client's history list. PieceGate holds scripted pieces
 * back so tests can time arrival, cancel midway or advance a manual clock.
 */
#include "Quillo/chat_client/chat_gpt_api.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "platform/concurrency/task.h"
#include "platform/foundation/log.h"
#include "tests/Quillo/chat_client/chat_service.h"

using namespace chatclienttest;
using Quillo::ChatGPTAPI;
using Quillo::Message;
using Quillo::Model;
using Quillo::Role;
using testing::HasSubstr;
using testing::Not;
using testsupport::LoopbackServer;
using testsupport::PieceGate;
using testsupport::ScriptedReply;
using Messages = std::vector<std::pair<std::string, std::string>>;

namespace {

class ChatClient : public testing::Test {
 protected:
  // Every test starts from an emptied standard suite, so settings stored by an earlier test, such
  // as a custom endpoint, do not carry over.
  void SetUp() override { emptyStandardSuite(); }

  // The default encoder makes one byte one token, so history sizes below are counted in bytes;
  // passing nullptr gives a client with no token counter, which sends its history untrimmed.
  std::shared_ptr<ChatGPTAPI> makeClient(
      std::shared_ptr<GPTTokenizer::GPTEncoder> encoder = byteCountingEncoder()) {
    return std::make_shared<ChatGPTAPI>(kKey, server.url(kCompletionsPath), std::move(encoder));
  }

  // The scripted reply stays in force for every later POST until the next call replaces it: one
  // call before a loop of many fetches serves them all.
  void replyWith(ScriptedReply reply) { server.reply("POST", kCompletionsPath, std::move(reply)); }

  // The test expects exactly one recorded request; when none was recorded, a default-built request
  // comes back so the caller's checks fail instead of reading past an empty list.
  testsupport::RecordedRequest onlyRequest() const {
    auto requests = server.requests();
    EXPECT_EQ(requests.size(), 1u);
    return requests.empty() ? testsupport::RecordedRequest{} : requests.front();
  }

  LoopbackServer server;
};

// Roles alternate from user at even indexes, so {"a", "b", "c"} gives user "a", assistant "b",
// user "c".
std::vector<Message> history(const std::vector<std::string>& contents) {
  std::vector<Message> messages;
  for (std::size_t i = 0; i < contents.size(); ++i) {
    messages.emplace_back(i % 2 == 0 ? Role::user : Role::assistant, contents[i]);
  }
  return messages;
}

// The same lines with no space between "data:" and the event's data.
std::string withoutSpaceAfterData(std::string body) {
  // Erasing the byte at at + 5 removes the space after "data:"; the search resumes at at, where
  // the shortened text no longer matches.
  for (auto at = body.find("data: "); at != std::string::npos; at = body.find("data: ", at))
    body.erase(at + 5, 1);
  return body;
}

// The same lines ended by a carriage return alone.
std::string withCarriageReturns(std::string body) {
  for (char& c : body) {
    // Each newline is replaced in place, so the length stays the same and a "\r\n" already in the
    // body turns into two carriage returns.
    if (c == '\n') c = '\r';
  }
  return body;
}

// Roles are dropped so a history can be compared against a plain list of texts.
std::vector<std::string> contentsOf(const std::vector<Message>& messages) {
  std::vector<std::string> contents;
  for (const auto& message : messages) contents.push_back(message.content);
  return contents;
}

}  // namespace

// Request forming

TEST_F(ChatClient, PostsTheRequestWithBearerKeyAndJSONBody) {
  replyWith(ScriptedReply::json(completionBody("4")));
  auto client = makeClient();

  EXPECT_EQ(client->fetchReply("2+2?", Model::gpt4, "Reply short", 0.5), "4");

  const auto request = onlyRequest();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, kCompletionsPath);
  EXPECT_EQ(request.header("Content-Type"), "application/json");
  EXPECT_EQ(request.header("Authorization"), std::string("Bearer ") + kKey);
  // With no custom endpoint, the key goes only in the Authorization header and no api-key header
  // is sent.
  EXPECT_EQ(request.header("api-key"), std::nullopt);
  const auto body = foundation::parseJson(request.body);
  EXPECT_EQ(body.at("model"), "gpt-4");
  EXPECT_EQ(body.at("temperature"), 0.5);
  EXPECT_EQ(body.at("stream"), false);
  // The system text comes first and the user's text last; with an empty history nothing lies
  // between them.
  EXPECT_EQ(sentMessages(request), (Messages{{"system", "Reply short"}, {"user", "2+2?"}}));
}

TEST_F(ChatClient, StreamingRequestSaysSo) {
  replyWith(ScriptedReply::text(streamedBody({"Hi"}), 200, "text/event-stream"));
  auto client = makeClient();

  // Draining the stream lets the request finish before the recorded request is read.
  drain(client->streamReply("Hello", Model::turbo, "Be brief", 0.5));

  EXPECT_EQ(foundation::parseJson(onlyRequest().body).at("stream"), true);
}

TEST_F(ChatClient, CustomEndpointUsesTheBaseURLAndTheUsersKeyAsApiKey) {
  struct Case {
    std::string name;
    std::string baseURL;  // "<loopback>" stands for the server's base URL
    std::string expectedPath;
  };
  const Case cases[] = {
      {"empty base URL: the default endpoint", "", kCompletionsPath},
      {"base URL followed by the path", "<loopback>", "/v1/chat/completions"},
      {"a trailing slash is kept", "<loopback>/", "//v1/chat/completions"},
      {"a base with a path of its own", "<loopback>/openai/deployments/d1",
       "/openai/deployments/d1/v1/chat/completions"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackServer service;
    std::string base = c.baseURL;
    // "<loopback>" is 10 characters long, so replacing the first 10 swaps in the server's base URL
    // and keeps any path or slash after it.
    if (base.starts_with("<loopback>")) base.replace(0, 10, service.baseURL());
    service.reply("POST", c.expectedPath, ScriptedReply::json(completionBody("ok")));
    setCustomEndpoint(true, base);
    // The client is still given the server's completions URL; with the custom endpoint on, the
    // path comes from the base plus "/v1/chat/completions", except for the empty base, where the
    // request goes to the URL given here.
    ChatGPTAPI client(kKey, service.url(kCompletionsPath), byteCountingEncoder());

    EXPECT_EQ(client.fetchReply("test", Model::turbo, "Reply short", 0.5), "ok");

    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, c.expectedPath);
    // The key travels as api-key in every case, the empty base included, because the custom switch
    // is on.
    EXPECT_EQ(requests[0].header("api-key"), kKey);
    EXPECT_EQ(requests[0].header("Authorization"), std::nullopt);
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
  }
}

TEST_F(ChatClient, SettingsAreReadAnewForEveryRequest) {
  replyWith(ScriptedReply::json(completionBody("ok")));
  LoopbackServer custom;
  custom.reply("POST", kCompletionsPath, ScriptedReply::json(completionBody("custom")));
  auto client = makeClient();

  EXPECT_EQ(client->fetchReply("one", Model::turbo, "", 0.5), "ok");
  setCustomEndpoint(true, custom.baseURL());
  EXPECT_EQ(client->fetchReply("two", Model::turbo, "", 0.5), "custom");
  setCustomEndpoint(false, custom.baseURL());
  EXPECT_EQ(client->fetchReply("three", Model::turbo, "", 0.5), "ok");

  // The first and third requests reach the default server and only the second reaches the custom
  // one, since the switch is read at each call.
  EXPECT_EQ(server.requests().size(), 2u);
  EXPECT_EQ(custom.requests().size(), 1u);
}

TEST_F(ChatClient, RequestsThatCannotBeFormedFailBeforeAnythingIsSent) {
  struct Case {
    std::string name;
    std::string customBase;
    double temperature;
  };
  const Case cases[] = {
      {"custom endpoint with a space", "http://exa mple.com", 0.5},
      {"custom endpoint without a scheme", "example.com", 0.5},
      {"custom endpoint of another scheme", "ftp://example.com", 0.5},
      {"temperature not a number", "", std::numeric_limits<double>::quiet_NaN()},
      {"temperature infinite", "", std::numeric_limits<double>::infinity()},
  };
  replyWith(ScriptedReply::json(completionBody("ok")));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the cases that give a base switch the custom endpoint on; the temperature cases use the
    // default endpoint, so only the temperature can stop them.
    setCustomEndpoint(!c.customBase.empty(), c.customBase);
    auto client = makeClient();

    // Unlike failures of the exchange, which fetchReply answers with its fallback text, a request
    // that cannot be formed makes both calls throw.
    EXPECT_NE(failureOf([&] { client->fetchReply("hi", Model::turbo, "", c.temperature); }), std::nullopt);
    EXPECT_NE(failureOf([&] { client->streamReply("hi", Model::turbo, "", c.temperature); }), std::nullopt);
    EXPECT_TRUE(client->historyList().empty());
  }
  // Across all cases not one request reaches the server.
  EXPECT_TRUE(server.requests().empty());
}

// History trimming (the byte-counting tokenizer makes every byte one token)

TEST_F(ChatClient, TrimsTheOldestHistoryMessagesOneAtATime) {
  struct Case {
    std::string name;
    std::vector<std::string> history;
    std::size_t textSize;
    std::vector<std::string> sentHistory;
  };
  const std::string a(1000, 'a'), b(1000, 'b'), c(1000, 'c'), d(1000, 'd');
  // The system text has 96 bytes: with the four history messages the list holds 4096 + textSize tokens.
  const Case cases[] = {
      {"at the limit nothing is dropped", {a, b, c, d}, 0, {a, b, c, d}},
      {"one over the limit drops the oldest", {a, b, c, d}, 1, {b, c, d}},
      {"far over drops as many as needed, the user's message first", {a, b, c, d}, 1001, {c, d}},
      {"everything goes when the text alone is too long", {a, b, c, d}, 5000, {}},
      {"with an empty history the text goes out over the limit", {}, 5000, {}},
  };
  // Worked cases for the turbo limit of 4096: 96 system bytes plus four 1000-byte messages make
  // 4096. A text of 1 byte gives 4097, so "a" goes and 3097 remain. A text of 1001 bytes gives
  // 5097; dropping "a" leaves 4097, still over, so "b" goes too. A text of 5000 bytes stays at
  // 5096 even with all four dropped, so none is kept and the request goes out over the limit.
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    LoopbackServer service;
    service.reply("POST", kCompletionsPath, ScriptedReply::json(completionBody("R")));
    ChatGPTAPI client(kKey, service.url(kCompletionsPath), byteCountingEncoder());
    client.setHistoryList(history(t.history));
    const std::string text(t.textSize, 't');

    EXPECT_EQ(client.fetchReply(text, Model::turbo, std::string(96, 's'), 0.5), "R");

    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto sent = sentMessages(requests[0]);
    ASSERT_EQ(sent.size(), t.sentHistory.size() + 2);
    EXPECT_EQ(sent.front(), (std::pair<std::string, std::string>("system", std::string(96, 's'))));
    EXPECT_EQ(sent.back(), (std::pair<std::string, std::string>("user", text)));
    // The sent list is the system text, then the kept history in order, then the user's text.
    for (std::size_t i = 0; i < t.sentHistory.size(); ++i) EXPECT_EQ(sent[i + 1].second, t.sentHistory[i]);
    // The dropped messages are gone for good; the exchange follows what stayed.
    auto expectedHistory = t.sentHistory;
    expectedHistory.push_back(text);
    expectedHistory.push_back("R");
    EXPECT_EQ(contentsOf(client.historyList()), expectedHistory);
  }
}

TEST_F(ChatClient, EachModelHasItsTokenLimit) {
  struct Case {
    Model model;
    std::size_t limit;
  };
  const Case cases[] = {
      {Model::turbo, 4096},           {Model::turbo31, 4096}, {Model::turbo1106, 4096},
      {Model::turbo16k, 16000},       {Model::gpt4, 8000},    {Model::gpt4turbo128, 4096},
      {Model::gpt40125preview, 4096},
  };
  replyWith(ScriptedReply::json(completionBody("R")));
  auto client = makeClient();
  for (const auto& c : cases) {
    SCOPED_TRACE(Quillo::rawValue(c.model));
    EXPECT_EQ(Quillo::tokenLimit(c.model), c.limit);
    // The history message is limit - 2 bytes, so with an empty system text a two-byte text makes
    // exactly the limit (4094 + 2 = 4096 for turbo) and the history holds that message, the text
    // and the reply; a three-byte text is one over and drops it. The same client serves every
    // model because each round resets its history.
    const std::string old(c.limit - 2, 'h');

    // System text (empty) + one history message + a two-byte text: exactly the limit, kept.
    client->setHistoryList(history({old}));
    client->fetchReply("xx", c.model, "", 0.5);
    EXPECT_EQ(client->historyList().size(), 3u);

    // One byte more: the history message goes.
    client->setHistoryList(history({old}));
    client->fetchReply("xxx", c.model, "", 0.5);
    EXPECT_EQ(contentsOf(client->historyList()), (std::vector<std::string>{"xxx", "R"}));
  }
}

TEST_F(ChatClient, TrimmingStaysWhenTheRequestFails) {
  replyWith(ScriptedReply::json(errorBody("The server is overloaded."), 500));
  const std::string a(2000, 'a'), b(2000, 'b'), c(90, 'c');
  auto client = makeClient();
  foundation::LogCapture log;

  client->setHistoryList(history({a, b, c}));
  // 2000 + 2000 + 90 history bytes plus a 10-byte text make 4100, over 4096, so "a" is dropped
  // before sending; the failed exchange then adds nothing, leaving {b, c}.
  EXPECT_EQ(client->fetchReply(std::string(10, 't'), Model::turbo, "", 0.5), "Something went wrong");
  EXPECT_EQ(contentsOf(client->historyList()), (std::vector<std::string>{b, c}));

  client->setHistoryList(history({a, b, c}));
  EXPECT_EQ(failureOf([&] { client->streamReply(std::string(10, 't'), Model::turbo, "", 0.5); }),
            "The server is overloaded.");
  EXPECT_EQ(contentsOf(client->historyList()), (std::vector<std::string>{b, c}));
}

TEST_F(ChatClient, WithoutATokenCounterRequestsGoOutUntrimmed) {
  replyWith(ScriptedReply::json(completionBody("R")));
  auto client = makeClient(nullptr);
  const std::string huge(20000, 'h');
  // Two 20000-byte messages are far over any limit, yet all four messages go out and the exchange
  // is appended.
  client->setHistoryList(history({huge, huge}));

  EXPECT_EQ(client->fetchReply("hi", Model::turbo, "", 0.5), "R");

  EXPECT_EQ(sentMessages(onlyRequest()).size(), 4u);
  EXPECT_EQ(client->historyList().size(), 4u);
}

// Failures before the reply

TEST_F(ChatClient, FailureStatusesThrowTheServicesWords) {
  struct Case {
    std::string name;
    int status;
    std::string body;
    std::string failure;
    bool isLogged;
  };
  const Case cases[] = {
      {"error record", 401, errorBody("Incorrect API key provided."), "Incorrect API key provided.", false},
      {"error record spread over lines", 429, "{\"error\":\n{\"message\": \"Rate limit reached\"}}",
       "Rate limit reached", false},
      {"two plain lines are joined", 500, "Internal\r\nServer Error\n", "InternalServer Error", true},
      {"a record without message is plain text", 400, R"({"error":{"type":"x"}})",
       R"({"error":{"type":"x"}})", true},
      {"an empty body still says what failed", 502, "", "The server answered with status 502.", true},
  };
  auto client = makeClient();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    replyWith(ScriptedReply::text(c.body, c.status));
    foundation::LogCapture log;

    // A plain body loses its line ends with nothing put in their place, so "Internal\r\nServer
    // Error\n" becomes "InternalServer Error"; an error record without a message is shown as its
    // raw text.
    EXPECT_EQ(failureOf([&] { client->streamReply("hi", Model::turbo, "", 0.5); }), c.failure);

    // Only the plain-text and empty-body failures are logged, each as one line equal to the
    // failure text; a message taken from an error record is not logged.
    EXPECT_EQ(log.lines(), c.isLogged ? std::vector<std::string>{c.failure} : std::vector<std::string>{});
    EXPECT_TRUE(client->historyList().empty());
  }
}

// A body that is no stream of events under a success status fails the reply as an error record in the
// stream does, with the service's words.
TEST_F(ChatClient, ASuccessStatusWithoutAStreamIsAFailureWithTheServicesWords) {
  struct Case {
    std::string name;
    ScriptedReply reply;
    std::string failure;
  };
  const Case cases[] = {
      {"an error record", ScriptedReply::json(errorBody("You exceeded your current quota.")),
       "You exceeded your current quota."},
      {"an error record spread over lines after empty ones",
       ScriptedReply::json("\n\n{\n  \"error\": {\n    \"message\": \"The model is overloaded.\"\n  }\n}\n"),
       "The model is overloaded."},
      {"a page of a proxy",
       ScriptedReply::text("<html>\n<body>Sign in to the network</body>\n</html>\n", 200, "text/html"),
       "<html><body>Sign in to the network</body></html>"},
  };
  auto client = makeClient();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    replyWith(c.reply);
    foundation::LogCapture log;

    // Here the call itself returns a stream and the failure comes while draining it, with no
    // pieces yielded; HTML lines are joined without their line ends.
    const auto drained = drain(client->streamReply("hi", Model::turbo, "", 0.5));

    EXPECT_TRUE(drained.pieces.empty());
    EXPECT_EQ(drained.failure, c.failure);
    // Waiting for the replies to end before reading the history shows that nothing is recorded
    // later by the work behind the stream.
    client->waitUntilRepliesEnd();
    EXPECT_TRUE(client->historyList().empty());
  }
}

TEST_F(ChatClient, TheKeyNeverAppearsInFailuresOrDiagnostics) {
  const std::string echoed = std::string("Incorrect API key provided: ") + kKey + ".";
  // The expected texts carry the redacted form of the key wherever the service echoed the key
  // itself.
  const std::string redacted = foundation::redactedSecret(kKey);
  auto client = makeClient();
  foundation::LogCapture log;

  replyWith(ScriptedReply::json(errorBody(echoed), 401));
  EXPECT_EQ(failureOf([&] { client->streamReply("hi", Model::turbo, "", 0.5); }),
            "Incorrect API key provided: " + redacted + ".");

  replyWith(ScriptedReply::text(std::string("bad key ") + kKey, 403));
  EXPECT_EQ(failureOf([&] { client->streamReply("hi", Model::turbo, "", 0.5); }), "bad key " + redacted);

  // A stream without its end marker, followed by a data line holding an error record echoing the
  // key, fails mid-reply with the key redacted.
  replyWith(ScriptedReply::text(streamedBody({"a"}, false) + "data: " + errorBody(echoed) + "\n", 200));
  EXPECT_EQ(drain(client->streamReply("hi", Model::turbo, "", 0.5)).failure,
            "Incorrect API key provided: " + redacted + ".");

  replyWith(ScriptedReply::text(std::string("bad key ") + kKey, 403));
  EXPECT_EQ(client->fetchReply("hi", Model::turbo, "", 0.5), "Something went wrong");

  // At least one log line must exist, so the loop below checks something.
  ASSERT_FALSE(log.lines().empty());
  for (const auto& line : log.lines()) EXPECT_THAT(line, Not(HasSubstr(kKey)));
}

TEST_F(ChatClient, TransportFailuresAreThrownOrReportedAsSomethingWentWrong) {
  // A port with nothing listening makes the connection fail.
  const std::string address = "http://127.0.0.1:" + std::to_string(testsupport::unusedLoopbackPort());
  ChatGPTAPI client(kKey, address + kCompletionsPath, byteCountingEncoder());
  foundation::LogCapture log;

  EXPECT_THAT(failureOf([&] { client.streamReply("hi", Model::turbo, "", 0.5); }).value_or(""),
              HasSubstr("Could not connect to the server."));
  EXPECT_EQ(client.fetchReply("hi", Model::turbo, "", 0.5), "Something went wrong");

  // Across both calls exactly one log line is written, and it carries the connection failure.
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_THAT(log.lines()[0], HasSubstr("Could not connect to the server."));
  EXPECT_TRUE(client.historyList().empty());
}

TEST_F(ChatClient, ACallOnACancelledTaskFailsBeforeTheReply) {
  replyWith(ScriptedReply::text(streamedBody({"Hi"}), 200, "text/event-stream"));
  auto client = makeClient();
  std::promise<void> go;
  auto started = go.get_future().share();

  // The task waits on the shared future before calling, so streamReply runs only after cancel()
  // below and the call happens inside an already cancelled task.
  concurrency::Task<std::optional<std::string>> caller([&client, started] {
    started.wait();
    return failureOf([&] { client->streamReply("hi", Model::turbo, "", 0.5); });
  });
  caller.cancel();
  go.set_value();

  // value_or("(none)") keeps the matcher's message readable when the call did not fail.
  EXPECT_THAT(caller.value().value_or("(none)"), HasSubstr("cancelled"));
  EXPECT_TRUE(client->historyList().empty());
}

// Streamed replies

TEST_F(ChatClient, StreamsPiecesAndRecordsTheExchange) {
  struct Case {
    std::string name;
    std::string body;
    std::vector<std::string> pieces;
  };
  const Case cases[] = {
      {"the end marker ends the reply normally", streamedBody({"Hel", "lo", "!"}), {"Hel", "lo", "!"}},
      {"without end marker the end of the body ends it", streamedBody({"Hi"}, false), {"Hi"}},
      {"an empty piece is yielded", streamedBody({"A", "", "B"}), {"A", "", "B"}},
      {"lines ended by a carriage return alone",
       withCarriageReturns(streamedBody({"Hel", "lo"})),
       {"Hel", "lo"}},
      {"lines ended by all three line ends",
       chunkLine("a") + "\r" + withCarriageReturns(chunkLine("b")) + "\r\n" + chunkLine("c") + "\r\n\r\n",
       {"a", "b", "c"}},
      {"a byte-order mark before the first line", "\xEF\xBB\xBF" + streamedBody({"Hi", "!"}), {"Hi", "!"}},
      {"lines that are not chunks are skipped",
       ": keep-alive\nevent: x\ndata:{\"choices\":[]}\ndata: {\"choices\":[]}\ndata: not json\n" +
           chunkLine("ok") + "data: {\"choices\":[{\"delta\":{}}]}\r\ndata: [DONE]\r\n",
       {"ok"}},
      {"data lines without the space after the colon",
       withoutSpaceAfterData(streamedBody({"Bon", "jour"})),
       {"Bon", "jour"}},
      {"data lines with and without the space",
       chunkLine("one") + withoutSpaceAfterData(chunkLine(" two")) + "data:[DONE]\n",
       {"one", " two"}},
      {"pieces out of many non-ASCII characters",
       streamedBody({"Grüße ", "🙂", "日本"}),
       {"Grüße ", "🙂", "日本"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    replyWith(ScriptedReply::text(c.body, 200, "text/event-stream"));
    auto client = makeClient();

    // Every case must end with no failure and the pieces in order, an empty one included;
    // non-chunk lines, a byte-order mark and each line-end style are skipped or accepted along the
    // way.
    const auto drained = drain(client->streamReply("Say hi", Model::turbo, "S", 0.5));

    EXPECT_EQ(drained.failure, std::nullopt);
    EXPECT_EQ(drained.pieces, c.pieces);
    // The recorded assistant text is the pieces joined, so {"Hel", "lo", "!"} is recorded as
    // "Hello!" and an empty piece adds nothing.
    std::string whole;
    for (const auto& piece : c.pieces) whole += piece;
    const auto recorded = client->historyList();
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[0].role, Role::user);
    EXPECT_EQ(recorded[0].content, "Say hi");
    EXPECT_EQ(recorded[1].role, Role::assistant);
    EXPECT_EQ(recorded[1].content, whole);
  }
}

// A stream that ends without a word is no answer: the person sees a failure and nothing is recorded, so no
// empty reply goes back to the service as history.
TEST_F(ChatClient, AStreamThatEndsWithoutAnyTextIsAFailure) {
  struct Case {
    std::string name;
    std::string body;
  };
  const Case cases[] = {
      {"an empty body", ""},
      {"only the end marker", "data: [DONE]\n\n"},
      {"chunks without content", chunkLine(std::nullopt) + "\n" + chunkLine(std::nullopt) + "data: [DONE]\n"},
      {"only empty pieces", streamedBody({"", ""})},
      {"only blank pieces", streamedBody({" ", "\n", "\u200B"})},
      {"comments and lines that are no chunks", ": keep-alive\n\nevent: ping\ndata: {}\ndata: not json\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    replyWith(ScriptedReply::text(c.body, 200, "text/event-stream"));
    auto client = makeClient();

    // Blank pieces, a zero-width space among them, count as no text, the same as no pieces at all.
    const auto drained = drain(client->streamReply("Say hi", Model::turbo, "S", 0.5));

    EXPECT_EQ(drained.failure, "The service's reply ended without any text.");
    client->waitUntilRepliesEnd();
    EXPECT_TRUE(client->historyList().empty());
  }
}

// The service's words are shown byte for byte, a NUL among them; words that show nothing are replaced by
// what failed.
TEST_F(ChatClient, FailureTextsKeepTheirBytesAndNeverReadAsEmpty) {
  using namespace std::string_literals;
  struct Case {
    std::string name;
    std::string message;
    std::string failureStatusText;
    std::string failureMidReplyText;
  };
  const Case cases[] = {
      {"a message that begins with NUL", "\0boom"s, "\0boom"s, "\0boom"s},
      {"a NUL inside", "rate\0limit"s, "rate\0limit"s, "rate\0limit"s},
      {"only NUL", "\0"s, "The server answered with status 500.",
       "The service stopped the reply without saying why."},
      {"empty", "", "The server answered with status 500.",
       "The service stopped the reply without saying why."},
      {"spaces, line ends and a zero-width space", " \n\t\u200B", "The server answered with status 500.",
       "The service stopped the reply without saying why."},
  };
  auto client = makeClient();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The "s" literals keep the NUL bytes in the strings. A message that shows something is passed
    // through byte for byte; one that shows nothing gives the status text for a failure status and
    // the stopped-reply text for an error mid-stream.
    replyWith(ScriptedReply::json(errorBody(c.message), 500));
    EXPECT_EQ(failureOf([&] { client->streamReply("hi", Model::turbo, "", 0.5); }), c.failureStatusText);

    // One piece without the end marker comes first, so this error record arrives mid-reply.
    replyWith(ScriptedReply::text(streamedBody({"a"}, false) + "data: " + errorBody(c.message) + "\n"));
    EXPECT_EQ(drain(client->streamReply("hi", Model::turbo, "", 0.5)).failure, c.failureMidReplyText);
  }
  replyWith(ScriptedReply::text("\0\r\n\0", 503));
  EXPECT_EQ(failureOf([&] { client->streamReply("hi", Model::turbo, "", 0.5); }),
            "The server answered with status 503.");
  client->waitUntilRepliesEnd();
  EXPECT_TRUE(client->historyList().empty());
}

// A line that goes on past the limit fails the reply: the pieces before it stay with the person, and
// nothing is recorded.
TEST_F(ChatClient, AStreamedLineLongerThanTheLimitFailsTheReply) {
  std::vector<std::string> pieces = {chunkLine("Before") +
                                     "\ndata: {\"choices\":[{\"delta\":{\"content\":\""};
  // After "Before", a data line opens a content string and nine pieces of 1 << 20 bytes follow
  // with no line end, so the line grows to 9 MiB, past the 8 MiB allowed.
  for (int i = 0; i < 9; ++i) pieces.push_back(std::string(1 << 20, 'x'));
  auto gate = std::make_shared<PieceGate>();
  replyWith(ScriptedReply::inPieces(pieces, gate));
  // Opening the gate before the call lets every piece flow without waiting.
  gate->open();
  auto client = makeClient();

  const auto drained = drain(client->streamReply("Say hi", Model::turbo, "S", 0.5));

  // The piece decoded before the long line still reaches the consumer.
  EXPECT_EQ(drained.pieces, std::vector<std::string>{"Before"});
  EXPECT_EQ(drained.failure, "The response has a line longer than the allowed 8 MiB.");
  client->waitUntilRepliesEnd();
  EXPECT_TRUE(client->historyList().empty());
}

TEST_F(ChatClient, TheNextCallCarriesTheRecordedExchange) {
  replyWith(ScriptedReply::text(streamedBody({"Paris"}), 200, "text/event-stream"));
  auto client = makeClient();

  drain(client->streamReply("Capital of France?", Model::turbo, "S", 0.5));
  drain(client->streamReply("And of Italy?", Model::turbo, "S", 0.5));

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  // The second request carries the first exchange between the system text and the new question.
  EXPECT_EQ(sentMessages(requests[1]), (Messages{{"system", "S"},
                                                 {"user", "Capital of France?"},
                                                 {"assistant", "Paris"},
                                                 {"user", "And of Italy?"}}));
}

TEST_F(ChatClient, FailuresMidReplyEndTheStreamAndRecordNothing) {
  struct Case {
    std::string name;
    ScriptedReply reply;
    std::string failure;
  };
  ScriptedReply dropped = ScriptedReply::text(streamedBody({"Once", " upon"}, false));
  // The connection drops after two pieces, before any end marker.
  dropped.dropsConnection = true;
  const Case cases[] = {
      {"the connection drops", dropped, "The network connection was lost."},
      {"an error record after some pieces",
       ScriptedReply::text(streamedBody({"Once", " upon"}, false) +
                           "data: " + errorBody("The model produced invalid content.") + "\n\n" +
                           chunkLine("never") + "data: [DONE]\n"),
       "The model produced invalid content."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    replyWith(c.reply);
    auto client = makeClient();

    const auto drained = drain(client->streamReply("Tell a story", Model::turbo, "S", 0.5));

    // In the error-record case the chunk "never" after the record is not yielded: the record ends
    // the stream.
    EXPECT_EQ(drained.pieces, (std::vector<std::string>{"Once", " upon"}));
    // HasSubstr allows the transport's failure text to carry more words around the expected ones.
    EXPECT_THAT(drained.failure.value_or("(none)"), HasSubstr(c.failure));
    client->waitUntilRepliesEnd();
    EXPECT_TRUE(client->historyList().empty());
  }
}

TEST_F(ChatClient, CancellingTheConsumerStillRecordsTheExchange) {
  auto gate = std::make_shared<PieceGate>();
  replyWith(
      ScriptedReply::inPieces({chunkLine("One") + "\n", chunkLine(" two") + "\n", "data: [DONE]\n\n"}, gate));
  auto client = makeClient();
  // release() lets the first scripted piece through and open() the rest, as their use in these
  // tests shows.
  gate->release();

  auto stream = client->streamReply("Count", Model::turbo, "S", 0.5);
  EXPECT_EQ(stream.next(), "One");
  // After cancel() the consumer gets no more pieces, while the client keeps reading the reply to
  // its end.
  stream.cancel();
  EXPECT_EQ(stream.next(), std::nullopt);
  gate->open();
  client->waitUntilRepliesEnd();

  // The whole reply, "One" and " two" joined, is recorded although the consumer saw only "One".
  EXPECT_EQ(contentsOf(client->historyList()), (std::vector<std::string>{"Count", "One two"}));
}

TEST_F(ChatClient, CancellingTheConsumingTaskStillRecordsTheExchange) {
  auto gate = std::make_shared<PieceGate>();
  replyWith(ScriptedReply::inPieces({chunkLine("One") + "\n", chunkLine(" two") + "\n"}, gate));
  auto client = makeClient();
  gate->release();
  auto firstPiece = std::make_shared<PieceGate>();  // used as a one-shot signal from the task

  concurrency::Task<std::vector<std::string>> consumer([&client, firstPiece] {
    std::vector<std::string> pieces;
    auto stream = client->streamReply("Count", Model::turbo, "S", 0.5);
    while (auto piece = stream.next()) {
      pieces.push_back(*piece);
      // Each piece marks the signal gate, so the waiting side knows at least one piece arrived
      // before it cancels the task.
      firstPiece->markWritten();
    }
    return pieces;
  });
  ASSERT_TRUE(firstPiece->waitUntilWritten(1));
  // Cancelling the task ends its loop after the one piece it had, while the reply is still held at
  // the gate.
  consumer.cancel();
  EXPECT_EQ(consumer.value(), (std::vector<std::string>{"One"}));
  gate->open();
  client->waitUntilRepliesEnd();

  EXPECT_EQ(contentsOf(client->historyList()), (std::vector<std::string>{"Count", "One two"}));
}

TEST_F(ChatClient, ReleasingTheClientStopsDecodingButNotReading) {
  auto gate = std::make_shared<PieceGate>();
  replyWith(
      ScriptedReply::inPieces({chunkLine("One") + "\n", chunkLine(" two") + "\n", "data: [DONE]\n\n"}, gate));
  auto client = makeClient();
  gate->release();

  auto stream = client->streamReply("Count", Model::turbo, "S", 0.5);
  EXPECT_EQ(stream.next(), "One");
  // Dropping the client while a reply streams stops the stream yielding, yet the server's gate
  // records all three pieces written, so the connection is still read to its end.
  client.reset();
  gate->open();

  EXPECT_EQ(stream.next(), std::nullopt);
  EXPECT_TRUE(gate->waitUntilWritten(3));
}

TEST_F(ChatClient, InactivityOfSixtySecondsEndsTheReply) {
  auto clock = std::make_shared<foundation::ManualClock>();
  auto session = std::make_shared<foundation::URLSession>(clock);
  auto gate = std::make_shared<PieceGate>();
  replyWith(ScriptedReply::inPieces({chunkLine("One") + "\n", chunkLine(" two") + "\n"}, gate));
  // The session runs on the manual clock, so time passes only when the test advances it.
  ChatGPTAPI client(kKey, server.url(kCompletionsPath), byteCountingEncoder(), session);
  gate->release();

  auto stream = client.streamReply("Count", Model::turbo, "S", 0.5);
  EXPECT_EQ(stream.next(), "One");
  // Sixty seconds pass with no byte after "One", which ends the reply with a timeout and records
  // nothing.
  clock->advance(std::chrono::seconds(60));

  EXPECT_THAT(drain(stream).failure.value_or("(none)"), HasSubstr("The request timed out."));
  client.waitUntilRepliesEnd();
  EXPECT_TRUE(client.historyList().empty());
}

TEST_F(ChatClient, ALongReplyThatKeepsFlowingIsNeverCut) {
  auto clock = std::make_shared<foundation::ManualClock>();
  auto session = std::make_shared<foundation::URLSession>(clock);
  auto gate = std::make_shared<PieceGate>();
  std::vector<std::string> pieces;
  for (int i = 0; i < 5; ++i) pieces.push_back(chunkLine(std::to_string(i)) + "\n");
  replyWith(ScriptedReply::inPieces(pieces, gate));
  ChatGPTAPI client(kKey, server.url(kCompletionsPath), byteCountingEncoder(), session);

  auto stream = client.streamReply("Count", Model::turbo, "S", 0.5);
  for (int i = 0; i < 5; ++i) {
    gate->release();
    EXPECT_EQ(stream.next(), std::to_string(i));
    clock->advance(std::chrono::seconds(59));  // 295 seconds in all, never 60 without a byte
  }

  // The reply ends normally, and the recorded text is the five pieces joined, "01234".
  EXPECT_EQ(drain(stream).failure, std::nullopt);
  EXPECT_EQ(contentsOf(client.historyList()), (std::vector<std::string>{"Count", "01234"}));
}

// One-shot replies

TEST_F(ChatClient, FetchReplyReturnsTheWholeReplyOrSomethingWentWrong) {
  struct Case {
    std::string name;
    ScriptedReply reply;
    std::string result;
    std::vector<std::string> history;
  };
  const Case cases[] = {
      {"first choice",
       ScriptedReply::json(completionBody("Hello there")),
       "Hello there",
       {"test", "Hello there"}},
      {"empty choices give the empty text",
       ScriptedReply::json(completionBody(std::nullopt)),
       "",
       {"test", ""}},
      {"status 500", ScriptedReply::json(errorBody("Server error"), 500), "Something went wrong", {"x", "y"}},
      {"status 401 with an error record",
       ScriptedReply::json(errorBody("Bad key"), 401),
       "Something went wrong",
       {"x", "y"}},
      {"a body that does not decode",
       ScriptedReply::json(R"({"choices":[{"message":{"role":"robot","content":"?"}}]})"),
       "Something went wrong",
       {"x", "y"}},
      {"a body that is not JSON", ScriptedReply::text("data: [DONE]"), "Something went wrong", {"x", "y"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    replyWith(c.reply);
    auto client = makeClient();
    // Failure cases seed the history with {"x", "y"} so the test can see it left untouched;
    // success cases start empty and record the exchange, an empty reply text included.
    const bool isFailure = c.result == "Something went wrong";
    if (isFailure) client->setHistoryList(history({"x", "y"}));
    foundation::LogCapture log;

    EXPECT_EQ(client->fetchReply("test", Model::turbo, "Reply short", 0.5), c.result);

    // Every failure writes one log line and every success none.
    EXPECT_EQ(contentsOf(client->historyList()), c.history);
    EXPECT_EQ(log.lines().size(), isFailure ? 1u : 0u);
  }
}

// Threads

TEST_F(ChatClient, HistoryIsSharedSafelyBetweenOwnerCallsAndProducers) {
  replyWith(ScriptedReply::text(streamedBody({"a", "b"}), 200, "text/event-stream"));
  auto client = makeClient();
  constexpr int kRounds = 12;
  foundation::LogCapture log;  // the one-shot calls cannot decode a streamed body and say so

  std::thread caller([&] {
    for (int i = 0; i < kRounds; ++i) {
      // Even rounds stream and odd rounds fetch; each text is 1500 bytes plus the one-byte system
      // text.
      if (i % 2 == 0) {
        drain(client->streamReply(std::string(1500, 'q'), Model::turbo, "S", 0.5));
      } else {
        client->fetchReply(std::string(1500, 'q'), Model::turbo, "S", 0.5);
      }
    }
  });
  std::thread owner([&] {
    for (int i = 0; i < kRounds * 4; ++i) {
      const auto seen = client->historyList();
      for (const auto& message : seen) EXPECT_NE(message.role, Role::system);
      // Every eighth read, at i = 7, 15 and so on up to 47, clears the history while replies may
      // be recording; no read may ever hold a system message.
      if (i % 8 == 7) client->setHistoryList({});
    }
  });
  caller.join();
  owner.join();
  client->waitUntilRepliesEnd();

  // Trimming keeps the history within the limit whatever the interleaving (the last reply comes on top).
  std::size_t bytes = 0;
  for (const auto& message : client->historyList()) bytes += message.content.size();
  // Trimming keeps the history within 4096 bytes before each request, and the last reply, "ab",
  // adds 2 bytes on top.
  EXPECT_LE(bytes, 4096u + 2);
  // Each of the 12 rounds sends exactly one request.
  EXPECT_EQ(server.requests().size(), static_cast<std::size_t>(kRounds));
}

TEST_F(ChatClient, TwoRepliesAtOnceEachRecordTheirExchange) {
  auto firstGate = std::make_shared<PieceGate>();
  replyWith(ScriptedReply::inPieces({chunkLine("first") + "\n"}, firstGate));
  auto client = makeClient();

  auto first = client->streamReply("one", Model::turbo, "S", 0.5);
  // The reply script is switched while the first reply is held, so the second request gets a
  // different, complete body.
  replyWith(ScriptedReply::text(streamedBody({"second"})));
  auto second = client->streamReply("two", Model::turbo, "S", 0.5);
  EXPECT_EQ(drain(second).pieces, (std::vector<std::string>{"second"}));
  firstGate->open();
  EXPECT_EQ(drain(first).pieces, (std::vector<std::string>{"first"}));

  // Exchanges are recorded when their reply ends, not when their call began: the second, finished
  // first, comes before the first.
  EXPECT_EQ(contentsOf(client->historyList()), (std::vector<std::string>{"two", "second", "one", "first"}));
}
