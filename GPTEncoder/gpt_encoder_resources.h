// Where the application finds the tokenizer's two data files, and the one vocabulary parsed from them.
#pragma once

#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>

#include "GPTEncoder/vocabulary.h"

namespace foundation {
class Bundle;
}

namespace GPTTokenizer {

// A vocabulary made at most once, however many ask for it and from whichever threads. The first request
// locates the files and starts reading and parsing them on a thread of its own, so that it never waits for
// them; every request gets the same vocabulary (to come), or nothing without a second diagnostic when the
// files were not found or could not be read (written as "GPTEncoder: token counting is unavailable:
// <reason>").
class SharedVocabulary {
 public:
  using Future = std::shared_future<std::shared_ptr<const Vocabulary>>;

  explicit SharedVocabulary(std::function<std::optional<GPTEncoderDataFiles>()> locate)
      : locate_(std::move(locate)) {}
  // Waits for a reading still under way.
  ~SharedVocabulary();
  SharedVocabulary(const SharedVocabulary&) = delete;
  SharedVocabulary& operator=(const SharedVocabulary&) = delete;

  // The vocabulary as it is being read: ready at once (with nothing) when the files are not found.
  Future start();
  // The vocabulary, once read.
  std::shared_ptr<const Vocabulary> get() { return start().get(); }

  // A vocabulary made before, as one to come.
  static Future ready(std::shared_ptr<const Vocabulary> vocabulary);

 private:
  std::function<std::optional<GPTEncoderDataFiles>()> locate_;
  std::once_flag once_;
  Future vocabulary_;
};

// The data files are not part of the program: they live in the resource bundle "GPTEncoder.bundle" as
// "vocab.bpe" and "encoder.json".
class GPTEncoderResources {
 public:
  // The two files' paths in the resource bundle inside `bundle`, or nothing when no such resource bundle
  // holds both.
  static std::optional<GPTEncoderDataFiles> dataFiles(const foundation::Bundle& bundle);
  // The same for the application's main bundle, looked up once per process (safe from any thread); the
  // result is remembered.
  static std::optional<GPTEncoderDataFiles> dataFiles();

  // The vocabulary of the application's data files, parsed once per process on a thread of its own,
  // started by the first request; nothing when they are missing or invalid.
  static SharedVocabulary::Future startVocabulary();
  // The same, waiting for it.
  static std::shared_ptr<const Vocabulary> vocabulary();
};

}  // namespace GPTTokenizer
