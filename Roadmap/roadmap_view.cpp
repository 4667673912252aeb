/*
 * Builds the roadmap list from a header, a failure notice with a retry button when the feed
 * failed, one card per feature matching the search, and a footer, all as rows of one plain list
 * whose scroll background is hidden. Every body pass reads the view model's features, search text
 * and failure flag. When searching is allowed, the search field is bound to searchText. Each
 * closure handed to the UI captures the view model weakly and does nothing once the model is gone.
 */
#include "Roadmap/roadmap_view.h"

#include <memory>
#include <utility>
#include <vector>

#include "Roadmap/roadmap_feature_view.h"
#include "Roadmap/roadmap_view_support.h"
#include "platform/ui/views.h"

namespace Roadmap {

namespace {

ui::AnyView emptyView() { return ui::EmptyView(); }

}  // namespace

RoadmapView::RoadmapView(RoadmapConfiguration configuration)
    : RoadmapView(std::move(configuration), emptyView, emptyView) {}

RoadmapView::RoadmapView(RoadmapConfiguration configuration, const ViewBuilder& header,
                         const ViewBuilder& footer)
    : viewModel_(
          [configuration = std::move(configuration)] { return RoadmapViewModel::make(configuration); }),
      header_(header()),
      footer_(footer()) {}

RoadmapView RoadmapView::withHeader(RoadmapConfiguration configuration, const ViewBuilder& header) {
  return RoadmapView(std::move(configuration), header, emptyView);
}

RoadmapView RoadmapView::withFooter(RoadmapConfiguration configuration, const ViewBuilder& footer) {
  return RoadmapView(std::move(configuration), emptyView, footer);
}

ui::AnyView RoadmapView::body() const {
  const auto viewModel = viewModel_.get();
  const RoadmapConfiguration& configuration = viewModel->configuration;
  // Rows are identified by feature id, matching the identity rule of RoadmapFeature.
  const ui::AnyView rows = ui::ForEach(
      viewModel->filteredFeatures(), [](const RoadmapFeature& feature) { return feature.id; },
      [&configuration](const RoadmapFeature& feature) {
        // The row's own background is clear and it has no separators, so the card's cell colour is what
        // shows.
        return withAttribute(withAttribute(RoadmapFeatureView(feature, configuration), "listRowSeparator",
                                           "hidden, edges: all"),
                             "listRowBackground", "clear");
      });
  // A feed that could not be had says so, where its rows would stand, and offers to try again; a feed
  // that lists no feature shows nothing there.
  ui::AnyView failure = ui::EmptyView();
  if (viewModel->hasLoadFailed.get()) {
    // Holding the model weakly means the button does not keep it alive. reload clears the failure
    // flag at once, which removes this notice on the next pass.
    std::weak_ptr<RoadmapViewModel> weakModel = viewModel;
    failure = ui::VStack(ui::HorizontalAlignment::center, 8.0,
                         ui::Text(kLoadFailureText).foregroundStyle(ui::Color::secondary()),
                         ui::Button(kTryAgainText,
                                    [weakModel] {
                                      if (auto model = weakModel.lock()) model->reload();
                                    }))
                  .padding();
  }
  // failure is an empty view after a successful load, so only header, rows and footer show.
  ui::AnyView list = withAttribute(
      withAttribute(ui::List({header_, failure, rows, footer_}), "scrollContentBackground", "hidden"),
      "listStyle", "plain");
  if (viewModel->allowSearching) {
    std::weak_ptr<RoadmapViewModel> weakModel = viewModel;
    // Once the model is gone, the getter yields an empty string and the setter drops the typed
    // text.
    list = list.searchable(ui::Binding<std::string>(
        [weakModel] {
          auto model = weakModel.lock();
          return model ? model->searchText.get() : std::string();
        },
        [weakModel](std::string text) {
          if (auto model = weakModel.lock()) model->searchText.set(std::move(text));
        }));
  }
  return list;
}

}  // namespace Roadmap
