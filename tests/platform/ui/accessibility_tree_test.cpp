// What assistive technology reads of a hosted window and does to it: roles, names, descriptions, states
// and frames of the controls and texts, and actions that run what a person's use of the control runs.
#include "platform/ui/accessibility_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/appkit/menu_window.h"
#include "platform/ui/state.h"
#include "platform/ui/views.h"
#include "platform/ui/window_host.h"

namespace {

using namespace ui;
using ui::testing::Host;
using Role = AccessibilityRole;

// A settings pane of two tabs: switches, a key field and a secret, a button with a help text, a segmented
// size, an icon-only button labelled for accessibility and a switch that disables the button.
class Pane final : public View {
 public:
  AnyView body() const override {
    auto tests = tests_;
    std::vector<PickerOption<std::string>> sizes;
    for (const char* size : {"Small", "Large"}) sizes.push_back({size, Text::verbatim(size)});
    auto general =
        VStack(Toggle("Show Tokens", showTokens_.binding()), TextField("API Key:", key_.binding()),
               SecureField("Password", password_.binding()),
               Button("Test API Key", [tests] { tests.set(*tests + 1); })
                   .help("Test your API key")
                   .disabled(*isLocked_),
               Picker<std::string>("Size", size_.binding(), sizes).pickerStyle(PickerStyle::segmented),
               Button([tests] { tests.set(0); }, Image::systemName("trash")).accessibilityLabel("Clear"),
               Toggle("Locked", isLocked_.binding()), Text::verbatim("tests " + std::to_string(*tests_)));
    return TabView(
        {Tab{Text::verbatim("General"), general}, Tab{Text::verbatim("About"), Text::verbatim("Version 1")}});
  }
  State<bool> showTokens_{false};
  State<std::string> key_{"sk-1"};
  State<std::string> password_{"abc"};
  State<std::string> size_{"Small"};
  State<int> tests_{0};
  State<bool> isLocked_{false};
};

AccessibilityElement treeOf(Host& host) {
  return accessibilityTree(*host.window().contentView(), "Settings");
}

const AccessibilityElement& found(const AccessibilityElement& tree, Role role, const std::string& name) {
  auto* element = tree.find(role, name);
  if (!element) throw std::runtime_error(std::string("no ") + roleName(role) + " named " + name);
  return *element;
}

TEST(AccessibilityTree, ControlsAndTextsOfAPaneHaveTheirRolesNamesAndStates) {
  Host host{Pane(), {400, 400}};
  const auto tree = treeOf(host);
  EXPECT_EQ(tree.role, Role::window);
  EXPECT_EQ(tree.name, "Settings");

  const auto& tabs = tree.children.at(0);
  EXPECT_EQ(tabs.role, Role::pageTabList);
  ASSERT_EQ(tabs.children.size(), 2u);
  EXPECT_EQ(tabs.children[0].name, "General");
  EXPECT_TRUE(tabs.children[0].states.isSelected);
  EXPECT_FALSE(tabs.children[1].states.isSelected);
  // Only the chosen tab holds its page's elements, in reading order.
  std::vector<std::string> names;
  for (const auto& child : tabs.children[0].children) names.push_back(child.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Show Tokens", "API Key:", "Password", "Test API Key", "Size",
                                             "Clear", "Locked", "tests 0"}));
  EXPECT_TRUE(tabs.children[1].children.empty());

  const auto& toggle = found(tree, Role::checkBox, "Show Tokens");
  EXPECT_TRUE(toggle.states.isCheckable);
  EXPECT_FALSE(toggle.states.isChecked);

  const auto& field = found(tree, Role::textField, "API Key:");
  EXPECT_EQ(field.text, "sk-1");
  EXPECT_TRUE(field.states.isEditable);
  EXPECT_TRUE(field.states.isFocusable);
  EXPECT_FALSE(field.states.isMultiLine);
  // A secret is never read out.
  EXPECT_EQ(found(tree, Role::passwordText, "Password").text, "\u2022\u2022\u2022");

  const auto& button = found(tree, Role::pushButton, "Test API Key");
  EXPECT_EQ(button.description, "Test your API key");
  EXPECT_TRUE(button.states.isEnabled);
  EXPECT_TRUE(button.states.isShowing);
  EXPECT_EQ(button.actions, std::vector<AccessibilityAction>{AccessibilityAction::press});
  // Its frame is where it is drawn.
  ASSERT_TRUE(button.frame);
  EXPECT_EQ(*button.frame, host.frame(ui::testing::button("Test API Key")));

  const auto& size = found(tree, Role::group, "Size");
  ASSERT_EQ(size.children.size(), 2u);
  EXPECT_EQ(size.children[0].role, Role::radioButton);
  EXPECT_EQ(size.children[0].name, "Small");
  EXPECT_TRUE(size.children[0].states.isChecked);
  EXPECT_FALSE(size.children[1].states.isChecked);

  // A button showing only an image is named by its accessibility label.
  EXPECT_NE(tree.find(Role::pushButton, "Clear"), nullptr);
  EXPECT_NE(tree.find(Role::label, "tests 0"), nullptr);
}

TEST(AccessibilityTree, ActionsRunWhatAPersonsUseOfTheControlRuns) {
  Host host{Pane(), {400, 400}};
  auto& content = *host.window().contentView();
  auto tree = treeOf(host);
  EXPECT_TRUE(performAccessibilityAction(content, found(tree, Role::pushButton, "Test API Key").identity,
                                         AccessibilityAction::press));
  EXPECT_TRUE(performAccessibilityAction(content, found(tree, Role::checkBox, "Show Tokens").identity,
                                         AccessibilityAction::press));
  EXPECT_TRUE(performAccessibilityAction(content, found(tree, Role::radioButton, "Large").identity,
                                         AccessibilityAction::select));
  EXPECT_TRUE(setAccessibleText(content, found(tree, Role::textField, "API Key:").identity, "sk-typed"));
  host.settle();

  tree = treeOf(host);
  EXPECT_NE(tree.find(Role::label, "tests 1"), nullptr);
  EXPECT_TRUE(found(tree, Role::checkBox, "Show Tokens").states.isChecked);
  EXPECT_TRUE(found(tree, Role::radioButton, "Large").states.isChecked);
  EXPECT_EQ(found(tree, Role::textField, "API Key:").text, "sk-typed");
  EXPECT_EQ(host.find(ui::testing::textField("API Key:")).primitive<detail::TextInputSpec>()->text.get(),
            "sk-typed");

  // Focus goes where assistive technology sends it.
  EXPECT_TRUE(focusAccessibleElement(content, found(tree, Role::textField, "API Key:").identity));
  host.settle();
  EXPECT_TRUE(found(treeOf(host), Role::textField, "API Key:").states.isFocused);

  // Choosing the other tab shows its page.
  EXPECT_TRUE(performAccessibilityAction(content, found(tree, Role::pageTab, "About").identity,
                                         AccessibilityAction::select));
  host.settle();
  tree = treeOf(host);
  EXPECT_NE(tree.find(Role::label, "Version 1"), nullptr);
  EXPECT_EQ(tree.find(Role::pushButton, "Test API Key"), nullptr);
}

// The names of the elements of the tree that read focused.
void collectFocused(const AccessibilityElement& element, std::vector<std::string>& out) {
  if (element.states.isFocused) out.push_back(element.name);
  for (const auto& child : element.children) collectFocused(child, out);
}

TEST(AccessibilityTree, TheControlTheKeyboardReachesIsTheOneElementReadFocused) {
  Host host{Pane(), {400, 400}};
  // The tab bar first (its selected tab reads focused), then the page's controls in reading order; the
  // tab list around them never reads focused itself.
  const char* const walk[] = {"General", "Show Tokens", "API Key:", "Password", "Test API Key", "Size"};
  for (const char* name : walk) {
    SCOPED_TRACE(name);
    host.pressTab();
    std::vector<std::string> focused;
    collectFocused(treeOf(host), focused);
    EXPECT_EQ(focused, std::vector<std::string>{name});
  }
}

TEST(AccessibilityTree, AFieldsCaretAndSelectionAreReadInCharactersAsThePersonMovesThem) {
  Host host{Pane(), {400, 400}};
  using Selection = AccessibleTextSelection;
  auto selectionOf = [&](Role role, const std::string& name) {
    return found(treeOf(host), role, name).selection;
  };
  for (int i = 0; i < 3; ++i) host.pressTab();
  // Reached from the keyboard, the whole text is selected.
  EXPECT_EQ(selectionOf(Role::textField, "API Key:"), (Selection{0, 4}));
  // Typed over; "é" is one character of two bytes.
  host.typeText("n\u00e9e");
  EXPECT_EQ(selectionOf(Role::textField, "API Key:"), (Selection{3, 3}));
  host.pressKey("left");
  EXPECT_EQ(selectionOf(Role::textField, "API Key:"), (Selection{2, 2}));
  host.pressKey("left", EventModifiers::shift);
  EXPECT_EQ(selectionOf(Role::textField, "API Key:"), (Selection{2, 1}));
  // A password's caret counts its bullets; texts that are not edited have none.
  host.pressTab();
  EXPECT_EQ(selectionOf(Role::passwordText, "Password"), (Selection{0, 3}));
  host.pressKey("right");
  EXPECT_EQ(selectionOf(Role::passwordText, "Password"), (Selection{3, 3}));
  EXPECT_FALSE(selectionOf(Role::label, "tests 0").has_value());
}

// A pull-down menu of three commands, keeping what was chosen.
class Commands final : public View {
 public:
  AnyView body() const override {
    auto chosen = chosen_;
    return VStack(Menu("Actions", {Button("Copy", [chosen] { chosen.set(*chosen + "copy "); }),
                                   Button("Paste", [chosen] { chosen.set(*chosen + "paste "); }),
                                   Button("Delete", [chosen] { chosen.set(*chosen + "delete "); })}),
                  Text::verbatim("chosen " + *chosen_));
  }
  State<std::string> chosen_{""};
};

TEST(AccessibilityTree, AnOpenMenuIsReadAsAMenuOfItemsOneOfWhichIsChosenByItsAction) {
  Host host{Commands(), {300, 200}};
  const auto tree = treeOf(host);
  ASSERT_EQ(tree.find(Role::menuItem, "Copy"), nullptr);  // nothing open yet
  EXPECT_TRUE(performAccessibilityAction(*host.window().contentView(),
                                         found(tree, Role::menuButton, "Actions").identity,
                                         AccessibilityAction::open));
  host.settle();
  auto menuWindow = appkit::MenuWindow::current();
  ASSERT_NE(menuWindow, nullptr);
  host.pressKey("down");
  const auto menuTree = accessibilityTree(*menuWindow->contentView(), menuWindow->title());
  ASSERT_EQ(menuTree.children.size(), 1u);
  const auto& menu = menuTree.children.front();
  EXPECT_EQ(menu.role, Role::menu);
  std::vector<std::string> names;
  for (const auto& item : menu.children) names.push_back(item.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Copy", "Paste", "Delete"}));
  EXPECT_TRUE(found(menu, Role::menuItem, "Copy").states.isSelected);  // highlighted by the key
  EXPECT_FALSE(found(menu, Role::menuItem, "Paste").states.isSelected);
  EXPECT_EQ(found(menu, Role::menuItem, "Delete").frame,
            menuWindow->menuView().convertRectToView(menuWindow->menuView().rectOfItem(2), nullptr));

  // An item is chosen as a click on it chooses it, and the menu closes.
  EXPECT_TRUE(performAccessibilityAction(*menuWindow->contentView(),
                                         found(menu, Role::menuItem, "Delete").identity,
                                         AccessibilityAction::press));
  host.settle();
  EXPECT_EQ(appkit::MenuWindow::current(), nullptr);
  EXPECT_TRUE(host.exists(ui::testing::text("chosen delete ")));
}

TEST(AccessibilityTree, ADisabledControlSaysSoAndCannotBePressed) {
  Host host{Pane(), {400, 400}};
  auto& content = *host.window().contentView();
  host.click(ui::testing::toggle("Locked"));
  auto tree = treeOf(host);
  const auto& button = found(tree, Role::pushButton, "Test API Key");
  EXPECT_FALSE(button.states.isEnabled);
  EXPECT_FALSE(performAccessibilityAction(content, button.identity, AccessibilityAction::press));
  host.settle();
  EXPECT_NE(treeOf(host).find(Role::label, "tests 0"), nullptr);
}

TEST(AccessibilityTree, AnElementKeepsItsIdentityWhileItsViewDoes) {
  Host host{Pane(), {400, 400}};
  auto& content = *host.window().contentView();
  auto before = treeOf(host);
  const auto field = found(before, Role::textField, "API Key:").identity;
  const auto label = found(before, Role::label, "tests 0").identity;
  performAccessibilityAction(content, found(before, Role::pushButton, "Test API Key").identity,
                             AccessibilityAction::press);
  host.settle();
  auto after = treeOf(host);
  EXPECT_EQ(found(after, Role::textField, "API Key:").identity, field);
  // The text changed in place.
  EXPECT_EQ(found(after, Role::label, "tests 1").identity, label);
}

}  // namespace
