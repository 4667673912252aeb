// Measuring views that are not part of any shown tree.
#pragma once

#include <memory>

#include "platform/ui/environment.h"
#include "platform/ui/layout/layout.h"
#include "platform/ui/layout/layout_pass.h"
#include "platform/ui/layout/text_measurer.h"
#include "platform/ui/view.h"
#include "platform/ui/view_graph.h"

namespace ui {

// Measures views one at a time as they would measure in a tree, in the environment given and with the
// text measurer given, without showing them: each is evaluated out of sight (no appear handler runs,
// nothing it would load is loaded) and let go when the next is measured. Views of the same shape
// measured one after another reuse the nodes of the one before, so measuring many alike is cheap. Main
// thread only.
class DetachedMeasurer {
 public:
  DetachedMeasurer(EnvironmentValues environment, std::shared_ptr<const TextMeasurer> measurer);
  DetachedMeasurer(const DetachedMeasurer&) = delete;
  DetachedMeasurer& operator=(const DetachedMeasurer&) = delete;

  // The view measured from now on, in place of the one before.
  void setView(AnyView view);
  // The size the view takes under `proposal`.
  Size sizeThatFits(const ProposedViewSize& proposal);

 private:
  detail::ViewGraph graph_;
  LayoutPass pass_;
};

}  // namespace ui
