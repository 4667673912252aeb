/*
 * Finds the tokenizer's data files in the main bundle and makes one vocabulary from them per
 * process. startVocabulary keeps one static SharedVocabulary. Its start locates the files once
 * under call_once. When the bundle or a file is missing, it logs the reason and returns a future
 * that is ready at once and holds null. Otherwise an async task reads and parses the files, and
 * logs the reason itself if that fails. Every caller gets the same shared future, and dataFiles
 * keeps its lookup in a static.
 */
#include "GPTEncoder/gpt_encoder_resources.h"

#include "platform/foundation/bundle.h"
#include "platform/foundation/log.h"

namespace GPTTokenizer {

namespace {

// Says why there are no token counts; the vocabulary is then nothing.
std::shared_ptr<const Vocabulary> unavailable(const std::string& reason) {
  foundation::log("GPTEncoder: token counting is unavailable: " + reason);
  return nullptr;
}

}  // namespace

// Puts an already-made vocabulary, possibly null, in a future that is ready at once, so callers
// treat it like one still being read.
SharedVocabulary::Future SharedVocabulary::ready(std::shared_ptr<const Vocabulary> vocabulary) {
  std::promise<std::shared_ptr<const Vocabulary>> promise;
  promise.set_value(std::move(vocabulary));
  return promise.get_future().share();
}

SharedVocabulary::~SharedVocabulary() {
  // valid() is false only when start never ran; a future from ready is already done, so only a
  // background read makes this wait.
  if (vocabulary_.valid()) vocabulary_.wait();
}

SharedVocabulary::Future SharedVocabulary::start() {
  // The first caller does the locating; callers that arrive at the same time block until it
  // returns, so each then sees vocabulary_ set.
  std::call_once(once_, [this] {
    std::optional<GPTEncoderDataFiles> files;
    try {
      files = locate_();
      if (!files) {
        throw std::runtime_error(
            "the resource bundle GPTEncoder.bundle with vocab.bpe and encoder.json was not found");
      }
    } catch (const std::exception& error) {
      vocabulary_ = ready(unavailable(error.what()));
      return;
    }
    // Reading and parsing take tens of milliseconds, which the thread that asks first (the main thread,
    // while the application starts) does not wait for.
    vocabulary_ = std::async(std::launch::async, [files = *files]() -> std::shared_ptr<const Vocabulary> {
                    try {
                      return Vocabulary::read(files);
                    } catch (const std::exception& error) {
                      return unavailable(error.what());
                    }
                  }).share();
  });
  return vocabulary_;
}

std::optional<GPTEncoderDataFiles> GPTEncoderResources::dataFiles(const foundation::Bundle& bundle) {
  std::shared_ptr<foundation::Bundle> resources = bundle.resourceBundle("GPTEncoder.bundle");
  if (!resources) return std::nullopt;
  std::optional<std::filesystem::path> mergeList = resources->pathForResource("vocab", "bpe");
  std::optional<std::filesystem::path> tokenTable = resources->pathForResource("encoder", "json");
  if (!mergeList || !tokenTable) return std::nullopt;
  return GPTEncoderDataFiles{*mergeList, *tokenTable};
}

std::optional<GPTEncoderDataFiles> GPTEncoderResources::dataFiles() {
  // A function-local static: the main bundle is searched once, with thread-safe initialisation,
  // and a miss is remembered as well.
  static const std::optional<GPTEncoderDataFiles> files = dataFiles(*foundation::Bundle::main());
  return files;
}

SharedVocabulary::Future GPTEncoderResources::startVocabulary() {
  // One SharedVocabulary per process; its locate function reuses the lookup remembered above.
  static SharedVocabulary shared([] { return dataFiles(); });
  return shared.start();
}

std::shared_ptr<const Vocabulary> GPTEncoderResources::vocabulary() { return startVocabulary().get(); }

}  // namespace GPTTokenizer
