// The person's doing in another application's text field, read from the field's own announcements: the
// line feed that triggers, the changes that are the person's, and this program's own writing, which
// passes unseen.
#include "platform/desktop/atspi/focused_field_watch.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

namespace desktop::atspi {
namespace {

// An ObjectRef is a bus name and an object path. kEditor and kOtherEditor share a bus name and a
// process (700), so moving the focus between them stays inside one application; kBrowserField
// belongs to another process (900).
const ObjectRef kEditor{":1.7", "/org/a11y/atspi/accessible/12"};
const ObjectRef kOtherEditor{":1.7", "/org/a11y/atspi/accessible/14"};
const ObjectRef kPassword{":1.7", "/org/a11y/atspi/accessible/20"};
const ObjectRef kBrowserField{":1.9", "/org/a11y/atspi/accessible/3"};
constexpr int kEditorProcess = 700;
constexpr int kBrowserProcess = 900;

// The first number is 1 when the object gains the focus and 0 when it loses it.
BusEvent focus(const ObjectRef& object, bool isFocused = true) {
  return BusEvent{"StateChanged", "focused", isFocused ? 1 : 0, 0, "", object};
}
// The length passed is text.size(), which is the UTF-8 byte count, while the offset counts
// characters.
BusEvent inserted(const ObjectRef& object, std::int64_t offset, const std::string& text) {
  return BusEvent{"TextChanged", "insert", offset, std::int64_t(text.size()), text, object};
}
BusEvent deleted(const ObjectRef& object, std::int64_t offset, std::int64_t length) {
  return BusEvent{"TextChanged", "delete", offset, length, "", object};
}
// Unlike deleted, this one carries the removed text, so the watch can tell that a removed piece
// was a line feed.
BusEvent deletedText(const ObjectRef& object, std::int64_t offset, const std::string& text) {
  return BusEvent{"TextChanged", "delete", offset, std::int64_t(text.size()), text, object};
}
BusEvent caretMoved(const ObjectRef& object, std::int64_t offset) {
  return BusEvent{"TextCaretMoved", "", offset, 0, "", object};
}

class FocusedFieldWatchTest : public ::testing::Test {
 protected:
  // The describer counts and records each object it is asked about and looks it up in objects_ by
  // path alone; an unknown path yields nullopt. Key presses go to presses_ and activated processes
  // to activations_. objects_ and the recorders are declared before watch_, so they exist before
  // watch_ does and outlive it.
  FocusedFieldWatchTest()
      : watch_(
            [this](const ObjectRef& object) -> std::optional<FocusedObject> {
              ++descriptions_;
              described_.push_back(object);
              const auto found = objects_.find(object.path);
              if (found == objects_.end()) return std::nullopt;
              return found->second;
            },
            {[this](const InputEvent& event) { presses_.push_back(event); },
             [this](int process) { activations_.push_back(process); }}) {
    // Both flags are true for the three text fields and false for the password field. The last
    // number is the caret the description reports: 5 for the browser field and 0 for the others.
    objects_[kEditor.path] = FocusedObject{kEditorProcess, true, true, 0};
    objects_[kOtherEditor.path] = FocusedObject{kEditorProcess, true, true, 0};
    objects_[kPassword.path] = FocusedObject{kEditorProcess, false, false, 0};
    objects_[kBrowserField.path] = FocusedObject{kBrowserProcess, true, true, 5};
  }

  // The person types text into the field at the caret, as the field announces it.
  void personTypes(const ObjectRef& field, std::int64_t offset, const std::string& text) {
    watch_.handle(inserted(field, offset, text));
    watch_.handle(caretMoved(field, offset + std::int64_t(text.size())));
  }
  // This program writes a piece where the watch says, as the field then announces it.
  void write(const std::string& text) {
    // Reserves the next piece of the answer, then replays the insertion and the caret move the
    // field would announce for it. ASSERT_TRUE returns from this helper, not from the test.
    const auto point = watch_.reserveInsertion(kEditorProcess, text);
    ASSERT_TRUE(point);
    watch_.handle(inserted(point->field, point->offset, text));
    watch_.handle(caretMoved(point->field, point->offset + std::int64_t(text.size())));
  }

  std::map<std::string, FocusedObject> objects_;
  int descriptions_ = 0;
  std::vector<ObjectRef> described_;
  std::vector<InputEvent> presses_;
  std::vector<int> activations_;
  FocusedFieldWatch watch_;
};

TEST_F(FocusedFieldWatchTest, ALineFeedTypedIntoTheFocusedFieldIsReturnCarryingTheLineFeed) {
  watch_.handle(focus(kEditor));
  personTypes(kEditor, 0, "+gpt hi");
  // Typing "+gpt hi" produced presses of its own, so they are cleared; only the line feed is
  // checked.
  presses_.clear();
  personTypes(kEditor, 7, "\n");
  ASSERT_EQ(presses_.size(), 1u);
  // A line feed is reported as one keyDown with key code 36, carrying "\n" as its characters.
  EXPECT_EQ(presses_[0], InputEvent::key("keyDown", 36, 0, "\n"));
  // A browser's text area announces the line it shows below a last line feed as one more line feed.
  presses_.clear();
  // Two line feeds inserted at once still give a single Return.
  watch_.handle(inserted(kEditor, 8, "\n\n"));
  ASSERT_EQ(presses_.size(), 1u);
  EXPECT_EQ(presses_[0], InputEvent::key("keyDown", 36, 0, "\n"));
}

TEST_F(FocusedFieldWatchTest, EachChangeOfThePersonIsAKeyPressAndOnlyALineFeedIsReturn) {
  struct Case {
    const char* what;
    std::vector<BusEvent> events;
    std::uint16_t keyCode;
  };
  const Case cases[] = {
      {"typed text", {inserted(kEditor, 3, "a")}, 0},
      {"pasted lines", {inserted(kEditor, 3, "one\ntwo")}, 0},
      {"deleted text", {deleted(kEditor, 2, 1)}, 51},
      {"moved caret", {caretMoved(kEditor, 1)}, 123},
      {"field lost the focus", {focus(kEditor, false)}, 48},
      {"another field took it", {focus(kOtherEditor)}, 48},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts with kEditor focused and its caret at 3, and the earlier presses are
    // cleared, so exactly one press must come from the case's events.
    watch_.handle(focus(kEditor));
    watch_.handle(caretMoved(kEditor, 3));
    presses_.clear();
    for (const auto& event : c.events) watch_.handle(event);
    ASSERT_EQ(presses_.size(), 1u);
    EXPECT_EQ(presses_[0].type, "keyDown");
    EXPECT_EQ(presses_[0].keyCode, c.keyCode);
    // Dropping the focus afterwards makes the next case's focus event a new focus.
    watch_.handle(focus(kEditor, false));
  }
}

TEST_F(FocusedFieldWatchTest, AnAnswerGoesWhereTheCaretWasPieceAfterPieceAndPassesUnseen) {
  watch_.handle(focus(kEditor));
  personTypes(kEditor, 0, "+gpt hi");
  personTypes(kEditor, 7, "\n");
  presses_.clear();
  const auto first = watch_.reserveInsertion(kEditorProcess, "Hello");
  const auto second = watch_.reserveInsertion(kEditorProcess, ", wörld 🙂\n");
  const auto third = watch_.reserveInsertion(kEditorProcess, "!");
  ASSERT_TRUE(first && second && third);
  EXPECT_EQ(first->field, kEditor);
  // "+gpt hi\n" left the caret at 8, so the first piece goes there.
  EXPECT_EQ(first->offset, 8);
  EXPECT_EQ(second->offset, 13);
  // Offsets count characters: the emoji is one.
  EXPECT_EQ(third->offset, 13 + 10);
  // The field announces each insertion (one of them in two parts) and its caret's moves.
  watch_.handle(inserted(kEditor, 8, "Hello"));
  watch_.handle(caretMoved(kEditor, 13));
  // The field splits the second piece at 13 + 4 = 17. Both parts fall inside the reserved span, so
  // neither is taken for the person's typing.
  watch_.handle(inserted(kEditor, 13, ", wö"));
  watch_.handle(inserted(kEditor, 17, "rld 🙂\n"));
  watch_.handle(caretMoved(kEditor, 23));
  watch_.handle(inserted(kEditor, 23, "!"));
  watch_.handle(caretMoved(kEditor, 24));
  // All insertions and caret moves match what was reserved, so none becomes a press.
  EXPECT_TRUE(presses_.empty());
}

TEST_F(FocusedFieldWatchTest, ThePersonTypingWhileTheAnswerIsWrittenIsSeenAndTheNextAnswerStartsAtTheCaret) {
  watch_.handle(focus(kEditor));
  personTypes(kEditor, 0, "\n");
  presses_.clear();
  // "Hel" takes offsets 1–3 and leaves the caret at 4.
  write("Hel");
  // An insertion at 4 matches no reserved piece, so it is the person's, and it is seen with its
  // characters.
  watch_.handle(inserted(kEditor, 4, "x"));
  ASSERT_EQ(presses_.size(), 1u);
  EXPECT_EQ(presses_[0].characters, "x");
  watch_.handle(caretMoved(kEditor, 5));
  personTypes(kEditor, 5, "\n");
  const auto next = watch_.reserveInsertion(kEditorProcess, "Again");
  ASSERT_TRUE(next);
  // The person's line feed at 5 moved the caret to 6, and the next answer follows the caret rather
  // than the end of the earlier answer.
  EXPECT_EQ(next->offset, 6);
}

TEST_F(FocusedFieldWatchTest, KeysTypedForAnAnswerPassUnseenWhereABrowserDropsItsEmptyLastLine) {
  // A browser's text area shows an empty line below the trigger line's line feed, and drops it when the
  // answer's first key lands there; the keys arrive one by one.
  watch_.handle(focus(kBrowserField));
  personTypes(kBrowserField, 5, "\n");
  presses_.clear();
  const auto point = watch_.reserveInsertion(kBrowserProcess, "Hi");
  ASSERT_TRUE(point);
  // The caret came from the description (5), and the line feed moved it to 6.
  EXPECT_EQ(point->offset, 6);
  // Removing a line feed right at the reserved point is taken as the browser dropping its empty
  // line, not as the person's deletion.
  watch_.handle(deletedText(kBrowserField, 6, "\n"));
  watch_.handle(inserted(kBrowserField, 6, "H"));
  watch_.handle(caretMoved(kBrowserField, 7));
  watch_.handle(inserted(kBrowserField, 7, "i"));
  watch_.handle(caretMoved(kBrowserField, 8));
  EXPECT_TRUE(presses_.empty());
  // Elsewhere, or not a line break, a deletion is the person's.
  watch_.handle(deletedText(kBrowserField, 3, "\n"));
  // At offset 3 the same removal is the person's, and it gives one press.
  EXPECT_EQ(presses_.size(), 1u);
}

TEST_F(FocusedFieldWatchTest, ARefusedPieceIsGivenBackAndTheNextTakesItsPlace) {
  watch_.handle(focus(kEditor));
  personTypes(kEditor, 0, "\n");
  const auto refused = watch_.reserveInsertion(kEditorProcess, "abc");
  ASSERT_TRUE(refused);
  // Cancelling gives back the span "abc" had taken.
  watch_.cancelInsertion(*refused, "abc");
  const auto next = watch_.reserveInsertion(kEditorProcess, "def");
  ASSERT_TRUE(next);
  // The span was given back, so "def" starts where "abc" would have.
  EXPECT_EQ(next->offset, refused->offset);
}

TEST_F(FocusedFieldWatchTest, NothingIsWrittenWhereNoEditableFieldOfTheProcessHasTheFocus) {
  // The cases in order: no focus at all, a non-editable field focused, the focus held by another
  // process, and the focus lost.
  EXPECT_FALSE(watch_.reserveInsertion(kEditorProcess, "x"));
  watch_.handle(focus(kPassword));
  EXPECT_FALSE(watch_.reserveInsertion(kEditorProcess, "x"));
  watch_.handle(focus(kEditor));
  EXPECT_FALSE(watch_.reserveInsertion(kBrowserProcess, "x"));
  watch_.handle(focus(kEditor, false));
  EXPECT_FALSE(watch_.reserveInsertion(kEditorProcess, "x"));
}

TEST_F(FocusedFieldWatchTest, APasswordFieldIsOnlyDescribedAndWhatIsTypedThereIsNeverSeen) {
  watch_.handle(focus(kPassword));
  watch_.handle(inserted(kPassword, 0, "secret\n"));
  watch_.handle(inserted(kPassword, 7, "\n"));
  watch_.handle(caretMoved(kPassword, 8));
  EXPECT_TRUE(presses_.empty());
  // The password field is described once when it takes the focus. Its later changes are neither
  // described again nor reported.
  EXPECT_EQ(descriptions_, 1);
}

TEST_F(FocusedFieldWatchTest, AnotherApplicationTakingTheFocusIsAnActivationOnce) {
  watch_.handle(focus(kEditor));
  watch_.handle(focus(kOtherEditor));
  watch_.handle(focus(kBrowserField));
  watch_.handle(BusEvent{"Activate", "", 0, 0, "", kEditor});
  // kOtherEditor is in the same process as kEditor, so it is no new activation. The browser field
  // is one, and so is the Activate event that brings process 700 back.
  EXPECT_EQ(activations_, (std::vector<int>{kEditorProcess, kBrowserProcess, kEditorProcess}));
  EXPECT_EQ(watch_.focusedProcess(), kEditorProcess);
}

TEST_F(FocusedFieldWatchTest, AnAnswerStartsAtTheCaretTheFieldHadWhenItTookTheFocus) {
  watch_.handle(focus(kBrowserField));
  const auto point = watch_.reserveInsertion(kBrowserProcess, "x");
  ASSERT_TRUE(point);
  // No caret move was announced, so the offset comes from the caret the description reported.
  EXPECT_EQ(point->offset, 5);
}

TEST_F(FocusedFieldWatchTest, ChangesOfObjectsWithoutTheFocusAreNotThePersons) {
  watch_.handle(focus(kEditor));
  watch_.handle(inserted(kOtherEditor, 0, "\n"));
  watch_.handle(caretMoved(kOtherEditor, 1));
  watch_.handle(deleted(kOtherEditor, 0, 1));
  // Only events of the focused object are judged; these belong to another object.
  EXPECT_TRUE(presses_.empty());
}

TEST_F(FocusedFieldWatchTest, EventsAndWritingFromTwoThreadsKeepTheAnswerInOrder) {
  watch_.handle(focus(kEditor));
  personTypes(kEditor, 0, "\n");
  presses_.clear();
  std::vector<std::int64_t> offsets;
  std::thread writer([&] {
    // Only the writer thread touches offsets, and it is read only after join.
    for (int i = 0; i < 200; ++i) offsets.push_back(watch_.reserveInsertion(kEditorProcess, "ab")->offset);
  });
  // Caret moves to 1 keep arriving while pieces are reserved. They must not pull the next offset
  // back to 1 or count as the person's.
  for (int i = 0; i < 200; ++i) watch_.handle(caretMoved(kEditor, 1));
  writer.join();
  ASSERT_EQ(offsets.size(), 200u);
  // Each "ab" takes two characters after the line feed, so piece i starts at 1 + 2i: 1, 3, 5 and
  // so on.
  for (std::size_t i = 0; i < offsets.size(); ++i) EXPECT_EQ(offsets[i], 1 + 2 * std::int64_t(i));
  EXPECT_TRUE(presses_.empty());
}

}  // namespace
}  // namespace desktop::atspi
