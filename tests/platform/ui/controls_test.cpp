// The view layer's controls in a hosted window, used through the window as a person does: buttons and
// check boxes, tab views, segmented pickers, colour pickers, search fields and number fields, enabled and
// disabled.
#include "platform/appkit/controls.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/color_panel.h"
#include "platform/appkit/key_codes.h"
#include "platform/appkit/search_field.h"
#include "platform/foundation/bundle.h"
#include "platform/ui/focus_state.h"
#include "platform/ui/layout/layout_pass.h"
#include "platform/ui/number_formatter.h"
#include "platform/ui/state.h"
#include "platform/ui/views.h"
#include "platform/ui/window_host.h"

namespace {

using namespace ui;
using ui::testing::button;
using ui::testing::text;
using ui::testing::textField;
using ui::testing::toggle;
using ui::testing::WindowHost;

// A button counting its clicks and a check box, both disabled by a switch of their own.
class Controls final : public View {
 public:
  // The closure holds its own copy of the State handle; a set through it changes what clicks_
  // reads, as the shown count proves.
  AnyView body() const override {
    auto clicks = clicks_;
    return VStack(Button("Count", [clicks] { clicks.set(*clicks + 1); }).disabled(*isOff_),
                  Toggle("Option", isOn_.binding()).disabled(*isOff_), Toggle("Off", isOff_.binding()),
                  Text::verbatim(std::to_string(*clicks_) + (*isOn_ ? " on" : " off")));
  }
  // isOff_ disables both Count and Option, while the Off toggle itself stays enabled so the test
  // can turn it back.
  State<int> clicks_{0};
  State<bool> isOn_{false};
  State<bool> isOff_{false};
};

// The first click pair gives "1 on"; once Off is on, the same clicks change nothing, so the text
// stays "1 on".
TEST(Controls, ClicksRunButtonsAndTurnCheckBoxesOverUnlessDisabled) {
  WindowHost host{Controls(), {300, 300}};
  host.click(button("Count"));
  host.click(toggle("Option"));
  EXPECT_TRUE(host.exists(text("1 on")));

  host.click(toggle("Off"));
  host.click(button("Count"));
  host.click(toggle("Option"));
  EXPECT_TRUE(host.exists(text("1 on")));
  EXPECT_EQ(host.firstResponder(), nullptr);  // neither takes focus, enabled or not
}

// Tab focuses Count first and Space presses it (count 1, still off); the next Tab reaches Option
// and Space turns it on.
TEST(Controls, TheKeyboardReachesButtonsAndCheckBoxesAndSpaceUsesThem) {
  WindowHost host{Controls(), {300, 300}};
  host.pressTab();
  EXPECT_TRUE(host.hasFocus(button("Count")));
  host.pressKey("space");
  EXPECT_TRUE(host.exists(text("1 off")));
  host.pressTab();
  EXPECT_TRUE(host.hasFocus(toggle("Option")));
  host.pressKey("space");
  EXPECT_TRUE(host.exists(text("1 on")));
}

// Three tabs whose contents say when they appear and disappear.
class Tabs final : public View {
 public:
  // The log is shared between the test and every page closure and records appear and disappear
  // events in order.
  explicit Tabs(std::shared_ptr<std::vector<std::string>> log) : log_(std::move(log)) {}
  AnyView body() const override {
    // Each page holds its own text and field; the field's binding is constant, so typing into it
    // stores nothing.
    const auto page = [log = log_](const std::string& name) {
      return VStack(Text::verbatim(name + " page"),
                    TextField(name + " field", Binding<std::string>::constant("")))
          .onAppear([log, name] { log->push_back("appear " + name); })
          .onDisappear([log, name] { log->push_back("disappear " + name); });
    };
    // Only the first tab is shown at the start, so only "appear one" is logged before any click.
    return TabView({Tab{Text::verbatim("One"), page("one")}, Tab{Text::verbatim("Two"), page("two")},
                    Tab{Text::verbatim("Three"), page("three")}});
  }

 private:
  std::shared_ptr<std::vector<std::string>> log_;
};

TEST(TabViews, AClickOnALabelShowsItsTabAndOnlyThatOne) {
  auto log = std::make_shared<std::vector<std::string>>();
  WindowHost host{Tabs(log), {300, 200}};
  EXPECT_TRUE(host.exists(text("one page")));
  EXPECT_EQ(*log, std::vector<std::string>{"appear one"});

  host.click(text("Three"));
  EXPECT_FALSE(host.exists(text("one page")));
  ASSERT_TRUE(host.exists(text("three page")));
  // Switching logs the old tab's disappearance before the new tab's appearance.
  EXPECT_EQ(*log, (std::vector<std::string>{"appear one", "disappear one", "appear three"}));
  // The shown tab's controls are laid out below the bar and hosted in the window.
  const auto field = host.frame(textField("three field"));
  EXPECT_GE(field.minY(), tabBarHeight);
  // A hit test at the field's centre returns the field's own platform view, so the shown tab's
  // views sit in the hosting view's hierarchy.
  EXPECT_EQ(host.hostingView().hitTest({field.midX(), field.midY()}),
            host.platformView(host.find(textField("three field"))));
}

TEST(TabViews, TheKeyboardChoosesTabsToo) {
  auto log = std::make_shared<std::vector<std::string>>();
  WindowHost host{Tabs(log), {300, 200}};
  // Control-Tab and Control-Shift-Tab from a field inside, going round.
  host.click(textField("one field"));
  host.press(appkit::KeyCode::tab, appkit::ModifierFlags::control);
  EXPECT_TRUE(host.exists(text("two page")));
  // From tab two, the two backward presses go to tab one and then wrap round to tab three.
  host.press(appkit::KeyCode::tab, appkit::ModifierFlags::control | appkit::ModifierFlags::shift);
  host.press(appkit::KeyCode::tab, appkit::ModifierFlags::control | appkit::ModifierFlags::shift);
  EXPECT_TRUE(host.exists(text("three page")));

  // Tab reaches the bar before the tab's own views; the arrows then choose the tab beside.
  host.click(textField("three field"));
  host.pressShiftTab();
  // Shift-Tab from the first view of tab three lands on the TabView's own platform view, which is
  // the bar.
  ASSERT_EQ(host.firstResponder(), host.platformView(host.find(ui::testing::type("TabView"))));
  host.press(appkit::KeyCode::leftArrow);
  EXPECT_TRUE(host.exists(text("two page")));
  host.pressTab();
  // Tab from the bar goes into the tab that is now shown, reaching its field.
  EXPECT_TRUE(host.hasFocus(textField("two field")));

  // The arrows, once a click on the bar has given it focus.
  host.click(text("One"));
  host.press(appkit::KeyCode::rightArrow);
  EXPECT_TRUE(host.exists(text("two page")));
  host.press(appkit::KeyCode::leftArrow);
  host.press(appkit::KeyCode::leftArrow);  // the first tab stays
  EXPECT_TRUE(host.exists(text("one page")));
}

// extra is (300 − sum of label widths) / 3, and each tab's share is its label width plus extra,
// with the label centred in it. For example, widths of 30, 30 and 40 give extra = 66.67, so the
// first share runs from 0 to 96.67 with its centre at 48.33.
TEST(TabViews, EachTabIsAsWideAsItsLabelAndTheRestOfTheBarIsSharedEqually) {
  auto log = std::make_shared<std::vector<std::string>>();
  WindowHost host{Tabs(log), {300, 200}};
  const std::vector<std::string> titles{"One", "Two", "Three"};
  double labels = 0;
  for (const auto& title : titles) labels += host.frame(text(title)).width();
  const double extra = (300 - labels) / 3;
  double x = 0;
  for (const auto& title : titles) {
    SCOPED_TRACE(title);
    const auto label = host.frame(text(title));
    EXPECT_LT(label.maxY(), tabBarHeight);
    EXPECT_DOUBLE_EQ(label.midY(), tabBarHeight / 2);
    // x is still the left edge of this tab's share here; it advances on the next line.
    EXPECT_DOUBLE_EQ(label.midX(), x + (label.width() + extra) / 2);
    x += label.width() + extra;
    // A click anywhere on the tab's share of the bar chooses it.
    host.click(Point{x - 1, tabBarHeight / 2});
    EXPECT_TRUE(host.exists(text(title == "One" ? "one page" : title == "Two" ? "two page" : "three page")));
  }
}

TEST(TabViews, ALabelsIconStandsAboveItsTitle) {
  WindowHost host{TabView({Tab{Label("Settings", "gear"), Text::verbatim("page")},
                           Tab{Label("Help", "info.circle"), Text::verbatim("help")}}),
                  {300, 200}};
  const auto title = host.frame(text("Settings"));
  const auto icon = host.frame(ui::testing::type("Image"));
  // The icon's bottom is at or above the title's top, it is centred on the same x, and both stay
  // within the bar.
  EXPECT_LE(icon.maxY(), title.minY());
  EXPECT_DOUBLE_EQ(icon.midX(), title.midX());
  EXPECT_LE(title.maxY(), tabBarHeight);
  EXPECT_GE(icon.minY(), 0);
}

// A segmented picker of three images and the value it chose.
class Segments final : public View {
 public:
  AnyView body() const override {
    std::vector<PickerOption<std::string>> options;
    for (const char* name : {"first", "second", "third"}) {
      // Each option's value is the image name; the images use template rendering with 2 points of
      // padding.
      options.push_back({name, Image(name).renderingMode(ImageRenderingMode::asTemplate).padding(2)});
    }
    // Only maxWidth is set, so the picker is capped at 200 wide and its other frame limits are
    // left open.
    FrameModifier atMost200;
    atMost200.maxWidth = 200;
    return VStack(Picker<std::string>("Icon:", choice_.binding(), options)
                      .pickerStyle(PickerStyle::segmented)
                      .frame(atMost200)
                      .disabled(*isOff_),
                  Toggle("Off", isOff_.binding()), Text::verbatim("chosen " + *choice_));
  }
  State<std::string> choice_{"first"};
  State<bool> isOff_{false};
};

TEST(SegmentedPickers, TheArrowsChooseTheSegmentBesideTheChosenOne) {
  WindowHost host{Segments(), {400, 200}};
  host.pressTab();
  EXPECT_TRUE(host.hasFocus(ui::testing::picker("Icon:")));
  // Right moves the choice from first to second; the two lefts return to first and stop there.
  host.pressKey("right");
  EXPECT_TRUE(host.exists(text("chosen second")));
  host.pressKey("left");
  host.pressKey("left");  // the first segment stays
  EXPECT_TRUE(host.exists(text("chosen first")));
}

TEST(SegmentedPickers, SegmentsShareTheControlAndAClickChoosesOne) {
  WindowHost host{Segments(), {400, 200}};
  // The picker must map to a platform SegmentedControl, or the cast gives null and the ASSERT
  // stops the test.
  const auto control = std::dynamic_pointer_cast<appkit::SegmentedControl>(
      host.platformView(host.find(ui::testing::picker("Icon:"))));
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->imageNames(), (std::vector<std::string>{"first", "second", "third"}));
  // Template rendering on the images reaches the platform control.
  EXPECT_TRUE(control->areImagesTemplates());
  EXPECT_EQ(control->selectedSegment(), 0);
  // The picker stays within maxWidth 200 even though the window is 400 wide.
  EXPECT_LE(host.frame(ui::testing::picker("Icon:")).width(), 200);

  // The images sit in equal segments, side by side, inside the control.
  const auto area = control->convertRectToView(control->bounds(), nullptr);
  const auto images = host.findAll(ui::testing::type("Image"));
  ASSERT_EQ(images.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const auto frame = host.frame(images[i]);
    // Segment i is centred at minX + width · (i + 0.5) / 3; for a control 180 wide at x = 10, the
    // second image sits at 10 + 180 · 1.5 / 3 = 100.
    EXPECT_DOUBLE_EQ(frame.midX(), area.minX() + area.width() * (static_cast<double>(i) + 0.5) / 3);
    EXPECT_DOUBLE_EQ(frame.midY(), area.midY());
  }

  // The images have no size (named images are not measured), so a person clicks their segments.
  host.select(host.find(ui::testing::picker("Icon:")), "second");
  EXPECT_TRUE(host.exists(text("chosen second")));
  EXPECT_EQ(control->selectedSegment(), 1);

  host.click(toggle("Off"));
  host.select(host.find(ui::testing::picker("Icon:")), "third");
  // While disabled, choosing "third" is ignored and "chosen second" stays.
  EXPECT_TRUE(host.exists(text("chosen second")));
}

// A colour picker bound to view state, and what it holds as text.
class Swatch final : public View {
 public:
  explicit Swatch(bool supportsOpacity = true) : supportsOpacity_(supportsOpacity) {}
  AnyView body() const override {
    // The colour is resolved in the light scheme and shown as red and opacity with
    // std::to_string's six decimals, e.g. "1.000000 0.500000".
    const auto shown = color_->resolved(ColorScheme::light);
    return VStack(ColorPicker("Bubble:", color_.binding(), supportsOpacity_).disabled(*isOff_),
                  Toggle("Off", isOff_.binding()),
                  Text::verbatim(std::to_string(shown.red) + " " + std::to_string(shown.opacity)));
  }
  State<Color> color_{Color(0, 0, 1)};
  State<bool> isOff_{false};

 private:
  bool supportsOpacity_;
};

TEST(ColorPickers, AClickOpensThePanelAndAPickedColourIsStored) {
  // The panel is shared by the whole process, so it is closed first and no state carries over from
  // another test.
  auto panel = appkit::ColorPanel::shared();
  panel->close();
  WindowHost host{Swatch(), {300, 200}};
  const auto well = std::dynamic_pointer_cast<appkit::ColorWell>(
      host.platformView(host.find(ui::testing::type("ColorPicker"))));
  ASSERT_NE(well, nullptr);
  EXPECT_EQ(host.frame(ui::testing::type("ColorPicker")).height(), colorWellHeight);
  EXPECT_FALSE(panel->pickColor({1, 0, 0, 1}));  // the panel is not open

  // This clicks the well's centre, converted to window coordinates.
  host.click(well->convertPointToView({well->bounds().midX(), well->bounds().midY()}, nullptr));
  ASSERT_TRUE(panel->isVisible());
  EXPECT_EQ(panel->activeWell(), well);
  auto& chooser = host.desktop().colorChooser();
  ASSERT_TRUE(chooser.isShown());
  // The request carries the panel title, the well's current colour (opaque blue) and showsAlpha
  // true, because Swatch supports opacity by default.
  EXPECT_EQ(chooser.shownRequests().back(), (desktop::ColorChooserRequest{"Colors", {0, 0, 1, 1}, true}));

  EXPECT_TRUE(chooser.pick({1, 0.5, 0, 0.5}));
  // settle lets the picked colour reach the bound State and the body run again.
  host.settle();
  EXPECT_TRUE(host.exists(text("1.000000 0.500000")));
  // The program closing the panel takes the chooser off the screen.
  panel->close();
  EXPECT_FALSE(chooser.isShown());
  EXPECT_FALSE(well->isActive());
}

TEST(ColorPickers, WithoutOpacityAPickedColourIsOpaqueAndADisabledWellStaysShut) {
  auto panel = appkit::ColorPanel::shared();
  panel->close();
  WindowHost host{Swatch(false), {300, 200}};
  const auto wellView = host.platformView(host.find(ui::testing::type("ColorPicker")));
  const auto centre =
      wellView->convertPointToView({wellView->bounds().midX(), wellView->bounds().midY()}, nullptr);
  host.click(centre);
  // Without opacity the chooser hides alpha, and a pick with alpha 0.5 is stored opaque, hence
  // "0.250000 1.000000".
  EXPECT_FALSE(host.desktop().colorChooser().shownRequests().back().showsAlpha);
  host.desktop().colorChooser().pick({0.25, 0, 0, 0.5});
  host.settle();
  EXPECT_TRUE(host.exists(text("0.250000 1.000000")));
  panel->close();

  host.click(toggle("Off"));
  // Once Off is on, the same centre click opens nothing.
  host.click(centre);
  EXPECT_FALSE(panel->isVisible());
}

TEST(ColorPickers, TheKeyboardReachesTheWellAndSpaceOrReturnOpensAndShutsThePanel) {
  auto panel = appkit::ColorPanel::shared();
  panel->close();
  WindowHost host{Swatch(), {300, 200}};
  host.pressTab();
  ASSERT_TRUE(host.hasFocus(ui::testing::type("ColorPicker")));
  const auto well = std::dynamic_pointer_cast<appkit::ColorWell>(
      host.platformView(host.find(ui::testing::type("ColorPicker"))));
  host.pressKey("space");
  ASSERT_TRUE(panel->isVisible());
  EXPECT_EQ(panel->activeWell(), well);
  // While the panel is open, Return turns the well inactive and a second Return turns it active
  // again.
  host.pressKey("return");
  EXPECT_FALSE(well->isActive());
  host.pressKey("return");
  EXPECT_TRUE(well->isActive());
  panel->close();

  // Disabled, it leaves the walk to the toggle after it.
  host.click(toggle("Off"));
  host.pressTab();
  EXPECT_TRUE(host.hasFocus(toggle("Off")));
  // Shift-Tab also lands on Off: with the disabled well skipped it is the only focusable view, so
  // the walk comes back to it.
  host.pressShiftTab();
  EXPECT_TRUE(host.hasFocus(toggle("Off")));
}

// A list of words filtered by a search field.
class Search final : public View {
 public:
  AnyView body() const override {
    std::vector<AnyView> rows;
    for (const char* word : {"apple", "apricot", "banana"}) {
      // Rows are kept by plain substring match, so the empty starting query keeps every word.
      if (std::string(word).find(*query_) != std::string::npos) rows.push_back(Text::verbatim(word));
    }
    return List(rows).searchable(query_.binding());
  }
  State<std::string> query_{""};
};

TEST(SearchFields, APersonTypesIntoTheFieldAboveTheListAndClearsIt) {
  WindowHost host{Search(), {300, 300}};
  const auto fieldView = std::dynamic_pointer_cast<appkit::SearchField>(
      host.platformView(host.find(ui::testing::type("List")).parent().value()));
  ASSERT_NE(fieldView, nullptr);
  const auto field = fieldView->convertRectToView(fieldView->bounds(), nullptr);
  const auto list = host.frame(ui::testing::type("List"));
  EXPECT_EQ(field.height(), searchFieldHeight);
  // The field sits above the list.
  EXPECT_LE(field.maxY(), list.minY());

  // The click lands left of centre, clear of the clear button at the field's end.
  host.click(Point{field.midX() - 20, field.midY()});
  EXPECT_EQ(host.firstResponder(), fieldView);
  host.typeText("ap");
  EXPECT_TRUE(host.exists(text("apple")));
  EXPECT_TRUE(host.exists(text("apricot")));
  EXPECT_FALSE(host.exists(text("banana")));
  // The query becomes "app", which drops apricot.
  host.typeText("p");
  EXPECT_FALSE(host.exists(text("apricot")));

  // The clear button at the field's end.
  host.click(Point{field.maxX() - 4, field.midY()});
  EXPECT_EQ(fieldView->stringValue(), "");
  EXPECT_TRUE(host.exists(text("banana")));
}

// A whole number behind a formatter, and another field to move focus to.
class Limit final : public View {
 public:
  AnyView body() const override {
    auto submits = submits_;
    return VStack(
        TextField("Limit", limit_.binding(), NumberFormatter()).onSubmit([submits] {
          submits.set(*submits + 1);
        }),
        TextField("Other", other_.binding()),
        Text::verbatim("stored " + std::to_string(*limit_) + ", " + std::to_string(*submits_) + " submits"));
  }
  State<std::int64_t> limit_{200};
  State<std::string> other_{""};
  State<int> submits_{0};
};

// This returns the text the platform field currently shows, which can differ from the stored value
// while editing.
std::string shownText(WindowHost& host, const std::string& title) {
  return std::dynamic_pointer_cast<appkit::TextField>(host.platformView(host.find(textField(title))))
      ->stringValue();
}

TEST(NumberFields, StoreOnReturnOrWhenFocusLeavesAndShowTheStoredValueAfterBadInput) {
  WindowHost host{Limit(), {300, 200}};
  host.click(textField("Limit"));
  // Three backspaces clear the starting "200".
  for (int i = 0; i < 3; ++i) host.press(appkit::KeyCode::deleteBackward);
  host.typeText("35");
  EXPECT_EQ(shownText(host, "Limit"), "35");
  EXPECT_TRUE(host.exists(text("stored 200, 0 submits")));  // typing alone stores nothing
  host.typeText("0");
  // Return parses "350", stores it and runs onSubmit once.
  host.pressReturn();
  EXPECT_TRUE(host.exists(text("stored 350, 1 submits")));

  host.typeText("x");
  host.pressTab();  // focus leaves: the text does not read as a number
  EXPECT_TRUE(host.hasFocus(textField("Other")));
  // The unparsable "350x" is replaced by the stored value's text when focus leaves.
  EXPECT_EQ(shownText(host, "Limit"), "350");
  EXPECT_TRUE(host.exists(text("stored 350, 1 submits")));

  host.click(textField("Limit"));
  for (int i = 0; i < 3; ++i) host.press(appkit::KeyCode::deleteBackward);
  host.typeText("-5");
  // Moving focus by a click also stores -5, but without Return the submit count does not change.
  host.click(textField("Other"));
  EXPECT_TRUE(host.exists(text("stored -5, 1 submits")));
  EXPECT_EQ(shownText(host, "Limit"), "-5");
}

TEST(NumberFormatters, ReadWholeNumbersOnly) {
  const NumberFormatter formatter;
  struct Case {
    std::string text;
    std::optional<std::int64_t> number;
  };
  // The text may carry surrounding spaces and one sign before the digits; decimals, exponents,
  // double signs and values beyond int64 give nullopt.
  const Case cases[] = {{"200", 200},
                        {"-3", -3},
                        {"+7", 7},
                        {" 42 ", 42},
                        {"", {}},
                        {"+", {}},
                        {"+-5", {}},
                        {"12.5", {}},
                        {"1e3", {}},
                        {"x", {}},
                        {"99999999999999999999", {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(formatter.number(c.text), c.number);
  }
  EXPECT_EQ(formatter.string(-5), "-5");
}

TEST(Pickers, OptionTitlesAreLocalizedUnlessGivenVerbatim) {
  foundation::Bundle::setMainResourceDirectory(std::string(QUILLO_TEST_DIR) + "/fixtures/Resources");
  std::string chosen = "a";
  Binding<std::string> choice([&] { return chosen; }, [&](std::string value) { chosen = value; });
  // Options given as plain strings are localized through the fixture table ("Hello %@" becomes "Hi
  // there, %@"), while Text::verbatim titles are kept as written.
  ui::testing::Host host{
      VStack(Picker<std::string>("Greeting", choice, {{"a", "Copy"}, {"b", "Hello %@"}}),
             Picker<std::string>("Names", choice,
                                 {PickerOption<std::string>{"a", Text::verbatim("Copy")},
                                  PickerOption<std::string>{"b", Text::verbatim("Hello %@")}}))};
  const auto titles = [&](const char* picker) {
    // The titles are read from the picker's PickerSpec primitive, not from the rendered views.
    return host.find(ui::testing::picker(picker)).primitive<detail::PickerSpec>()->optionTitles;
  };
  EXPECT_EQ(titles("Greeting"), (std::vector<std::string>{"Copy", "Hi there, %@"}));
  EXPECT_EQ(titles("Names"), (std::vector<std::string>{"Copy", "Hello %@"}));
  foundation::Bundle::setMainResourceDirectory(std::nullopt);
}

}  // namespace
