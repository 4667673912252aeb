/*
 * Exercises URLSession against a local LoopbackServer. The server plays back scripted replies or
 * replies built by handlers, and it records every request it receives. Many replies come out in
 * pieces held by a PieceGate, so each test decides when bytes reach the client. A ManualClock is
 * shared with the session, so inactivity and total-time limits fire only when a test advances it.
 * Results come either whole from data() or line by line from bytes(). Failures surface as
 * TextError, whose text failureOf captures so it can be matched.
 */
#include "platform/foundation/http/url_session.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "platform/concurrency/task.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/text_error.h"
#include "tests/support/loopback_server.h"

namespace {

using foundation::URL;
using foundation::URLRequest;
using foundation::URLSession;
using testing::HasSubstr;
using testsupport::LoopbackServer;
using testsupport::PieceGate;
using testsupport::ScriptedReply;
using namespace std::chrono_literals;

// Turns a URL literal into a URL, throwing invalid_argument if it does not parse, so a bad literal
// ends the test with that error instead of dereferencing an empty result.
URL urlOf(const std::string& text) {
  auto url = URL::parse(text);
  if (!url) throw std::invalid_argument("not a URL: " + text);
  return *url;
}

// The text of the TextError that `work` throws, or "(no failure)".
template <class Work>
std::string failureOf(Work&& work) {
  // Only TextError is caught; any other exception still propagates and fails the test. A call that
  // returns normally yields the marker text, which no HasSubstr expectation below matches.
  try {
    work();
  } catch (const foundation::TextError& error) {
    return error.text();
  }
  return "(no failure)";
}

// Reads until nextLine gives an empty optional; a stream failure is thrown out of this loop rather
// than ending the list.
std::vector<std::string> remainingLines(foundation::URLByteStream& stream) {
  std::vector<std::string> lines;
  while (auto line = stream.nextLine()) lines.push_back(*line);
  return lines;
}

// Members are built in declaration order, so clock exists before session takes it, and destroyed
// in reverse, so the session goes before the server it talks to.
class URLSessionTest : public testing::Test {
 protected:
  LoopbackServer server;
  std::shared_ptr<foundation::ManualClock> clock = std::make_shared<foundation::ManualClock>();
  URLSession session{clock};

  // Builds a request for a path on this fixture's server, for tests that set method, body, headers
  // or limits before sending.
  URLRequest request(const std::string& path) const { return URLRequest(urlOf(server.url(path))); }
};

// The header lookups differ in case from how the headers were sent, so value() matches names
// regardless of case.
TEST_F(URLSessionTest, LoadsAWholeBodyWithStatusAndHeaders) {
  ScriptedReply reply = ScriptedReply::json(R"({"latestVersion": 35})");
  reply.headers = {{"X-Served-By", "loopback"}};
  server.reply("GET", "/config.json", reply);

  const auto result = session.data(urlOf(server.url("/config.json")));

  EXPECT_EQ(result.response.statusCode, 200);
  EXPECT_EQ(result.response.value("content-type"), "application/json");
  EXPECT_EQ(result.response.value("X-SERVED-BY"), "loopback");
  EXPECT_EQ(result.response.url, urlOf(server.url("/config.json")));
  EXPECT_EQ(result.data, R"({"latestVersion": 35})");
}

TEST_F(URLSessionTest, SendsMethodHeadersAndBodyAsGiven) {
  struct Case {
    std::string method;
    std::string body;
  };
  // Empty bodies appear with GET, POST and DELETE so that a body-less request of each kind is
  // covered, not just non-empty POST and PUT.
  const Case cases[] = {
      {"GET", ""}, {"POST", R"({"stream":false})"}, {"POST", ""}, {"PUT", "x"}, {"DELETE", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method + " " + c.body);
    // The handler answers with the method and body it received, and it copies the Authorization
    // header back as X-Echo, so the reply proves what went over the wire.
    server.handle(c.method, "/echo", [](const testsupport::RecordedRequest& received) {
      ScriptedReply reply = ScriptedReply::text(received.method + ":" + received.body, 201);
      reply.headers = {{"X-Echo", received.header("Authorization").value_or("")}};
      return reply;
    });
    // The server keeps every request across iterations, so this index picks out the record made by
    // this case.
    const std::size_t before = server.requests().size();
    URLRequest echo = request("/echo?key=value");
    echo.httpMethod = c.method;
    echo.httpBody = c.body;
    echo.setValue("application/json", "Content-Type");
    echo.setValue("Bearer sk-test", "Authorization");

    const auto result = session.data(echo);

    EXPECT_EQ(result.response.statusCode, 201);
    EXPECT_EQ(result.data, c.method + ":" + c.body);
    EXPECT_EQ(result.response.value("X-Echo"), "Bearer sk-test");
    const auto received = server.requests().at(before);
    EXPECT_EQ(received.method, c.method);
    EXPECT_EQ(received.path, "/echo");
    // The query is recorded apart from the path, so "?key=value" must reach the server but must
    // not end up in the path.
    EXPECT_EQ(received.query, "key=value");
    EXPECT_EQ(received.body, c.body);
    EXPECT_EQ(received.header("content-type"), "application/json");
  }
}

// A 401 is delivered as an ordinary response, not thrown, and its body can still be read; the JSON
// has no line break, so it comes back as exactly one line.
TEST_F(URLSessionTest, AStatusOutsideSuccessIsAResponseWithItsBody) {
  server.reply("POST", "/v1/chat/completions",
               ScriptedReply::json(R"({"error":{"message":"Incorrect API key provided"}})", 401));
  URLRequest post = request("/v1/chat/completions");
  post.httpMethod = "POST";
  post.httpBody = "{}";

  const auto result = session.bytes(post);

  EXPECT_EQ(result.response.statusCode, 401);
  EXPECT_EQ(remainingLines(*result.bytes),
            std::vector<std::string>{R"({"error":{"message":"Incorrect API key provided"}})"});
}

// An unregistered path reaches the server and comes back as its 404 response rather than as a
// failure.
TEST_F(URLSessionTest, AnUnknownPathGivesTheServersNotFound) {
  const auto result = session.data(urlOf(server.url("/nothing-here")));
  EXPECT_EQ(result.response.statusCode, 404);
}

TEST_F(URLSessionTest, StreamedBodyGivesTheSameLinesWhereverTheServerPauses) {
  const std::string body =
      "data: h\xC3\xA9llo\r\ndata: \xE4\xB8\x96\xE7\x95\x8C\r\n\r\n: comment\nlast \xF0\x9F\x98\x80";
  const std::vector<std::string> expected = {"data: h\xC3\xA9llo", "data: \xE4\xB8\x96\xE7\x95\x8C", "",
                                             ": comment", "last \xF0\x9F\x98\x80"};
  // Splits the body at every byte offset from 0 (empty first piece) to body.size() (empty second
  // piece), so some cuts fall between the \r and \n of a line end and the reader must join lines
  // across pieces.
  for (std::size_t cut = 0; cut <= body.size(); ++cut) {
    SCOPED_TRACE(testing::Message() << "cut at " << cut);
    auto gate = std::make_shared<PieceGate>();
    server.reply("GET", "/stream", ScriptedReply::inPieces(testsupport::splitAt(body, {cut}), gate));
    // This release lets the first piece out; the second stays held until after the head has
    // arrived and the reader is running.
    gate->release();

    auto result = session.bytes(request("/stream"));
    std::vector<std::string> lines;
    auto reader = std::async(std::launch::async, [&] { return remainingLines(*result.bytes); });
    // The second piece goes out only after the first has been written, while the reader is waiting.
    ASSERT_TRUE(gate->waitUntilWritten(1));
    gate->release();

    EXPECT_EQ(reader.get(), expected);
  }
}

TEST_F(URLSessionTest, ADroppedConnectionFailsTheStreamInsteadOfEndingIt) {
  // Both framings are checked because a short body must be told apart from a normal end in each: a
  // missing final chunk, or fewer bytes than declared.
  for (const auto framing : {ScriptedReply::Framing::chunked, ScriptedReply::Framing::contentLength}) {
    SCOPED_TRACE(framing == ScriptedReply::Framing::chunked ? "chunked" : "declared length");
    auto gate = std::make_shared<PieceGate>();
    // The second piece has no line end, so an unfinished "data: tw" must not be handed out as a
    // last line.
    ScriptedReply reply = ScriptedReply::inPieces({"data: one\n", "data: tw"}, gate, framing);
    reply.dropsConnection = true;
    server.reply("GET", "/drop", reply);
    gate->open();

    auto result = session.bytes(request("/drop"));

    EXPECT_EQ(result.bytes->nextLine(), "data: one");
    EXPECT_THAT(failureOf([&] { result.bytes->nextLine(); }), HasSubstr("The network connection was lost."));
    // data() is given the same dropping reply and must fail with the same text, not return what
    // arrived before the drop.
    EXPECT_THAT(failureOf([&] { session.data(request("/drop")); }),
                HasSubstr("The network connection was lost."));
  }
}

TEST_F(URLSessionTest, InactivityTimeoutEndsAStalledStream) {
  auto gate = std::make_shared<PieceGate>();
  server.reply("GET", "/stall", ScriptedReply::inPieces({"data: one\n", "data: two\n"}, gate));
  gate->release();
  URLRequest stalled = request("/stall");
  stalled.timeoutInterval = 60s;

  auto result = session.bytes(stalled);
  ASSERT_EQ(result.bytes->nextLine(), "data: one");
  // Advancing exactly the 60 s interval with no byte since the first line is enough to end the
  // stream.
  clock->advance(60s);

  EXPECT_THAT(failureOf([&] { result.bytes->nextLine(); }), HasSubstr("The request timed out."));
}

TEST_F(URLSessionTest, InactivityTimeoutEndsAWholeBodyLoadWhileTheServerHoldsIt) {
  auto gate = std::make_shared<PieceGate>();
  server.reply("GET", "/stall", ScriptedReply::inPieces({"never sent"}, gate));
  // The load runs on another thread because it blocks while the gate holds the only piece, and the
  // main thread has to keep moving the clock.
  auto loading =
      std::async(std::launch::async, [&] { return failureOf([&] { session.data(request("/stall")); }); });
  ASSERT_TRUE(server.waitForRequests(1));
  // Each step moves past the timeout since whatever arrived last, however far the transfer has come.
  for (int step = 0; step < 250; ++step) {
    clock->advance(61s);
    if (loading.wait_for(20ms) == std::future_status::ready) break;
  }
  EXPECT_THAT(loading.get(), HasSubstr("The request timed out."));
}

TEST_F(URLSessionTest, ASlowButSteadyStreamIsNeverCut) {
  const std::vector<std::string> pieces = {"data: 1\n", "data: 2\n", "data: 3\n", "data: 4\n", "data: 5\n"};
  auto gate = std::make_shared<PieceGate>();
  server.reply("GET", "/slow", ScriptedReply::inPieces(pieces, gate));
  URLRequest slow = request("/slow");
  slow.timeoutInterval = 60s;

  auto result = session.bytes(slow);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    // Each release lets exactly one piece out before the line is read, so some byte always arrives
    // less than 60 s after the one before it.
    gate->release();
    EXPECT_EQ(result.bytes->nextLine(), "data: " + std::to_string(i + 1));
    clock->advance(59s);  // 295 seconds in all, never 60 without a byte
  }
  // The empty optional after the fifth line shows the stream ended normally, not with a timeout.
  EXPECT_EQ(result.bytes->nextLine(), std::nullopt);
}

TEST_F(URLSessionTest, BytesThatArrivedWhileTheReaderWasBusyCountAsActivity) {
  auto gate = std::make_shared<PieceGate>();
  server.reply("GET", "/busy", ScriptedReply::inPieces({"data: one\n", "data: two\n"}, gate));
  gate->release();
  auto result = session.bytes(request("/busy"));
  ASSERT_EQ(result.bytes->nextLine(), "data: one");

  gate->release();
  // Waiting until the second piece is written ensures its bytes arrived before the 90 s jump;
  // activity is therefore timed by arrival, not by when nextLine was last called.
  ASSERT_TRUE(gate->waitUntilWritten(2));
  clock->advance(90s);  // the reader was busy elsewhere while the server went on

  EXPECT_EQ(result.bytes->nextLine(), "data: two");
  EXPECT_EQ(result.bytes->nextLine(), std::nullopt);
}

TEST_F(URLSessionTest, TotalTimeLimitEndsEvenASteadyStream) {
  auto gate = std::make_shared<PieceGate>();
  server.reply("GET", "/slow", ScriptedReply::inPieces({"data: 1\n", "data: 2\n", "data: 3\n"}, gate));
  URLRequest limited = request("/slow");
  // Unlike timeoutInterval, this limit counts from the start of the request however steadily bytes
  // come in.
  limited.totalTimeLimit = 100s;

  auto result = session.bytes(limited);
  gate->release();
  EXPECT_EQ(result.bytes->nextLine(), "data: 1");
  clock->advance(50s);
  gate->release();
  EXPECT_EQ(result.bytes->nextLine(), "data: 2");
  // The clock now stands at exactly 100 s, and the third piece is never released; the pending read
  // fails at the limit instead of waiting for it.
  clock->advance(50s);

  EXPECT_THAT(failureOf([&] { result.bytes->nextLine(); }), HasSubstr("The request timed out."));
}

TEST_F(URLSessionTest, CancellingAStreamWakesItsBlockedReader) {
  auto gate = std::make_shared<PieceGate>();
  ScriptedReply held = ScriptedReply::inPieces({"data: never\n"}, gate);
  held.status = 202;
  server.reply("GET", "/held", held);
  // The head is there while the server still holds the whole body.
  auto result = session.bytes(request("/held"));
  EXPECT_EQ(result.response.statusCode, 202);

  // The reader may already be blocked or may start after cancel() has run; in both cases the read
  // fails with "cancelled".
  auto reader = std::async(std::launch::async, [&] { return failureOf([&] { result.bytes->nextLine(); }); });
  result.bytes->cancel();

  EXPECT_EQ(reader.get(), "cancelled");
  EXPECT_TRUE(result.bytes->isCancelled());
}

TEST_F(URLSessionTest, AStopRequestCancelsAHeldTransfer) {
  struct Case {
    std::string name;
    bool stopsWhileReadingLines;
  };
  for (const Case& c : {Case{"whole body", false}, Case{"reading lines", true}}) {
    SCOPED_TRACE(c.name);
    auto gate = std::make_shared<PieceGate>();
    server.reply("GET", "/held", ScriptedReply::inPieces({"data: never\n"}, gate));
    // Requests accumulate across cases, so waiting for before + 1 waits for this case's request
    // and not an earlier one.
    const std::size_t before = server.requests().size();
    std::stop_source stop;
    auto loading = std::async(std::launch::async, [&] {
      return failureOf([&] {
        if (c.stopsWhileReadingLines) {
          session.bytes(request("/held")).bytes->nextLine(stop.get_token());
        } else {
          session.data(request("/held"), stop.get_token());
        }
      });
    });
    // The stop is requested only once the server holds the request, so it cancels a transfer that
    // is in flight, not one that was never sent.
    ASSERT_TRUE(server.waitForRequests(before + 1));
    stop.request_stop();
    EXPECT_EQ(loading.get(), "cancelled");
  }
}

TEST_F(URLSessionTest, CancellingTheReadingTaskAbortsItsTransfer) {
  auto gate = std::make_shared<PieceGate>();
  server.reply("GET", "/held", ScriptedReply::inPieces({"data: first\n", "data: never\n"}, gate));
  gate->release();
  auto result = session.bytes(request("/held"));
  std::promise<void> firstLineRead;

  // The task's stop token is handed to each nextLine, so cancelling the task wakes the read that
  // is blocked on the never-released second piece.
  concurrency::Task<std::string> producer([&] {
    return failureOf([&] {
      while (auto line = result.bytes->nextLine(concurrency::currentStopToken())) {
        if (*line == "data: first") firstLineRead.set_value();
      }
    });
  });
  // Cancelling only after the first line was read shows the cancel reaches a stream that has
  // already delivered data.
  firstLineRead.get_future().wait();
  producer.cancel();

  EXPECT_EQ(producer.value(), "cancelled");
}

TEST_F(URLSessionTest, CancellingTheLoadingTaskAbortsAWholeBodyLoad) {
  auto gate = std::make_shared<PieceGate>();
  server.reply("GET", "/held", ScriptedReply::inPieces({"never sent"}, gate));
  // The loading task passes its own stop token to data(), and waitForRequests ensures the transfer
  // has started before the cancel.
  concurrency::Task<std::string> loading(
      [&] { return failureOf([&] { session.data(request("/held"), concurrency::currentStopToken()); }); });
  ASSERT_TRUE(server.waitForRequests(1));
  loading.cancel();

  EXPECT_EQ(loading.value(), "cancelled");
}

TEST_F(URLSessionTest, BodiesLargerThanTheMaximumFail) {
  struct Case {
    std::string name;
    ScriptedReply reply;
    bool fails;
  };
  // With a 64-byte limit, a declared length of 100 can be refused up front. The chunked body's
  // first 60 bytes fit and only the next 40 take it to 100, so that case has to be caught while
  // counting. A body of exactly 64 bytes is allowed.
  const Case cases[] = {
      {"declared length over the limit", ScriptedReply::text(std::string(100, 'x')), true},
      {"chunked body over the limit",
       ScriptedReply::inPieces({std::string(60, 'x'), std::string(40, 'x')}, nullptr), true},
      {"exactly the limit", ScriptedReply::text(std::string(64, 'x')), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.reply("GET", "/big", c.reply);
    URLRequest big = request("/big");
    big.maximumBodySize = 64;
    if (c.fails) {
      EXPECT_THAT(failureOf([&] { session.data(big); }), HasSubstr("larger than"));
      // The bytes() path is checked as well: the failure appears while the lines are read.
      EXPECT_THAT(failureOf([&] { remainingLines(*session.bytes(big).bytes); }), HasSubstr("larger than"));
    } else {
      EXPECT_EQ(session.data(big).data.size(), 64u);
    }
  }
}

// A line longer than the maximum fails the stream once the lines before it have been read, saying why.
TEST_F(URLSessionTest, AStreamedLineLongerThanTheMaximumFailsTheStream) {
  auto gate = std::make_shared<PieceGate>();
  // "data: two" ends at a lone \r, so a bare carriage return also ends a line; the third line then
  // begins with "data: ".
  std::vector<std::string> pieces = {"data: one\r\ndata: two\rdata: "};
  // Five pieces of 64 << 10 = 65536 bytes put the third line past 320 KiB, over the 256 << 10 =
  // 262144-byte limit set below.
  for (int i = 0; i < 5; ++i) pieces.push_back(std::string(64 << 10, 'x'));
  server.reply("GET", "/endless", ScriptedReply::inPieces(pieces, gate));
  gate->open();
  URLRequest endless = request("/endless");
  endless.maximumLineLength = 256 << 10;

  auto result = session.bytes(endless);

  EXPECT_EQ(result.bytes->nextLine(), "data: one");
  EXPECT_EQ(result.bytes->nextLine(), "data: two");
  EXPECT_EQ(failureOf([&] { result.bytes->nextLine(); }),
            "The response has a line longer than the allowed 256 KiB.");
}

TEST_F(URLSessionTest, OnlyTheAllowedProtocolsAreUsedAlsoForRedirects) {
  ScriptedReply toFile = ScriptedReply::text("", 302);
  toFile.headers = {{"Location", "file:///etc/hostname"}};
  server.reply("GET", "/to-file", toFile);
  ScriptedReply toHere = ScriptedReply::text("", 301);
  toHere.headers = {{"Location", "/target"}};
  server.reply("GET", "/to-here", toHere);
  server.reply("GET", "/target", ScriptedReply::text("arrived"));

  URLRequest httpsOnly = request("/target");
  // With only https allowed, the http URL is refused before anything is sent, as the empty request
  // record confirms.
  httpsOnly.allowedProtocols = {"https"};
  EXPECT_THAT(failureOf([&] { session.data(httpsOnly); }), HasSubstr("unsupported URL"));
  EXPECT_TRUE(server.requests().empty());
  EXPECT_THAT(failureOf([&] { session.data(urlOf("ftp://127.0.0.1/file")); }), HasSubstr("unsupported URL"));
  EXPECT_THAT(failureOf([&] { session.data(urlOf("/relative/path")); }), HasSubstr("unsupported URL"));
  // A redirect target is held to the same protocols: the 302 to a file: URL fails instead of being
  // followed.
  EXPECT_THAT(failureOf([&] { session.data(request("/to-file")); }), HasSubstr("unsupported URL"));

  // A relative Location is resolved against the redirecting URL and followed. The reported
  // response is the final one, at /target.
  const auto followed = session.data(request("/to-here"));
  EXPECT_EQ(followed.response.statusCode, 200);
  EXPECT_EQ(followed.data, "arrived");
  EXPECT_EQ(followed.response.url, urlOf(server.url("/target")));
  EXPECT_EQ(followed.response.value("Location"), std::nullopt);  // the redirect's own head is not reported
}

TEST_F(URLSessionTest, ARefusedConnectionGivesAReadableError) {
  // A port chosen to have no listener makes the connect fail; the message has to name the host it
  // tried.
  const std::string url = "http://127.0.0.1:" + std::to_string(testsupport::unusedLoopbackPort()) + "/";
  const std::string failure = failureOf([&] { session.data(urlOf(url)); });
  EXPECT_THAT(failure, HasSubstr("Could not connect to the server."));
  EXPECT_THAT(failure, HasSubstr("127.0.0.1"));
}

TEST(URLSessionSecurity, AServerWhoseCertificateIsNotTrustedIsRefused) {
  const std::string fixtures = std::string(QUILLO_TEST_DIR) + "/fixtures/";
  // The server uses a self-signed certificate that the default session does not trust.
  LoopbackServer server(LoopbackServer::TLSIdentity{fixtures + "self_signed_certificate.pem",
                                                    fixtures + "self_signed_key.pem"});
  server.reply("GET", "/secret", ScriptedReply::text("secret"));

  const std::string failure = failureOf([&] { URLSession().data(urlOf(server.url("/secret"))); });

  EXPECT_THAT(failure, HasSubstr("An SSL error has occurred"));
  // The TLS handshake fails before any HTTP request is made, so the server records nothing.
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(URLSessionTest, HeaderFieldsThatWouldSplitTheRequestAreRefused) {
  URLRequest injected = request("/target");
  // A CR LF inside a value could start a header of its own; the request is refused before it is
  // sent.
  injected.setValue("x\r\nX-Injected: 1", "X-Note");
  EXPECT_THAT(failureOf([&] { session.data(injected); }), HasSubstr("invalid header field"));
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(URLSessionTest, OneSessionServesSeveralThreadsAtOnce) {
  // Each reply is the request's own query, so every body shows which request it answers.
  server.handle("GET", "/n", [](const testsupport::RecordedRequest& received) {
    return ScriptedReply::text(received.query);
  });
  auto load = [&](int first) {
    std::vector<std::string> bodies;
    for (int i = first; i < first + 5; ++i)
      bodies.push_back(session.data(request("/n?" + std::to_string(i))).data);
    return bodies;
  };
  // Two threads share one session with disjoint numbers, and each must get back its own five
  // bodies in order.
  auto other = std::async(std::launch::async, load, 100);
  const auto mine = load(0);
  EXPECT_EQ(mine, (std::vector<std::string>{"0", "1", "2", "3", "4"}));
  EXPECT_EQ(other.get(), (std::vector<std::string>{"100", "101", "102", "103", "104"}));
}

}  // namespace
