/*
 * fetchIfAvailable loads the feed body, parses it as JSON and decodes it into features. Any
 * std::exception thrown on the way is logged and gives nothing, which fetch turns into an empty
 * list.
 */
#include "Roadmap/features_fetcher.h"

#include <exception>
#include <string>

#include "Roadmap/json_data_fetcher.h"
#include "platform/foundation/log.h"

namespace Roadmap {

std::vector<RoadmapFeature> FeaturesFetcher::fetch() const {
  return fetchIfAvailable().value_or(std::vector<RoadmapFeature>{});
}

std::optional<std::vector<RoadmapFeature>> FeaturesFetcher::fetchIfAvailable() const {
  try {
    const std::string body = JSONDataFetcher::loadData(featureJSONURL);
    return decodeRoadmapFeatures(foundation::parseJson(body));
  } catch (const std::exception& error) {
    foundation::log(std::string("error: ") + error.what());
    return std::nullopt;
  }
}

}  // namespace Roadmap
