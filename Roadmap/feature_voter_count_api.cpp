/*
 * Builds one counter address per feature at the hit-counter service and asks it through
 * JSONDataFetcher, reading with the "get" action and incrementing with "hit". loadCount refuses an
 * unsafe namespace or id before any request is made, then decodes the reply. fetchVoteCount and
 * submitVote catch every std::exception it throws, log it, and turn it into 0 or a not-counted
 * result.
 */
#include "Roadmap/feature_voter_count_api.h"

#include <algorithm>
#include <exception>

#include "Roadmap/json_data_fetcher.h"
#include "platform/foundation/log.h"
#include "platform/foundation/url.h"

namespace Roadmap {

namespace {

bool isUnreserved(char character) {
  return (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z') ||
         (character >= '0' && character <= '9') || character == '-' || character == '.' || character == '_' ||
         character == '~';
}

// std::all_of is true for empty text, so an empty namespace or id passes this check.
bool isSafePathText(std::string_view text) { return std::all_of(text.begin(), text.end(), isUnreserved); }

}  // namespace

FeatureVoterCountAPI::FeatureVoterCountAPI(std::string counterNamespace, std::string serviceAddress)
    : namespace_(std::move(counterNamespace)), serviceAddress_(std::move(serviceAddress)) {}

std::string FeatureVoterCountAPI::counterURLString(std::string_view action,
                                                   const RoadmapFeature& feature) const {
  std::string address = serviceAddress_;
  address += '/';
  address += action;
  address += '/';
  address += namespace_;
  address += "/feature";
  address += feature.id;
  return address;
}

RoadmapFeatureVotingCount FeatureVoterCountAPI::loadCount(std::string_view action,
                                                          const RoadmapFeature& feature) const {
  // Checked before the address is built, so an unsafe part never reaches a request.
  if (!isSafePathText(namespace_) || !isSafePathText(feature.id)) throw JSONDataFetcher::Error::invalidURL();
  return JSONDataFetcher::loadJSON<RoadmapFeatureVotingCount>(counterURLString(action, feature));
}

std::int64_t FeatureVoterCountAPI::fetchVoteCount(const RoadmapFeature& feature) const {
  if (feature.hasFinished()) return 0;
  try {
    // A reply without a value reads as 0.
    return loadCount("get", feature).value.value_or(0);
  } catch (const std::exception& error) {
    foundation::log(printedForm(error));
    foundation::log(std::string("Fetching voting count failed with error: ") + error.what());
    return 0;
  }
}

VoteResult FeatureVoterCountAPI::submitVote(const RoadmapFeature& feature) const {
  if (feature.hasFinished()) return VoteResult::notCounted();
  RoadmapFeatureVotingCount reply;
  try {
    reply = loadCount("hit", feature);
  } catch (const std::exception& error) {
    foundation::log(std::string("Voting failed: ") + error.what());
    return VoteResult::notCounted();
  }
  // Reached only once loadCount returned, so a failed request records no vote.
  feature.setHasVoted(true);
  foundation::log("Successfully voted, count is now: " + describe(reply));
  return VoteResult::counted(reply.value);
}

std::string FeatureVoterCountAPI::counterHost() const {
  // An address that does not parse, or has no host, gives an empty string.
  const auto url = foundation::URL::parse(serviceAddress_);
  return url && url->host() ? *url->host() : std::string();
}

}  // namespace Roadmap
