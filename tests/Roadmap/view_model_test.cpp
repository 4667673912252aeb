/*
 * Tests the roadmap list view model and the per-feature row view model against a loopback HTTP
 * server that serves the feed, and a scripted voter that records votes and count fetches and can
 * hold them. The fixture builds each configuration from the server's feed URL and the shared
 * voter. waitFor pumps the main run loop until a task finishes and expects no failure. The tests
 * cover loading and failed feeds, reloads, shuffled order, search filtering, publishing on the
 * main thread, vote outcomes and refusals, and how long work in flight keeps a view model alive.
 * Log output is captured so that refusals and failures can be counted.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Roadmap/feature_voter_count_api.h"
#include "Roadmap/roadmap_configuration.h"
#include "Roadmap/roadmap_feature_view_model.h"
#include "Roadmap/roadmap_template.h"
#include "Roadmap/roadmap_view_model.h"
#include "platform/foundation/log.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/run_loop.h"
#include "tests/Roadmap/roadmap_test_support.h"
#include "tests/support/loopback_server.h"

namespace {
namespace QUILLO_UNITY_ID {

using Roadmap::LocalizedItem;
using Roadmap::RoadmapConfiguration;
using Roadmap::RoadmapFeature;
using Roadmap::RoadmapFeatureViewModel;
using Roadmap::RoadmapViewModel;
using Roadmap::VoteResult;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testsupport::LoopbackServer;
using testsupport::ScriptedReply;

// The parse result is dereferenced unchecked, so only well-formed URLs may be passed.
foundation::URL urlOf(const std::string& text) { return *foundation::URL::parse(text); }

// Keeps feed order, so ordering assertions can compare plain id lists.
std::vector<std::string> idsOf(const std::vector<RoadmapFeature>& features) {
  std::vector<std::string> ids;
  for (const auto& feature : features) ids.push_back(feature.id);
  return ids;
}

// Passing std::nullopt leaves the feature without a title, which the search cases use to test
// untitled features.
RoadmapFeature titled(std::string id, std::optional<std::string> title) {
  RoadmapFeature feature{std::move(id)};
  feature.title = std::move(title);
  return feature;
}

// A vote counter scripted by the test: it answers votes with the given result and counts with the given
// count, each optionally held until the test opens its gate. Thread-safe: one mutex guards the records.
class ScriptedVoter : public Roadmap::FeatureVoter {
 public:
  // The id is recorded before the gate is awaited, so a held fetch already shows in fetchedIds;
  // the returned count is read only after the gate opens.
  std::int64_t fetchVoteCount(const RoadmapFeature& feature) const override {
    record(fetched_, feature.id);
    if (countGate_) countGate_->wait();
    return count;
  }
  // Like fetchVoteCount: recorded first, then held, then answered with voteResult as it stands
  // when the gate opens.
  VoteResult submitVote(const RoadmapFeature& feature) const override {
    record(voted_, feature.id);
    if (voteGate_) voteGate_->wait();
    return voteResult;
  }

  // Call this before the vote starts, because submitVote checks for a gate only when it runs. The
  // shared future lets every held call wait on the one promise.
  void holdVotes() { voteGate_ = voteRelease_.get_future().share(); }
  // A std::promise can be set only once, so each voter releases its votes at most once.
  void releaseVotes() { voteRelease_.set_value(); }
  void holdCounts() { countGate_ = countRelease_.get_future().share(); }
  void releaseCounts() { countRelease_.set_value(); }

  std::vector<std::string> votedIds() const {
    std::lock_guard lock(mutex_);
    return voted_;
  }
  std::vector<std::string> fetchedIds() const {
    std::lock_guard lock(mutex_);
    return fetched_;
  }

  // Public so each case can script the answer; by default a vote counts and reports a count of 1.
  VoteResult voteResult = VoteResult::counted(1);
  std::int64_t count = 0;

 private:
  void record(std::vector<std::string>& list, const std::string& id) const {
    std::lock_guard lock(mutex_);
    list.push_back(id);
  }

  // These are mutable so the const overrides can record calls; the mutex guards both lists.
  mutable std::mutex mutex_;
  mutable std::vector<std::string> voted_;
  mutable std::vector<std::string> fetched_;
  std::promise<void> voteRelease_;
  std::promise<void> countRelease_;
  std::optional<std::shared_future<void>> voteGate_;
  std::optional<std::shared_future<void>> countGate_;
};

// Each test gets its own main run loop, loopback server, scripted voter and log capture.
class RoadmapViewModels : public roadmaptest::DefaultsSandbox {
 protected:
  // The argument order is shuffledOrder, allowVotes, allowSearching; every configuration uses the
  // standard template style and the fixture's voter.
  RoadmapConfiguration configuration(bool shuffledOrder = false, bool allowVotes = true,
                                     bool allowSearching = false) const {
    return RoadmapConfiguration(urlOf(server.url("/roadmap.json")), voter,
                                Roadmap::style(Roadmap::RoadmapTemplate::standard), shuffledOrder, allowVotes,
                                allowSearching);
  }

  // A later call for the same path replaces the earlier reply, which the reload and failure tests
  // rely on.
  void serveFeed(const std::string& json) { server.reply("GET", "/roadmap.json", ScriptedReply::json(json)); }

  // Returns only after the initial load has finished without a failure.
  std::shared_ptr<RoadmapViewModel> loadedViewModel(const RoadmapConfiguration& configuration) {
    auto viewModel = RoadmapViewModel::make(configuration);
    waitFor(viewModel->initialLoad());
    return viewModel;
  }

  // A fatal assertion here ends only this helper, not the calling test.
  void waitFor(const concurrency::Task<>& task) {
    ASSERT_TRUE(task.isValid());
    ASSERT_TRUE(mainLoop.loop().runUntil([&] { return task.isFinished(); }));
    EXPECT_EQ(task.failure(), nullptr);
  }

  // A view model whose features are set directly, without waiting for the feed.
  std::shared_ptr<RoadmapViewModel> viewModelShowing(std::vector<RoadmapFeature> features) {
    // The empty feed must finish loading before features are set, or the load could overwrite
    // them.
    serveFeed("[]");
    auto viewModel = loadedViewModel(configuration());
    viewModel->features.set(std::move(features));
    return viewModel;
  }

  // Shuffling is always off here; only the vote switch varies.
  std::shared_ptr<RoadmapFeatureViewModel> rowFor(RoadmapFeature feature, bool allowVotes = true) const {
    return RoadmapFeatureViewModel::make(std::move(feature), configuration(false, allowVotes));
  }

  foundation::ScopedMainRunLoop mainLoop;
  LoopbackServer server;
  // Shared so that the configuration and the test both reach the same voter and its records.
  std::shared_ptr<ScriptedVoter> voter = std::make_shared<ScriptedVoter>();
  foundation::LogCapture log;
};

// Before the load finishes the list is empty; afterwards it holds the features in feed order, even
// the finished one "b", from a single request.
TEST_F(RoadmapViewModels, ListStartsEmptyAndLoadsTheFeedOnceInFeedOrder) {
  serveFeed(R"([{"id": "c", "title": "Third"}, {"id": "a"}, {"id": "b", "isFinished": true}])");
  auto viewModel = RoadmapViewModel::make(configuration(false, true, true));
  EXPECT_TRUE(viewModel->features.get().empty());
  EXPECT_EQ(viewModel->searchText.get(), "");
  EXPECT_TRUE(viewModel->allowSearching);
  waitFor(viewModel->initialLoad());
  EXPECT_THAT(idsOf(viewModel->features.get()), ElementsAre("c", "a", "b"));
  EXPECT_EQ(server.requests().size(), 1u);
  // Drains any queued work to show that nothing triggers a second fetch.
  mainLoop.loop().runUntilIdle();
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(RoadmapViewModels, ListCopiesTheSearchSwitchOfItsConfiguration) {
  serveFeed("[]");
  for (const bool allowSearching : {false, true}) {
    auto viewModel = loadedViewModel(configuration(false, true, allowSearching));
    EXPECT_EQ(viewModel->allowSearching, allowSearching);
    EXPECT_EQ(viewModel->configuration.allowSearching(), allowSearching);
  }
}

// Each malformed reply must leave the list empty and set the failure flag, and each case logs one
// line, so three lines are expected in all.
TEST_F(RoadmapViewModels, FailedFeedLeavesTheListEmpty) {
  struct Case {
    std::string name;
    ScriptedReply reply;
  };
  const Case cases[] = {
      {"not JSON", ScriptedReply::text("<html>down for maintenance</html>", 503)},
      {"not an array", ScriptedReply::json(R"({"id": "a"})")},
      {"a feature without id", ScriptedReply::json(R"([{"id": "a"}, {"title": "no id"}])")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.reply("GET", "/roadmap.json", c.reply);
    auto viewModel = loadedViewModel(configuration());
    EXPECT_TRUE(viewModel->features.get().empty());
    EXPECT_TRUE(viewModel->hasLoadFailed.get());
  }
  EXPECT_EQ(log.lines().size(), 3u);
}

// An empty array counts as a successful load. After a 504 failure, reload must clear the flag at
// once and then fill the list.
TEST_F(RoadmapViewModels, AFeedListingNoFeatureIsNoFailureAndAReloadAfterAFailureLoadsTheFeed) {
  serveFeed("[]");
  EXPECT_FALSE(loadedViewModel(configuration())->hasLoadFailed.get());

  server.reply("GET", "/roadmap.json", ScriptedReply::text("gateway timeout", 504));
  auto viewModel = loadedViewModel(configuration());
  ASSERT_TRUE(viewModel->hasLoadFailed.get());
  serveFeed(R"([{"id": "a"}])");
  viewModel->reload();
  EXPECT_FALSE(viewModel->hasLoadFailed.get());  // no failure shown while it loads again
  waitFor(viewModel->latestReload());
  EXPECT_FALSE(viewModel->hasLoadFailed.get());
  EXPECT_THAT(idsOf(viewModel->features.get()), ElementsAre("a"));
}

// objectWillChange fires once for the load, and once more, synchronously, when searchText is set.
TEST_F(RoadmapViewModels, LoadPublishesTheChangeOnTheMainThread) {
  serveFeed(R"([{"id": "a"}])");
  auto viewModel = RoadmapViewModel::make(configuration());
  int changes = 0;
  bool changedOnMain = true;
  auto subscription = viewModel->objectWillChange.sink([&] {
    ++changes;
    changedOnMain = changedOnMain && foundation::isMainThread();
  });
  waitFor(viewModel->initialLoad());
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(changedOnMain);
  viewModel->searchText.set("x");
  EXPECT_EQ(changes, 2);
}

TEST_F(RoadmapViewModels, LoadKeepsTheViewModelAliveUntilItEnds) {
  // The gate holds back the response body, so the load stays in flight while the test drops its
  // only reference.
  auto gate = std::make_shared<testsupport::PieceGate>();
  server.reply("GET", "/roadmap.json", ScriptedReply::inPieces({R"([{"id": "a"}])"}, gate));
  auto viewModel = RoadmapViewModel::make(configuration());
  const auto load = viewModel->initialLoad();
  std::weak_ptr<RoadmapViewModel> watched = viewModel;
  viewModel.reset();
  EXPECT_FALSE(watched.expired());
  gate->open();
  waitFor(load);
  // The worker lets go of its reference as it ends, just after the task reports itself finished.
  EXPECT_TRUE(mainLoop.loop().runUntil([&] { return watched.expired(); }));
}

// Twelve features f0 to f11. Every shuffled load must show the same set of ids, and four loads
// must produce at least two different orders.
TEST_F(RoadmapViewModels, ShuffledOrderIsAPermutationDrawnAnewAtEachLoad) {
  std::vector<std::string> ids;
  std::string feed = "[";
  for (int index = 0; index < 12; ++index) {
    ids.push_back("f" + std::to_string(index));
    // Builds [{"id": "f0"}, {"id": "f1"}, ...], with a comma only before entries after the first.
    feed += (index ? ", " : "") + std::string(R"({"id": ")") + ids.back() + "\"}";
  }
  serveFeed(feed + "]");

  auto viewModel = loadedViewModel(configuration(true));
  std::set<std::vector<std::string>> orders;
  for (int load = 0; load < 4; ++load) {
    // Calls loadFeatures again with the configured URL to draw a fresh order.
    if (load > 0) waitFor(viewModel->loadFeatures(viewModel->configuration.roadmapJSONURL()));
    auto shown = idsOf(viewModel->features.get());
    orders.insert(shown);
    std::sort(shown.begin(), shown.end());
    auto sortedIds = ids;
    std::sort(sortedIds.begin(), sortedIds.end());
    EXPECT_EQ(shown, sortedIds);
  }
  // Four draws of 12! orders all alike would be a broken shuffle, not bad luck.
  EXPECT_GT(orders.size(), 1u);

  // With shuffling off the ids come back exactly as f0, f1, ..., f11.
  auto ordered = loadedViewModel(configuration(false));
  EXPECT_EQ(idsOf(ordered->features.get()), ids);
}

// Matching ignores case, including umlauts. An empty search keeps every feature, and an untitled
// feature matches "n/a", "N/A" and "/", as if it were titled N/A.
TEST_F(RoadmapViewModels, SearchKeepsFeaturesWhoseTitleHoldsTheTextInAnyCase) {
  auto viewModel =
      viewModelShowing({titled("1", "Dark mode"), titled("2", "Export to PDF"), titled("3", std::nullopt),
                        titled("4", "Darker icons"), titled("5", "Ärger über Umlaute")});
  struct Case {
    std::string search;
    std::vector<std::string> kept;
  };
  const Case cases[] = {
      {"", {"1", "2", "3", "4", "5"}},
      {"DARK", {"1", "4"}},
      {"dark m", {"1"}},
      {"pdf", {"2"}},
      {"n/a", {"3"}},
      {"N/A", {"3"}},
      {"/", {"3"}},
      {"ärger", {"5"}},
      {"ÄRGER", {"5"}},
      {"nothing like this", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.search);
    viewModel->searchText.set(c.search);
    EXPECT_THAT(idsOf(viewModel->filteredFeatures()), ElementsAreArray(c.kept));
  }
  // Filtering leaves the underlying feature list untouched.
  EXPECT_THAT(idsOf(viewModel->features.get()), ElementsAre("1", "2", "3", "4", "5"));
}

TEST_F(RoadmapViewModels, SearchReadsTheTitleInTheUserLanguageFirst) {
  // With a German locale, the German title is searched instead of the English one. A feature
  // localized only in French is searched as untitled, so only "N/A" finds it.
  roadmaptest::LocaleScope locale({{"LANG", "de_DE.UTF-8"}}, {"en", "de"});
  RoadmapFeature localized = titled("1", "Dark mode");
  localized.localizedTitle = std::vector<LocalizedItem>{{"en", "Dark mode"}, {"de", "Dunkelmodus"}};
  RoadmapFeature otherLanguageOnly{"2"};
  otherLanguageOnly.localizedTitle = std::vector<LocalizedItem>{{"fr", "Mode sombre"}};
  auto viewModel = viewModelShowing({localized, otherLanguageOnly});

  struct Case {
    std::string search;
    std::vector<std::string> kept;
  };
  const Case cases[] = {{"dunkel", {"1"}}, {"dark", {}}, {"sombre", {}}, {"N/A", {"2"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.search);
    viewModel->searchText.set(c.search);
    EXPECT_THAT(idsOf(viewModel->filteredFeatures()), ElementsAreArray(c.kept));
  }
}

// A new row shows a count of 0, copies allowVotes into canVote, and shares the configuration's
// voter.
TEST_F(RoadmapViewModels, RowStartsAtZeroAndCopiesTheVoteSwitch) {
  for (const bool allowVotes : {false, true}) {
    auto row = rowFor(titled("a", "A"), allowVotes);
    EXPECT_EQ(row->feature.id, "a");
    EXPECT_EQ(row->canVote, allowVotes);
    EXPECT_EQ(row->voteCount.get(), 0);
    EXPECT_EQ(&row->configuration.voter(), voter.get());
  }
}

// Starting from 5: a reported count of 8 is shown as is, a counted vote without a count shows 5 +
// 1 = 6, and a vote that is not counted leaves 5. The voter is asked every time.
TEST_F(RoadmapViewModels, VoteShowsTheNewCountOrOneMoreAndNeverCountsAFailure) {
  struct Case {
    std::string name;
    VoteResult result;
    std::int64_t shownAfter;  // shown before: 5
  };
  const Case cases[] = {
      {"counted with a count", VoteResult::counted(8), 8},
      {"counted without a count", VoteResult::counted(std::nullopt), 6},
      {"not counted", VoteResult::notCounted(), 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    voter->voteResult = c.result;
    auto row = rowFor(RoadmapFeature{"a"});
    row->voteCount.set(5);
    waitFor(row->vote());
    EXPECT_EQ(row->voteCount.get(), c.shownAfter);
    EXPECT_FALSE(row->isVoting());
  }
  EXPECT_THAT(voter->votedIds(), ElementsAre("a", "a", "a"));
}

// A feature marked as voted gets an invalid task, the voter is never called, and one log line
// explains why.
TEST_F(RoadmapViewModels, VoteForAFeatureAlreadyVotedForIsRefusedWithoutAsking) {
  RoadmapFeature feature{"a"};
  feature.setHasVoted(true);
  auto row = rowFor(feature);
  row->voteCount.set(4);
  const auto task = row->vote();
  EXPECT_FALSE(task.isValid());
  // Drains the loop to show that nothing queued changes the count.
  mainLoop.loop().runUntilIdle();
  EXPECT_EQ(row->voteCount.get(), 4);
  EXPECT_TRUE(voter->votedIds().empty());
  EXPECT_THAT(log.lines(), ElementsAre("already voted for this, can't vote again"));
}

// Holding the first vote keeps isVoting true, so the second attempt is refused and logged; only
// the first reaches the voter.
TEST_F(RoadmapViewModels, SecondVoteWhileTheFirstWaitsForItsReplyIsRefused) {
  voter->voteResult = VoteResult::counted(3);
  voter->holdVotes();
  auto row = rowFor(RoadmapFeature{"a"});
  const auto first = row->vote();
  EXPECT_TRUE(row->isVoting());
  const auto second = row->vote();
  EXPECT_FALSE(second.isValid());
  EXPECT_THAT(log.lines(), ElementsAre("a vote for this is already under way, can't vote again"));
  voter->releaseVotes();
  waitFor(first);
  EXPECT_EQ(row->voteCount.get(), 3);
  EXPECT_THAT(voter->votedIds(), ElementsAre("a"));
}

// Dropping the last outside reference mid-vote must not free the row until the reply is applied.
// The publisher emits its current value on subscription, hence two emissions.
TEST_F(RoadmapViewModels, VoteKeepsTheRowAliveUntilItsReplyArrives) {
  voter->voteResult = VoteResult::counted(9);
  voter->holdVotes();
  auto row = rowFor(RoadmapFeature{"a"});
  int published = 0;
  auto subscription = row->voteCount.publisher().sink([&](std::int64_t) { ++published; });
  const auto task = row->vote();
  std::weak_ptr<RoadmapFeatureViewModel> watched = row;
  row.reset();
  EXPECT_FALSE(watched.expired());
  voter->releaseVotes();
  waitFor(task);
  EXPECT_EQ(published, 2);  // the initial 0, then 9
  EXPECT_TRUE(mainLoop.loop().runUntil([&] { return watched.expired(); }));
}

TEST_F(RoadmapViewModels, VoteAtTheCounterServiceRecordsItAndRefusesTheNextOne) {
  // The counter service is reached at /hit/<namespace>/feature<id>; here it returns a value of 8.
  server.reply("GET", "/hit/com.example.roadmap/featurea", ScriptedReply::json(R"({"value": 8})"));
  const RoadmapConfiguration counted(
      urlOf(server.url("/roadmap.json")),
      std::make_shared<Roadmap::FeatureVoterCountAPI>("com.example.roadmap", server.baseURL()),
      Roadmap::style(Roadmap::RoadmapTemplate::standard), false, true, false);
  auto row = RoadmapFeatureViewModel::make(RoadmapFeature{"a"}, counted);
  waitFor(row->vote());
  EXPECT_EQ(row->voteCount.get(), 8);
  // A successful vote marks the feature as voted, so the next vote is refused without a second
  // request.
  EXPECT_TRUE(row->feature.hasVoted());
  EXPECT_FALSE(row->vote().isValid());
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(row->voteCount.get(), 8);
}

TEST_F(RoadmapViewModels, FailedVoteAtTheCounterServiceLeavesTheCountAndTheRecordAlone) {
  // A non-numeric value counts as a failure, so the count stays at 7 and the feature stays
  // unvoted.
  server.reply("GET", "/hit/com.example.roadmap/featurea", ScriptedReply::json(R"({"value": "eight"})"));
  const RoadmapConfiguration counted(
      urlOf(server.url("/roadmap.json")),
      std::make_shared<Roadmap::FeatureVoterCountAPI>("com.example.roadmap", server.baseURL()),
      Roadmap::style(Roadmap::RoadmapTemplate::standard), false, true, false);
  auto row = RoadmapFeatureViewModel::make(RoadmapFeature{"a"}, counted);
  row->voteCount.set(7);
  waitFor(row->vote());
  EXPECT_EQ(row->voteCount.get(), 7);
  EXPECT_FALSE(row->feature.hasVoted());
  // The user can try again.
  EXPECT_TRUE(row->vote().isValid());
}

// The fetch runs on a worker task, yet the change must still be published on the main thread.
TEST_F(RoadmapViewModels, CountFetchedOnAWorkerIsShownOnTheMainThread) {
  voter->count = 12;
  auto row = rowFor(RoadmapFeature{"a"});
  bool changedOnMain = false;
  auto subscription = row->objectWillChange.sink([&] { changedOnMain = foundation::isMainThread(); });
  waitFor(concurrency::Task<>([row] { row->fetchVoteCount(); }));
  EXPECT_EQ(row->voteCount.get(), 12);
  EXPECT_TRUE(changedOnMain);
  EXPECT_THAT(voter->fetchedIds(), ElementsAre("a"));
}

// The task is cancelled before the held fetch returns 0, so the shown 12 must not be replaced.
TEST_F(RoadmapViewModels, CountFetchCancelledBeforeItsReplyLeavesTheShownCount) {
  voter->count = 0;
  voter->holdCounts();
  auto row = rowFor(RoadmapFeature{"a"});
  row->voteCount.set(12);
  const concurrency::Task<> fetch([row] { row->fetchVoteCount(); });
  fetch.cancel();
  voter->releaseCounts();
  waitFor(fetch);
  EXPECT_EQ(row->voteCount.get(), 12);
}

}  // namespace QUILLO_UNITY_ID
}  // namespace
