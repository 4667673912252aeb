/*
 * Keeps, per user, X display and process, a file listing the keyboard changes still in force, so
 * that a later start can undo those a dead process left. ofThisProcess and leftBehind build names
 * from the same folder and prefix, so the scan finds exactly the files the writers create. record
 * writes a whole set of changes as one line per item, or deletes the file when there are none.
 * read parses those lines back and drops any line it cannot parse fully.
 */
#include "platform/desktop/x11/global_input/keyboard_journal.h"

#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/desktop/environment_value.h"

namespace desktop::x11 {
namespace {

// Picks the first non-empty of XDG_RUNTIME_DIR and XDG_CACHE_HOME, then HOME plus "/.cache", and
// finally "/tmp". Both the writer and the scan call it, so both look in the same folder.
std::string journalFolder() {
  if (std::string runtime = environmentValue("XDG_RUNTIME_DIR"); !runtime.empty()) return runtime;
  if (std::string cache = environmentValue("XDG_CACHE_HOME"); !cache.empty()) return cache;
  const std::string home = environmentValue("HOME");
  return home.empty() ? "/tmp" : home + "/.cache";
}

// The start of the journal names of one user and X display; the process identifier follows.
std::string journalPrefix(std::string_view displayName) {
  std::string display;
  // Every non-alphanumeric character becomes '_', so the display name cannot add a path separator:
  // ":1.0" becomes "_1_0".
  for (const char c : displayName) display += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  // The user id in the name keeps different users' journals apart when they share a folder such as
  // /tmp.
  return "quillo-keyboard-" + std::to_string(::getuid()) + "-" + display + "-";
}

}  // namespace

KeyboardJournal KeyboardJournal::ofThisProcess(std::string_view displayName) {
  // With display ":1" and pid 4242, the file name ends in "-_1-4242".
  return KeyboardJournal(journalFolder() + "/" + journalPrefix(displayName) + std::to_string(::getpid()));
}

std::vector<KeyboardJournal> KeyboardJournal::leftBehind(std::string_view displayName) {
  std::vector<KeyboardJournal> journals;
  const std::string prefix = journalPrefix(displayName);
  std::error_code error;
  // The error_code overload yields no entries instead of throwing when the folder is missing or
  // unreadable.
  for (const auto& entry : std::filesystem::directory_iterator(journalFolder(), error)) {
    const std::string name = entry.path().filename().string();
    // At least one character must follow the prefix.
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string pid = name.substr(prefix.size());
    // Only an all-digit tail counts as a pid, so a leftover "<prefix>4242.new" from an interrupted
    // write is skipped.
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    const int processIdentifier = std::atoi(pid.c_str());
    // Signal 0 only tests whether the process exists. EPERM means it exists under another user, so
    // it counts as running. This process's own journal is never returned, because its pid is
    // alive.
    const bool isRunning = processIdentifier > 0 && (::kill(processIdentifier, 0) == 0 || errno == EPERM);
    if (!isRunning) journals.emplace_back(entry.path().string());
  }
  return journals;
}

void KeyboardJournal::remove() const {
  std::error_code error;
  // A missing file is not an error, and failures are ignored.
  std::filesystem::remove(path_, error);
}

void KeyboardJournal::record(const KeyboardChanges& changes) const {
  std::error_code error;
  // No changes means nothing to undo, so the file goes instead of holding an empty record.
  if (changes.isEmpty()) {
    remove();
    return;
  }
  std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), error);
  // Written whole to a new file and renamed over the old: a program ended while writing leaves the old.
  const std::string written = path_ + ".new";
  {
    std::ofstream out(written, std::ios::trunc);
    // When the new file cannot be opened, the old journal stays as it was.
    if (!out) return;
    if (changes.layoutBefore) out << "layout " << *changes.layoutBefore << "\n";
    for (const auto& key : changes.keys) {
      // A key line looks like "key 38 1 100 2 100 200": the key code, then the count and keysyms
      // before, then the count and keysyms after.
      out << "key " << key.keycode << " " << key.before.size();
      for (const unsigned long keysym : key.before) out << " " << keysym;
      out << " " << key.after.size();
      for (const unsigned long keysym : key.after) out << " " << keysym;
      out << "\n";
    }
    // On a failed flush nothing is renamed, so the previous journal still holds.
    if (!out.flush()) return;
  }
  // On POSIX the rename replaces the old file in one step, so readers see either the old or the
  // new journal.
  std::filesystem::rename(written, path_, error);
}

KeyboardChanges KeyboardJournal::read() const {
  KeyboardChanges changes;
  // A missing file makes the first getline fail, so an empty set of changes comes back.
  std::ifstream in(path_);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string kind;
    // Lines whose first word is neither "layout" nor "key" are ignored.
    fields >> kind;
    if (kind == "layout") {
      unsigned int layout = 0;
      if (fields >> layout) changes.layoutBefore = layout;
    } else if (kind == "key") {
      KeyboardChanges::Key key;
      std::size_t count = 0;
      bool isRead = bool(fields >> key.keycode >> count);
      // At most 16 keysyms are read per list.
      for (std::size_t i = 0; isRead && i < count && i < 16; ++i) {
        unsigned long keysym = 0;
        isRead = bool(fields >> keysym);
        key.before.push_back(keysym);
      }
      isRead = isRead && bool(fields >> count);
      for (std::size_t i = 0; isRead && i < count && i < 16; ++i) {
        unsigned long keysym = 0;
        isRead = bool(fields >> keysym);
        key.after.push_back(keysym);
      }
      // A key line with too few numbers is dropped whole, so no half-read key is ever restored.
      if (isRead) changes.keys.push_back(std::move(key));
    }
  }
  // When "layout" appears more than once, the last valid one wins.
  return changes;
}

}  // namespace desktop::x11
