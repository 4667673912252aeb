// The program's main loop inside GTK's: one thread serves the main queue, its timers and the display.
#pragma once

#include <glib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>

#include "platform/foundation/run_loop.h"

namespace desktop::x11 {

// Installed as the main run loop's driver for its lifetime: RunLoop::main().run() then runs GLib's
// default main context, in which a source of its own runs the main queue's work as it falls due, so
// nothing of either loop waits for the other. Made, run and destroyed on the main thread.
//
// GTK paints at a lower priority than the source's, so while the main queue always has work due (a reply
// arriving faster than it is shown), GLib would never come to painting: the windows would stand still
// until the queue ran dry. So work that runs on for a display frame's time has the windows painted in its
// midst, between two items, once per frame. (Letting GLib's loop turn instead would also let the display's
// events overtake the work they posted.)
class GtkMainLoop final : public foundation::RunLoop::Driver {
 public:
  GtkMainLoop();
  ~GtkMainLoop() override;
  GtkMainLoop(const GtkMainLoop&) = delete;
  GtkMainLoop& operator=(const GtkMainLoop&) = delete;

  void run(foundation::RunLoop& loop) override;
  void wake() override;
  // Iterates GLib's default main context (the display's events, the main queue's work) until `isDone()`.
  bool runNested(foundation::RunLoop& loop, const std::function<bool()>& isDone) override;

  // Called on the main thread after every turn that ran main-queue work (the windows redraw what it
  // changed).
  void setWorkObserver(std::function<void()> observer) { workObserver_ = std::move(observer); }
  // Called on the main thread between two items of main-queue work that has gone on for kFrame (on the
  // main run loop's clock) without the queue running dry since it began or since the last call: the
  // windows paint what it changed, at once.
  void setPaintObserver(std::function<void()> observer) { paintObserver_ = std::move(observer); }
  static constexpr auto kFrame = std::chrono::microseconds(16667);

 private:
  struct Source;
  static gboolean prepare(GSource* source, gint* timeout);
  static gboolean check(GSource* source);
  static gboolean dispatch(GSource* source, GSourceFunc, gpointer);

  bool isDue() const;
  void runDueWork();

  Source* source_ = nullptr;
  GMainLoop* loop_ = nullptr;
  std::atomic<bool> isWoken_ = false;
  std::function<void()> workObserver_;
  std::function<void()> paintObserver_;
  // Since when the main queue has had work due without a painting: since it last ran dry, or since the
  // windows were last painted in the midst of its work.
  std::optional<foundation::TimePoint> busyFrom_;
};

// Runs `work` on the main thread (the GTK thread) and waits for it: at once when called there, through
// GLib's default main context otherwise.
void onMainThread(const std::function<void()>& work);

}  // namespace desktop::x11
