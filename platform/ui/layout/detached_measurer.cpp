#include "platform/ui/layout/detached_measurer.h"

#include <utility>

#include "platform/ui/views.h"

namespace ui {

DetachedMeasurer::DetachedMeasurer(EnvironmentValues environment, std::shared_ptr<const TextMeasurer> measurer)
    : graph_(EmptyView(), std::move(environment)), pass_(std::move(measurer)) {
  // Out of sight before anything is evaluated: the views measured never appear.
  graph_.setVisible(false);
}

void DetachedMeasurer::setView(AnyView view) { graph_.setRoot(std::move(view)); }

Size DetachedMeasurer::sizeThatFits(const ProposedViewSize& proposal) {
  return pass_.sizeThatFits(*graph_.root(), proposal);
}

}  // namespace ui
