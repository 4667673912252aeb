// The settings panes as they are drawn with real font metrics: every picker shows its whole title and its
// whole choice, the Menu Bar pane's icon segments show their pictures, and a form's text field keeps its
// title as a label once it is filled in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Quillo/app/app_state.h"
#include "Quillo/chat_model/settings_keys.h"
#include "Quillo/settings_panes/settings_view.h"
#include "platform/appkit/controls.h"
#include "platform/render/pango_text_measurer.h"
#include "platform/render/renderer.h"
#include "platform/ui/inspector.h"
#include "platform/ui/layout/layout_pass.h"
#include "platform/ui/views.h"
#include "platform/ui/window_host.h"
#include "settings_store/key.h"
#include "tests/Quillo/settings_panes/settings_panes_environment.h"

namespace {

using namespace settingspanestest;
using ui::testing::WindowHost;
namespace q = ui::testing;

using SettingsLayout = SettingsPaneTest;

const char* const kTabs[] = {"General", "Web",    "Menu Bar", "Global",   "Inline",
                             "Sidebar", "Prompts", "About",   "Advanced", "Donate"};

// The settings window's content with real font metrics, in a window with room for the tallest pane.
std::unique_ptr<WindowHost> settingsWindow(const std::shared_ptr<Quillo::AppState>& appState) {
  return std::make_unique<WindowHost>(ui::AnyView(Quillo::SettingsView()).environmentObject(appState),
                                      ui::Size{560, 900}, std::make_shared<render::PangoTextMeasurer>());
}

double widthOf(const std::string& text, const q::ViewRef& view) {
  return render::PangoTextMeasurer().measure(text, view.font(), std::nullopt).width;
}

// Whether some pixel of the area (in points, drawn at one pixel a point) is clearly darker than the pane's
// light grey ground: something is written there (dimmed writing too).
bool showsWritingIn(const render::Canvas& canvas, const ui::Rect& area) {
  for (int y = static_cast<int>(area.minY()); y < static_cast<int>(area.maxY()); ++y) {
    for (int x = static_cast<int>(area.minX()); x < static_cast<int>(area.maxX()); ++x) {
      const std::uint32_t argb = canvas.pixel(x, y);
      const int green = static_cast<int>((argb >> 8) & 0xff);
      if (green < 180) return true;
    }
  }
  return false;
}

TEST_F(SettingsLayout, NoPickerCutsItsTitleOrItsChoiceOnAnyTab) {
  auto appState = Quillo::AppState::make();
  auto host = settingsWindow(appState);
  waitForKeyProbes(*host);
  std::size_t pickers = 0;
  for (const char* tab : kTabs) {
    SCOPED_TRACE(tab);
    host->click(q::text(tab));
    waitForKeyProbes(*host);
    for (const auto& picker : host->findAll(q::type("Picker"))) {
      const auto* spec = picker.primitive<ui::detail::PickerSpec>();
      SCOPED_TRACE(spec->title);
      ++pickers;
      const auto frame = host->frame(picker);
      const auto control = *host->hostingView().layout().controlFrame(picker.node());
      // The renderer cuts the title short only where it needs more room than layout left it.
      EXPECT_GE(control.minX() - ui::defaultSpacing - frame.minX() + 0.5, widthOf(spec->title, picker));
      if (picker.environment().get<ui::PickerStyleKey>() == ui::PickerStyle::segmented) continue;
      double widest = 0;
      for (const auto& title : spec->optionTitles) widest = std::max(widest, widthOf(title, picker));
      EXPECT_GE(control.width() - ui::popUpChrome + 0.5, widest);
    }
  }
  EXPECT_EQ(pickers, 9u);
}

// Every control of a tab where it is drawn and takes clicks: its platform view's frame, in the window.
std::vector<std::pair<std::string, ui::Rect>> controlsOf(WindowHost& host) {
  std::vector<std::pair<std::string, ui::Rect>> controls;
  for (const char* kind : {"Button", "Toggle", "Picker", "TextField", "SecureField", "ColorPicker", "Menu"}) {
    for (const auto& control : host.findAll(q::type(kind))) {
      const auto view = host.platformView(control);
      if (!view || view->isHiddenOrHasHiddenAncestor()) continue;
      controls.emplace_back(control.typeName() + " " + control.text(),
                            view->convertRectToView(view->bounds(), nullptr));
    }
  }
  return controls;
}

// What is drawn of a control is where it takes clicks, so controls keep apart: on no tab does one cover
// another, and none starts left of the tab's box (a button's bezel used to reach out of its frame).
TEST_F(SettingsLayout, NoControlOnAnyTabCoversAnotherOrReachesLeftOfThePane) {
  auto appState = Quillo::AppState::make();
  auto host = settingsWindow(appState);
  waitForKeyProbes(*host);
  for (const char* tab : kTabs) {
    SCOPED_TRACE(tab);
    host->click(q::text(tab));
    waitForKeyProbes(*host);
    const auto box = host->frame(q::type("TabView"));
    const auto controls = controlsOf(*host);
    for (std::size_t i = 0; i < controls.size(); ++i) {
      SCOPED_TRACE(controls[i].first);
      EXPECT_GE(controls[i].second.minX(), box.minX() + ui::tabContentMargins.leading);
      for (std::size_t j = i + 1; j < controls.size(); ++j) {
        EXPECT_FALSE(controls[i].second.intersects(controls[j].second)) << "covers " << controls[j].first;
      }
    }
  }
  // The Inline pane's button stands in its form's column, not left of it.
  host->click(q::text("Inline"));
  EXPECT_GE(host->frame(q::button("Grant Accessibility Privileges")).minX(),
            host->frame(q::toggle("Enable Quillo Inline")).minX());
}

TEST_F(SettingsLayout, TheMenuBarPanesIconSegmentsShowTheirPictures) {
  auto appState = Quillo::AppState::make();
  auto host = settingsWindow(appState);
  waitForKeyProbes(*host);
  host->click(q::text("Menu Bar"));
  const auto picker = host->find(q::picker("Menu Bar Icon:"));
  const auto control = *host->hostingView().layout().controlFrame(picker.node());
  const auto images = picker.findAll(q::type("Image"));
  ASSERT_EQ(images.size(), 3u);
  double previous = control.minX();
  for (const auto& image : images) {
    SCOPED_TRACE(image.primitive<ui::detail::ImageSpec>()->name);
    const auto frame = host->frame(image);
    // The pictures are 18 points square, with their margin of 2 inside their segments, in order.
    EXPECT_EQ(frame.size, (ui::Size{18, 18}));
    EXPECT_GE(frame.minX(), previous);
    EXPECT_GE(frame.minY(), control.minY());
    EXPECT_LE(frame.maxY(), control.maxY());
    previous = frame.maxX();
  }
  EXPECT_LE(previous, control.maxX());
  // Choosing a picture's segment stores its name.
  host->select(picker, "menubar3");
  EXPECT_EQ(Defaults::get(Quillo::Keys::menubarIconName()), "menubar3");
}

TEST_F(SettingsLayout, AFilledFieldStillShowsItsTitleAsALabelBeforeIt) {
  Defaults::set(Quillo::Keys::apiKey(), std::string("sk-filled-in"));
  Defaults::set(Quillo::Keys::maxLengthForSpeaking(), std::int64_t{250});
  auto appState = Quillo::AppState::make();
  auto host = settingsWindow(appState);
  waitForKeyProbes(*host);
  struct Case {
    const char* tab;
    const char* title;
  };
  for (const Case& c : {Case{"General", "OpenAI API Key:"}, Case{"Global", "Max Characters to speak"},
                        Case{"Advanced", "Custom Azure Endpoint:"}}) {
    SCOPED_TRACE(c.title);
    host->click(q::text(c.tab));
    waitForKeyProbes(*host);
    const auto field = host->find(q::textField(c.title));
    auto shown = std::dynamic_pointer_cast<appkit::TextField>(host->platformView(field));
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->stringValue().empty());
    EXPECT_EQ(shown->placeholderString(), "");
    // The label stands before the field, with room for the whole title, and is drawn there.
    const auto frame = host->frame(field);
    const auto control = host->hostingView().layout().controlFrame(field.node());
    ASSERT_TRUE(control.has_value());
    const ui::Rect label(frame.minX(), frame.minY(), control->minX() - ui::defaultSpacing - frame.minX(),
                         frame.height());
    EXPECT_GE(label.width() + 0.5, widthOf(c.title, field));
    EXPECT_TRUE(showsWritingIn(render::Renderer().draw(host->window()), label));
  }
}

}  // namespace
