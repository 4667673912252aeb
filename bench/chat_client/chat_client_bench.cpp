// Streamed replies through the whole chat client: request, transfer over loopback, line splitting, chunk
// decoding, the stream to the consumer and the recorded exchange. Reported as chunks per second.
// A hostile reply too: one "data:" line that never ends, of the argument's MiB, or endless (0). Goal: the
// reply fails saying why, the process's peak memory growing by a small multiple of the longest line let be
// (8 MiB) whatever the line's length (peak_MB, the growth of the resident set's peak while it is read;
// resident_peak_MB, that peak).
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <malloc.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "Quillo/chat_client/chat_gpt_api.h"

namespace {

constexpr const char* kPath = "/v1/chat/completions";

// A reply of `count` chunks of a few words each, as the service streams them, then the end marker.
std::string streamedReply(int count) {
  const char* const words[] = {"The ",  "quick ", "brown ", "fox ",  "jumps ",
                               "over ", "the ",   "lazy ",  "dög. ", "```swift\nlet x = 1\n```\n"};
  std::string body;
  for (int i = 0; i < count; ++i) {
    nlohmann::json chunk = {
        {"id", "chatcmpl-bench"},
        {"object", "chat.completion.chunk"},
        {"created", 1700000000},
        {"model", "gpt-3.5-turbo"},
        {"choices", {{{"index", 0}, {"delta", {{"content", words[i % 10]}}}, {"finish_reason", nullptr}}}}};
    body += "data: " + chunk.dump() + "\n\n";
  }
  body += "data: [DONE]\n\n";
  return body;
}

// The service on 127.0.0.1, answering every request with the same streamed reply of `count` chunks.
class LoopbackService {
 public:
  explicit LoopbackService(int count) : body_(streamedReply(count)) {
    server_.Post(kPath, [this](const httplib::Request&, httplib::Response& response) {
      response.set_content(body_, "text/event-stream");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("no loopback port");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~LoopbackService() {
    server_.stop();
    thread_.join();
  }

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + kPath; }

 private:
  std::string body_;
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

void BM_StreamedReplyThroughTheClient(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  LoopbackService service(count);
  // No token counter: the history is emptied before each reply, so there is nothing to trim.
  Quillo::ChatGPTAPI client("sk-bench", service.url(), nullptr);
  std::size_t bytes = 0;
  for (auto _ : state) {
    client.setHistoryList({});
    auto stream =
        client.streamReply("Tell me a story", Quillo::Model::turbo, "You're a helpful assistant", 0.5);
    int pieces = 0;
    while (auto piece = stream.next()) {
      bytes += piece->size();
      ++pieces;
    }
    client.waitUntilRepliesEnd();
    if (pieces != count) state.SkipWithError("the reply lost pieces");
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["chunks/s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * count), benchmark::Counter::kIsRate);
  state.counters["reply bytes"] = static_cast<double>(bytes / state.iterations());
}
BENCHMARK(BM_StreamedReplyThroughTheClient)
    ->Arg(500)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The resident set's peak in MB, reset to what is resident now by `reset`.
double peakResidentMB(bool reset = false) {
  if (reset) std::ofstream("/proc/self/clear_refs") << "5";
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) return std::stod(line.substr(6)) / 1024;
  }
  return 0;
}

void BM_StreamedLineThatNeverEnds(benchmark::State& state) {
  const std::size_t length = static_cast<std::size_t>(state.range(0)) << 20;
  static constexpr std::string_view kOpening = "data: {\"choices\":[{\"delta\":{\"content\":\"";
  const std::string piece(64 << 10, 'x');
  httplib::Server server;
  server.Post(kPath, [&](const httplib::Request&, httplib::Response& response) {
    response.set_chunked_content_provider("text/event-stream",
                                          [&](std::size_t offset, httplib::DataSink& sink) {
                                            if (offset == 0)
                                              return sink.write(kOpening.data(), kOpening.size());
                                            if (length > 0 && offset >= length) {
                                              sink.done();
                                              return true;
                                            }
                                            return sink.write(piece.data(), piece.size());
                                          });
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread listener([&server] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::yield();
  Quillo::ChatGPTAPI client("sk-bench", "http://127.0.0.1:" + std::to_string(port) + kPath, nullptr);
  double growth = 0, peak = 0;
  for (auto _ : state) {
    malloc_trim(0);  // what earlier runs freed is given back, so it does not hide this run's growth
    const double before = peakResidentMB(true);
    auto stream = client.streamReply("Tell me a story", Quillo::Model::turbo, "", 0.5);
    try {
      while (stream.next()) {
      }
      state.SkipWithError("the endless line did not fail the reply");
    } catch (const std::exception&) {
    }
    client.waitUntilRepliesEnd();
    peak += peakResidentMB();
    growth += peakResidentMB() - before;
  }
  state.counters["peak_MB"] = growth / static_cast<double>(state.iterations());
  state.counters["resident_peak_MB"] = peak / static_cast<double>(state.iterations());
  server.stop();
  listener.join();
}
BENCHMARK(BM_StreamedLineThatNeverEnds)
    ->Arg(4)
    ->Arg(16)
    ->Arg(64)
    ->Arg(256)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
