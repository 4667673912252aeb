/*
 * Works out the user's preferred localizations. A reader of environment variables, either the
 * process environment or one installed for tests under a mutex, supplies LANGUAGE, LC_ALL,
 * LC_MESSAGES and LANG. Each entry is cut down to its language and appended once, and the result
 * is then filtered against the main bundle's localizations in that order.
 */
#include "Roadmap/preferred_localization.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace Roadmap {

namespace {

// Guards the test reader; the process environment itself is only read.
std::mutex readerMutex;
// Empty until a test installs one; while it is empty, currentReader falls back to the process
// environment.
EnvironmentReader testReader;

std::optional<std::string> processEnvironmentValue(std::string_view name) {
  // getenv needs a null-terminated name, so the view is copied into a std::string first.
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// Returns a copy taken under the lock, so a reader installed later does not affect a call already
// in progress.
EnvironmentReader currentReader() {
  std::lock_guard lock(readerMutex);
  if (testReader) return testReader;
  return processEnvironmentValue;
}

// "pt_BR.UTF-8@euro" -> "pt"; "C" and "POSIX" name no language.
std::string languageOfLocale(std::string_view locale) {
  // "en-US" stops at '-' and gives "en"; with no separator, find gives npos and substr keeps the
  // whole text.
  const auto end = locale.find_first_of("_-.@");
  std::string language(locale.substr(0, end));
  if (language == "C" || language == "POSIX") return {};
  return language;
}

void appendLanguage(std::vector<std::string>& languages, std::string_view locale) {
  std::string language = languageOfLocale(locale);
  // An empty entry, such as the middle of "fr::de", gives no language and is skipped.
  if (language.empty()) return;
  if (std::find(languages.begin(), languages.end(), language) != languages.end()) return;
  languages.push_back(std::move(language));
}

}  // namespace

std::vector<std::string> userPreferredLanguages(const EnvironmentReader& environment) {
  std::vector<std::string> languages;
  if (!environment) return languages;
  if (auto list = environment("LANGUAGE")) {
    std::string_view rest = *list;
    while (!rest.empty()) {
      // With LANGUAGE="fr:de", "fr" is appended and rest becomes "de", then find gives npos, "de"
      // is appended and the loop breaks. A trailing colon leaves rest empty and ends the loop.
      const auto colon = rest.find(':');
      appendLanguage(languages, rest.substr(0, colon));
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  // These come after the LANGUAGE entries, so a language already listed there keeps its earlier
  // place.
  for (std::string_view name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (auto locale = environment(name)) appendLanguage(languages, *locale);
  }
  return languages;
}

std::vector<std::string> bundleLocalizations(const foundation::Bundle& bundle) {
  return bundle.localizations();
}

std::vector<std::string> preferredLocalizations(const std::vector<std::string>& available,
                                                const std::vector<std::string>& userLanguages) {
  std::vector<std::string> result;
  for (const auto& language : userLanguages) {
    // Order follows userLanguages: available {de, en} and user {en, fr, de} give {en, de}.
    if (std::find(available.begin(), available.end(), language) == available.end()) continue;
    if (std::find(result.begin(), result.end(), language) != result.end()) continue;
    result.push_back(language);
  }
  return result;
}

std::vector<std::string> mainBundlePreferredLocalizations() {
  const auto bundle = foundation::Bundle::main();
  return preferredLocalizations(bundleLocalizations(*bundle), userPreferredLanguages(currentReader()));
}

void setEnvironmentReaderForTesting(EnvironmentReader reader) {
  std::lock_guard lock(readerMutex);
  testReader = std::move(reader);
}

}  // namespace Roadmap
