// The colour chooser as the headless desktop shows it: the program opens it, and a test acts as the person
// in front of it, picking colours and closing it.
#pragma once

#include <mutex>
#include <optional>
#include <vector>

#include "platform/desktop/color_chooser_service.h"

namespace desktop {

// Thread-safe: one mutex guards the record and the calls; the calls run outside it, on the calling thread.
class HeadlessColorChooser final : public ColorChooserService {
 public:
  void show(const ColorChooserRequest& request, Picked picked, Closed closed) override;
  void close() override;
  bool isShown() const override;

  // The person picks a colour in the open chooser (opaque when it shows no opacity); false, and nothing
  // happens, while it is not open.
  bool pick(ChooserColor color);
  // The person closes the open chooser; false while it is not open.
  bool closeAsPerson();

  // How the chooser was shown each time, oldest first.
  std::vector<ColorChooserRequest> shownRequests() const;

 private:
  mutable std::mutex mutex_;
  std::optional<ColorChooserRequest> shown_;
  Picked picked_;
  Closed closed_;
  std::vector<ColorChooserRequest> requests_;
};

}  // namespace desktop
