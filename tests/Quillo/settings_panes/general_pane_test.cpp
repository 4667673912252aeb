// The General pane as a person uses it: switches, the text size, the API key with its test, the model
// list the test unlocks, the window level, the application mode and the bubble colour.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Quillo/chat_model/settings_keys.h"
#include "Quillo/settings_panes/general_settings_pane.h"
#include "platform/appkit/application.h"
#include "platform/appkit/color_panel.h"
#include "platform/appkit/controls.h"
#include "platform/ui/accessibility_tree.h"
#include "platform/ui/app_storage.h"
#include "platform/ui/inspector.h"
#include "platform/ui/views.h"
#include "platform/ui/window_host.h"
#include "tests/Quillo/settings_panes/settings_panes_environment.h"

namespace {

using namespace settingspanestest;
using ui::testing::Host;
using ui::testing::WindowHost;
namespace q = ui::testing;

using GeneralPane = SettingsPaneTest;

// The fill of the Circle that host.find reaches, which is the API key status dot. The tests below
// expect green once a probe for the stored key has answered, and yellow otherwise.
ui::Color dotColor(Host& host) {
  return *host.find(q::type("Circle")).primitive<ui::detail::ShapeSpec>()->fill;
}

// The model picker's titles when the key has not been shown to reach GPT-4.
const std::vector<std::string> kShortModelList = {"GPT-3.5-turbo", "GPT-3.5 16k"};
// The titles offered once a probe finds GPT-4 access.
const std::vector<std::string> kLongModelList = {
    "GPT-3.5-turbo", "GPT-3.5-turbo-1106", "GPT-3.5 16k", "GPT-4", "GPT-4 Turbo", "GPT-4 (0125 Preview)"};

// A 100x100 titled window brought to the front. The window-level and activation tests tell the
// pane's target windows apart from the others only by these titles.
std::shared_ptr<appkit::StyledWindow> shownWindow(const std::string& title) {
  auto window = std::make_shared<appkit::StyledWindow>(
      foundation::Rect(0, 0, 100, 100), appkit::StyledWindow::StyleMask::titled,
      appkit::StyledWindow::BackingStoreType::buffered, false);
  window->setTitle(title);
  window->orderFront();
  return window;
}

// A fresh install shows every switch off except the full app icon, text size Small, model
// GPT-3.5-turbo and an empty key.
TEST_F(GeneralPane, AFreshInstallationShowsTheDefaults) {
  WindowHost host{Quillo::GeneralSettings()};
  // The pane starts its key probes as soon as it is shown, so they are allowed to finish before
  // anything is inspected.
  waitForKeyProbes(host);
  for (const char* label : {"Show Tokens per message", "Play sound when reply arrives in background",
                            "Show Markdown & Code Syntax", "Always On Top"}) {
    SCOPED_TRACE(label);
    EXPECT_FALSE(host.find(q::toggle(label)).primitive<ui::detail::ToggleSpec>()->isOn.get());
  }
  EXPECT_TRUE(
      host.find(q::toggle("Show Full App & Task Bar Icon")).primitive<ui::detail::ToggleSpec>()->isOn.get());
  auto textSize = host.find(q::picker("Text Size"));
  EXPECT_EQ(optionTitles(textSize), (std::vector<std::string>{"Small", "Medium", "Large", "Xlarge"}));
  EXPECT_EQ(selectedTitle(textSize), "Small");
  EXPECT_EQ(selectedTitle(host.find(q::picker("API Model:"))), "GPT-3.5-turbo");
  EXPECT_EQ(host.find(q::textField("OpenAI API Key:")).primitive<ui::detail::TextInputSpec>()->text.get(),
            "");
}

// Each control writes its setting during the tap itself, with no settling. Each expected value is
// the opposite of the default: the first three switches start off and the full app icon starts on.
TEST_F(GeneralPane, SwitchesAndTheTextSizeWriteTheirSettingsAtOnce) {
  WindowHost host{Quillo::GeneralSettings()};
  waitForKeyProbes(host);
  struct Case {
    const char* label;
    const Defaults::Key<bool>& key;
    bool expected;
  };
  const Case cases[] = {
      {"Show Tokens per message", Quillo::Keys::showTokenCount(), true},
      {"Play sound when reply arrives in background", Quillo::Keys::playSoundWhenReplied(), true},
      {"Show Markdown & Code Syntax", Quillo::Keys::enableMarkdown(), true},
      {"Show Full App & Task Bar Icon", Quillo::Keys::showNormalApp(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    host.tap(q::toggle(c.label));
    EXPECT_EQ(Defaults::get(c.key), c.expected);
  }
  host.select(host.find(q::picker("Text Size")), "Xlarge");
  EXPECT_EQ(Defaults::get(Quillo::Keys::fontSize()), Quillo::FontSize::xLarge);
  host.tap(q::toggle("Always On Top"));
  // Always On Top is kept under the plain storage key "floatOnTop", default false, rather than
  // through Quillo::Keys.
  EXPECT_EQ(ui::AppStorage<bool>("floatOnTop", false).get(), true);
}

// Only gpt-3.5-turbo answers here, so the dot turns green while the GPT-4 badge stays absent and
// the list stays short.
TEST_F(GeneralPane, TheKeyTestRunsWhenThePaneIsShownAndTurnsTheDotGreenWhenGPT35Answers) {
  answerModels({"gpt-3.5-turbo"});
  Defaults::set(Quillo::Keys::apiKey(), std::string("sk-user-key"));
  WindowHost host{Quillo::GeneralSettings()};
  waitForKeyProbes(host);
  EXPECT_EQ(dotColor(host), ui::Color::green());
  EXPECT_FALSE(host.exists(q::text("GPT-4")));
  EXPECT_EQ(optionTitles(host.find(q::picker("API Model:"))), kShortModelList);
}

// An answer for gpt-4 adds the badge, with its help text, and lengthens the model list.
TEST_F(GeneralPane, AKeyWithGPT4AccessShowsTheBadgeAndOffersEveryModelButTheOldSnapshot) {
  answerModels({"gpt-3.5-turbo", "gpt-4"});
  Defaults::set(Quillo::Keys::apiKey(), std::string("sk-user-key"));
  WindowHost host{Quillo::GeneralSettings()};
  waitForKeyProbes(host);
  EXPECT_EQ(dotColor(host), ui::Color::green());
  auto badge = host.find(q::text("GPT-4"));
  EXPECT_EQ(badge.help(), "Your API key allows access to GPT-4");
  EXPECT_EQ(optionTitles(host.find(q::picker("API Model:"))), kLongModelList);
}

// With no answers, the dot stays yellow. Two requests are still sent (one probe per model), even
// though the stored key is empty.
TEST_F(GeneralPane, AKeyThatNothingAnswersLeavesTheDotYellowAndTheListShort) {
  WindowHost host{Quillo::GeneralSettings()};
  waitForKeyProbes(host);
  EXPECT_EQ(dotColor(host), ui::Color::yellow());
  EXPECT_FALSE(host.exists(q::text("GPT-4")));
  EXPECT_EQ(optionTitles(host.find(q::picker("API Model:"))), kShortModelList);
  EXPECT_EQ(service_->requests().size(), 2u);
}

// The second keystroke at 0.1 s restarts the quiet period. At 0.19 s after it, no probe has been
// sent, yet the key is already stored as "sk-typed". The next 0.01 s completes the 0.2 s and both
// probes go out.
TEST_F(GeneralPane, TypingAKeyTestsItOnceAfterAQuietFifthOfASecondWithTheTypedKey) {
  answerModels({"gpt-3.5-turbo", "gpt-4"});
  WindowHost host{Quillo::GeneralSettings()};
  waitForKeyProbes(host);
  const auto before = service_->requests().size();
  auto field = host.find(q::textField("OpenAI API Key:"));
  host.type(field, "sk-");
  host.advance(0.1);
  host.type(host.find(q::textField("OpenAI API Key:")), "typed");
  host.advance(0.19);
  EXPECT_EQ(service_->requests().size(), before);
  EXPECT_EQ(Defaults::get(Quillo::Keys::apiKey()), "sk-typed");
  host.advance(0.01);
  waitForKeyProbes(host);
  auto received = receivedKeysAndModels();
  ASSERT_EQ(received.size(), before + 2);
  // With the custom endpoint on, each probe carries the user's own key in "api-key".
  EXPECT_EQ(received[before].first, "sk-typed");
  EXPECT_EQ(received[before + 1].first, "sk-typed");
  EXPECT_EQ(dotColor(host), ui::Color::green());
  EXPECT_TRUE(host.exists(q::text("GPT-4")));
}

// The old key's replies are held until both of its probes have been sent. The new key is then
// stored, and the dot stays yellow while they wait. Once released, those replies still leave the
// dot yellow with no badge, since they answer "sk-old".
TEST_F(GeneralPane, ALateAnswerForAnEarlierKeyDoesNotVouchForTheKeyNowStored) {
  Defaults::set(Quillo::Keys::apiKey(), std::string("sk-old"));
  auto gate = holdRepliesFor("sk-old");
  WindowHost host{Quillo::GeneralSettings()};
  ASSERT_TRUE(service_->waitForRequests(2));
  host.setText(host.find(q::textField("OpenAI API Key:")), "sk-new");
  // 0.2 s is the quiet period after an edit, so the new key's probes start here.
  host.advance(0.2);
  ASSERT_TRUE(host.runUntil([] { return Quillo::GeneralSettings::keyProbesInFlight() == 2; }));
  EXPECT_EQ(dotColor(host), ui::Color::yellow());
  gate->open();
  waitForKeyProbes(host);
  EXPECT_EQ(dotColor(host), ui::Color::yellow());
  EXPECT_FALSE(host.exists(q::text("GPT-4")));
}

// answerModels is set only after the probes from showing the pane have finished, so those first
// two go unanswered and only the pressed test's pair (entries 2 and 3) finds gpt-4.
TEST_F(GeneralPane, PressingTestAPIKeyStartsTwoProbesForGPT35AndGPT4) {
  WindowHost host{Quillo::GeneralSettings()};
  waitForKeyProbes(host);
  answerModels({"gpt-4"});
  host.tap(q::button("Test API Key"));
  waitForKeyProbes(host);
  auto received = receivedKeysAndModels();
  ASSERT_EQ(received.size(), 4u);
  std::vector<std::string> models{received[2].second, received[3].second};
  // The pair is sorted before comparing, so the test does not depend on which probe arrives first.
  std::sort(models.begin(), models.end());
  EXPECT_EQ(models, (std::vector<std::string>{"gpt-3.5-turbo", "gpt-4"}));
  EXPECT_EQ(dotColor(host), ui::Color::green());
  EXPECT_EQ(host.find(q::button("Test API Key")).help(), "Test your API key");
}

// A stored GPT-4 that is missing from the short list leaves the picker with no selection, but the
// setting is not overwritten. Choosing an entry later writes normally.
TEST_F(GeneralPane, AStoredModelOutsideTheShortListStaysStoredAndShowsNoSelection) {
  Defaults::set(Quillo::Keys::apiModel(), Quillo::Model::gpt4);
  WindowHost host{Quillo::GeneralSettings()};
  waitForKeyProbes(host);
  EXPECT_EQ(selectedTitle(host.find(q::picker("API Model:"))), "");
  EXPECT_EQ(Defaults::get(Quillo::Keys::apiModel()), Quillo::Model::gpt4);
  host.select(host.find(q::picker("API Model:")), "GPT-3.5 16k");
  EXPECT_EQ(Defaults::get(Quillo::Keys::apiModel()), Quillo::Model::turbo16k);
}

// Only windows titled "Quillo" and "Quillo Settings" become floating, while "Quillo Global" keeps
// the normal level. Turning the switch off returns both to normal.
TEST_F(GeneralPane, AlwaysOnTopFloatsOnlyTheMainAndSettingsWindows) {
  auto main = shownWindow("Quillo");
  auto settings = shownWindow("Quillo Settings");
  auto global = shownWindow("Quillo Global");
  WindowHost host{Quillo::GeneralSettings()};
  waitForKeyProbes(host);
  host.tap(q::toggle("Always On Top"));
  EXPECT_EQ(main->level(), appkit::StyledWindow::Level::floating);
  EXPECT_EQ(settings->level(), appkit::StyledWindow::Level::floating);
  EXPECT_EQ(global->level(), appkit::StyledWindow::Level::normal);
  host.tap(q::toggle("Always On Top"));
  EXPECT_EQ(main->level(), appkit::StyledWindow::Level::normal);
  EXPECT_EQ(settings->level(), appkit::StyledWindow::Level::normal);
}

// Turning off the full app icon switches to the accessory policy and closes only the main window.
// Turning it back on restores the regular policy without reopening it, so a single window is
// listed.
TEST_F(GeneralPane, MenuBarOnlyModeClosesTheMainWindowAndComingBackOpensNone) {
  auto main = shownWindow("Quillo");
  auto settings = shownWindow("Quillo Settings");
  auto& application = appkit::Application::shared();
  WindowHost host{Quillo::GeneralSettings()};
  waitForKeyProbes(host);
  host.tap(q::toggle("Show Full App & Task Bar Icon"));
  EXPECT_EQ(application.activationPolicy(), appkit::ActivationPolicy::accessory);
  EXPECT_TRUE(main->isClosed());
  EXPECT_FALSE(settings->isClosed());
  host.tap(q::toggle("Show Full App & Task Bar Icon"));
  EXPECT_EQ(application.activationPolicy(), appkit::ActivationPolicy::regular);
  EXPECT_EQ(application.windows().size(), 1u);
}

// Reset writes teal whatever colour was stored before.
TEST_F(GeneralPane, ResetColorPutsTheUsersBubbleBackToTeal) {
  Defaults::set(Quillo::Keys::userChatColor(), ui::Color::purple());
  WindowHost host{Quillo::GeneralSettings()};
  waitForKeyProbes(host);
  host.tap(q::button("Reset color"));
  EXPECT_EQ(Defaults::get(Quillo::Keys::userChatColor()), ui::Color::teal());
}

// The shared panel is closed first so that no state is carried over. The 500x700 host leaves room
// for the label and the well on one row.
TEST_F(GeneralPane, TheBubbleColourIsChosenInTheColourPanelThroughItsWell) {
  auto panel = appkit::ColorPanel::shared();
  panel->close();
  WindowHost host{Quillo::GeneralSettings(), {500, 700}};
  waitForKeyProbes(host);
  const auto picker = host.find(q::type("ColorPicker"));
  EXPECT_EQ(picker.text(), "Your Bubble Color:");
  const auto well = std::dynamic_pointer_cast<appkit::ColorWell>(host.platformView(picker));
  ASSERT_NE(well, nullptr);
  // The well follows its label on the row, showing the stored colour (teal until the user picks one).
  const auto wellFrame = well->convertRectToView(well->bounds(), nullptr);
  EXPECT_GT(wellFrame.minX(), host.frame(q::text("Your Bubble Color:")).maxX());
  // The well's components are compared with teal as resolved for the light scheme.
  const auto teal = ui::Color::teal().resolved(ui::ColorScheme::light);
  EXPECT_EQ(well->color(), (appkit::ColorWell::Components{teal.red, teal.green, teal.blue, teal.opacity}));

  // The click opens the desktop's colour chooser on the well's colour, with opacity; the person picks there.
  host.click(ui::Point{wellFrame.midX(), wellFrame.midY()});
  auto& chooser = host.desktop().colorChooser();
  ASSERT_TRUE(chooser.isShown());
  // The chooser is opened titled "Colors", starting on the well's colour, with its opacity flag
  // set to true.
  EXPECT_EQ(chooser.shownRequests().back(),
            (desktop::ColorChooserRequest{"Colors", {teal.red, teal.green, teal.blue, teal.opacity}, true}));
  // Each pick returns true while the chooser is attached and, once settled, is stored straight
  // away; the second pick replaces the first.
  EXPECT_TRUE(chooser.pick({0.5, 0.25, 1, 0.75}));
  host.settle();
  EXPECT_EQ(Defaults::get(Quillo::Keys::userChatColor()), ui::Color(0.5, 0.25, 1, 0.75));
  EXPECT_TRUE(chooser.pick({0, 0.5, 0, 1}));
  host.settle();
  EXPECT_EQ(Defaults::get(Quillo::Keys::userChatColor()), ui::Color(0, 0.5, 0, 1));
  // Closed by the person, the chooser leaves the well: a colour picked later goes nowhere.
  EXPECT_TRUE(chooser.closeAsPerson());
  EXPECT_FALSE(panel->isVisible());
  EXPECT_FALSE(well->isActive());
  EXPECT_FALSE(chooser.pick({1, 0, 0, 1}));
  EXPECT_EQ(Defaults::get(Quillo::Keys::userChatColor()), ui::Color(0, 0.5, 0, 1));

  // Reset updates the setting and also the well's shown colour.
  host.tap(q::button("Reset color"));
  EXPECT_EQ(Defaults::get(Quillo::Keys::userChatColor()), ui::Color::teal());
  EXPECT_EQ(well->color(), (appkit::ColorWell::Components{teal.red, teal.green, teal.blue, teal.opacity}));
}

// Only the first letter is upper case in the label, so xLarge reads "Xlarge", not "XLarge".
TEST(TextSizeLabel, CapitalisesTheRawValue) {
  EXPECT_EQ(Quillo::textSizeLabel(Quillo::FontSize::small), "Small");
  EXPECT_EQ(Quillo::textSizeLabel(Quillo::FontSize::xLarge), "Xlarge");
}

// The accessibility tree is built from the window's content under the name "General". Switches
// show as check boxes, text size as a combo box whose only action is open, the key as an editable
// field, and the test button's description as its help text.
TEST_F(GeneralPane, AssistiveTechnologyReadsAndUsesItsControls) {
  using Role = ui::AccessibilityRole;
  WindowHost host{Quillo::GeneralSettings()};
  waitForKeyProbes(host);
  auto& content = *host.window().contentView();
  auto tree = ui::accessibilityTree(content, "General");
  for (const char* name : {"Show Tokens per message", "Play sound when reply arrives in background",
                           "Show Markdown & Code Syntax", "Always On Top"}) {
    SCOPED_TRACE(name);
    auto* toggle = tree.find(Role::checkBox, name);
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(toggle->states.isChecked);
    EXPECT_TRUE(toggle->states.isEnabled);
  }
  ASSERT_NE(tree.find(Role::checkBox, "Show Full App & Task Bar Icon"), nullptr);
  EXPECT_TRUE(tree.find(Role::checkBox, "Show Full App & Task Bar Icon")->states.isChecked);
  auto* textSize = tree.find(Role::comboBox, "Text Size");
  ASSERT_NE(textSize, nullptr);
  EXPECT_EQ(textSize->text, "Small");
  EXPECT_EQ(textSize->actions, std::vector<ui::AccessibilityAction>{ui::AccessibilityAction::open});
  auto* key = tree.find(Role::textField, "OpenAI API Key:");
  ASSERT_NE(key, nullptr);
  EXPECT_TRUE(key->states.isEditable);
  auto* test = tree.find(Role::pushButton, "Test API Key");
  ASSERT_NE(test, nullptr);
  EXPECT_EQ(test->description, "Test your API key");
  EXPECT_NE(tree.find(Role::colorChooser, "Your Bubble Color:"), nullptr);
  EXPECT_NE(tree.find(Role::pushButton, "Reset color"), nullptr);

  // The key typed through the editable text is stored, and pressing the test button probes with it.
  ASSERT_TRUE(ui::setAccessibleText(content, key->identity, "sk-read-aloud"));
  host.advance(1);
  waitForKeyProbes(host);
  EXPECT_EQ(Defaults::get(Quillo::Keys::apiKey()), "sk-read-aloud");
  const auto before = receivedKeysAndModels().size();
  // The tree is read afresh after the edit, and the test button is looked up in that new tree
  // rather than the earlier one.
  tree = ui::accessibilityTree(content, "General");
  ASSERT_TRUE(ui::performAccessibilityAction(content, tree.find(Role::pushButton, "Test API Key")->identity,
                                             ui::AccessibilityAction::press));
  waitForKeyProbes(host);
  const auto received = receivedKeysAndModels();
  ASSERT_EQ(received.size(), before + 2);
  // The latest probe carries the key entered through accessibility.
  EXPECT_EQ(received.back().first, "sk-read-aloud");
}

}  // namespace
