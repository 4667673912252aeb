/*
 * Holds one process-wide measure behind a mutex. textWidth copies it out under the lock and calls
 * the copy, so setTextWidthMeasure can replace the measure meanwhile without disturbing a call
 * already running.
 */
#include "platform/appkit/text_width.h"

#include <mutex>
#include <utility>

#include "platform/foundation/utf16.h"

namespace appkit {

namespace {

// Guards the measure; it is called outside the lock.
std::mutex& measureMutex() {
  static std::mutex mutex;
  return mutex;
}

std::function<double(std::string_view, double)>& installedMeasure() {
  static std::function<double(std::string_view, double)> measure;
  return measure;
}

}  // namespace

double textWidth(std::string_view text, double pointSize) {
  std::function<double(std::string_view, double)> measure;
  {
    std::lock_guard lock(measureMutex());
    measure = installedMeasure();
  }
  if (measure) return measure(text, pointSize);
  // With no measure installed, four scalars at 12 points give 4 * 12 / 2 = 24 points.
  return static_cast<double>(foundation::unicodeScalars(text).size()) * pointSize / 2;
}

void setTextWidthMeasure(std::function<double(std::string_view text, double pointSize)> measure) {
  std::lock_guard lock(measureMutex());
  installedMeasure() = std::move(measure);
}

}  // namespace appkit
