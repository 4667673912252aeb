/*
 * Builds accessibility trees from the node graphs that hosting views show, and from the open menu
 * views under a window's content view, and carries out actions on those elements. Builder walks
 * one graph: modifier nodes pass a label and help text down, and each primitive becomes an element
 * with a role, name, text, states and actions. Each element's identity is the address of its node,
 * menu view or menu item. The action functions use that address to find the node again in the same
 * hosting views, then act on the node's platform view.
 */
#include "platform/ui/accessibility_tree.h"

#include <functional>

#include "platform/appkit/controls.h"
#include "platform/appkit/menu_window.h"
#include "platform/appkit/responder.h"
#include "platform/appkit/styled_window.h"
#include "platform/appkit/window.h"
#include "platform/foundation/unicode.h"
#include "platform/ui/environment.h"
#include "platform/ui/hosted_platform_view.h"
#include "platform/ui/hosting.h"
#include "platform/ui/modifiers.h"
#include "platform/ui/views.h"

namespace ui {

using detail::Node;

// Maps each role to a lower-case name. group reads as "panel", both textField and textArea read as
// "text", and menuButton reads as "push button menu"; a value outside the enumeration gives
// "unknown".
const char* roleName(AccessibilityRole role) {
  switch (role) {
    case AccessibilityRole::window:
      return "window";
    case AccessibilityRole::group:
      return "panel";
    case AccessibilityRole::pushButton:
      return "push button";
    case AccessibilityRole::checkBox:
      return "check box";
    case AccessibilityRole::radioButton:
      return "radio button";
    case AccessibilityRole::comboBox:
      return "combo box";
    case AccessibilityRole::menuButton:
      return "push button menu";
    case AccessibilityRole::textField:
      return "text";
    case AccessibilityRole::passwordText:
      return "password text";
    case AccessibilityRole::textArea:
      return "text";
    case AccessibilityRole::label:
      return "label";
    case AccessibilityRole::link:
      return "link";
    case AccessibilityRole::image:
      return "image";
    case AccessibilityRole::list:
      return "list";
    case AccessibilityRole::listItem:
      return "list item";
    case AccessibilityRole::scrollPane:
      return "scroll pane";
    case AccessibilityRole::pageTabList:
      return "page tab list";
    case AccessibilityRole::pageTab:
      return "page tab";
    case AccessibilityRole::colorChooser:
      return "color chooser";
    case AccessibilityRole::menu:
      return "menu";
    case AccessibilityRole::menuItem:
      return "menu item";
  }
  return "unknown";
}

// Gives an empty name for a value outside the enumeration.
const char* actionName(AccessibilityAction action) {
  switch (action) {
    case AccessibilityAction::press:
      return "press";
    case AccessibilityAction::select:
      return "select";
    case AccessibilityAction::open:
      return "open";
  }
  return "";
}

// Depth-first search that checks an element before its children and returns the first match,
// comparing names exactly; null when nothing under it matches.
const AccessibilityElement* AccessibilityElement::find(AccessibilityRole wanted,
                                                       const std::string& wantedName) const {
  if (role == wanted && name == wantedName) return this;
  for (const auto& child : children) {
    if (auto* found = child.find(wanted, wantedName)) return found;
  }
  return nullptr;
}

namespace {

// The node's address, so an identity stays the same exactly as long as the node object does;
// findNode compares against it when an action comes back.
std::uintptr_t identityOf(const Node& node) { return reinterpret_cast<std::uintptr_t>(&node); }

// The accessibility label given inside a control (an image button labelled for accessibility).
std::string labelInside(const Node& node) {
  // Looks first at a label modifier on this node, then at an image's own label, then at the first
  // non-empty result among the children, depth first.
  if (auto* label = node.modifierAs<AccessibilityLabelModifier>()) return label->label;
  if (auto* image = node.primitiveAs<detail::ImageSpec>(); image && !image->label.empty())
    return image->label;
  for (const auto& child : node.children()) {
    auto found = labelInside(*child);
    if (!found.empty()) return found;
  }
  return {};
}

// The name of a control: its visible title, else its accessibility label.
std::string controlName(const Node& labelNode, const std::string& givenLabel) {
  // For example, a button titled "Save" and given the label "Store" is named "Save"; with no title
  // and no label, an image labelled "Trash" inside it names it "Trash".
  auto title = detail::controlTitle(labelNode);
  if (!title.empty()) return title;
  if (!givenLabel.empty()) return givenLabel;
  return labelInside(labelNode);
}

// The characters (Unicode scalar values) in the first `bytes` bytes of a UTF-8 text.
std::size_t scalarsBefore(const std::string& text, std::size_t bytes) {
  // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), stopping at the end of the
  // text. For "aé" (61 C3 A9), 3 bytes give 2, and 2 bytes also give 2 because the started "é"
  // counts.
  std::size_t count = 0;
  for (std::size_t i = 0; i < bytes && i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++count;
  }
  return count;
}

// A person's caret and selection in the editing of a field or editor, in the characters of its element's
// text: a password field shows one bullet for each user-perceived character.
AccessibleTextSelection accessibleSelection(const appkit::TextEditing& editing, bool isSecure) {
  // The selection's anchor and head are byte offsets, converted one at a time so that a backward
  // selection keeps its anchor after its head; the secure count matches the bullets that bullets()
  // shows.
  const auto& text = editing.string();
  const auto selection = editing.text().selection();
  auto offset = [&](std::size_t bytes) {
    return isSecure
               ? foundation::graphemeCount(std::string_view(text).substr(0, std::min(bytes, text.size())))
               : scalarsBefore(text, bytes);
  };
  return {offset(selection.anchor), offset(selection.head)};
}

// One U+2022 bullet per grapheme, so a two-character password reads as "••" whatever its bytes.
std::string bullets(const std::string& text) {
  std::string shown;
  const auto count = foundation::graphemeCount(text);
  for (std::size_t i = 0; i < count; ++i) shown += "\u2022";
  return shown;
}

// What a modifier chain gives the view it wraps.
struct Given {
  std::string label;
  std::string help;
};

// Walks one hosting view's graph once and appends elements to the vector it is given. Whether the
// window is on screen and which view is first responder are read when the builder is made, so
// every element shares that one snapshot.
class Builder {
 public:
  // A window that is not a StyledWindow counts as visible as long as the hosting view and its
  // ancestors are not hidden.
  explicit Builder(const HostingView& hosting) : hosting_(hosting) {
    auto window = hosting.window();
    auto styled = std::dynamic_pointer_cast<appkit::StyledWindow>(window);
    // The key window is on the screen even where nobody ordered it front (a test's host).
    isOnScreen_ = window && (!styled || styled->isVisible() || window->isKeyWindow()) &&
                  !hosting.isHiddenOrHasHiddenAncestor();
    focused_ = window ? appkit::firstResponder(*window) : nullptr;
  }

  // The outermost modifier wins, because a label or help text is only set while still empty and
  // outer modifiers are visited first. Content that hosted::hidesContent reports is skipped
  // together with its whole subtree.
  void visit(const Node& node, Given given, std::vector<AccessibilityElement>& out) {
    if (hosted::hidesContent(node)) return;
    switch (node.kind()) {
      case Node::Kind::modified:
        if (auto* label = node.modifierAs<AccessibilityLabelModifier>(); label && given.label.empty())
          given.label = label->label;
        if (auto* help = node.modifierAs<HelpModifier>(); help && given.help.empty()) given.help = help->text;
        visitChildren(node, given, out);
        return;
      case Node::Kind::composite:
        visitChildren(node, given, out);
        return;
      case Node::Kind::primitive:
        visitPrimitive(node, given, out);
        return;
    }
  }

 private:
  void visitChildren(const Node& node, const Given& given, std::vector<AccessibilityElement>& out) {
    for (const auto& child : node.children()) visit(*child, given, out);
  }

  // Fills in the fields every role shares. isShowing needs a drawn frame, a visible frame with
  // positive width and height, and a window on screen; a node that is not drawn keeps the default
  // frame and reads not visible. isFocused is also set when the first responder lies inside this
  // platform view, which keepFocusInnermost later narrows.
  AccessibilityElement element(const Node& node, AccessibilityRole role, const Given& given) {
    AccessibilityElement made;
    made.role = role;
    made.identity = identityOf(node);
    made.description = given.help;
    made.states.isEnabled = node.environment().isEnabled();
    if (auto drawn = hosting_.drawnFrame(node)) {
      made.frame = hosting_.convertRectToView(*drawn, nullptr);
      auto visible = hosting_.visibleFrame(node);
      made.states.isShowing = isOnScreen_ && visible && visible->width() > 0 && visible->height() > 0;
    } else {
      made.states.isVisible = false;
    }
    if (auto platform = hosting_.platformView(node)) {
      if (auto* responder = dynamic_cast<const appkit::Responder*>(platform.get())) {
        made.states.isFocusable = responder->acceptsFirstResponder() && responder->canBecomeKeyView();
      }
      made.states.isFocused = focused_ && (focused_ == platform || focused_->isDescendantOf(*platform));
    }
    return made;
  }

  void visitPrimitive(const Node& node, const Given& given, std::vector<AccessibilityElement>& out) {
    // A text with an empty string still makes an element when a label is given; the label is then
    // the name and the text stays empty.
    if (auto* text = node.primitiveAs<detail::TextSpec>()) {
      const auto string = text->string();
      if (string.empty() && given.label.empty()) return;
      auto made = element(node, AccessibilityRole::label, given);
      made.name = given.label.empty() ? string : given.label;
      made.text = string;
      out.push_back(std::move(made));
      return;
    }
    if (auto* image = node.primitiveAs<detail::ImageSpec>()) {
      const auto& name = given.label.empty() ? image->label : given.label;
      // An image without a label is decoration.
      if (name.empty()) return;
      auto made = element(node, AccessibilityRole::image, given);
      made.name = name;
      out.push_back(std::move(made));
      return;
    }
    // A link is named by its first child, the content that shows it, and its text is the
    // destination's absolute string.
    if (auto* link = node.primitiveAs<detail::LinkSpec>()) {
      auto made = element(node, AccessibilityRole::link, given);
      made.name = node.children().empty() ? given.label : controlName(*node.children().front(), given.label);
      made.text = link->destination.absoluteString();
      made.actions = {AccessibilityAction::press};
      out.push_back(std::move(made));
      return;
    }
    switch (hosted::kindOf(node)) {
      case hosted::button: {
        auto made = element(node, AccessibilityRole::pushButton, given);
        made.name = controlName(node, given.label);
        made.actions = {AccessibilityAction::press};
        out.push_back(std::move(made));
        return;
      }
      case hosted::toggle: {
        auto made = element(node, AccessibilityRole::checkBox, given);
        made.name = controlName(node, given.label);
        made.states.isCheckable = true;
        // The toggle's current value, read through its binding.
        made.states.isChecked = node.primitiveAs<detail::ToggleSpec>()->isOn.get();
        made.actions = {AccessibilityAction::press};
        out.push_back(std::move(made));
        return;
      }
      case hosted::textField:
      case hosted::secureField:
      case hosted::textEditor: {
        auto* input = node.primitiveAs<detail::TextInputSpec>();
        const auto kind = hosted::kindOf(node);
        auto made = element(node,
                            kind == hosted::secureField  ? AccessibilityRole::passwordText
                            : kind == hosted::textEditor ? AccessibilityRole::textArea
                                                         : AccessibilityRole::textField,
                            given);
        // A title set on the input wins over a given label. A secure field exposes bullets, never
        // its characters.
        made.name = input->title.empty() ? given.label : input->title;
        made.text = kind == hosted::secureField ? bullets(input->text.get()) : input->text.get();
        made.states.isEditable = made.states.isEnabled;
        made.states.isMultiLine = kind == hosted::textEditor;
        // A field's platform view is the TextField itself; a text editor's is a ScrollView holding
        // the TextView, which is never secure.
        const auto platform = hosting_.platformView(node);
        if (auto* field = dynamic_cast<const appkit::TextField*>(platform.get())) {
          made.selection = accessibleSelection(field->editing(), kind == hosted::secureField);
        } else if (auto* scroll = dynamic_cast<const appkit::ScrollView*>(platform.get())) {
          if (auto* textView = dynamic_cast<const appkit::TextView*>(scroll->documentView().get()))
            made.selection = accessibleSelection(textView->editing(), false);
        }
        out.push_back(std::move(made));
        return;
      }
      case hosted::popUpButton: {
        auto* picker = node.primitiveAs<detail::PickerSpec>();
        auto made = element(node, AccessibilityRole::comboBox, given);
        made.name = picker->title.empty() ? given.label : picker->title;
        // Text is set only when an index is selected and lies within the titles; otherwise the
        // combo box has no text.
        if (auto selected = picker->selectedIndex(); selected && *selected < picker->optionTitles.size())
          made.text = picker->optionTitles[*selected];
        if (auto* button = dynamic_cast<const appkit::PopUpButton*>(hosting_.platformView(node).get()))
          made.states.isExpanded = button->isMenuOpen();
        made.actions = {AccessibilityAction::open};
        out.push_back(std::move(made));
        return;
      }
      case hosted::pullDownButton: {
        auto made = element(node, AccessibilityRole::menuButton, given);
        // A pull-down button's name comes from its first child, the label it shows.
        made.name =
            node.children().empty() ? given.label : controlName(*node.children().front(), given.label);
        if (auto* button = dynamic_cast<const appkit::PopUpButton*>(hosting_.platformView(node).get()))
          made.states.isExpanded = button->isMenuOpen();
        made.actions = {AccessibilityAction::open};
        out.push_back(std::move(made));
        return;
      }
      case hosted::segmentedControl: {
        auto* picker = node.primitiveAs<detail::PickerSpec>();
        auto made = element(node, AccessibilityRole::group, given);
        made.name = picker->title.empty() ? given.label : picker->title;
        const auto selected = picker->selectedIndex();
        // Pairs children with titles by index and stops at the shorter list, so an extra child or
        // title makes no segment. An empty title falls back to a label inside the child.
        for (std::size_t i = 0; i < node.children().size() && i < picker->optionTitles.size(); ++i) {
          const auto& option = *node.children()[i];
          auto segment = element(option, AccessibilityRole::radioButton, {});
          segment.name = picker->optionTitles[i].empty() ? labelInside(option) : picker->optionTitles[i];
          // Segments take their enabled and focusable states from the group element.
          segment.states.isEnabled = made.states.isEnabled;
          segment.states.isCheckable = segment.states.isSelectable = true;
          // selected is optional: when no index is selected, nothing compares equal and no segment
          // reads checked.
          segment.states.isChecked = segment.states.isSelected = selected == i;
          segment.states.isFocusable = made.states.isFocusable;
          segment.actions = {AccessibilityAction::select};
          made.children.push_back(std::move(segment));
        }
        out.push_back(std::move(made));
        return;
      }
      // Each child of a tab view is one tab, whose first child is its label and whose other
      // children are its content.
      case hosted::tabView: {
        auto* tabs = node.primitiveAs<detail::TabViewSpec>();
        auto made = element(node, AccessibilityRole::pageTabList, given);
        for (std::size_t i = 0; i < node.children().size(); ++i) {
          const auto& tab = *node.children()[i];
          auto page = element(tab, AccessibilityRole::pageTab, {});
          page.name = tab.children().empty() ? std::string() : controlName(*tab.children().front(), {});
          page.states.isVisible = true;
          page.states.isShowing = made.states.isShowing;
          page.states.isSelectable = true;
          page.states.isSelected = i == tabs->selectedIndex;
          // The bar itself focused: the arrows move from the selected tab, which reads focused.
          page.states.isFocusable = made.states.isFocusable;
          // A tab reads focused only when it is the selected one and the tab view itself is first
          // responder.
          page.states.isFocused =
              page.states.isSelected && focused_ && focused_ == hosting_.platformView(node);
          page.actions = {AccessibilityAction::select};
          // The selected tab holds its content after its label.
          for (std::size_t c = 1; c < tab.children().size(); ++c)
            visit(*tab.children()[c], {}, page.children);
          made.children.push_back(std::move(page));
        }
        out.push_back(std::move(made));
        return;
      }
      case hosted::colorWell: {
        auto made = element(node, AccessibilityRole::colorChooser, given);
        made.name =
            node.children().empty() ? given.label : controlName(*node.children().front(), given.label);
        made.actions = {AccessibilityAction::press};
        out.push_back(std::move(made));
        return;
      }
      // The pane's own label names the pane only; its content is visited with nothing given.
      case hosted::scrollView: {
        auto made = element(node, AccessibilityRole::scrollPane, given);
        made.name = given.label;
        visitChildren(node, {}, made.children);
        out.push_back(std::move(made));
        return;
      }
      case hosted::list: {
        auto made = element(node, AccessibilityRole::list, given);
        made.name = given.label;
        // Each row becomes a list item that holds the row's elements as children.
        for (const Node* row : rowsOf(node)) {
          auto item = element(*row, AccessibilityRole::listItem, {});
          visit(*row, {}, item.children);
          // A row that yields a single label lends it its name: a row showing only "Milk" becomes
          // an item named "Milk", while a row with a text and an image stays unnamed.
          if (item.children.size() == 1 && item.children.front().role == AccessibilityRole::label)
            item.name = item.children.front().name;
          made.children.push_back(std::move(item));
        }
        out.push_back(std::move(made));
        return;
      }
      default:
        break;
    }
    // Views that only gather others: a label given to them names a group of what they gather.
    if (given.label.empty()) {
      visitChildren(node, {}, out);
      return;
    }
    auto made = element(node, AccessibilityRole::group, given);
    made.name = given.label;
    visitChildren(node, {}, made.children);
    out.push_back(std::move(made));
  }

  // The rows of a list: its views, with groups and ForEach runs opened.
  static std::vector<const Node*> rowsOf(const Node& list) {
    std::vector<const Node*> rows;
    std::function<void(const Node&)> gather = [&](const Node& node) {
      for (const auto& child : node.children()) {
        auto* container = child->primitiveAs<detail::ContainerSpec>();
        if (child->kind() == Node::Kind::primitive && container && container->isTransparent()) {
          gather(*child);
        } else {
          rows.push_back(child.get());
        }
      }
    };
    gather(list);
    return rows;
  }

  const HostingView& hosting_;
  bool isOnScreen_ = false;
  std::shared_ptr<appkit::View> focused_;
};

// Stops at the first hosting view on each branch, so a hosting view inside another is not gathered
// separately; hidden subtrees are skipped.
void gatherHostingViews(const appkit::View& view, std::vector<const HostingView*>& out) {
  if (view.isHidden()) return;
  if (auto* hosting = dynamic_cast<const HostingView*>(&view)) {
    out.push_back(hosting);
    return;
  }
  for (const auto& subview : view.subviews()) gatherHostingViews(*subview, out);
}

// Gathers open menu views the same way: hidden subtrees are skipped and a menu view's own subviews
// are not searched.
void gatherMenuViews(const appkit::View& view, std::vector<const appkit::MenuView*>& out) {
  if (view.isHidden()) return;
  if (auto* menu = dynamic_cast<const appkit::MenuView*>(&view)) {
    out.push_back(menu);
    return;
  }
  for (const auto& subview : view.subviews()) gatherMenuViews(*subview, out);
}

// An open menu and its items, separators left out; the highlighted item is the selected one.
AccessibilityElement menuElement(const appkit::MenuView& view) {
  AccessibilityElement menu;
  menu.role = AccessibilityRole::menu;
  menu.name = view.shownMenu()->title();
  menu.identity = reinterpret_cast<std::uintptr_t>(&view);
  menu.frame = view.convertRectToView(view.bounds(), nullptr);
  menu.states.isShowing = true;
  const auto& items = view.shownMenu()->items();
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i]->isSeparatorItem()) continue;
    AccessibilityElement item;
    item.role = AccessibilityRole::menuItem;
    item.name = items[i]->title();
    item.identity = reinterpret_cast<std::uintptr_t>(items[i].get());
    item.frame = view.convertRectToView(view.rectOfItem(i), nullptr);
    item.states.isEnabled = view.isChoosable(i);
    item.states.isSelectable = true;
    item.states.isSelected = view.highlightedIndex() == i;
    item.states.isShowing = true;
    item.actions = {AccessibilityAction::press};
    menu.children.push_back(std::move(item));
  }
  return menu;
}

// Chooses the item with this identity of an open menu in the window, as a click on it does; false when
// no open menu there has it or it cannot be chosen.
bool chooseMenuItem(const appkit::View& contentView, std::uintptr_t identity) {
  // The first item found with the identity decides: if its window is not a MenuWindow or the item
  // cannot be chosen, the answer is false and no other menu is searched.
  std::vector<const appkit::MenuView*> menus;
  gatherMenuViews(contentView, menus);
  for (auto* view : menus) {
    const auto& items = view->shownMenu()->items();
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (reinterpret_cast<std::uintptr_t>(items[i].get()) != identity) continue;
      auto window = std::dynamic_pointer_cast<appkit::MenuWindow>(view->window());
      if (!window || !view->isChoosable(i)) return false;
      window->closeChoosing(i);
      return true;
    }
  }
  return false;
}

// The node with this identity in the window's hosted trees, with the hosting view showing it.
struct Found {
  const HostingView* hosting = nullptr;
  const Node* node = nullptr;
};

// Searches hosting views in the order accessibilityTree gathers them, and each graph depth first
// from its root; the first node with the identity wins.
Found findNode(const appkit::View& contentView, std::uintptr_t identity) {
  std::vector<const HostingView*> hostings;
  gatherHostingViews(contentView, hostings);
  for (auto* hosting : hostings) {
    const Node* found = nullptr;
    std::function<void(const Node&)> search = [&](const Node& node) {
      if (found) return;
      if (identityOf(node) == identity) {
        found = &node;
        return;
      }
      for (const auto& child : node.children()) search(*child);
    };
    // graph() is reached through a const_cast because the hosting view arrives as const.
    auto& graph = const_cast<HostingView*>(hosting)->graph();
    if (graph.root()) search(*graph.root());
    if (found) return {hosting, found};
  }
  return {};
}

// Whether an element of the subtrees is focused. Only the innermost element around the focused view reads
// focused: the views of a tab view's or a scroll view's content lie inside its own platform view, and a
// reader asking for the focus wants the control, not everything around it.
bool keepFocusInnermost(std::vector<AccessibilityElement>& elements) {
  bool hasFocused = false;
  for (auto& element : elements) {
    const bool isInside = keepFocusInnermost(element.children);
    if (isInside) element.states.isFocused = false;
    hasFocused = hasFocused || isInside || element.states.isFocused;
  }
  return hasFocused;
}

}  // namespace

// Empty when the graph has no root. A fresh Builder per call means each tree reflects the window's
// state at that moment.
std::vector<AccessibilityElement> accessibilityElements(const HostingView& hosting) {
  std::vector<AccessibilityElement> elements;
  auto& graph = const_cast<HostingView&>(hosting).graph();
  if (!graph.root()) return elements;
  Builder builder(hosting);
  builder.visit(*graph.root(), {}, elements);
  keepFocusInnermost(elements);
  return elements;
}

// The window element's frame is the content view's frame, while its children's frames are
// converted to window coordinates. Hosted elements come first, in gather order, and open menus
// follow them.
AccessibilityElement accessibilityTree(const appkit::View& contentView, const std::string& title) {
  AccessibilityElement window;
  window.role = AccessibilityRole::window;
  window.name = title;
  window.identity = reinterpret_cast<std::uintptr_t>(&contentView);
  window.frame = contentView.frame();
  std::vector<const HostingView*> hostings;
  gatherHostingViews(contentView, hostings);
  for (auto* hosting : hostings) {
    auto elements = accessibilityElements(*hosting);
    for (auto& element : elements) window.children.push_back(std::move(element));
  }
  std::vector<const appkit::MenuView*> menus;
  gatherMenuViews(contentView, menus);
  for (auto* menu : menus) window.children.push_back(menuElement(*menu));
  return window;
}

// Menu items are tried first for a press because their identities are item addresses, not nodes. A
// node whose environment is disabled refuses every action.
bool performAccessibilityAction(const appkit::View& contentView, std::uintptr_t identity,
                                AccessibilityAction action) {
  if (action == AccessibilityAction::press && chooseMenuItem(contentView, identity)) return true;
  auto found = findNode(contentView, identity);
  if (!found.node || !found.node->environment().isEnabled()) return false;
  const Node& node = *found.node;
  const auto& hosting = *found.hosting;
  // A press opens a link, clicks a button or activates a colour well; any other platform view
  // gives false.
  if (action == AccessibilityAction::press) {
    if (node.primitiveAs<detail::LinkSpec>()) {
      hosted::openLink(node);
      return true;
    }
    auto platform = hosting.platformView(node);
    if (auto* button = dynamic_cast<appkit::Button*>(platform.get())) {
      button->performClick();
      return true;
    }
    if (auto* well = dynamic_cast<appkit::ColorWell*>(platform.get())) {
      well->activate();
      return true;
    }
    return false;
  }
  // Opening needs a PopUpButton and returns whether openMenu succeeded.
  if (action == AccessibilityAction::open) {
    auto* button = dynamic_cast<appkit::PopUpButton*>(hosting.platformView(node).get());
    return button && button->openMenu();
  }
  // Selecting: a tab of a tab view, or a segment of a segmented picker.
  const Node* parent = node.parent();
  // The node's index among its parent's children is its tab or segment index, and the parent's
  // platform view is the tab view or segmented control that takes it.
  if (!parent) return false;
  std::size_t index = 0;
  while (index < parent->children().size() && parent->children()[index].get() != &node) ++index;
  auto platform = hosting.platformView(*parent);
  if (auto* tabs = dynamic_cast<appkit::TabView*>(platform.get())) {
    tabs->selectTab(index);
    return true;
  }
  if (auto* segments = dynamic_cast<appkit::SegmentedControl*>(platform.get());
      segments && segments->isEnabled() && index < segments->segmentCount()) {
    // The segment is set and then the control's action is sent; a disabled control or an index
    // past its segments gives false.
    segments->setSelectedSegment(static_cast<int>(index));
    segments->sendAction();
    return true;
  }
  return false;
}

// Replaces the whole text through the control's editing; a text editor's TextView must be
// editable, and a disabled node is refused.
bool setAccessibleText(const appkit::View& contentView, std::uintptr_t identity, const std::string& text) {
  auto found = findNode(contentView, identity);
  if (!found.node || !found.node->environment().isEnabled()) return false;
  auto platform = found.hosting->platformView(*found.node);
  if (auto* field = dynamic_cast<appkit::TextField*>(platform.get())) {
    field->editing().replaceText(text);
    return true;
  }
  if (auto* scroll = dynamic_cast<appkit::ScrollView*>(platform.get())) {
    if (auto* textView = dynamic_cast<appkit::TextView*>(scroll->documentView().get());
        textView && textView->isEditable()) {
      textView->editing().replaceText(text);
      return true;
    }
  }
  return false;
}

// Unlike the other actions, this does not check whether the node is enabled. For a text editor the
// scroll view's document view becomes first responder, not the scroll view; the result is
// makeFirstResponder's.
bool focusAccessibleElement(const appkit::View& contentView, std::uintptr_t identity) {
  auto found = findNode(contentView, identity);
  if (!found.node) return false;
  auto platform = found.hosting->platformView(*found.node);
  if (auto* scroll = dynamic_cast<appkit::ScrollView*>(platform.get());
      scroll && scroll->documentView() && found.node->primitiveAs<detail::TextInputSpec>())
    platform = scroll->documentView();
  auto window = found.hosting->window();
  return platform && window && appkit::makeFirstResponder(*window, platform);
}

}  // namespace ui
