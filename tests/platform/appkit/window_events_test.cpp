// A window hands a person's pointer and keys to its views: a press and what follows it to the responder
// under the pointer, a secondary press up the responders until one takes it, the pointer's moves to the
// views that follow it, and key presses to the controls' key equivalents and the focused view.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/event.h"
#include "platform/appkit/key_equivalent.h"
#include "platform/appkit/responder.h"
#include "tests/platform/appkit/desktop_fixture.h"

namespace appkittest {
namespace {

using appkit::Event;
using appkit::EventType;
using appkit::ModifierFlags;
using foundation::Point;
using foundation::Rect;

using WindowEvents = DesktopTest;

// A view that writes down what reaches it, named in the log.
class RecordingView : public appkit::View, public appkit::Responder {
 public:
  // The log is held by reference, so the vector passed in must outlive the view; every view in a
  // test writes to the same log, in arrival order.
  RecordingView(std::string name, Rect frame, std::vector<std::string>& log)
      : appkit::View(frame), name_(std::move(name)), log_(log) {}

  // When false, the secondary press is declined without a log entry, so the window offers it to
  // the next responder up.
  bool takesSecondaryPress = false;
  // Read through tracksPointer; only tracking views are sent pointer moves and the pointer's
  // leaving.
  bool tracks = false;
  // Read through acceptsFirstResponder; makeFirstResponder succeeds only for a view where this is
  // true.
  bool focusable = false;
  std::string keyEquivalent;  // with Command

  // Focus is refused unless the test set focusable.
  bool acceptsFirstResponder() const override { return focusable; }
  void mouseDown(const Event& event) override { note("down", event); }
  void mouseDragged(const Event& event) override { note("dragged", event); }
  void mouseUp(const Event& event) override { note("up", event); }
  // The return value is the answer the window goes by: true stops the press here, and false passes
  // it up the responders.
  bool rightMouseDown(const Event& event) override {
    if (takesSecondaryPress) note("right down", event);
    return takesSecondaryPress;
  }
  // Logged unconditionally; the test shows only the view that took the press receives the release.
  void rightMouseUp(const Event& event) override { note("right up", event); }
  bool tracksPointer() const override { return tracks; }
  void mouseMoved(const Event& event) override { note("moved", event); }
  void mouseExited(const Event&) override { log_.push_back(name_ + " exited"); }
  // Consumes every key, logging the characters exactly as sent, so "K" stays uppercase.
  bool keyDown(const Event& event) override {
    log_.push_back(name_ + " key " + event.characters());
    return true;
  }
  // Handles the event only when a key equivalent is set and the event matches it with Command; any
  // other event falls through to the View implementation.
  bool performKeyEquivalent(const Event& event) override {
    if (keyEquivalent.empty() || !appkit::isKeyEquivalent(event, keyEquivalent, ModifierFlags::command))
      return appkit::View::performKeyEquivalent(event);
    log_.push_back(name_ + " equivalent " + keyEquivalent);
    return true;
  }

 private:
  // Builds entries such as "handle down 20,20 x2": the name, the kind, the window location cut to
  // whole numbers, and " xN" only when the click count exceeds 1.
  void note(const char* what, const Event& event) {
    const auto at = event.locationInWindow();
    log_.push_back(name_ + " " + what + " " + std::to_string(static_cast<int>(at.x)) + "," +
                   std::to_string(static_cast<int>(at.y)) +
                   (event.clickCount() > 1 ? " x" + std::to_string(event.clickCount()) : ""));
  }
  std::string name_;
  std::vector<std::string>& log_;
};

// The drag and release at (100, 100) and (200, 200) lie outside the handle, yet still reach it,
// because the press decided the responder; the content view under them logs nothing.
TEST_F(WindowEvents, APressItsDragsAndItsReleaseGoToTheResponderUnderThePointer) {
  std::vector<std::string> log;
  auto window = titledWindow("Board");
  auto content = std::make_shared<RecordingView>("content", Rect(0, 0, 400, 300), log);
  auto handle = std::make_shared<RecordingView>("handle", Rect(10, 10, 50, 50), log);
  content->addSubview(handle);
  window->setContentView(content);
  EXPECT_TRUE(window->sendEvent(Event::mouseEvent(EventType::leftMouseDown, {20, 20})));
  window->sendEvent(Event::mouseEvent(EventType::leftMouseDragged, {100, 100}));
  window->sendEvent(Event::mouseEvent(EventType::leftMouseUp, {200, 200}));
  // The last argument is the click count, so this second press logs " x2".
  window->sendEvent(Event::mouseEvent(EventType::leftMouseDown, {20, 20}, {}, 0, 2));
  EXPECT_EQ(log, (std::vector<std::string>{"handle down 20,20", "handle dragged 100,100", "handle up 200,200",
                                           "handle down 20,20 x2"}));
}

// Each view declines by default, so the press climbs from button to row to content and nobody
// takes it.
TEST_F(WindowEvents, ASecondaryPressGoesUpTheRespondersUntilOneTakesIt) {
  std::vector<std::string> log;
  auto window = titledWindow("Board");
  auto content = std::make_shared<RecordingView>("content", Rect(0, 0, 400, 300), log);
  auto row = std::make_shared<RecordingView>("row", Rect(0, 0, 400, 100), log);
  auto button = std::make_shared<RecordingView>("button", Rect(10, 10, 50, 30), log);
  row->addSubview(button);
  content->addSubview(row);
  window->setContentView(content);
  // Nobody takes it: a button does not act on a secondary press.
  EXPECT_FALSE(window->sendEvent(Event::mouseEvent(EventType::rightMouseDown, {20, 20})));
  row->takesSecondaryPress = true;
  EXPECT_TRUE(window->sendEvent(Event::mouseEvent(EventType::rightMouseDown, {20, 20})));
  // The release goes to the row that took the press, even though (30, 30) lies over the button.
  window->sendEvent(Event::mouseEvent(EventType::rightMouseUp, {30, 30}));
  EXPECT_EQ(log, (std::vector<std::string>{"row right down 20,20", "row right up 30,30"}));
}

// The follower receives a move at (10, 10), far from its own frame, because it tracks; the hidden
// tracker under that point receives nothing, and neither does the untracking content view.
TEST_F(WindowEvents, ThePointersMovesAndItsLeavingReachTheViewsThatFollowIt) {
  std::vector<std::string> log;
  auto window = titledWindow("Board");
  auto content = std::make_shared<RecordingView>("content", Rect(0, 0, 400, 300), log);
  auto follower = std::make_shared<RecordingView>("follower", Rect(300, 200, 50, 50), log);
  auto hiddenFollower = std::make_shared<RecordingView>("hidden", Rect(0, 0, 50, 50), log);
  follower->tracks = hiddenFollower->tracks = true;
  hiddenFollower->setHidden(true);
  content->addSubview(follower);
  content->addSubview(hiddenFollower);
  window->setContentView(content);
  window->sendEvent(Event::mouseEvent(EventType::mouseMoved, {10, 10}));
  window->sendEvent(Event::mouseEvent(EventType::mouseExited, {-1, -1}));
  EXPECT_EQ(log, (std::vector<std::string>{"follower moved 10,10", "follower exited"}));
}

// Command+k reaches the button's equivalent before the focused field. Command+Shift+"K" does not
// match, so the field gets it, as does a plain k. Caps Lock beside Command does not stop the
// match.
TEST_F(WindowEvents, KeyEquivalentsComeBeforeTheFocusedViewWhenCommandIsHeld) {
  std::vector<std::string> log;
  auto window = titledWindow("Board");
  auto content = std::make_shared<RecordingView>("content", Rect(0, 0, 400, 300), log);
  auto field = std::make_shared<RecordingView>("field", Rect(0, 0, 100, 30), log);
  auto button = std::make_shared<RecordingView>("button", Rect(0, 50, 100, 30), log);
  field->focusable = true;
  button->keyEquivalent = "k";
  content->addSubview(field);
  content->addSubview(button);
  window->setContentView(content);
  window->makeKeyWindow();
  // Succeeds only because the field was made focusable and the window was made key first.
  ASSERT_TRUE(appkit::makeFirstResponder(*window, field));
  struct Case {
    std::string characters;
    ModifierFlags modifiers;
    std::string reached;
  };
  const Case cases[] = {
      {"k", ModifierFlags::command, "button equivalent k"},
      {"K", ModifierFlags::command | ModifierFlags::shift, "field key K"},
      {"k", {}, "field key k"},
      {"k", ModifierFlags::command | ModifierFlags::capsLock, "button equivalent k"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.characters);
    // Cleared for each row so the expectation holds only that row's single entry.
    log.clear();
    // Every row is handled by the button or the field, so sendEvent returns true each time.
    EXPECT_TRUE(window->sendEvent(Event::keyEvent(EventType::keyDown, 40, c.modifiers, c.characters)));
    EXPECT_EQ(log, std::vector<std::string>{c.reached});
  }
  // A hidden control's key equivalent is not the window's to perform.
  button->setHidden(true);
  log.clear();
  window->sendEvent(Event::keyEvent(EventType::keyDown, 40, ModifierFlags::command, "k"));
  EXPECT_EQ(log, std::vector<std::string>{"field key k"});
}

}  // namespace
}  // namespace appkittest
