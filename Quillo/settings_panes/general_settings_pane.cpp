/*
 * Shows the General tab of the settings window: toggles, pickers and fields bound to stored
 * settings, plus a test of the API key. A test sends two background probes, one with the turbo
 * model and one with gpt4. Each probe asks fetchReply for a short reply and counts any answer
 * other than the failure text as success. Results come back on the main thread. A shared counter
 * lets only the newest test change the status dot and the GPT-4 flag, and that flag decides which
 * models the model picker offers. Flipping Always On Top or the full-app toggle applies the window
 * level or activation policy at once.
 */
#include "Quillo/settings_panes/general_settings_pane.h"

#include <atomic>
#include <cctype>
#include <exception>
#include <functional>
#include <utility>

#include "Quillo/app/main_window_rules.h"
#include "Quillo/chat_client/chat_gpt_api.h"
#include "Quillo/chat_model/settings_keys.h"
#include "Quillo/common/debounced_change.h"
#include "Quillo/settings_panes/picker_options.h"
#include "platform/appkit/application.h"
#include "platform/concurrency/task.h"
#include "platform/foundation/log.h"
#include "platform/ui/views.h"

namespace Quillo {

namespace {

// What fetchReply gives for any failed exchange.
constexpr const char* kFailureReply = "Something went wrong";

// Counts probes started but not finished. It is raised before each task starts and lowered on the
// main thread just before that probe's result is passed on.
std::atomic<std::size_t> probesInFlight{0};

}  // namespace

// Capitalises the first character and lowercases the rest; for example, a raw value "SMALL"
// becomes "Small". Each byte goes through unsigned char so toupper and tolower get a valid
// argument.
std::string textSizeLabel(FontSize size) {
  std::string label = rawValue(size);
  for (std::size_t i = 0; i < label.size(); ++i) {
    const auto c = static_cast<unsigned char>(label[i]);
    label[i] = static_cast<char>(i == 0 ? std::toupper(c) : std::tolower(c));
  }
  return label;
}

// Without GPT-4 access, only the two turbo models are offered.
std::vector<Model> offeredModels(bool hasGPT4Access) {
  if (hasGPT4Access) return selectableModels();
  return {Model::turbo, Model::turbo16k};
}

void updateWindowLevels(bool floatOnTop) { setMainAndSettingsWindowLevels(floatOnTop); }

// A regular policy shows the app as a normal application. The accessory policy also closes the
// main windows.
void updateActivationPolicy(bool showNormalApp) {
  auto& application = appkit::Application::shared();
  if (showNormalApp) {
    application.setActivationPolicy(appkit::ActivationPolicy::regular);
    return;
  }
  application.setActivationPolicy(appkit::ActivationPolicy::accessory);
  closeMainWindows();
}

GeneralSettings::GeneralSettings()
    : apiKey_(Keys::apiKey()),
      apiModel_(Keys::apiModel()),
      userChatColor_(Keys::userChatColor()),
      showTokenCount_(Keys::showTokenCount()),
      showNormalApp_(Keys::showNormalApp()),
      playSoundWhenReplied_(Keys::playSoundWhenReplied()),
      enableMarkdown_(Keys::enableMarkdown()),
      fontSize_(Keys::fontSize()) {}

ui::AnyView GeneralSettings::tabLabel() { return ui::Label("General", "gear"); }

std::size_t GeneralSettings::keyProbesInFlight() { return probesInFlight.load(); }

// The task reads the stored key when it runs, not when it is queued. Any exception in the request,
// or in reading the finished value, is logged and reported as false, so onResult is called for
// every probe.
void GeneralSettings::probe(Model model, std::function<void(bool)> onResult) {
  ++probesInFlight;
  concurrency::Task<bool> task([model] {
    try {
      ChatGPTAPI api(Defaults::get(Keys::apiKey()));
      return api.fetchReply("test", model, "Reply short", 0.5) != kFailureReply;
    } catch (const std::exception& error) {
      foundation::log(error.what());
      return false;
    }
  });
  task.onFinishOnMain([onResult = std::move(onResult)](const concurrency::Task<bool>& finished) {
    --probesInFlight;
    bool answered = false;
    try {
      answered = finished.value();
    } catch (const std::exception& error) {
      foundation::log(error.what());
    }
    onResult(answered);
  });
}

// Yellow marks a test in progress, and either probe answering turns the dot green. If neither
// answers, it stays yellow. Only the gpt4 probe sets the GPT-4 flag, which is cleared first so a
// new key must earn it again.
void GeneralSettings::testAPIKey() const {
  testColor_.set(ui::Color::yellow());
  testGPT4_.set(false);
  // The callbacks capture copies of the state handles, not this view.
  auto testColor = testColor_;
  auto testGPT4 = testGPT4_;
  // The counter is shared, so each test takes the next number. Callbacks whose number is no longer
  // the latest do nothing. For example, when test 3 starts while test 2 is still out, test 2's
  // results see 3 and return.
  const auto latest = *latestTest_;
  const auto thisTest = ++*latest;
  probe(Model::turbo, [testColor, latest, thisTest](bool answered) {
    if (*latest != thisTest) return;
    if (answered) testColor.set(ui::Color::green());
  });
  probe(Model::gpt4, [testColor, testGPT4, latest, thisTest](bool answered) {
    if (*latest != thisTest) return;
    testGPT4.set(answered);
    if (answered) testColor.set(ui::Color::green());
  });
}

void GeneralSettings::apiKeyDidChange(const std::string&) const { testAPIKey(); }

void GeneralSettings::resetBubbleColor() const { userChatColor_.set(ui::Color::teal()); }

ui::AnyView GeneralSettings::body() const {
  using namespace ui;
  const auto self = *this;

  // Picker entries pair each font size with its capitalised label.
  std::vector<std::pair<FontSize, std::string>> sizes;
  for (FontSize size : allFontSizes) sizes.emplace_back(size, textSizeLabel(size));

  auto badge = Text("GPT-4")
                   .font(Font::caption())
                   .foregroundStyle(Color::secondary())
                   .padding(2)
                   .padding(Edges::horizontal, 2)
                   .overlay(RoundedRectangle(5, CornerStyle::continuous).stroke(Color::secondary(), 1))
                   .help("Your API key allows access to GPT-4");
  auto dot = Circle()
                 .fill(*testColor_)
                 .frame(8, 8)
                 .shadow(testColor_->opacity(0.6), 5, 0, 0)
                 .padding(Edges::leading, 6)
                 .padding(Edges::top, 2)
                 .accessibilityIdentifier("apiKeyTestStatus");
  // The test also runs whenever the row appears, so opening the tab checks the stored key.
  auto keyTestRow =
      HStack(Spacer(), conditional(*testGPT4_, badge),
             Button([self] { self.testAPIKey(); }, Text("Test API Key")).help("Test your API key"), dot)
          .onAppear([self] { self.testAPIKey(); });

  // The key field calls apiKeyDidChange only after edits settle for 0.2, which retests the key.
  // The model picker's options are rebuilt from the current GPT-4 flag each time the body is
  // evaluated.
  auto form = Form({
      Group(Toggle("Show Tokens per message", showTokenCount_.binding()),
            Toggle("Play sound when reply arrives in background", playSoundWhenReplied_.binding()),
            Toggle("Show Markdown & Code Syntax", enableMarkdown_.binding()),
            Picker<FontSize>("Text Size", fontSize_.binding(), verbatimOptions(sizes))),
      Toggle("Always On Top", floatOnTop_.binding())
          .onChange<bool>(*floatOnTop_, [](const bool& value) { updateWindowLevels(value); }),
      Divider(),
      onDebouncedChange<std::string>(TextField("OpenAI API Key:", apiKey_.binding()), *apiKey_, 0.2,
                                     [self](const std::string& key) { self.apiKeyDidChange(key); }),
      keyTestRow,
      Picker<Model>("API Model:", apiModel_.binding(), modelOptions(offeredModels(*testGPT4_)))
          .frame(200, std::nullopt),
      Toggle("Show Full App & Task Bar Icon", showNormalApp_.binding())
          .onChange<bool>(*showNormalApp_, [](const bool& value) { updateActivationPolicy(value); }),
      ColorPicker("Your Bubble Color:", userChatColor_.binding(), true),
      Button("Reset color", [self] { self.resetBubbleColor(); }).buttonStyle(ButtonStyle::plain),
  });
  return VStack(form);
}

}  // namespace Quillo
