// Starting the application while a copy of it runs in the same session: the later start hands over to the
// running copy, which is asked to reopen, and only one copy runs.
#include "platform/appkit/single_instance.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "tests/support/temporary_folder.h"

namespace {

using appkit::SingleInstance;

// Each test gets its own temporary folder to stand for the session directory, so a claim in one
// test never meets a running copy left by another.
class SingleInstanceTest : public ::testing::Test {
 protected:
  // A request to reopen reaches the running copy through the main queue.
  bool waitForReopens(int expected) {
    // The reopen callbacks run from work on the main queue, so the loop has to be driven here;
    // reading `reopens` straight after a claim would still see the old count.
    return loop.runUntil([&] { return reopens.load() >= expected; });
  }

  // Declared before `loop` because members are initialised in declaration order, so this scope is
  // in place before `RunLoop::main()` is called.
  foundation::ScopedMainRunLoop mainScope;
  foundation::RunLoop& loop = foundation::RunLoop::main();
  testsupport::TemporaryFolder folder;
  // Atomic because it is bumped by the reopen callbacks and read by the loop's stop condition.
  std::atomic<int> reopens{0};
};

TEST_F(SingleInstanceTest, TheFirstStartRunsAndASecondHandsOverAskingItToReopen) {
  // No copy is running yet, so this claim keeps the instance, and its callback fires only for
  // later starts.
  auto first = SingleInstance::claim(folder.path(), "quillo", [this] { ++reopens; });
  ASSERT_NE(first.instance, nullptr);
  EXPECT_FALSE(first.isHandedOver);
  EXPECT_EQ(reopens, 0);

  // This callback fails the test if it is ever called: a start that hands over must not reopen
  // itself.
  auto second =
      SingleInstance::claim(folder.path(), "quillo", [] { ADD_FAILURE() << "the later start reopened"; });
  EXPECT_EQ(second.instance, nullptr);
  EXPECT_TRUE(second.isHandedOver);
  // The count reaches 1 only once the second start's request has been delivered through the main
  // loop.
  EXPECT_TRUE(waitForReopens(1));

  // Again, from another thread (another process, as far as the running copy can tell).
  std::thread([&] {
    // A start that is expected to hand over needs no callback of its own.
    auto third = SingleInstance::claim(folder.path(), "quillo", nullptr);
    EXPECT_TRUE(third.isHandedOver);
  }).join();
  EXPECT_TRUE(waitForReopens(2));
}

TEST_F(SingleInstanceTest, OnceTheRunningCopyEndsTheNextStartRuns) {
  {
    // `first` is destroyed at the closing brace, which ends the running copy before the next claim
    // is made.
    auto first = SingleInstance::claim(folder.path(), "quillo", nullptr);
    ASSERT_NE(first.instance, nullptr);
  }
  auto next = SingleInstance::claim(folder.path(), "quillo", [this] { ++reopens; });
  EXPECT_NE(next.instance, nullptr);
  EXPECT_FALSE(next.isHandedOver);
}

TEST_F(SingleInstanceTest, ASocketLeftByACopyThatDiedDoesNotStopTheNextStart) {
  // A copy that was killed leaves its socket file; its lock went with the process.
  std::ofstream(folder.path() / "quillo.socket") << "stale";
  auto next = SingleInstance::claim(folder.path(), "quillo", [this] { ++reopens; });
  ASSERT_NE(next.instance, nullptr);
  // This handing over shows that `next` is really listening, despite the file that was there
  // before.
  auto later = SingleInstance::claim(folder.path(), "quillo", nullptr);
  EXPECT_TRUE(later.isHandedOver);
  EXPECT_TRUE(waitForReopens(1));
}

TEST_F(SingleInstanceTest, NamesAndSessionsDoNotMeet) {
  auto quillo = SingleInstance::claim(folder.path(), "quillo", nullptr);
  // A different name in the same folder is a separate claim, so both run.
  auto other = SingleInstance::claim(folder.path(), "other", nullptr);
  EXPECT_NE(other.instance, nullptr);
  testsupport::TemporaryFolder otherSession;
  // A different session folder holding the same name is also separate.
  auto elsewhere = SingleInstance::claim(otherSession.path() / "runtime", "quillo", nullptr);
  EXPECT_NE(elsewhere.instance, nullptr);
  EXPECT_FALSE(elsewhere.isHandedOver);
}

TEST_F(SingleInstanceTest, AFolderOthersMayUseOrALinkInItsPlaceIsNotTrustedAndEachStartRunsOnItsOwn) {
  struct Case {
    const char* name;
    std::function<std::filesystem::path()> makeFolder;
    const char* reason;
  };
  const Case cases[] = {
      {"open to others",
       [&] {
         // Mode 0777 lets every user write in the folder, which is why the claim refuses it.
         const auto open = folder.path() / "open";
         std::filesystem::create_directory(open);
         ::chmod(open.c_str(), 0777);
         return open;
       },
       "other users may use it"},
      {"a link to a private folder",
       [&] {
         // The target is private (0700), so only the link itself is what makes the claim refuse
         // the path.
         const auto target = folder.path() / "private";
         std::filesystem::create_directory(target);
         ::chmod(target.c_str(), 0700);
         std::filesystem::create_directory_symlink(target, folder.path() / "link");
         return folder.path() / "link";
       },
       "it is a symbolic link"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto directory = c.makeFolder();
    // Collects log lines during this iteration only, so the exact refusal message can be checked.
    foundation::LogCapture log;
    auto first =
        SingleInstance::claim(directory, "quillo", [] { ADD_FAILURE() << "a start was handed over"; });
    auto second = SingleInstance::claim(directory, "quillo", nullptr);
    EXPECT_FALSE(first.isHandedOver);
    EXPECT_FALSE(second.isHandedOver);
    EXPECT_TRUE(log.contains("Not using " + directory.string() + " to find a running copy: " + c.reason +
                             "; this copy runs on its own"));
    // A refused folder is left without a lock file.
    EXPECT_FALSE(std::filesystem::exists(directory / "quillo.lock"));
  }
}

TEST_F(SingleInstanceTest, TheSessionsFolderIsTheRuntimeFolder) {
  // Copied into `kept` because a later `setenv` may invalidate the pointer that `getenv` returned.
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  const std::string kept = saved != nullptr ? saved : "";
  ::setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
  EXPECT_EQ(SingleInstance::sessionDirectory(), folder.path());
  ::unsetenv("XDG_RUNTIME_DIR");
  // Without the variable, the session folder lies directly inside the system's temporary
  // directory.
  EXPECT_EQ(SingleInstance::sessionDirectory().parent_path(), std::filesystem::temp_directory_path());
  if (saved != nullptr) ::setenv("XDG_RUNTIME_DIR", kept.c_str(), 1);
}

TEST_F(SingleInstanceTest, ALaterStartHandsItsRequestToTheRunningCopy) {
  std::vector<std::string> received;
  // This overload sends its own request line when it hands over, and when it runs it receives the
  // request lines of later starts.
  auto first = SingleInstance::claim(folder.path(), "quillo", "reopen",
                                     [&](const std::string& request) { received.push_back(request); });
  ASSERT_NE(first.instance, nullptr);
  auto second = SingleInstance::claim(folder.path(), "quillo", "hot-key showSpotlight", nullptr);
  EXPECT_TRUE(second.isHandedOver);
  EXPECT_TRUE(loop.runUntil([&] { return received.size() == 1; }));
  EXPECT_EQ(received, std::vector<std::string>{"hot-key showSpotlight"});

  // A copy of the other kind reopens the main window when asked to reopen, and ignores other requests.
  auto reopening = SingleInstance::claim(folder.path(), "reopening", [this] { ++reopens; });
  EXPECT_TRUE(
      SingleInstance::claim(folder.path(), "reopening", "hot-key showSpotlight", nullptr).isHandedOver);
  // A claim without a request string asks the running copy to reopen.
  EXPECT_TRUE(SingleInstance::claim(folder.path(), "reopening", nullptr).isHandedOver);
  EXPECT_TRUE(waitForReopens(1));
  // The extra idle run gives the ignored request time to arrive; a count still at 1 shows it did
  // nothing.
  loop.runUntilIdle();
  EXPECT_EQ(reopens, 1);
}

TEST_F(SingleInstanceTest, ARequestThatIsNotOneLineOfPlainWordsIsNotHandedOver) {
  std::vector<std::string> received;
  auto first = SingleInstance::claim(folder.path(), "quillo", "reopen",
                                     [&](const std::string& request) { received.push_back(request); });
  // The four rejected requests are one with an embedded newline, one with characters beyond plain
  // words, an empty one and a line of 201 letters.
  for (const std::string& request : {std::string("hot-key a\nreopen"), std::string("hot-key $(rm -rf ~)"),
                                    std::string(), std::string(201, 'a')}) {
    SCOPED_TRACE(request);
    EXPECT_FALSE(SingleInstance::claim(folder.path(), "quillo", request, nullptr).isHandedOver);
  }
  // Lets any request that did get through reach the handler before checking that none arrived.
  loop.runUntilIdle();
  EXPECT_TRUE(received.empty());
}

}  // namespace
