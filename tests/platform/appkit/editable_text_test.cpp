// The text a person edits, without a view: moves by character, word, line and document, selections by
// word and paragraph in several scripts, deletion by character and word, and which edits undo takes back
// together.
#include "platform/appkit/editable_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using appkit::EditableText;
using Movement = EditableText::Movement;
using Granularity = EditableText::Granularity;

// A text laid out in lines of at most `perLine` characters (each one point wide, every line 10 high),
// broken at the given byte offsets: enough of a layout for moves by line.
std::shared_ptr<const appkit::LaidOutText> linesAt(const std::string& text, std::vector<std::size_t> starts) {
  return appkit::LeftToRightText::evenlySpaced(text, starts, 1, 10);
}

// "|" marks the caret, "[" and "]" a selection (the caret at "]"), "]" before "[" a selection whose caret
// is at its start.
struct Marked {
  std::string text;
  EditableText::Selection selection;
};

Marked parse(const std::string& marked) {
  Marked result;
  std::optional<std::size_t> open, close, caret;
  for (char c : marked) {
    if (c == '|') {
      caret = result.text.size();
    } else if (c == '[') {
      open = result.text.size();
    } else if (c == ']') {
      close = result.text.size();
    } else {
      result.text += c;
    }
  }
  if (caret) result.selection = {*caret, *caret};
  if (open && close) {
    // "[" marks the anchor when it comes first; otherwise the caret is at "]" and the anchor at "[".
    result.selection = {*open, *close};
  }
  return result;
}

std::string show(const EditableText& text) {
  const auto selection = text.selection();
  std::string shown = text.text();
  if (selection.isEmpty()) return shown.insert(selection.head, "|");
  shown.insert(selection.end(), selection.head == selection.end() ? "]" : "[");
  shown.insert(selection.start(), selection.head == selection.start() ? "]" : "[");
  return shown;
}

EditableText editing(const std::string& marked) {
  const auto parsed = parse(marked);
  EditableText text;
  text.setText(parsed.text);
  text.select(parsed.selection.anchor, parsed.selection.head);
  return text;
}

TEST(EditableText, MovesAndExtendsTheSelection) {
  struct Case {
    std::string before;
    Movement movement;
    bool isExtending;
    std::string after;
  };
  const Case cases[] = {
      {"ab|c", Movement::left, false, "a|bc"},
      {"ab|c", Movement::right, false, "abc|"},
      {"abc|", Movement::right, false, "abc|"},
      {"|abc", Movement::left, false, "|abc"},
      // A letter with its accent and an emoji with its skin tone are one character each.
      {"e\xcc\x81|x", Movement::left, false, "|e\xcc\x81x"},
      {"|\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd!", Movement::right, false, "\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd|!"},
      // Without extending, a selection gives way to the caret at its edge on the side moved to.
      {"a[bc]d", Movement::left, false, "a|bcd"},
      {"a[bc]d", Movement::right, false, "abc|d"},
      {"ab|cd", Movement::right, true, "ab[c]d"},
      {"a[bc]d", Movement::right, true, "a[bcd]"},
      {"hello wor|ld again", Movement::wordForward, false, "hello world| again"},
      {"hello world| again", Movement::wordForward, false, "hello world again|"},
      {"hello wor|ld again", Movement::wordBackward, false, "hello |world again"},
      {"hello |world", Movement::wordBackward, false, "|hello world"},
      {"hello |world", Movement::wordForward, true, "hello [world]"},
      {"one, |two", Movement::wordBackward, false, "|one, two"},
      {"one|, two", Movement::wordForward, false, "one, two|"},
      {"ab\ncd|ef", Movement::lineStart, false, "ab\n|cdef"},
      {"ab|\ncdef", Movement::lineEnd, false, "ab|\ncdef"},
      {"a|b\ncdef", Movement::lineEnd, true, "a[b]\ncdef"},
      {"ab\ncd|ef", Movement::documentStart, false, "|ab\ncdef"},
      {"ab|\ncdef", Movement::documentEnd, true, "ab[\ncdef]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    auto text = editing(c.before);
    text.move(c.movement, c.isExtending);
    EXPECT_EQ(show(text), c.after);
  }
}

TEST(EditableText, WordsAreFoundInEveryScript) {
  struct Case {
    std::string text;
    std::size_t position;  // a byte inside the word
    std::string word;
  };
  const Case cases[] = {
      {"hello world", 7, "world"},
      {"привет мир", 14, "мир"},
      {"mixed Ελληνικά words", 9, "Ελληνικά"},
      {"שלום עולם", 11, "עולם"},
      {"go ไปเที่ยวกัน now", 4, "ไป"},
      {"ciao 東京 bye", 6, "東京"},
      {"a, b", 1, ","},
      {"two  spaces", 4, "  "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EditableText text;
    text.setText(c.text);
    const auto range = text.rangeAround(c.position, Granularity::word);
    EXPECT_EQ(c.text.substr(range.start(), range.end() - range.start()), c.word);
  }
}

TEST(EditableText, WordMovesCrossScriptsWordByWord) {
  auto text = editing("|Hello мир 東京!");
  std::vector<std::string> stops;
  for (int i = 0; i < 4; ++i) {
    text.move(Movement::wordForward, false);
    stops.push_back(show(text));
  }
  EXPECT_EQ(stops, (std::vector<std::string>{"Hello| мир 東京!", "Hello мир| 東京!", "Hello мир 東京|!",
                                             "Hello мир 東京!|"}));
}

TEST(EditableText, ParagraphsReachToTheirLineBreak) {
  EditableText text;
  text.setText("first line\nsecond line\nthird");
  auto range = text.rangeAround(13, Granularity::paragraph);
  EXPECT_EQ(text.text().substr(range.start(), range.end() - range.start()), "second line\n");
  range = text.rangeAround(text.text().size(), Granularity::paragraph);
  EXPECT_EQ(text.text().substr(range.start(), range.end() - range.start()), "third");
}

TEST(EditableText, DeletesByCharacterAndByWord) {
  struct Case {
    std::string before;
    bool isBackward;
    bool byWord;
    std::string after;
  };
  const Case cases[] = {
      {"abc|", true, false, "ab|"},
      {"|abc", true, false, "|abc"},
      {"a|bc", false, false, "a|c"},
      {"cafe\xcc\x81|", true, false, "caf|"},
      {"a[bc]d", true, false, "a|d"},
      {"a[bc]d", false, true, "a|d"},
      {"hello world|", true, true, "hello |"},
      {"hello wo|rld", true, true, "hello |rld"},
      {"hello |world", false, true, "hello |"},
      {"hello| world", false, true, "hello|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    auto text = editing(c.before);
    if (c.isBackward) {
      text.deleteBackward(c.byWord);
    } else {
      text.deleteForward(c.byWord);
    }
    EXPECT_EQ(show(text), c.after);
  }
}

TEST(EditableText, MovesByLinesKeepTheirPlaceAcross) {
  // "abcdef" / "gh" / "ijklmn": down from after "e" passes the short line and comes back to the same place.
  const std::string characters = "abcdef\ngh\nijklmn";
  const auto layout = linesAt(characters, {0, 7, 10});
  EditableText text;
  text.setText(characters);
  text.select(5, 5);
  text.move(Movement::lineDown, false, layout.get());
  EXPECT_EQ(show(text), "abcdef\ngh|\nijklmn");
  text.move(Movement::lineDown, false, layout.get());
  EXPECT_EQ(show(text), "abcdef\ngh\nijklm|n");
  text.move(Movement::lineDown, false, layout.get());
  EXPECT_EQ(show(text), "abcdef\ngh\nijklmn|");  // from the last line: its end
  text.move(Movement::documentStart, false, layout.get());
  text.move(Movement::lineUp, true, layout.get());
  EXPECT_EQ(show(text), "|abcdef\ngh\nijklmn");
  // Wrapped lines count as lines.
  const auto wrapped = linesAt("one two three", {0, 4, 8});
  text.setText("one two three");
  text.select(5, 5);
  text.move(Movement::lineStart, false, wrapped.get());
  EXPECT_EQ(show(text), "one |two three");
  text.move(Movement::lineEnd, true, wrapped.get());
  EXPECT_EQ(show(text), "one [two] three");
  text.move(Movement::pageDown, false, wrapped.get(), 25);  // two lines fit a page of 25 points
  EXPECT_EQ(show(text), "one two thr|ee");
}

TEST(EditableText, TypedRunsUndoTogetherAndOtherEditsEachOnTheirOwn) {
  EditableText text;
  text.setText("x");
  text.select(1, 1);
  for (const char* typed : {"h", "e", "l", "l", "o"})
    text.replaceSelection(typed, EditableText::EditKind::typing);
  text.deleteBackward();
  text.deleteBackward();
  text.replaceSelection(" pasted", EditableText::EditKind::other);
  text.move(Movement::documentStart, false);
  text.replaceSelection(">", EditableText::EditKind::typing);
  EXPECT_EQ(show(text), ">|xhel pasted");

  std::vector<std::string> undone;
  while (text.undo()) undone.push_back(show(text));
  EXPECT_EQ(undone, (std::vector<std::string>{"|xhel pasted", "xhel|", "xhello|", "x|"}));
  EXPECT_FALSE(text.canUndo());

  text.redo();
  text.redo();
  EXPECT_EQ(show(text), "xhel|");
  // A new edit forgets what could be redone.
  text.replaceSelection("p", EditableText::EditKind::typing);
  EXPECT_FALSE(text.canRedo());
  EXPECT_EQ(show(text), "xhelp|");
}

TEST(EditableText, TypingOverASelectionUndoesToTheSelection) {
  auto text = editing("say [hello] now");
  text.replaceSelection("h", EditableText::EditKind::typing);
  text.replaceSelection("i", EditableText::EditKind::typing);
  EXPECT_EQ(show(text), "say hi| now");
  text.undo();
  EXPECT_EQ(show(text), "say [hello] now");
  text.redo();
  EXPECT_EQ(show(text), "say hi| now");
}

TEST(EditableText, TheOwnersTextForgetsTheHistoryAndKeepsTheSelectionInside) {
  auto text = editing("abc|");
  text.replaceSelection("d", EditableText::EditKind::typing);
  text.setText("a\xc3\xa9");  // "aé": the caret at 4 would fall inside the "é"
  EXPECT_FALSE(text.canUndo());
  EXPECT_EQ(show(text), "a\xc3\xa9|");
  text.setText("bad \xff byte");
  EXPECT_EQ(text.text(), "bad \xef\xbf\xbd byte");
}

TEST(EditableText, ACompositionStandsBesideTheTextAndReplacesTheSelection) {
  auto text = editing("ca[ke]");
  text.setMarkedText("\xc2\xb4", 2);
  EXPECT_EQ(show(text), "ca|");
  EXPECT_EQ(text.markedText(), "\xc2\xb4");
  text.unmarkText();
  text.replaceSelection("\xc3\xa9", EditableText::EditKind::typing);
  EXPECT_EQ(show(text), "ca\xc3\xa9|");
  EXPECT_FALSE(text.hasMarkedText());
}

}  // namespace
