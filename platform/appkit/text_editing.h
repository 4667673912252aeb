// Editing a text in a view as a person does on every desktop: typing and the editing keys, clicks and
// drags that place the caret and select (by word with a double click, by line with a triple click), the
// clipboard and the primary selection, undo and redo, an input method's composition, the caret blinking
// as the desktop says, and the text kept in view as the caret moves. Text fields and text views each own
// one and hand it the events they take.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/appkit/editable_text.h"
#include "platform/appkit/laid_out_text.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/geometry.h"

namespace appkit {

class Event;
class View;

// Lays a text out as a view shows it (its font, its line spacing): wrapped at `width`, or one line per
// paragraph without one.
using TextLayoutMaker =
    std::function<std::shared_ptr<const LaidOutText>(const std::string& text, std::optional<double> width)>;

// What a view shows of the text it edits, for drawing.
struct ShownText {
  // The characters drawn: bullets for a secure text, the composition at the caret.
  std::string text;
  // The top-left corner of the text's first line, in the view's own coordinates.
  foundation::Point origin;
  // Where the lines wrap; none: one line per paragraph.
  std::optional<double> width;
  // The selected bytes of `text`, highlighted, and the composition's, underlined.
  std::size_t selectionStart = 0;
  std::size_t selectionEnd = 0;
  std::size_t markedStart = 0;
  std::size_t markedEnd = 0;
  // The caret in the view's coordinates, while it shows (the view has the key window's focus, nothing is
  // selected and the caret is in the shown phase of its blinking).
  std::optional<foundation::Rect> caret;
  // Whether the view has the key window's focus: its selection is then drawn in the accent colour.
  bool isActive = false;
};

// Main thread only. Lives inside its view, which outlives it.
class TextEditing {
 public:
  enum class Kind {
    singleLine,  // one line, scrolled sideways to keep the caret in view; line breaks come in as spaces
    secure,      // a single line shown as bullets, never copied out
    multiLine,   // wrapped at the view's width; the view grows to hold the text inside its scroll view
  };
  // Room between the view's edges and the text, across (the text's first line starts at the top of a
  // text view and in the middle of a field).
  static constexpr double kInset = 5;
  // The width of the drawn caret.
  static constexpr double kCaretWidth = 1;

  TextEditing(View& view, Kind kind);
  TextEditing(const TextEditing&) = delete;
  TextEditing& operator=(const TextEditing&) = delete;

  Kind kind() const { return kind_; }
  const EditableText& text() const { return text_; }
  const std::string& string() const { return text_.text(); }
  // The owner's own change of the text (not a person's edit): nothing is reported.
  void setString(const std::string& text);
  // Selects as the owner says, keeping the caret in view.
  void select(std::size_t anchor, std::size_t head);

  // How the view lays its text out; without one, every character is 7 points wide and every line 17
  // points high, and lines break only at line breaks.
  void setLayoutMaker(TextLayoutMaker maker);
  // The shown text (see ShownText) laid out, kept while the text and the room for it stay the same.
  std::shared_ptr<const LaidOutText> layout() const;
  ShownText shownText() const;
  // The height a multi-line text needs at a width of the view.
  double heightForWidth(double viewWidth) const;
  // Told when the view's size changed: the caret is kept in view.
  void viewDidResize();

  // Told after each change of the text by the person (typing, deleting, pasting, undo, redo).
  std::function<void()> textDidChange;
  // Told, for a multi-line text, when the text may need another height: the view grows or shrinks to it
  // before the caret is kept in view.
  std::function<void()> fitViewToText;

  // The editing keys, typing and the editing shortcuts (Ctrl stands for the command modifier): returns
  // whether the key was taken. Return, Tab and Escape are the view's own business.
  bool keyDown(const Event& event);
  // Text typed or committed by an input method, as one keystroke.
  void insertTyped(const std::string& typed);
  // The whole text replaced for the person by assistive technology: reported as their edit and undone as
  // one.
  void replaceText(const std::string& text);
  void mouseDown(const Event& event);
  void mouseDragged(const Event& event);
  void mouseUp(const Event& event);
  // The middle button pastes the primary selection where it is pressed.
  void otherMouseDown(const Event& event);
  // The view gained (lost) its window's focus; gaining it from something other than a click selects the
  // whole text of a single line, as fields do.
  void focusDidChange(bool isFocused, bool selectsAll);

  void copy();
  void cut();
  void paste();
  void selectAll();
  void undo();
  void redo();

  void setMarkedText(const std::string& text, std::size_t caret);
  void unmarkText();
  bool hasMarkedText() const { return text_.hasMarkedText(); }
  std::optional<foundation::Rect> caretRectInWindow() const;

  // Whether the view has the focus of the key window.
  bool isActive() const;
  // Whether the caret is drawn now (active and in the shown phase of its blinking).
  bool isCaretShown() const;

 private:
  struct Shown;
  Shown shown() const;
  foundation::Point textOrigin(const LaidOutText& layout) const;
  std::optional<double> wrapWidth() const;
  // The position of the text nearest a point of the view, and the character under it.
  std::size_t positionAt(foundation::Point local) const;
  std::size_t characterAt(foundation::Point local) const;
  // The layout of the text itself, for moves: none while it is shown otherwise (bullets, a composition).
  std::shared_ptr<const LaidOutText> movesLayout() const;
  void move(EditableText::Movement movement, bool isExtending);
  // After a change: the text reported (when it changed), the view refitted, the caret kept in view, its
  // blinking begun anew.
  void didEdit(bool textChanged);
  void keepCaretInView();
  void claimPrimarySelection();
  void insertPasted(std::string pasted);
  void restartBlinking();
  void scheduleBlink(std::uint64_t generation);

  View& view_;
  Kind kind_;
  EditableText text_;
  TextLayoutMaker maker_;
  struct Cache;
  mutable std::shared_ptr<Cache> cache_;
  double scrollX_ = 0;
  // A press and the drag that follows it select from the range the press chose, by its granularity.
  bool isDragging_ = false;
  EditableText::Granularity dragGranularity_ = EditableText::Granularity::character;
  EditableText::Selection dragOrigin_;
  // The caret's last move or keystroke, from which its blinking is timed.
  foundation::TimePoint lastActivity_;
  std::uint64_t blinkGeneration_ = 0;
};

}  // namespace appkit
