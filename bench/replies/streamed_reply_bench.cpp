// A long reply streamed from a chat service on 127.0.0.1 into the status item's popover, as the program
// shows it: the chat client decodes each piece, the native chat stores it in the conversation on the main
// thread, and the popover is evaluated and laid out with real font metrics as pieces come, and drawn as the
// desktop draws the program's windows: at most once per display frame (frames: how many were drawn). Then
// the conversation is cleared with the popover's Clear.
//
// BM_LongReplyStreamedIntoPopover: a 200 KB reply in 2,000 pieces sent as fast as the connection takes
// them. BM_ReplyStreamedAtServicePace: the service sends a piece every 5 ms, as a real service does (the
// first argument is the reply's size in KB, in pieces of about 100 bytes; the second whether what arrived
// is shown once a display frame, or for comparison at every piece); core_share is the process's CPU time
// over the time the reply took to arrive; late_update_ms is the mean update over the last tenth of the
// reply. BM_LongLineStreamedAtServicePace: one long line in a code block.
//
// Goals: an update of a 50 KB reply costs 1.2 times one of a 20 KB reply or less (late_update_ms); the
// 200 KB reply in 1.5 s of CPU or less (reply_cpu_s: every thread of the process but the paced
// service's sending, from sending the prompt to the reply's end), a 5 KB one at 5 % of a core or less; no
// update over 16 ms (an update: the main thread's CPU time for one turn of its loop, with the frame drawn
// after it when one was); Clear in 100 ms or less (clear_ms: the main thread's time from the press to the
// first frame drawn after it); and one second after Clear the memory within 20 MB of what it was before
// the reply (kept_after_clear_MB: the growth of the resident memory).
//
// The reply is shown several times. Each showing does the same work, so an update that is long in itself is
// long in every showing; what the machine adds is not: other processes, or a virtual machine's host taking
// its processor away for tens of milliseconds, which the thread's CPU clock counts as its own time (on
// such a host a loop of fixed work of 13.5 ms was seen to take up to 110 ms, once a second or more often).
// max_update_ms is the largest update of the showing whose largest was least, max_update_any_ms the
// largest of all; the other figures are means over the showings.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Quillo/app/app_state.h"
#include "Quillo/chat_views/main_chat.h"
#include "Quillo/chat_views/main_chat_input.h"
#include "Quillo/config/config_manager.h"
#include "Quillo/popover/menu_container_view.h"
#include "bench/replies/shown_reply.h"
#include "platform/foundation/display_frames.h"
#include "platform/foundation/log.h"
#include "platform/ui/inspector.h"
#include "platform/updater/standard_updater_controller.h"

namespace {
constexpr std::size_t kReplyBytes = 200 * 1024;
constexpr std::size_t kPieces = 2000;

// About 200 KB in the shape of a long chat reply: sections with a heading, running text with inline styles
// and links, a list, a Swift block and a small table.
std::string longReply(std::size_t bytes) {
  std::string reply;
  for (int section = 1; reply.size() < bytes; ++section) {
    const auto n = std::to_string(section);
    reply += "## Step " + n + ": sorting the records\n\n";
    reply +=
        "Records are kept in an array and sorted with `sort(by:)`, which is **stable** and runs in *O(n log "
        "n)* time; see [the guide](https://example.com/guide/" +
        n +
        ") for the comparison, which reads each record's key once. Sorting a copy leaves the original as it "
        "was, which matters when other views still show it.\n\n";
    reply += "- read the records from the file\n- sort them by date, newest first\n- write the first " + n +
             " back\n\n";
    reply +=
        "```swift\nvar records = try load(from: url)\nrecords.sort { $0.date > $1.date }\ntry save(records."
        "prefix(" +
        n + "), to: url)\n```\n\n";
    reply +=
        "| Method | Mutates | Returns |\n|:--|:-:|--:|\n| `sort()` | yes | nothing |\n| `sorted()` | no | a "
        "copy |\n\n";
  }
  reply.resize(bytes);
  return reply;
}

// The reply as the service streams it: one event per piece, then the end marker.
std::vector<std::string> streamedEvents(const std::string& reply, std::size_t pieces) {
  std::vector<std::string> events;
  const std::size_t size = reply.size();
  // Pieces end between characters' bytes, as a service sends them.
  auto cut = [&](std::size_t k) {
    std::size_t at = size * k / pieces;
    while (at > 0 && at < size && (static_cast<unsigned char>(reply[at]) & 0xC0) == 0x80) --at;
    return at;
  };
  for (std::size_t k = 0; k < pieces; ++k) {
    const std::string piece = reply.substr(cut(k), cut(k + 1) - cut(k));
    nlohmann::json chunk = {
        {"id", "chatcmpl-bench"},
        {"object", "chat.completion.chunk"},
        {"choices", {{{"index", 0}, {"delta", {{"content", piece}}}, {"finish_reason", nullptr}}}}};
    events.push_back("data: " + chunk.dump() + "\n\n");
  }
  events.push_back("data: [DONE]\n\n");
  return events;
}

// The service on 127.0.0.1: a prompt that says "warm up" gets a short reply, every other one the long
// reply, sent whole or one event every `pace`. The settings point the program at it as a user sets a
// custom endpoint.
class LoopbackService {
 public:
  LoopbackService(std::vector<std::string> events, std::chrono::microseconds pace)
      : events_(std::move(events)), pace_(pace) {
    for (const auto& event : events_) body_ += event;
    server_.Post("/v1/chat/completions", [this](const httplib::Request& request, httplib::Response& response) {
      const bool isWarmUp = request.body.find("warm up") != std::string::npos;
      if (isWarmUp || pace_.count() == 0) {
        response.set_content(isWarmUp ? warmUp_ : body_, "text/event-stream");
        return;
      }
      response.set_chunked_content_provider(
          "text/event-stream", [this](std::size_t sent, httplib::DataSink& sink) {
            // Each call sends the next event on the service's clock: a slow reader gets them as it reads.
            if (sent == 0) next_ = std::chrono::steady_clock::now();
            std::this_thread::sleep_until(next_);
            next_ += pace_;
            const auto& event = events_[index_++];
            const double start = replybench::threadSeconds();
            sink.write(event.data(), event.size());
            // A real service runs in a process of its own: what sending costs here is not the program's.
            serviceSeconds_ = serviceSeconds_ + (replybench::threadSeconds() - start);
            if (index_ == events_.size()) {
              index_ = 0;
              sink.done();
            }
            return true;
          });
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
  std::string baseURL() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // The CPU time the service has spent sending paced replies.
  double serviceSeconds() const { return serviceSeconds_; }

 private:
  std::vector<std::string> events_;
  std::chrono::microseconds pace_;
  std::string body_;
  std::atomic<double> serviceSeconds_ = 0;      // written on the server's thread
  std::size_t index_ = 0;                       // the next event of a paced reply, on the server's thread
  std::chrono::steady_clock::time_point next_;  // when it is sent
  std::string warmUp_ = "data: {\"choices\":[{\"delta\":{\"content\":\"Ready: `code`, **bold**.\"}}]}\n\n"
                        "data: [DONE]\n\n";
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

// The popover over the application state, in a window of the popover's size.
struct Popover {
  Popover() : state(Quillo::AppState::make()), scene(view(), {500, Quillo::kPopoverHeight}) {}
  ui::AnyView view() const {
    return ui::AnyView(Quillo::MenuContainerView(config, updater)).environmentObject(state);
  }
  // The view of type V that the popover shows now.
  template <class V>
  const V& shown() {
    ui::testing::Inspector inspector(scene.hosting);
    return *static_cast<const V*>(inspector.find(ui::testing::type<V>()).node().instance());
  }
  // Whether the chat is writing a reply: its input shows no Send button. The input is looked for once and
  // searched on its own, so that the question costs the bench no walk through the whole reply's views.
  bool isWriting() {
    if (!input || !input->isAttached()) {
      ui::testing::Inspector inspector(scene.hosting);
      input = inspector.find(ui::testing::type<Quillo::MainChatInput>());
    }
    return !input->exists(ui::testing::button("Send"));
  }
  std::size_t lastMessageSize() const {
    const auto messages = state->mainConversations.get().messages;
    return messages.empty() ? 0 : messages.back().content.size();
  }

  std::shared_ptr<Quillo::ConfigManager> config = Quillo::ConfigManager::make("not a URL");
  std::shared_ptr<updater::StandardUpdaterController> updater = std::make_shared<updater::StandardUpdaterController>(
      false, *foundation::URL::parse("https://quillo.app/download"));
  std::shared_ptr<Quillo::AppState> state;
  replybench::Scene scene;
  std::optional<ui::testing::ViewRef> input;
};

// Sends `prompt` from the popover's chat and serves the main queue until the reply has ended and the Send
// button is back. A frame is drawn as the program's windows are drawn on the desktop: after main-thread
// work, at most once per display frame (GTK's frame clock paints a window at most 60 times a second,
// however often it is asked to). The main thread's CPU time of each turn that did work, with its frame
// when one was drawn, goes to `updates` (milliseconds) when given; the frames drawn are counted in `frames`.
// Serves the main queue for `duration` of real time, drawing a frame now and then, as the program goes on
// after a change.
void serveFor(foundation::ScopedMainRunLoop& loop, Popover& popover, std::chrono::milliseconds duration) {
  const auto end = std::chrono::steady_clock::now() + duration;
  auto nextFrame = std::chrono::steady_clock::now();
  loop.loop().runUntil([&] {
    const auto now = std::chrono::steady_clock::now();
    if (now >= nextFrame) {
      popover.scene.draw();
      nextFrame = now + std::chrono::milliseconds(100);
    }
    return now >= end;
  });
}

void sendAndServe(foundation::ScopedMainRunLoop& loop, Popover& popover, const std::string& prompt,
                  std::vector<double>* updates, int* frames) {
  using Clock = std::chrono::steady_clock;
  constexpr auto kFrame = std::chrono::microseconds(16667);
  popover.shown<Quillo::MainChat>().sendUserMessage(prompt);
  double start = replybench::threadSeconds();
  auto lastFrame = Clock::now() - kFrame;
  bool isDrawn = false;
  bool wasWriting = false;
  loop.loop().runUntil([&] {
    // The loop also asks while it waits for the next piece: nothing was done then.
    const bool didWork = replybench::threadSeconds() - start >= 100e-6;
    if (didWork) isDrawn = false;
    if (!isDrawn && Clock::now() - lastFrame >= kFrame) {
      popover.scene.draw();
      lastFrame = Clock::now();
      isDrawn = true;
      if (frames) ++*frames;
    }
    if (updates && didWork) updates->push_back((replybench::threadSeconds() - start) * 1e3);
    const bool isWriting = popover.isWriting();
    wasWriting = wasWriting || isWriting;
    start = replybench::threadSeconds();
    return wasWriting && !isWriting;
  });
  popover.scene.draw();
  if (frames) ++*frames;
}

// Shows `reply`, sent by the service in `pieces` one every `pace`, several times, and reports the figures.
// The display's frames pace the work that shows what arrived, as on the desktop, unless `isFramePaced` is
// false (for comparison: every piece shown as soon as the main thread is free).
void showReply(benchmark::State& state, const std::string& reply, std::size_t pieces,
               std::chrono::microseconds pace, bool isFramePaced = true) {
  foundation::ScopedMainRunLoop loop;
  replybench::Settings settings;
  replybench::pinFonts();
  render::installPangoTextMeasurer();  // as the program does at start
  foundation::ScopedDisplayFrameInterval frames60(isFramePaced ? std::chrono::microseconds(16667)
                                                               : std::chrono::microseconds(0));
  foundation::LogCapture quiet;
  LoopbackService service(streamedEvents(reply, pieces), pace);
  Defaults::set(Quillo::Keys::showNative(), true);
  Defaults::set(Quillo::Keys::useCustomAPI(), true);
  Defaults::set(Quillo::Keys::azureKey(), service.baseURL());
  double cpu = 0, wall = 0, kept = 0, p99 = 0, late = 0, atEnd = 0, clear = 0;
  double leastLargest = std::numeric_limits<double>::infinity(), largest = 0;
  int frames = 0;
  for (auto _ : state) {
    Popover popover;
    loop.loop().runUntilIdle();
    popover.scene.draw();
    // One short exchange first, so that what the first reply of a run loads once (fonts, the token
    // counter) is in place before the figures; then the popover's Clear.
    sendAndServe(loop, popover, "warm up", nullptr, nullptr);
    popover.shown<Quillo::MenuContainerView>().clearMainConversation();
    serveFor(loop, popover, std::chrono::seconds(1));
    const double before = replybench::residentMegabytes();

    std::vector<double> updates;
    const double cpuStart = replybench::processSeconds() - service.serviceSeconds();
    const auto wallStart = std::chrono::steady_clock::now();
    sendAndServe(loop, popover, "Tell me about sorting", &updates, &frames);
    cpu += replybench::processSeconds() - service.serviceSeconds() - cpuStart;
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    if (popover.lastMessageSize() != reply.size()) state.SkipWithError("the reply did not arrive whole");
    atEnd += replybench::residentMegabytes() - before;

    // Clear as a person sees it: from the press until the window shows the chat empty.
    const double clearStart = replybench::threadSeconds();
    popover.shown<Quillo::MenuContainerView>().clearMainConversation();
    loop.loop().runUntilIdle();
    popover.scene.draw();
    clear += (replybench::threadSeconds() - clearStart) * 1e3;
    serveFor(loop, popover, std::chrono::seconds(1));
    kept += replybench::residentMegabytes() - before;

    // The updates of the last tenth of the reply, when it is nearly whole.
    const auto lateUpdates = updates.begin() + static_cast<std::ptrdiff_t>(updates.size() * 9 / 10);
    late +=
        std::accumulate(lateUpdates, updates.end(), 0.0) / static_cast<double>(updates.end() - lateUpdates);
    std::sort(updates.begin(), updates.end());
    leastLargest = std::min(leastLargest, updates.back());
    largest = std::max(largest, updates.back());
    p99 += updates[updates.size() * 99 / 100];
    if (popover.state->mainConversations.get().messages.size() != 0) state.SkipWithError("Clear kept messages");
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["frames"] = frames / runs;
  state.counters["reply_KB"] = static_cast<double>(reply.size()) / 1024.0;
  state.counters["pieces"] = static_cast<double>(pieces);
  state.counters["reply_cpu_s"] = cpu / runs;
  state.counters["core_share"] = cpu / wall;
  state.counters["max_update_ms"] = leastLargest;
  state.counters["max_update_any_ms"] = largest;
  state.counters["p99_update_ms"] = p99 / runs;
  state.counters["late_update_ms"] = late / runs;
  state.counters["grown_at_end_MB"] = atEnd / runs;
  state.counters["clear_ms"] = clear / runs;
  state.counters["kept_after_clear_MB"] = kept / runs;
}

void BM_LongReplyStreamedIntoPopover(benchmark::State& state) {
  showReply(state, longReply(kReplyBytes), kPieces, std::chrono::microseconds(0));
}
BENCHMARK(BM_LongReplyStreamedIntoPopover)->Unit(benchmark::kSecond)->Iterations(5);

void BM_ReplyStreamedAtServicePace(benchmark::State& state) {
  const auto bytes = static_cast<std::size_t>(state.range(0)) * 1024;
  const bool isFramePaced = state.range(1) != 0;
  state.SetLabel(isFramePaced ? "once a frame" : "every piece");
  showReply(state, longReply(bytes), bytes / 100, std::chrono::microseconds(5000), isFramePaced);
}

// One line of 40,000 characters in a code block, plain or Swift, of ASCII or Japanese, in 1,000 pieces at
// the service's pace. Goal: 2 s of CPU or less in each case, no update over 16 ms.
std::string longLineBlock(bool isSwift, bool isJapanese) {
  const std::string word = isJapanese ? "配列を日付で並べ替える。" : "sort(by: date) ";
  std::size_t characters = 0, perWord = isJapanese ? 12 : word.size();
  std::string line;
  while (characters + perWord <= 40000) {
    line += word;
    characters += perWord;
  }
  return std::string(isSwift ? "```swift\n" : "```\n") + "let line = \"" + line + "\"\n```\n";
}

void BM_LongLineStreamedAtServicePace(benchmark::State& state) {
  const bool isSwift = state.range(0) != 0, isJapanese = state.range(1) != 0;
  state.SetLabel(std::string(isSwift ? "swift" : "plain") + (isJapanese ? " Japanese" : " ASCII"));
  showReply(state, longLineBlock(isSwift, isJapanese), 1000, std::chrono::microseconds(5000));
}
BENCHMARK(BM_LongLineStreamedAtServicePace)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

BENCHMARK(BM_ReplyStreamedAtServicePace)
    ->ArgsProduct({{5, 20, 50, 200}, {1, 0}})
    ->Unit(benchmark::kSecond)
    ->Iterations(2);

}  // namespace
