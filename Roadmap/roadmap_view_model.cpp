/*
 * Holds one roadmap list's state and loads its feed. make creates the model and starts the first
 * load. loadFeatures fetches on a worker task and publishes the features and the failure flag on
 * the main actor. reload starts another load, and filteredFeatures narrows the list by the search
 * text on every call.
 */
#include "Roadmap/roadmap_view_model.h"

#include <algorithm>
#include <random>
#include <utility>

#include "Roadmap/features_fetcher.h"
#include "Roadmap/localized_item.h"
#include "platform/concurrency/main_actor.h"
#include "platform/foundation/unicode.h"

namespace Roadmap {

std::string displayTitle(const RoadmapFeature& feature) {
  if (auto localized = localizedValue(feature.localizedTitle)) return *localized;
  if (feature.title) return *feature.title;
  return "N/A";
}

std::shared_ptr<RoadmapViewModel> RoadmapViewModel::make(RoadmapConfiguration configuration) {
  // The load starts only after make_shared, because loadFeatures calls shared_from_this, which
  // needs an owning shared_ptr to exist already.
  auto viewModel = std::make_shared<RoadmapViewModel>(Passkey{}, std::move(configuration));
  viewModel->initialLoad_ = viewModel->loadFeatures(viewModel->configuration.roadmapJSONURL());
  return viewModel;
}

RoadmapViewModel::RoadmapViewModel(Passkey, RoadmapConfiguration configuration)
    : allowSearching(configuration.allowSearching()), configuration(std::move(configuration)) {}

concurrency::Task<> RoadmapViewModel::loadFeatures(const foundation::URL& url) {
  return concurrency::Task<>([self = shared_from_this(), fetcher = FeaturesFetcher{url}] {
    auto fetched = fetcher.fetchIfAvailable();
    // A fetch with no value counts as a failure and replaces the list with an empty one rather
    // than keeping the old features.
    const bool hasFailed = !fetched;
    std::vector<RoadmapFeature> loaded = std::move(fetched).value_or(std::vector<RoadmapFeature>{});
    if (self->configuration.shuffledOrder()) {
      // Seeding from random_device on each load gives each load, reloads included, its own order.
      std::random_device source;
      std::mt19937_64 generator(source());
      std::shuffle(loaded.begin(), loaded.end(), generator);
    }
    concurrency::MainActor::run([&] {
      self->features.set(std::move(loaded));
      // The flag is written only when its value changes, so an unchanged flag publishes no change.
      if (self->hasLoadFailed.get() != hasFailed) self->hasLoadFailed.set(hasFailed);
    });
  });
}

void RoadmapViewModel::reload() {
  if (hasLoadFailed.get()) hasLoadFailed.set(false);
  latestReload_ = loadFeatures(configuration.roadmapJSONURL());
}

std::vector<RoadmapFeature> RoadmapViewModel::filteredFeatures() const {
  std::vector<RoadmapFeature> all = features.get();
  const std::string search = searchText.get();
  if (search.empty()) return all;
  const std::string wanted = foundation::lowercased(search);
  std::vector<RoadmapFeature> kept;
  for (auto& feature : all) {
    // A feature is kept when the search text is contained in its title, compared in lowercase. For
    // example, "Dark" keeps "Dark mode" and "Go darker" but drops "Themes".
    if (foundation::lowercased(displayTitle(feature)).find(wanted) != std::string::npos) {
      kept.push_back(std::move(feature));
    }
  }
  return kept;
}

}  // namespace Roadmap
