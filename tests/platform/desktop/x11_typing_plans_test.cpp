// What the X desktop's typing works out without an X server: which key, in which of the keyboard's
// layouts and with which modifiers, types a character; which desktop entry a program's environment names;
// and the journal of keyboard changes that a program ended abruptly leaves for the next one.
#include <gtest/gtest.h>
#include <unistd.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/desktop/x11/global_input/keyboard_journal.h"
#include "platform/desktop/x11/global_input/keyboard_map.h"
#include "platform/desktop/x11/global_input/process_identity.h"
#include "tests/support/temporary_folder.h"

namespace desktop::x11 {
namespace {

using Stroke = KeyboardMap::KeyStroke;

// Key codes of the evdev keymap: the keys a US keyboard has H, [, ;, Z, Y, E, ` and 5 on.
constexpr unsigned int kKeyH = 43;
constexpr unsigned int kKeyBracket = 34;
constexpr unsigned int kKeySemicolon = 47;
constexpr unsigned int kKeyZ = 52;
constexpr unsigned int kKeyY = 29;
constexpr unsigned int kKeyE = 26;
constexpr unsigned int kKeyGrave = 49;

TEST(KeyboardLayoutSelection, TypesEachCharacterInTheLayoutInUseOrTheFirstOtherThatHasIt) {
  struct Case {
    unsigned int layoutInUse;
    std::uint32_t keysym;
    std::optional<Stroke> stroke;
  };
  // us, de and ru: layouts 0, 1 and 2.
  const Case cases[] = {
      {0, XKB_KEY_h, Stroke{kKeyH, 0, false, false}},
      {0, XKB_KEY_H, Stroke{kKeyH, 0, true, false}},
      {0, XKB_KEY_udiaeresis, Stroke{kKeyBracket, 1, false, false}},
      {0, XKB_KEY_Cyrillic_zhe, Stroke{kKeySemicolon, 2, false, false}},
      {0, XKB_KEY_EuroSign, Stroke{kKeyE, 1, false, true}},  // AltGr-E on a German keyboard
      // German keyboards have Y and Z swapped.
      {1, XKB_KEY_y, Stroke{kKeyZ, 1, false, false}},
      {1, XKB_KEY_z, Stroke{kKeyY, 1, false, false}},
      {1, XKB_KEY_udiaeresis, Stroke{kKeyBracket, 1, false, false}},
      {1, XKB_KEY_Cyrillic_zhe, Stroke{kKeySemicolon, 2, false, false}},
      // Russian in use: its own letters on its own keys, and Latin letters from the first layout that has
      // them, never the Russian letter on the same key.
      {2, XKB_KEY_Cyrillic_er, Stroke{kKeyH, 2, false, false}},
      {2, XKB_KEY_h, Stroke{kKeyH, 0, false, false}},
      {2, XKB_KEY_y, Stroke{kKeyY, 0, false, false}},
      {2, XKB_KEY_udiaeresis, Stroke{kKeyBracket, 1, false, false}},
      // A character asked for by its Unicode keysym is found under the keysym the layout names it by.
      {0, keysymOfCharacter(U'ж'), Stroke{kKeySemicolon, 2, false, false}},
      {1, keysymOfCharacter(U'Р'), Stroke{kKeyH, 2, true, false}},
      {0, keysymOfCharacter(U'€'), Stroke{kKeyE, 1, false, true}},
      {2, keysymOfCharacter(U'ё'), Stroke{kKeyGrave, 2, false, false}},
      // No layout has it.
      {0, XKB_KEY_Greek_alpha, std::nullopt},
      {0, keysymOfCharacter(U'α'), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "layout " << c.layoutInUse << " keysym 0x" << std::hex << c.keysym);
    const auto keyboard = KeyboardMap::fromLayoutNames("us,de,ru", c.layoutInUse);
    EXPECT_EQ(keyboard->activeLayout(), c.layoutInUse);
    EXPECT_EQ(keyboard->layoutCount(), 3u);
    EXPECT_EQ(keyboard->keyStroke(c.keysym), c.stroke);
  }
}

TEST(KeyboardLayoutSelection, AFourthLayoutInUseIsServedLikeTheFirst) {
  const auto keyboard = KeyboardMap::fromLayoutNames("us,de,ru,fr", 3);
  EXPECT_EQ(keyboard->activeLayout(), 3u);
  // French keyboards have A where the US one has Q.
  EXPECT_EQ(keyboard->keyStroke(XKB_KEY_a), (Stroke{24, 3, false, false}));
  EXPECT_EQ(keyboard->keyStroke(XKB_KEY_Cyrillic_zhe), (Stroke{kKeySemicolon, 2, false, false}));
}

TEST(ProcessIdentity, TheDesktopEntryComesFromTheProgramsEnvironment) {
  using namespace std::string_literals;
  struct Case {
    std::string environment;
    std::string desktopEntry;
  };
  const Case cases[] = {
      {"HOME=/home/me\0CHROME_DESKTOP=chromium.desktop\0"s, "chromium.desktop"},
      {"CHROME_DESKTOP=code-url-handler\0"s, "code-url-handler.desktop"},
      {"GIO_LAUNCHED_DESKTOP_FILE=/usr/share/applications/slack.desktop\0CHROME_DESKTOP=x.desktop\0"s,
       "slack.desktop"},
      {"BAMF_DESKTOP_FILE_HINT=/var/lib/snapd/desktop/applications/chromium_chromium.desktop\0"s,
       "chromium_chromium.desktop"},
      {"FLATPAK_ID=md.obsidian.Obsidian\0GIO_LAUNCHED_DESKTOP_FILE=/x/y.desktop\0"s,
       "md.obsidian.Obsidian.desktop"},
      {"PATH=/usr/bin\0"s, ""},
      {""s, ""},
      {"CHROME_DESKTOP"s, ""},  // cut off before its value
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.desktopEntry);
    EXPECT_EQ(desktopEntryOfEnvironment(c.environment), c.desktopEntry);
  }
  // This program's own executable, read from the system.
  EXPECT_EQ(processIdentity(::getpid()).executableName, "test_desktop");
  EXPECT_EQ(processIdentity(-1).executableName, "");
}

TEST(KeyboardJournal, KeepsTheChangesInForceAndIsGoneWithoutAny) {
  testsupport::TemporaryFolder folder;
  const KeyboardJournal journal((folder.path() / "journal").string());
  EXPECT_TRUE(journal.read().isEmpty());
  KeyboardChanges changes;
  changes.keys = {{255, {}, {0x3b1, 0x3b1}}, {254, {0xff1b, 0, 0xff1b}, {0x1000416, 0x1000416}}};
  changes.layoutBefore = 2;
  journal.record(changes);
  EXPECT_EQ(journal.read(), changes);
  journal.record({});
  EXPECT_FALSE(std::filesystem::exists(journal.path()));
  EXPECT_TRUE(journal.read().isEmpty());
}

TEST(KeyboardJournal, JournalsOfEndedProgramsAreFoundForTheirDisplayOnly) {
  testsupport::TemporaryFolder folder;
  const char* before = std::getenv("XDG_RUNTIME_DIR");
  const std::string saved = before ? before : "";
  ::setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
  const auto mine = KeyboardJournal::ofThisProcess(":7");
  KeyboardChanges changes;
  changes.layoutBefore = 1;
  mine.record(changes);
  // A process that is no longer running (process identifiers stay below 2^22 on Linux).
  const std::string endedPath =
      mine.path().substr(0, mine.path().rfind('-') + 1) + std::to_string(4194304 + 17);
  KeyboardJournal(endedPath).record(changes);
  const auto otherDisplay = KeyboardJournal::ofThisProcess(":8");
  KeyboardJournal(otherDisplay.path().substr(0, otherDisplay.path().rfind('-') + 1) + "4194321")
      .record(changes);

  const auto left = KeyboardJournal::leftBehind(":7");
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left.front().path(), endedPath);
  EXPECT_EQ(left.front().read(), changes);
  if (before) {
    ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  } else {
    ::unsetenv("XDG_RUNTIME_DIR");
  }
}

}  // namespace
}  // namespace desktop::x11
