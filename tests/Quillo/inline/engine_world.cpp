/*
 * Implements EngineWorld. Construction empties the settings suite, grants accessibility, and
 * builds an engine whose factory points each ChatGPTAPI client at the loopback server while
 * recording its key and a weak pointer under keysMutex. The input helpers inject desktop events
 * and drain the main loop. settle() and the destructor wait for the engine's field read, its
 * answer task and every live client's replies before the last drain.
 */
#include "tests/Quillo/inline/engine_world.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/appkit/workspace.h"
#include "platform/foundation/json_text.h"
#include "platform/foundation/user_defaults.h"
#include "settings_store/key.h"
#include "tests/support/temporary_settings_suite.h"

namespace inline_engine_test {
namespace {

// Registered during static initialisation, this gives the whole test program a temporary standard
// suite; gtest takes ownership of it.
const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new testsupport::TemporaryStandardSuite("quillo-inline-engine-"));

}  // namespace

void emptyStandardSuite() { Defaults::removeAllStoredValues(*foundation::UserDefaults::standard()); }

EngineWorld::EngineWorld() {
  emptyStandardSuite();
  desktop.setPermissionGranted("accessibility", true);
  // The keys and clients are guarded by keysMutex because clientKeys() and settle() read them.
  // Weak pointers let clients die with the engine.
  engine = Quillo::NativeGPTEngine::make([this](const std::string& apiKey) {
    auto client = std::make_shared<Quillo::ChatGPTAPI>(apiKey, server.url(kCompletionsPath), nullptr);
    std::lock_guard lock(keysMutex);
    keys.push_back(apiKey);
    clients.push_back(client);
    return client;
  });
}

EngineWorld::~EngineWorld() {
  // Stop first, then wait out pending work, then drop the engine. Only then is the queue drained,
  // so work posted during teardown still runs.
  engine->stop();
  settle();
  engine.reset();
  mainLoop.loop().runUntilIdle();
}

int EngineWorld::launchWithFocused(const std::string& bundleIdentifier, desktop::AccessibleElement element,
                                   int* elementId) {
  const int pid = desktop.launchApplication(bundleIdentifier, "App").processIdentifier;
  const int id = desktop.accessibility().addFocusedElement(pid, std::move(element));
  if (elementId != nullptr) *elementId = id;
  return pid;
}

void EngineWorld::activate(int processIdentifier) {
  appkit::Workspace::shared().runningApplication(processIdentifier)->activate();
  mainLoop.loop().runUntilIdle();
}

std::string EngineWorld::textOf(int processIdentifier, int elementId) {
  return desktop.accessibility().element(processIdentifier, elementId)->value.value_or("");
}

void EngineWorld::pressKey(std::uint16_t keyCode, std::uint64_t flags) {
  desktop.injectEvent(desktop::InputEvent::key("keyDown", keyCode, flags));
  desktop.injectEvent(desktop::InputEvent::key("keyUp", keyCode, flags));
  mainLoop.loop().runUntilIdle();
  // The field a trigger reads answers on a worker.
  mainLoop.loop().runUntil([&] { return !engine->isReadingField(); });
}

void EngineWorld::click(const std::string& type) {
  desktop.injectEvent(desktop::InputEvent::pointer(type, {300, 300}));
  mainLoop.loop().runUntilIdle();
}

void EngineWorld::replyWith(const std::vector<std::string>& pieces) {
  testsupport::replyStreaming(server, kCompletionsPath, pieces);
}

std::shared_ptr<testsupport::PieceGate> EngineWorld::replyGatedWith(const std::vector<std::string>& pieces) {
  return testsupport::replyStreamingGated(server, kCompletionsPath, pieces);
}

bool EngineWorld::runUntilWritingStops() {
  return mainLoop.loop().runUntil([&] { return !engine->isWriting(); });
}

void EngineWorld::settle() {
  if (engine) {
    // Waits on the field read before the answer task.
    if (const auto read = engine->fieldReadTask(); read.isValid()) read.value();
    const auto task = engine->task();
    if (task.isValid()) task.value();
  }
  std::vector<std::weak_ptr<Quillo::ChatGPTAPI>> made;
  {
    std::lock_guard lock(keysMutex);
    // Copies under the lock and waits outside it, so a client made meanwhile does not deadlock on
    // keysMutex.
    made = clients;
  }
  for (const auto& weak : made) {
    // Skips clients that are already destroyed.
    if (const auto client = weak.lock()) client->waitUntilRepliesEnd();
  }
  mainLoop.loop().runUntilIdle();
}

std::vector<std::string> EngineWorld::clientKeys() const {
  std::lock_guard lock(keysMutex);
  return keys;
}

std::size_t EngineWorld::linesEqualTo(const std::string& line) const {
  const auto lines = log.lines();
  return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

}  // namespace inline_engine_test
