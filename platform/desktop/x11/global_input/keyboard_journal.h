// The changes this program has made to the X keyboard and not yet undone (key codes lent or borrowed for
// characters the layouts lack, a layout switched to for a character of another), kept in a file of the
// user's session, so that a program that ended abruptly has them undone at its next start.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace desktop::x11 {

struct KeyboardChanges {
  // A key code whose keysyms were replaced: what it had, and what this program gave it.
  struct Key {
    unsigned int keycode = 0;
    std::vector<unsigned long> before;
    std::vector<unsigned long> after;
    bool operator==(const Key&) const = default;
  };
  std::vector<Key> keys;
  // The layout (XKB group) in use before this program switched to another for a moment.
  std::optional<unsigned int> layoutBefore;

  bool isEmpty() const { return keys.empty() && !layoutBefore; }
  bool operator==(const KeyboardChanges&) const = default;
};

// One per process and X display, in the session's runtime folder (else the cache folder). Not
// thread-safe: its owner serialises its use.
class KeyboardJournal {
 public:
  // The journal of this process for an X display.
  static KeyboardJournal ofThisProcess(std::string_view displayName);
  // The journals of an X display that processes no longer running left behind.
  static std::vector<KeyboardJournal> leftBehind(std::string_view displayName);

  explicit KeyboardJournal(std::string path) : path_(std::move(path)) {}

  // Writes the changes in force (the file goes when there are none); done before each change is made.
  void record(const KeyboardChanges& changes) const;
  // The changes a journal holds; none when there is no journal or it cannot be read.
  KeyboardChanges read() const;
  const std::string& path() const { return path_; }
  void remove() const;

 private:
  std::string path_;
};

}  // namespace desktop::x11
