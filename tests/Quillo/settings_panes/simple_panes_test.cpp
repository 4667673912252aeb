// The Advanced, Prompts and Web panes as a person uses them.
#include <gtest/gtest.h>

#include <string>

#include "Quillo/chat_model/settings_keys.h"
#include "Quillo/settings_panes/advanced_settings_pane.h"
#include "Quillo/settings_panes/prompt_settings_pane.h"
#include "Quillo/settings_panes/web_settings_pane.h"
#include "platform/appkit/key_codes.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/inspector.h"
#include "platform/ui/views.h"
#include "platform/ui/window_host.h"
#include "tests/Quillo/settings_panes/settings_panes_environment.h"

namespace {
namespace QUILLO_UNITY_ID {

using namespace settingspanestest;
using ui::testing::Host;
using ui::testing::WindowHost;
namespace q = ui::testing;

using AdvancedPane = SettingsPaneTest;
using PromptsPane = SettingsPaneTest;
using WebPane = SettingsPaneTest;

// The same warning text as on the Global pane, shown while no key is stored.
const char* const kWarning = "⚠️ You need to add your OpenAI API key to use this feature.";

// Reads the value bound to the switch, that is, what is stored, not how the switch is drawn.
bool isOn(Host& host, const std::string& label) {
  return host.find(q::toggle(label)).primitive<ui::detail::ToggleSpec>()->isOn.get();
}

// Reads the bound text of a text input; it is used for both the endpoint field and the prompt
// editor.
std::string fieldText(const q::ViewRef& field) {
  return field.primitive<ui::detail::TextInputSpec>()->text.get();
}

// While the custom API is off, the endpoint field is disabled but still shows the stored address.
// A click gives it no focus, so the typed "/x" never reaches the store.
TEST_F(AdvancedPane, TheEndpointFieldIsGreyedOutWhileTheCustomAPIIsOffAndKeepsItsAddress) {
  Defaults::set(Quillo::Keys::useCustomAPI(), false);
  Defaults::set(Quillo::Keys::azureKey(), std::string("https://example.azure.test"));
  WindowHost host{Quillo::AdvancedSettings()};
  auto field = host.find(q::textField("Custom Azure Endpoint:"));
  EXPECT_FALSE(field.isEnabled());
  EXPECT_EQ(fieldText(field), "https://example.azure.test");
  // Greyed out: a click gives it no focus and typing reaches nothing.
  host.click(q::textField("Custom Azure Endpoint:"));
  EXPECT_EQ(host.firstResponder(), nullptr);
  host.typeText("/x");
  EXPECT_EQ(Defaults::get(Quillo::Keys::azureKey()), "https://example.azure.test");

  host.click(q::toggle("Use Custom API (Azure)"));
  EXPECT_TRUE(Defaults::get(Quillo::Keys::useCustomAPI()));
  EXPECT_TRUE(host.find(q::textField("Custom Azure Endpoint:")).isEnabled());
  host.click(q::textField("Custom Azure Endpoint:"));
  // 26 backspaces exactly clear the 26-character stored address.
  for (int i = 0; i < 26; ++i) host.press(appkit::KeyCode::deleteBackward);
  host.typeText("http://127.0.0.1:1");
  // Typing stores each change at once, with no Return or Tab needed.
  EXPECT_EQ(Defaults::get(Quillo::Keys::azureKey()), "http://127.0.0.1:1");
  host.tap(q::toggle("Use Custom API (Azure)"));
  // Switching the custom API off again keeps the address that was typed.
  EXPECT_EQ(Defaults::get(Quillo::Keys::azureKey()), "http://127.0.0.1:1");
}

TEST_F(AdvancedPane, AFieldInsideADisabledContainerStaysDisabled) {
  Defaults::set(Quillo::Keys::useCustomAPI(), true);
  // Disabling the surrounding container overrides the field being enabled because the custom API
  // is on.
  WindowHost host{ui::AnyView(Quillo::AdvancedSettings()).disabled(true)};
  EXPECT_FALSE(host.find(q::textField("Custom Azure Endpoint:")).isEnabled());
}

TEST_F(PromptsPane, ResetWritesTheTwoSentencePromptNotTheDefault) {
  WindowHost host{Quillo::PromptSettingsView()};
  auto editor = host.find(q::type("TextEditor"));
  // The editor starts with the 170-character default prompt.
  EXPECT_EQ(fieldText(editor), Quillo::Keys::defaultCustomSystemPrompt);
  EXPECT_EQ(fieldText(editor).size(), 170u);
  // Reset writes a different, 91-character prompt. It writes a real value under
  // "customSystemPrompt" in the standard user defaults rather than removing the key.
  host.tap(q::button("Reset to default"));
  EXPECT_EQ(Defaults::get(Quillo::Keys::customSystemPrompt()), Quillo::kResetSystemPrompt);
  EXPECT_EQ(std::string(Quillo::kResetSystemPrompt).size(), 91u);
  EXPECT_TRUE(foundation::UserDefaults::standard()->objectForKey("customSystemPrompt").has_value());
}

TEST_F(PromptsPane, EditingStoresEveryChangeAndAnEmptyPromptIsKept) {
  WindowHost host{Quillo::PromptSettingsView()};
  // Clearing the editor stores an empty prompt instead of falling back to the default.
  host.setText(host.find(q::type("TextEditor")), "");
  EXPECT_EQ(Defaults::get(Quillo::Keys::customSystemPrompt()), "");
  host.type(host.find(q::type("TextEditor")), "Be brief.");
  EXPECT_EQ(Defaults::get(Quillo::Keys::customSystemPrompt()), "Be brief.");
}

TEST_F(PromptsPane, TheWarningFollowsTheStoredKeyWhileThePaneIsOpen) {
  WindowHost host{Quillo::PromptSettingsView()};
  EXPECT_TRUE(host.exists(q::text(kWarning)));
  // Three blanks count as a key and hide the warning. An empty string brings the warning back.
  // Each change needs a settle to reach the view.
  Defaults::set(Quillo::Keys::apiKey(), std::string("   "));  // blanks count as a key
  host.settle();
  EXPECT_FALSE(host.exists(q::text(kWarning)));
  Defaults::set(Quillo::Keys::apiKey(), std::string());
  host.settle();
  EXPECT_TRUE(host.exists(q::text(kWarning)));
}

TEST_F(WebPane, BothSwitchesStartOffAndWriteWhereTheWebChatReadsThem) {
  // "Use Custom User Agent" is bound through AppStorage under "useCustomUserAgent" and is read
  // back straight from the standard user defaults as a bool. "Default to GPT-4" goes through its
  // Defaults key. Both start off on a fresh store.
  WindowHost host{Quillo::WebSettings(ui::AppStorage<bool>("useCustomUserAgent", false),
                                      Defaults::Default<bool>(Quillo::Keys::webDefaultToGPT4()))};
  EXPECT_FALSE(isOn(host, "Use Custom User Agent"));
  EXPECT_FALSE(isOn(host, "Default to GPT-4"));
  host.tap(q::toggle("Use Custom User Agent"));
  EXPECT_EQ(foundation::UserDefaults::standard()->objectForKey("useCustomUserAgent")->boolValue(), true);
  host.tap(q::toggle("Default to GPT-4"));
  EXPECT_TRUE(Defaults::get(Quillo::Keys::webDefaultToGPT4()));
  EXPECT_TRUE(
      host.exists(q::text("Automatically select GPT-4 from the model picker when the page loads. This "
                          "requires a ChatGPT Plus subscription")));
}

}  // namespace QUILLO_UNITY_ID
}  // namespace
