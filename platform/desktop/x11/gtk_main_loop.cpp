/*
 * Drives the program's main RunLoop from inside GLib's default main context, using a custom
 * GSource. The source's prepare and check ask whether work is due or when the next deadline falls,
 * and its dispatch runs due items one by one, up to kDueWorkPerTurn. wake() may come from another
 * thread: it sets an atomic flag and wakes the context. run() blocks in g_main_loop_run until the
 * RunLoop reports it has stopped, at which point runDueWork quits the GLib loop. onMainThread
 * hands a call to the main thread and waits for it to finish.
 */
#include "platform/desktop/x11/gtk_main_loop.h"

#include <chrono>
#include <future>

#include "platform/foundation/clock.h"
#include "platform/foundation/display_frames.h"

namespace desktop::x11 {

// base must come first, so that the GSource* made by g_source_new with sizeof(Source) can be cast
// to Source*.
struct GtkMainLoop::Source {
  GSource base;
  GtkMainLoop* owner;
};

namespace {

// Kept at file scope because GLib holds a pointer to these functions for the source's whole life.
GSourceFuncs sourceFunctions{};

}  // namespace

GtkMainLoop::GtkMainLoop() {
  sourceFunctions.prepare = &GtkMainLoop::prepare;
  sourceFunctions.check = &GtkMainLoop::check;
  sourceFunctions.dispatch = &GtkMainLoop::dispatch;
  auto* source = reinterpret_cast<Source*>(g_source_new(&sourceFunctions, sizeof(Source)));
  source->owner = this;
  g_source_set_name(&source->base, "main queue");
  // Work of the main queue may start a modal session, inside which the queue's work goes on.
  g_source_set_can_recurse(&source->base, TRUE);
  g_source_attach(&source->base, nullptr);
  source_ = source;
  loop_ = g_main_loop_new(nullptr, FALSE);
  foundation::RunLoop::main().setDriver(this);
  foundation::setDisplayFrameInterval(kFrame);
}

GtkMainLoop::~GtkMainLoop() {
  // No post wakes this driver once setDriver returns.
  foundation::RunLoop::main().setDriver(nullptr);
  foundation::setDisplayFrameInterval(foundation::Duration::zero());
  g_source_destroy(&source_->base);
  g_source_unref(&source_->base);
  g_main_loop_unref(loop_);
}

void GtkMainLoop::run(foundation::RunLoop&) {
  isWoken_ = true;  // work may have been posted before the driver ran
  g_main_loop_run(loop_);
}

bool GtkMainLoop::runNested(foundation::RunLoop&, const std::function<bool()>& isDone) {
  while (!isDone()) g_main_context_iteration(nullptr, TRUE);
  return true;
}

void GtkMainLoop::wake() {
  isWoken_ = true;
  g_main_context_wakeup(nullptr);
}

bool GtkMainLoop::isDue() const { return isWoken_ || foundation::RunLoop::main().hasDueWork(); }

// Example: if items keep running for 20 ms without the queue running dry, the paint observer is
// called after the first item that ends past 16.667 ms, and busyFrom_ then restarts from that
// moment.
void GtkMainLoop::runDueWork() {
  isWoken_ = false;
  auto& mainLoop = foundation::RunLoop::main();
  const auto clock = foundation::currentClock();
  if (!busyFrom_) busyFrom_ = clock->now();
  for (std::size_t item = 0; item < foundation::RunLoop::kDueWorkPerTurn; ++item) {
    // A false result means the run loop has stopped, so GLib's loop is quit as well.
    if (!mainLoop.runDueWork(1)) {
      g_main_loop_quit(loop_);
      break;
    }
    if (!mainLoop.hasDueWork()) {
      // GLib paints once the source is done.
      busyFrom_.reset();
      break;
    }
    if (paintObserver_ && clock->now() - *busyFrom_ >= kFrame) {
      paintObserver_();
      busyFrom_ = clock->now();
    }
  }
  if (workObserver_) workObserver_();
}

// A timeout of -1 lets GLib wait without limit, as when nothing is due and no deadline is pending.
gboolean GtkMainLoop::prepare(GSource* source, gint* timeout) {
  auto& self = *reinterpret_cast<Source*>(source)->owner;
  *timeout = -1;
  if (self.isDue()) return TRUE;
  if (auto deadline = foundation::RunLoop::main().nextDeadline()) {
    const auto wait = *deadline - foundation::currentClock()->now();
    // Rounded up, so the source never wakes just before its work is due and spins.
    const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
    // A deadline 2.3 ms away waits 3 ms; a deadline already reached or passed dispatches now.
    if (milliseconds <= 0) return TRUE;
    *timeout = milliseconds > G_MAXINT ? G_MAXINT : static_cast<gint>(milliseconds);
  }
  return FALSE;
}

gboolean GtkMainLoop::check(GSource* source) { return reinterpret_cast<Source*>(source)->owner->isDue(); }

gboolean GtkMainLoop::dispatch(GSource* source, GSourceFunc, gpointer) {
  reinterpret_cast<Source*>(source)->owner->runDueWork();
  return G_SOURCE_CONTINUE;
}

// On the main thread the work runs directly; posting it and waiting there would never return.
void onMainThread(const std::function<void()>& work) {
  if (foundation::isMainThread()) return work();
  struct Call {
    const std::function<void()>* work;
    std::promise<void> done;
  } call{&work, {}};
  auto finished = call.done.get_future();
  g_main_context_invoke(
      nullptr,
      [](gpointer data) -> gboolean {
        auto& call = *static_cast<Call*>(data);
        try {
          (*call.work)();
          call.done.set_value();
        } catch (...) {
          // The exception is rethrown to the calling thread by finished.get().
          call.done.set_exception(std::current_exception());
        }
        return G_SOURCE_REMOVE;
      },
      &call);
  finished.get();
}

}  // namespace desktop::x11
