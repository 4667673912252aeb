// A window's views as a screen reader finds them on the session's accessibility bus: controls of a
// settings form by role and name with their states, a button pressed through its action, a field typed
// into through its editable text, a field's caret and selection as the person moves them, and the texts
// that change as the views do. The program's own Inline
// reader never reads these windows.
#include <atspi/atspi-constants.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/atspi/atspi_accessibility.h"
#include "platform/desktop/atspi/atspi_bus.h"
#include "platform/desktop/x11/gtk_window.h"
#include "platform/render/pango_text_measurer.h"
#include "platform/ui/state.h"
#include "platform/ui/views.h"
#include "platform/ui/window_host.h"
#include "tests/platform/desktop/x11/accessibility_bus_reader.h"
#include "tests/platform/desktop/x11/live_desktop_fixture.h"

// Key symbols only (macros named XK_...), none of Xlib's clashing names.
#include <X11/keysym.h>

namespace {

using namespace ui;
using desktop::atspi::AtspiBus;
using desktop::x11::GtkWindowPresenter;
using testsupport::live::busConnection;
using testsupport::live::describe;
using testsupport::live::find;
using testsupport::live::fromBus;
using testsupport::live::HeldKey;
using testsupport::live::LiveDesktopTest;
using testsupport::live::pressKey;
using testsupport::live::pressThroughBus;
using testsupport::live::Read;
using testsupport::live::serveUntil;
using testsupport::live::windowTree;
using ui::testing::WindowHost;

// A settings form of two tabs: a switch, the key field, a button testing the key and what it says.
class SettingsForm final : public View {
 public:
  // The button's closure captures copies of the states, not the form. The label reading "tested 1
  // times" after one press shows that such a copy reaches the same stored value that the Text
  // reads.
  AnyView body() const override {
    auto tests = tests_;
    auto key = key_;
    auto general =
        VStack(HorizontalAlignment::leading, 8, Toggle("Show Tokens per message", showTokens_.binding()),
               TextField("OpenAI API Key:", key_.binding()),
               Button("Test API Key", [tests] { tests.set(*tests + 1); }).help("Test your API key"),
               Text::verbatim("tested " + std::to_string(*tests_) + " times with " + *key_));
    // "General" is the first tab. The first test expects it read as selected and "About" as not,
    // with the general controls shown as the window opens.
    return TabView({Tab{Text::verbatim("General"), general.padding(12)},
                    Tab{Text::verbatim("About"), Text::verbatim("Version 1")}});
  }
  State<bool> showTokens_{false};
  State<std::string> key_{""};
  // The count and the key both start empty. The label therefore first reads "tested 0 times with
  // ", trailing space included, and the lookup later matches that exact name.
  State<int> tests_{0};
};

// Each test gets the settings form shown in a titled window named "Settings", mapped and drawn,
// plus a connection to the accessibility bus.
class LiveWindowAccessibility : public LiveDesktopTest {
 protected:
  void SetUp() override {
    LiveDesktopTest::SetUp();
    // Returns when the base set-up skipped the test, so no window or bus connection is made for
    // it.
    if (IsSkipped()) return;
    host = std::make_unique<WindowHost>(SettingsForm(), foundation::Size{420, 300},
                                        std::make_shared<render::PangoTextMeasurer>());
    host->window().setTitle("Settings");
    host->window().setFrame(foundation::Rect(foundation::Point{100, 300}, foundation::Size{420, 300}));
    presenter = std::make_unique<GtkWindowPresenter>(host->windowPointer());
    presenter->show();
    // Mapped and drawn before any reading, so the bus is asked about a window that is on the
    // screen.
    ASSERT_TRUE(serveUntil([&] { return gtk_widget_get_mapped(presenter->widget()); }));
    ASSERT_TRUE(testsupport::live::drawAgainAndWait(*presenter));
    // The connection lives in busConnection() and outlives a single test. It is made once and
    // reused by the tests after.
    if (!busConnection()) busConnection() = AtspiBus::connect();
    ASSERT_NE(busConnection(), nullptr);
  }
  // The presenter was made from the host's window pointer, so it is dropped first, in the reverse
  // order of creation.
  void TearDown() override {
    presenter.reset();
    host.reset();
    LiveDesktopTest::TearDown();
  }
  // Reads by the title set in SetUp, so the window must keep the title "Settings".
  std::vector<Read> readTree() { return testsupport::live::shownWindowTree("Settings"); }

  std::unique_ptr<WindowHost> host;
  std::unique_ptr<GtkWindowPresenter> presenter;
};

TEST_F(LiveWindowAccessibility, ControlsAreFoundByRoleAndNameAndUsedThroughTheBus) {
  auto tree = readTree();
  auto all = describe(tree);
  // Each control is looked up by role and accessible name. When one is missing, `all` prints the
  // whole tree that was read.
  const Read* general = find(tree, ATSPI_ROLE_PAGE_TAB, "General");
  ASSERT_NE(general, nullptr) << all;
  EXPECT_TRUE(general->has(ATSPI_STATE_SELECTED));
  const Read* about = find(tree, ATSPI_ROLE_PAGE_TAB, "About");
  ASSERT_NE(about, nullptr) << all;
  EXPECT_FALSE(about->has(ATSPI_STATE_SELECTED));
  const Read* toggle = find(tree, ATSPI_ROLE_CHECK_BOX, "Show Tokens per message");
  ASSERT_NE(toggle, nullptr) << all;
  EXPECT_TRUE(toggle->has(ATSPI_STATE_ENABLED));
  EXPECT_TRUE(toggle->has(ATSPI_STATE_SHOWING));
  EXPECT_FALSE(toggle->has(ATSPI_STATE_CHECKED));
  const Read* key = find(tree, ATSPI_ROLE_ENTRY, "OpenAI API Key:");
  ASSERT_NE(key, nullptr) << all;
  EXPECT_TRUE(key->has(ATSPI_STATE_EDITABLE));
  EXPECT_TRUE(key->has(ATSPI_STATE_FOCUSABLE));
  const Read* test = find(tree, ATSPI_ROLE_PUSH_BUTTON, "Test API Key");
  ASSERT_NE(test, nullptr) << all;
  ASSERT_NE(find(tree, ATSPI_ROLE_LABEL, "tested 0 times with "), nullptr) << all;

  // Typed through the editable text: the bound setting takes it.
  const auto keyObject = key->object;
  // fromBus hands back an optional. Both its presence and the true inside it must hold before the
  // field is checked.
  auto wasSet = fromBus<bool>([&](AtspiBus& bus) { return bus.setTextContents(keyObject, "sk-by-bus"); });
  ASSERT_TRUE(wasSet && *wasSet);
  // The bus write reaches the view through the event loop, so events are served until the field's
  // bound text holds it.
  EXPECT_TRUE(serveUntil([&] {
    return host->find(ui::testing::textField("OpenAI API Key:"))
               .primitive<detail::TextInputSpec>()
               ->text.get() == "sk-by-bus";
  }));

  // Pressed through its action, as a click would.
  ASSERT_NO_FATAL_FAILURE(pressThroughBus(test->object));
  // This label joins the count from the press with the key from the bus write, so it checks both
  // steps landed in the same form.
  EXPECT_TRUE(serveUntil([&] { return host->exists(ui::testing::text("tested 1 times with sk-by-bus")); }));

  // The text that changed is read where it was, the switch toggled through its action reads checked.
  ASSERT_TRUE(testsupport::live::drawAgainAndWait(*presenter));
  // The tree is read again after the redraw because the label's name changed. Reads from the first
  // tree describe the old texts.
  tree = readTree();
  all = describe(tree);
  const Read* label = find(tree, ATSPI_ROLE_LABEL, "tested 1 times with sk-by-bus");
  ASSERT_NE(label, nullptr) << all;
  const auto labelObject = label->object;
  auto shown = fromBus<std::string>([&](AtspiBus& bus) { return bus.text(labelObject).value_or(""); });
  EXPECT_EQ(shown, std::optional<std::string>("tested 1 times with sk-by-bus"));
  const auto toggleObject = find(tree, ATSPI_ROLE_CHECK_BOX, "Show Tokens per message")->object;
  // Action 0 is used as the switch's toggle, the same way a click would toggle it.
  auto wasToggled = fromBus<bool>([&](AtspiBus& bus) { return bus.doAction(toggleObject, 0); });
  ASSERT_TRUE(wasToggled && *wasToggled);
  ASSERT_TRUE(serveUntil([&] {
    return host->find(ui::testing::toggle("Show Tokens per message"))
        .primitive<detail::ToggleSpec>()
        ->isOn.get();
  }));
  ASSERT_TRUE(testsupport::live::drawAgainAndWait(*presenter));
  // A failed read gives 0, a state set with no bits, so the checked bit below then fails.
  auto states = fromBus<std::uint64_t>([&](AtspiBus& bus) { return bus.states(toggleObject).value_or(0); });
  ASSERT_TRUE(states);
  // AT-SPI states are bit positions, so shifting by ATSPI_STATE_CHECKED brings that state's bit to
  // the bottom.
  EXPECT_TRUE((*states >> ATSPI_STATE_CHECKED) & 1);
}

TEST_F(LiveWindowAccessibility, TheInlineReaderNeverReadsThisProgramsOwnWindows) {
  // The window's elements are on the bus for screen readers...
  const auto tree = readTree();
  ASSERT_NE(find(tree, ATSPI_ROLE_PUSH_BUTTON, "Test API Key"), nullptr) << describe(tree);
  // ...and the reader Inline uses reaches none of them, focused or not.
  desktop::atspi::AtspiAccessibility reader;
  // The reader must be usable first. Otherwise the empty answers below would prove nothing about
  // it skipping this process.
  ASSERT_TRUE(reader.isTrusted());
  // getpid names this test's own process, whose window is on the bus as the first assertion shows.
  EXPECT_FALSE(reader.focusedElementId(::getpid()).has_value());
  EXPECT_FALSE(reader.element(::getpid(), 0).has_value());
}

// A reply whose text grows piece by piece, as a streamed reply does.
class GrowingReply final : public View {
 public:
  // Each press adds the next of two pieces, chosen by the parity of the press count.
  AnyView body() const override {
    auto reply = reply_;
    auto pieces = pieces_;
    return VStack(Text::verbatim(*reply_), Button("Next piece",
                                                  [reply, pieces] {
                                                    const char* const next[] = {", how", " can I help?"};
                                                    reply.set(*reply + next[*pieces % 2]);
                                                    pieces.set(*pieces + 1);
                                                  }))
        .padding(12);
  }
  // "Hello" is 5 characters, so the first piece is inserted at 5. "Hello, how" is 10, so the
  // second is inserted at 10.
  State<std::string> reply_{"Hello"};
  State<int> pieces_{0};
};

// The first object below `object` (itself included) with the role and name, as the bridge serves it.
AtkObject* findAccessible(AtkObject* object, AtkRole role, const std::string& name) {
  const char* objectName = atk_object_get_name(object);
  if (atk_object_get_role(object) == role && objectName && name == objectName) return object;
  for (int i = 0; i < atk_object_get_n_accessible_children(object); ++i) {
    AtkObject* child = atk_object_ref_accessible_child(object, i);
    if (!child) continue;
    AtkObject* found = findAccessible(child, role, name);
    g_object_unref(child);
    if (found) return found;
  }
  return nullptr;
}

// One "text-insert" signal as recorded: where the text went in and what it was.
struct Inserted {
  int position = 0;
  std::string text;
};

// A null text is recorded as empty. The length argument is not kept, since the text carries it.
void noteInsertion(AtkObject*, gint position, gint, gchar* text, gpointer data) {
  static_cast<std::vector<Inserted>*>(data)->push_back({position, text ? text : ""});
}

TEST_F(LiveWindowAccessibility, AGrowingTextIsAnnouncedAsWhatWasAddedToTheSameObject) {
  WindowHost replyHost(GrowingReply(), foundation::Size{300, 120},
                       std::make_shared<render::PangoTextMeasurer>());
  replyHost.window().setTitle("Reply");
  replyHost.window().setFrame(foundation::Rect(foundation::Point{500, 300}, foundation::Size{300, 120}));
  GtkWindowPresenter replyShown(replyHost.windowPointer());
  replyShown.show();
  ASSERT_TRUE(serveUntil([&] { return gtk_widget_get_mapped(replyShown.widget()); }));
  ASSERT_TRUE(testsupport::live::drawAgainAndWait(replyShown));

  // This is the in-process ATK tree of the GTK window, not the bus. The insertion signal is
  // listened to on that object directly.
  AtkObject* root = gtk_widget_get_accessible(replyShown.widget());
  AtkObject* label = findAccessible(root, ATK_ROLE_LABEL, "Hello");
  ASSERT_NE(label, nullptr);
  g_object_ref(label);
  std::vector<Inserted> inserted;
  // Connected before any press, so both insertions are recorded. The handler writes into
  // `inserted`, which outlives it.
  const auto handler = g_signal_connect(label, "text-insert", G_CALLBACK(noteInsertion), &inserted);

  // A redraw after each press lets each piece be announced on its own.
  for (int piece = 0; piece < 2; ++piece) {
    replyHost.tap(ui::testing::button("Next piece"));
    ASSERT_TRUE(testsupport::live::drawAgainAndWait(replyShown));
  }
  ASSERT_EQ(inserted.size(), 2u);
  EXPECT_EQ(inserted[0].position, 5);
  EXPECT_EQ(inserted[0].text, ", how");
  EXPECT_EQ(inserted[1].position, 10);
  EXPECT_EQ(inserted[1].text, " can I help?");
  // The same object reads the whole text.
  gchar* text = atk_text_get_text(ATK_TEXT(label), 0, -1);
  EXPECT_STREQ(text, "Hello, how can I help?");
  g_free(text);
  // The accessible name follows the growing text too, not only its text interface.
  EXPECT_STREQ(atk_object_get_name(label), "Hello, how can I help?");
  g_signal_handler_disconnect(label, handler);
  // Balances the reference taken after the lookup.
  g_object_unref(label);
}

// Records each caret offset the field announces, in order.
void noteCaretMove(AtkObject*, gint offset, gpointer data) {
  static_cast<std::vector<int>*>(data)->push_back(offset);
}

TEST_F(LiveWindowAccessibility, AFieldsCaretAndSelectionAreReadAsThePersonMovesThem) {
  auto tree = readTree();
  const Read* key = find(tree, ATSPI_ROLE_ENTRY, "OpenAI API Key:");
  ASSERT_NE(key, nullptr) << describe(tree);
  const auto keyObject = key->object;
  // The same field is held twice: by bus object for reading caret and selection, and as an ATK
  // object for its caret signal.
  AtkObject* field =
      findAccessible(gtk_widget_get_accessible(presenter->widget()), ATK_ROLE_ENTRY, "OpenAI API Key:");
  ASSERT_NE(field, nullptr);
  g_object_ref(field);
  std::vector<int> moves;
  const auto handler = g_signal_connect(field, "text-caret-moved", G_CALLBACK(noteCaretMove), &moves);

  // Clicked into and typed in, then the caret moved two characters back and one more selected.
  ASSERT_TRUE(serveUntil([&] { return host->window().isKeyWindow(); }));
  const auto frame = host->frame(ui::testing::textField("OpenAI API Key:"));
  testsupport::live::clickIn(*presenter, {frame.midX(), frame.midY()});
  ASSERT_TRUE(serveUntil([&] { return host->hasFocus(ui::testing::textField("OpenAI API Key:")); }));
  // Typing "hello" leaves the caret at 5, and the two Left presses bring it to 3.
  for (unsigned long letter : {XK_h, XK_e, XK_l, XK_l, XK_o}) pressKey(letter);
  pressKey(XK_Left);
  pressKey(XK_Left);
  // Waits until the last announced caret move is 3. The failure message shows how many moves came
  // and what the field holds.
  ASSERT_TRUE(serveUntil([&] {
    return testsupport::live::drawAgainAndWait(*presenter) && !moves.empty() && moves.back() == 3;
  })) << moves.size()
      << " caret moves; the field holds \""
      << host->find(ui::testing::textField("OpenAI API Key:")).primitive<detail::TextInputSpec>()->text.get()
      << "\"";
  auto caret = fromBus<std::int64_t>([&](AtspiBus& bus) { return bus.caretOffset(keyObject).value_or(-1); });
  EXPECT_EQ(caret, std::optional<std::int64_t>(3));
  auto selections =
      fromBus<std::int64_t>([&](AtspiBus& bus) { return bus.selectionCount(keyObject).value_or(-1); });
  // Plain Left presses select nothing, so the count is 0.
  EXPECT_EQ(selections, std::optional<std::int64_t>(0));

  // Shift with Left moves the caret from 3 to 2 and selects the one character between them.
  pressKey(XK_Left, HeldKey::shift);
  ASSERT_TRUE(
      serveUntil([&] { return testsupport::live::drawAgainAndWait(*presenter) && moves.back() == 2; }));
  selections =
      fromBus<std::int64_t>([&](AtspiBus& bus) { return bus.selectionCount(keyObject).value_or(-1); });
  EXPECT_EQ(selections, std::optional<std::int64_t>(1));
  auto selected = fromBus<std::pair<std::int64_t, std::int64_t>>([&](AtspiBus& bus) {
    // A failed read falls back to {-1, -1}, which cannot equal the expected range.
    const auto range = bus.selection(keyObject, 0).value_or(desktop::atspi::CharacterRange{-1, -1});
    return std::pair{range.start, range.end};
  });
  // The selection runs from 2 to 3, the second "l" of "hello".
  EXPECT_EQ(selected, (std::optional<std::pair<std::int64_t, std::int64_t>>({2, 3})));
  g_signal_handler_disconnect(field, handler);
  g_object_unref(field);
}

}  // namespace
