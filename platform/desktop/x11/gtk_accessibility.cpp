/*
 * Exposes a window's drawn views to assistive technology through ATK. The window draws into a
 * custom GtkDrawingArea whose accessible object reports the window's top elements as its children.
 * Each element from ui::accessibilityTree gets an AccessibleNode, owned in nodes_ and keyed by the
 * element's identity, holding a GObject of one of three types chosen by how much text the element
 * carries. Nothing is built until a reader first asks the drawing area for children; from then on
 * each update syncs the tree, reuses nodes by identity, reports differences as ATK signals and
 * marks vanished objects defunct. Actions, focus and text edits that readers request are sent back
 * to the views, with actions deferred to an idle callback.
 */
#include "platform/desktop/x11/gtk_accessibility.h"

#include <gtk/gtk-a11y.h>

#include <algorithm>
#include <string>
#include <utility>

namespace desktop::x11 {

// One element's ATK object and what it was last reported as. The object points back at it while the
// element is in the tree; an element that left it leaves its object defunct.
struct AccessibleNode {
  // The WindowAccessibility that owns this node and receives its actions, focus requests and text
  // edits.
  WindowAccessibility* owner = nullptr;
  ui::AccessibilityElement element;  // without its children
  // One reference, held by the node and released when the node leaves nodes_ or the owner is
  // destroyed.
  AtkObject* object = nullptr;
  // The element's children as of the last sync, in order. The pointers point into nodes_ entries.
  std::vector<AccessibleNode*> children;
};

// Shared with pending idle callbacks from perform, so they can tell whether the owner still
// exists. The destructor clears owner, and contentView is a weak reference that expires with the
// view.
struct WindowAccessibility::Link {
  WindowAccessibility* owner = nullptr;
  std::weak_ptr<appkit::View> contentView;
};

}  // namespace desktop::x11

using desktop::x11::AccessibleNode;
using desktop::x11::WindowAccessibility;

namespace {

// Picks the GObject type of an element's object. Plain has no text interface, text adds AtkText,
// and editable adds AtkEditableText as well. A GObject's interfaces are fixed by its type, so an
// element that changes kind needs a new object.
enum class ObjectKind { plain, text, editable };

ObjectKind objectKindOf(ui::AccessibilityRole role) {
  switch (role) {
    case ui::AccessibilityRole::textField:
    case ui::AccessibilityRole::passwordText:
    case ui::AccessibilityRole::textArea:
      return ObjectKind::editable;
    case ui::AccessibilityRole::label:
    case ui::AccessibilityRole::link:
      return ObjectKind::text;
    default:
      return ObjectKind::plain;
  }
}

// A role value outside the switch falls through to ATK_ROLE_UNKNOWN.
AtkRole atkRoleOf(ui::AccessibilityRole role) {
  using R = ui::AccessibilityRole;
  switch (role) {
    case R::window:
      return ATK_ROLE_FRAME;
    case R::group:
      return ATK_ROLE_PANEL;
    case R::pushButton:
      return ATK_ROLE_PUSH_BUTTON;
    case R::checkBox:
      return ATK_ROLE_CHECK_BOX;
    case R::radioButton:
      return ATK_ROLE_RADIO_BUTTON;
    case R::comboBox:
      return ATK_ROLE_COMBO_BOX;
    case R::menuButton:
      return ATK_ROLE_PUSH_BUTTON_MENU;
    case R::textField:
      return ATK_ROLE_ENTRY;
    case R::passwordText:
      return ATK_ROLE_PASSWORD_TEXT;
    case R::textArea:
      return ATK_ROLE_TEXT;
    case R::label:
      return ATK_ROLE_LABEL;
    case R::link:
      return ATK_ROLE_LINK;
    case R::image:
      return ATK_ROLE_IMAGE;
    case R::list:
      return ATK_ROLE_LIST;
    case R::listItem:
      return ATK_ROLE_LIST_ITEM;
    case R::scrollPane:
      return ATK_ROLE_SCROLL_PANE;
    case R::pageTabList:
      return ATK_ROLE_PAGE_TAB_LIST;
    case R::pageTab:
      return ATK_ROLE_PAGE_TAB;
    case R::colorChooser:
      return ATK_ROLE_COLOR_CHOOSER;
    case R::menu:
      return ATK_ROLE_MENU;
    case R::menuItem:
      return ATK_ROLE_MENU_ITEM;
  }
  return ATK_ROLE_UNKNOWN;
}

// The states as ATK names them, in pairs of state and whether it holds.
std::vector<std::pair<AtkStateType, bool>> atkStatesOf(const ui::AccessibilityElement& element) {
  // Every element yields the same pairs in the same order, which lets nodeFor compare old and new
  // states by index. Expandable depends only on the role. Single-line holds for editable text that
  // is not multi-line.
  const auto& s = element.states;
  return {
      {ATK_STATE_ENABLED, s.isEnabled},
      {ATK_STATE_SENSITIVE, s.isEnabled},
      {ATK_STATE_FOCUSABLE, s.isFocusable},
      {ATK_STATE_FOCUSED, s.isFocused},
      {ATK_STATE_CHECKABLE, s.isCheckable},
      {ATK_STATE_CHECKED, s.isChecked},
      {ATK_STATE_SELECTABLE, s.isSelectable},
      {ATK_STATE_SELECTED, s.isSelected},
      {ATK_STATE_EXPANDABLE,
       element.role == ui::AccessibilityRole::comboBox || element.role == ui::AccessibilityRole::menuButton},
      {ATK_STATE_EXPANDED, s.isExpanded},
      {ATK_STATE_EDITABLE, s.isEditable},
      {ATK_STATE_MULTI_LINE, s.isMultiLine},
      {ATK_STATE_SINGLE_LINE, s.isEditable && !s.isMultiLine},
      {ATK_STATE_VISIBLE, s.isVisible},
      {ATK_STATE_SHOWING, s.isShowing},
  };
}

// The name an action goes by on the bus, as GTK's own controls name theirs.
const char* atkActionName(const ui::AccessibilityElement& element, ui::AccessibilityAction action) {
  // Press takes a role-specific name: toggle for a check box, jump for a link and click otherwise.
  // Open is published as press.
  switch (action) {
    case ui::AccessibilityAction::press:
      if (element.role == ui::AccessibilityRole::checkBox) return "toggle";
      if (element.role == ui::AccessibilityRole::link) return "jump";
      return "click";
    case ui::AccessibilityAction::select:
      return "select";
    case ui::AccessibilityAction::open:
      return "press";
  }
  // A value outside the switch gets an empty name.
  return "";
}

// Counts characters, not bytes, as ATK offsets do: "é" is two bytes but counts as one.
glong characterCount(const std::string& text) { return g_utf8_strlen(text.c_str(), -1); }

// The bytes of characters [start, end) of a text (end -1: to the end).
std::string characters(const std::string& text, gint start, gint end) {
  // Offsets are clamped into the text. For "héllo" (5 characters), start 1 and end 3 give "él". An
  // end of -1 becomes 5, and start 4 with end 2 gives an empty string.
  const glong count = characterCount(text);
  if (end < 0 || end > count) end = static_cast<gint>(count);
  if (start < 0) start = 0;
  if (start >= end) return {};
  const char* from = g_utf8_offset_to_pointer(text.c_str(), start);
  const char* to = g_utf8_offset_to_pointer(text.c_str(), end);
  return std::string(from, to);
}

// ---- The ATK object of an element.

struct QuilloElement {
  // The parent comes first, so a pointer to the instance is also a pointer to its AtkObject and
  // GObject casts work.
  AtkObject parent;
  // The back pointer is null once the element has left the tree or its owner is gone. Every
  // callback reads it through nodeOf and answers as for a defunct object when it is null.
  AccessibleNode* node;
};
struct QuilloElementClass {
  AtkObjectClass parent_class;
};

void quillo_element_component_init(AtkComponentIface* iface);
void quillo_element_action_init(AtkActionIface* iface);
void quillo_element_text_init(AtkTextIface* iface);
void quillo_element_editable_text_init(AtkEditableTextIface* iface);

// The first of three types in a chain. The text type adds AtkText and the editable type adds
// AtkEditableText, and both inherit component and action from this one.
G_DEFINE_TYPE_WITH_CODE(QuilloElement, quillo_element, ATK_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, quillo_element_component_init)
                            G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION, quillo_element_action_init))

struct QuilloTextElement {
  QuilloElement parent;
};
struct QuilloTextElementClass {
  QuilloElementClass parent_class;
};
G_DEFINE_TYPE_WITH_CODE(QuilloTextElement, quillo_text_element, quillo_element_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_TEXT, quillo_element_text_init))

struct QuilloEditableElement {
  QuilloTextElement parent;
};
struct QuilloEditableElementClass {
  QuilloTextElementClass parent_class;
};
G_DEFINE_TYPE_WITH_CODE(QuilloEditableElement, quillo_editable_element, quillo_text_element_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_EDITABLE_TEXT, quillo_element_editable_text_init))

AccessibleNode* nodeOf(gpointer object) {
  // Accepts any object, including a parent that is not an element, such as the drawing area's
  // accessible. It returns null for those objects and for defunct ones.
  return G_TYPE_CHECK_INSTANCE_TYPE(object, quillo_element_get_type())
             ? reinterpret_cast<QuilloElement*>(object)->node
             : nullptr;
}

const gchar* elementName(AtkObject* object) {
  auto* node = nodeOf(object);
  return node ? node->element.name.c_str() : "";
}

const gchar* elementDescription(AtkObject* object) {
  auto* node = nodeOf(object);
  return node ? node->element.description.c_str() : "";
}

gint elementChildCount(AtkObject* object) {
  auto* node = nodeOf(object);
  return node ? static_cast<gint>(node->children.size()) : 0;
}

// Returns a new reference, as ref_child must.
AtkObject* elementRefChild(AtkObject* object, gint index) {
  auto* node = nodeOf(object);
  if (!node || index < 0 || static_cast<std::size_t>(index) >= node->children.size()) return nullptr;
  return ATK_OBJECT(g_object_ref(node->children[static_cast<std::size_t>(index)]->object));
}

// Siblings come from the parent node's children. A top element's parent is the drawing area's
// accessible, so the element is looked up among the owner's roots instead.
gint elementIndexInParent(AtkObject* object) {
  auto* node = nodeOf(object);
  if (!node) return -1;
  AtkObject* parent = atk_object_get_parent(object);
  const std::vector<AccessibleNode*>* siblings = nullptr;
  if (auto* parentNode = nodeOf(parent)) siblings = &parentNode->children;
  if (!siblings) {
    // A top element: among the drawing area's children.
    for (gint i = 0; i < node->owner->childCount(); ++i) {
      // The reference that refChild adds is dropped at once, because only the pointer is compared.
      AtkObject* child = node->owner->refChild(i);
      g_object_unref(child);
      if (child == object) return i;
    }
    return -1;
  }
  auto at = std::find(siblings->begin(), siblings->end(), node);
  return at == siblings->end() ? -1 : static_cast<gint>(at - siblings->begin());
}

// A defunct object reports DEFUNCT alone. Otherwise every state that holds is added.
AtkStateSet* elementStates(AtkObject* object) {
  AtkStateSet* states = atk_state_set_new();
  auto* node = nodeOf(object);
  if (!node) {
    atk_state_set_add_state(states, ATK_STATE_DEFUNCT);
    return states;
  }
  for (const auto& [state, holds] : atkStatesOf(node->element)) {
    if (holds) atk_state_set_add_state(states, state);
  }
  return states;
}

void quillo_element_class_init(QuilloElementClass* klass) {
  auto* atk = ATK_OBJECT_CLASS(klass);
  atk->get_name = elementName;
  atk->get_description = elementDescription;
  atk->get_n_children = elementChildCount;
  atk->ref_child = elementRefChild;
  atk->get_index_in_parent = elementIndexInParent;
  atk->ref_state_set = elementStates;
}
// Starts detached. nodeFor sets the back pointer right after creating the object.
void quillo_element_init(QuilloElement* self) { self->node = nullptr; }
void quillo_text_element_class_init(QuilloTextElementClass*) {}
void quillo_text_element_init(QuilloTextElement*) {}
void quillo_editable_element_class_init(QuilloEditableElementClass*) {}
void quillo_editable_element_init(QuilloEditableElement*) {}

// Component: where the element is, on the screen or in its window.
void elementExtents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height, AtkCoordType type) {
  *x = *y = *width = *height = -1;
  // All four values are -1 when there is no node, no frame, or the drawing area has no window yet.
  // Screen coordinates add the window's origin, and window coordinates add the drawing area's
  // offset within its toplevel. A frame at (10, 20) in a drawing area at screen (100, 50) reports
  // x 110 and y 70.
  auto* node = nodeOf(component);
  if (!node || !node->element.frame) return;
  GtkWidget* canvas = node->owner->canvas();
  GdkWindow* surface = gtk_widget_get_window(canvas);
  if (!surface) return;
  gint originX = 0, originY = 0;
  if (type == ATK_XY_SCREEN) {
    gdk_window_get_origin(surface, &originX, &originY);
  } else {
    gtk_widget_translate_coordinates(canvas, gtk_widget_get_toplevel(canvas), 0, 0, &originX, &originY);
  }
  const auto& frame = *node->element.frame;
  *x = originX + static_cast<gint>(frame.minX());
  *y = originY + static_cast<gint>(frame.minY());
  *width = static_cast<gint>(frame.width());
  *height = static_cast<gint>(frame.height());
}

gboolean elementGrabFocus(AtkComponent* component) {
  auto* node = nodeOf(component);
  // Succeeds only if the owner's focus call reports that the views took focus.
  return node && node->owner->focus(node->element.identity);
}

void quillo_element_component_init(AtkComponentIface* iface) {
  iface->get_extents = elementExtents;
  iface->grab_focus = elementGrabFocus;
}

// Action: what a person's assistive technology does to the element.
gint elementActionCount(AtkAction* action) {
  auto* node = nodeOf(action);
  return node ? static_cast<gint>(node->element.actions.size()) : 0;
}

const gchar* elementActionName(AtkAction* action, gint index) {
  auto* node = nodeOf(action);
  if (!node || index < 0 || static_cast<std::size_t>(index) >= node->element.actions.size()) return nullptr;
  return atkActionName(node->element, node->element.actions[static_cast<std::size_t>(index)]);
}

gboolean elementDoAction(AtkAction* action, gint index) {
  auto* node = nodeOf(action);
  // Out-of-range indexes and disabled elements refuse every action. The action runs later through
  // perform, so TRUE means it was queued, not done.
  if (!node || index < 0 || static_cast<std::size_t>(index) >= node->element.actions.size()) return FALSE;
  if (!node->element.states.isEnabled) return FALSE;
  node->owner->perform(node->element.identity, node->element.actions[static_cast<std::size_t>(index)]);
  return TRUE;
}

void quillo_element_action_init(AtkActionIface* iface) {
  iface->get_n_actions = elementActionCount;
  iface->get_name = elementActionName;
  // The localized name is the same fixed name.
  iface->get_localized_name = elementActionName;
  iface->do_action = elementDoAction;
}

// Text: the characters of a text, a field or an editor, counted in characters as the bus counts them.
gchar* elementText(AtkText* text, gint start, gint end) {
  // ATK frees the returned copy. A defunct object returns an empty string rather than null.
  auto* node = nodeOf(text);
  return g_strdup(node ? characters(node->element.text, start, end).c_str() : "");
}

gint elementCharacterCount(AtkText* text) {
  auto* node = nodeOf(text);
  return node ? static_cast<gint>(characterCount(node->element.text)) : 0;
}

gunichar elementCharacterAt(AtkText* text, gint offset) {
  auto* node = nodeOf(text);
  // Offsets outside the text return 0.
  if (!node || offset < 0 || offset >= characterCount(node->element.text)) return 0;
  return g_utf8_get_char(g_utf8_offset_to_pointer(node->element.text.c_str(), offset));
}

gint elementCaretOffset(AtkText* text) {
  auto* node = nodeOf(text);
  // Only fields and editors have a caret.
  return node && node->element.selection ? static_cast<gint>(node->element.selection->head) : -1;
}

// The text has no attributes: one run covers the whole text, whatever the offset.
AtkAttributeSet* elementRunAttributes(AtkText* text, gint, gint* start, gint* end) {
  *start = 0;
  *end = elementCharacterCount(text);
  return nullptr;
}

gint elementSelectionCount(AtkText* text) {
  auto* node = nodeOf(text);
  // An empty selection is a caret alone and counts as no selection.
  return node && node->element.selection && !node->element.selection->isEmpty() ? 1 : 0;
}

gchar* elementSelection(AtkText* text, gint number, gint* start, gint* end) {
  auto* node = nodeOf(text);
  *start = *end = 0;
  // At most one selection, number 0. Start and end come back in characters, start before end,
  // along with the selected text.
  if (!node || number != 0 || !node->element.selection || node->element.selection->isEmpty()) return nullptr;
  *start = static_cast<gint>(node->element.selection->start());
  *end = static_cast<gint>(node->element.selection->end());
  return g_strdup(characters(node->element.text, *start, *end).c_str());
}

void quillo_element_text_init(AtkTextIface* iface) {
  iface->get_text = elementText;
  iface->get_character_count = elementCharacterCount;
  iface->get_character_at_offset = elementCharacterAt;
  iface->get_caret_offset = elementCaretOffset;
  iface->get_run_attributes = elementRunAttributes;
  iface->get_n_selections = elementSelectionCount;
  iface->get_selection = elementSelection;
}

// Editable text: a field's or editor's text replaced, inserted into or cut, as a person's edit.
void elementSetTextContents(AtkEditableText* text, const gchar* contents) {
  // Replaces the whole text, and null contents become empty. ATK's setter returns nothing, so a
  // refusal goes unreported.
  if (auto* node = nodeOf(text)) node->owner->setText(node->element.identity, contents ? contents : "");
}

void elementInsertText(AtkEditableText* text, const gchar* inserted, gint length, gint* position) {
  auto* node = nodeOf(text);
  // Password fields refuse insertion, so their characters are never built from a reader's request.
  if (!node || !inserted || node->element.role == ui::AccessibilityRole::passwordText) return;
  // A negative length means the piece runs to its terminating null. Otherwise length counts bytes.
  const std::string piece = length < 0 ? std::string(inserted) : std::string(inserted, std::size_t(length));
  const auto& current = node->element.text;
  // The insertion point is clamped into [0, character count].
  const gint at = std::clamp<gint>(*position, 0, static_cast<gint>(characterCount(current)));
  const std::string updated = characters(current, 0, at) + piece + characters(current, at, -1);
  // The position moves only if the views accepted the text. Inserting "ab" at 3 leaves it at 5.
  if (node->owner->setText(node->element.identity, updated))
    *position = at + static_cast<gint>(characterCount(piece));
}

void elementDeleteText(AtkEditableText* text, gint start, gint end) {
  auto* node = nodeOf(text);
  // Keeps what lies before start and after end. Password fields refuse this too.
  if (!node || node->element.role == ui::AccessibilityRole::passwordText) return;
  const auto& current = node->element.text;
  node->owner->setText(node->element.identity, characters(current, 0, start) + characters(current, end, -1));
}

void quillo_element_editable_text_init(AtkEditableTextIface* iface) {
  iface->set_text_contents = elementSetTextContents;
  iface->insert_text = elementInsertText;
  iface->delete_text = elementDeleteText;
}

// ---- The drawing area and its accessible object, whose children are the window's top elements.

struct QuilloCanvasAccessible {
  // Derives from GTK's widget accessible, so GTK ties it to the drawing area. Only role and child
  // listing are overridden.
  GtkWidgetAccessible parent;
};
struct QuilloCanvasAccessibleClass {
  GtkWidgetAccessibleClass parent_class;
};
G_DEFINE_TYPE(QuilloCanvasAccessible, quillo_canvas_accessible, GTK_TYPE_WIDGET_ACCESSIBLE)

constexpr const char* kOwnerKey = "quillo-window-accessibility";

// Finds the WindowAccessibility through data stored on the widget. This is null before one is
// constructed and after its destructor clears the data.
WindowAccessibility* ownerOf(AtkObject* object) {
  GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(object));
  return widget ? static_cast<WindowAccessibility*>(g_object_get_data(G_OBJECT(widget), kOwnerKey)) : nullptr;
}

gint canvasChildCount(AtkObject* object) {
  auto* owner = ownerOf(object);
  if (!owner) return 0;
  // Asking for children is what starts watching, so no tree is built until a reader looks.
  owner->startWatching();
  return owner->childCount();
}

AtkObject* canvasRefChild(AtkObject* object, gint index) {
  auto* owner = ownerOf(object);
  if (!owner) return nullptr;
  owner->startWatching();
  return owner->refChild(index);
}

void canvasInitialize(AtkObject* object, gpointer data) {
  ATK_OBJECT_CLASS(quillo_canvas_accessible_parent_class)->initialize(object, data);
  // The role is set after the parent's initialize, which would otherwise set its own.
  atk_object_set_role(object, ATK_ROLE_PANEL);
}

void quillo_canvas_accessible_class_init(QuilloCanvasAccessibleClass* klass) {
  auto* atk = ATK_OBJECT_CLASS(klass);
  atk->initialize = canvasInitialize;
  atk->get_n_children = canvasChildCount;
  atk->ref_child = canvasRefChild;
}
void quillo_canvas_accessible_init(QuilloCanvasAccessible*) {}

struct QuilloCanvas {
  GtkDrawingArea parent;
};
struct QuilloCanvasClass {
  GtkDrawingAreaClass parent_class;
};
G_DEFINE_TYPE(QuilloCanvas, quillo_canvas, GTK_TYPE_DRAWING_AREA)

void quillo_canvas_class_init(QuilloCanvasClass* klass) {
  // Makes every drawing area of this type create the canvas accessible as its accessible object.
  gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(klass), quillo_canvas_accessible_get_type());
}
void quillo_canvas_init(QuilloCanvas*) {}

GType objectTypeOf(ObjectKind kind) {
  switch (kind) {
    case ObjectKind::editable:
      return quillo_editable_element_get_type();
    case ObjectKind::text:
      return quillo_text_element_get_type();
    case ObjectKind::plain:
      break;
  }
  return quillo_element_get_type();
}

// The characters that differ between two texts: what was removed from the old and inserted into the new
// at one place, in characters.
struct TextChange {
  // The position is in characters, and both strings hold whole UTF-8 characters.
  glong position = 0;
  std::string removed;
  std::string inserted;
};

// Finds the common prefix, then the common suffix, in characters. The suffix is limited so it
// never overlaps the prefix. From "cat" to "cart": prefix 2, suffix 1, nothing removed, "r"
// inserted at 2. From "aa" to "a": prefix 1, suffix 0, "a" removed at 1.
TextChange changeBetween(const std::string& before, const std::string& after) {
  const glong beforeCount = characterCount(before), afterCount = characterCount(after);
  glong prefix = 0;
  const char* a = before.c_str();
  const char* b = after.c_str();
  while (prefix < beforeCount && prefix < afterCount && g_utf8_get_char(a) == g_utf8_get_char(b)) {
    a = g_utf8_next_char(a);
    b = g_utf8_next_char(b);
    ++prefix;
  }
  glong suffix = 0;
  while (suffix < beforeCount - prefix && suffix < afterCount - prefix &&
         g_utf8_get_char(g_utf8_offset_to_pointer(before.c_str(), beforeCount - suffix - 1)) ==
             g_utf8_get_char(g_utf8_offset_to_pointer(after.c_str(), afterCount - suffix - 1)))
    ++suffix;
  TextChange change;
  change.position = prefix;
  change.removed = characters(before, static_cast<gint>(prefix), static_cast<gint>(beforeCount - suffix));
  change.inserted = characters(after, static_cast<gint>(prefix), static_cast<gint>(afterCount - suffix));
  return change;
}

}  // namespace

namespace desktop::x11 {

// Only widgets made here have an accessible that lists the window's elements.
GtkWidget* WindowAccessibility::makeCanvas() {
  return GTK_WIDGET(g_object_new(quillo_canvas_get_type(), nullptr));
}

WindowAccessibility::WindowAccessibility(GtkWidget* canvas, std::shared_ptr<appkit::Window> window)
    : canvas_(canvas), window_(std::move(window)), link_(std::make_shared<Link>()) {
  link_->owner = this;
  link_->contentView = window_->contentView();
  // Registers itself on the widget, where the canvas accessible finds it through ownerOf.
  g_object_set_data(G_OBJECT(canvas_), kOwnerKey, this);
}

WindowAccessibility::~WindowAccessibility() {
  // Clearing owner first makes pending idle actions do nothing.
  link_->owner = nullptr;
  g_object_set_data(G_OBJECT(canvas_), kOwnerKey, nullptr);
  for (auto& [identity, node] : nodes_) {
    // Each object is detached before its reference is dropped, so an object a reader still holds
    // answers as defunct.
    reinterpret_cast<QuilloElement*>(node->object)->node = nullptr;
    g_object_unref(node->object);
  }
}

int WindowAccessibility::childCount() const { return static_cast<int>(roots_.size()); }

AtkObject* WindowAccessibility::refChild(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= roots_.size()) return nullptr;
  return ATK_OBJECT(g_object_ref(roots_[static_cast<std::size_t>(index)]->object));
}

void WindowAccessibility::startWatching() {
  if (isWatched_) return;
  isWatched_ = true;
  // Builds the tree at once, so the first child count a reader receives is already filled.
  update();
}

void WindowAccessibility::update() {
  // Does nothing before a reader has asked for children, and never inside another update.
  if (!isWatched_ || isUpdating_) return;
  // Reports made while updating may be answered at once by readers asking for children: they see the
  // tree as it is being built, never a second update inside the first.
  isUpdating_ = true;
  std::vector<ui::AccessibilityElement> elements;
  // Without a content view the tree empties and every node is removed.
  if (auto content = window_->contentView()) {
    link_->contentView = content;
    // The root returned stands for the window itself, so its children become the drawing area's
    // children.
    elements = ui::accessibilityTree(*content, window_->title()).children;
  }
  // Collects every identity placed in this sync. Any node not among them is removed below.
  std::map<std::uintptr_t, bool> alive;
  sync(elements, gtk_widget_get_accessible(canvas_), roots_, alive);
  for (auto it = nodes_.begin(); it != nodes_.end();) {
    if (alive.count(it->first)) {
      ++it;
      continue;
    }
    AtkObject* object = it->second->object;
    // Cleared before the defunct notice, so a reader that asks back gets defunct answers.
    reinterpret_cast<QuilloElement*>(object)->node = nullptr;
    atk_object_notify_state_change(object, ATK_STATE_DEFUNCT, TRUE);
    g_object_unref(object);
    it = nodes_.erase(it);
  }
  // Objects retired by nodeFor are released only now, after every parent has stopped listing them.
  for (auto& node : retired_) g_object_unref(node->object);
  retired_.clear();
  isUpdating_ = false;
}

// Returns the node for an element's identity. It creates the object the first time an identity is
// seen; otherwise it replaces the stored copy and emits a signal for each change. The stored
// element never keeps children, because sync keeps the tree in node->children.
AccessibleNode* WindowAccessibility::nodeFor(const ui::AccessibilityElement& element) {
  auto& slot = nodes_[element.identity];
  if (slot && objectKindOf(slot->element.role) != objectKindOf(element.role)) {
    // Another kind of element in the same place: the old object goes.
    // Parents may still list the old node until they are brought up to date: it goes after the update.
    reinterpret_cast<QuilloElement*>(slot->object)->node = nullptr;
    atk_object_notify_state_change(slot->object, ATK_STATE_DEFUNCT, TRUE);
    retired_.push_back(std::move(slot));
  }
  if (!slot) {
    slot = std::make_unique<AccessibleNode>();
    slot->owner = this;
    slot->element = element;
    slot->element.children.clear();
    slot->object = ATK_OBJECT(g_object_new(objectTypeOf(objectKindOf(element.role)), nullptr));
    reinterpret_cast<QuilloElement*>(slot->object)->node = slot.get();
    atk_object_initialize(slot->object, nullptr);
    // Set directly on a new object, without the change notice that atk_object_set_role sends.
    slot->object->role = atkRoleOf(element.role);
    return slot.get();
  }
  // A known element: what changed is reported.
  AccessibleNode& node = *slot;
  // The old copy is kept to compare against.
  const ui::AccessibilityElement before = std::move(node.element);
  node.element = element;
  node.element.children.clear();
  AtkObject* object = node.object;
  if (before.role != element.role) atk_object_set_role(object, atkRoleOf(element.role));
  if (before.name != element.name) g_object_notify(G_OBJECT(object), "accessible-name");
  if (before.description != element.description) g_object_notify(G_OBJECT(object), "accessible-description");
  const auto wasStates = atkStatesOf(before);
  const auto isStates = atkStatesOf(element);
  // Both lists hold the same states at the same indexes.
  for (std::size_t i = 0; i < isStates.size(); ++i) {
    if (wasStates[i].second != isStates[i].second)
      atk_object_notify_state_change(object, isStates[i].first, isStates[i].second);
  }
  // Only objects that carry AtkText report text. The change is reported as one removal, then one
  // insertion, at the first differing character.
  if (objectKindOf(element.role) != ObjectKind::plain && before.text != element.text) {
    const auto change = changeBetween(before.text, element.text);
    if (!change.removed.empty())
      g_signal_emit_by_name(object, "text-remove", static_cast<gint>(change.position),
                            static_cast<gint>(characterCount(change.removed)), change.removed.c_str());
    if (!change.inserted.empty())
      g_signal_emit_by_name(object, "text-insert", static_cast<gint>(change.position),
                            static_cast<gint>(characterCount(change.inserted)), change.inserted.c_str());
  }
  // The caret moved when there was no selection before or the head moved. The selection changed
  // unless both old and new are empty, which means a caret alone.
  if (before.selection != element.selection && element.selection) {
    const auto was = before.selection.value_or(ui::AccessibleTextSelection{});
    if (!before.selection || was.head != element.selection->head)
      g_signal_emit_by_name(object, "text-caret-moved", static_cast<gint>(element.selection->head));
    if (!was.isEmpty() || !element.selection->isEmpty())
      g_signal_emit_by_name(object, "text-selection-changed");
  }
  // The bounds are reported as the frame itself, without the window offset that get_extents adds.
  if (before.frame != element.frame && element.frame) {
    AtkRectangle bounds{static_cast<gint>(element.frame->minX()), static_cast<gint>(element.frame->minY()),
                        static_cast<gint>(element.frame->width()),
                        static_cast<gint>(element.frame->height())};
    g_signal_emit_by_name(object, "bounds-changed", &bounds);
  }
  return &node;
}

// Works depth first: each element is placed under parent and its own children are synced before
// this parent's list is compared. Removals are reported from the highest old index down, and
// additions at their index in the new list.
void WindowAccessibility::sync(const std::vector<ui::AccessibilityElement>& elements, AtkObject* parent,
                               std::vector<AccessibleNode*>& children,
                               std::map<std::uintptr_t, bool>& alive) {
  std::vector<AccessibleNode*> updated;
  for (const auto& element : elements) {
    // An element stands once in the tree; a second one for the same view is left out.
    if (alive.count(element.identity)) continue;
    alive[element.identity] = true;
    AccessibleNode* node = nodeFor(element);
    // Reparents only on a move, which avoids a parent-change notice on every update.
    if (atk_object_get_parent(node->object) != parent) atk_object_set_parent(node->object, parent);
    sync(element.children, node->object, node->children, alive);
    updated.push_back(node);
  }
  // What left this parent, then what came to it, each at its index.
  for (std::size_t i = children.size(); i-- > 0;) {
    if (std::find(updated.begin(), updated.end(), children[i]) == updated.end())
      g_signal_emit_by_name(parent, "children-changed::remove", static_cast<guint>(i), children[i]->object);
  }
  const auto before = children;
  // From here on readers see the new order.
  children = updated;
  for (std::size_t i = 0; i < updated.size(); ++i) {
    if (std::find(before.begin(), before.end(), updated[i]) == before.end())
      g_signal_emit_by_name(parent, "children-changed::add", static_cast<guint>(i), updated[i]->object);
  }
}

// The action runs from an idle callback rather than inside the ATK call, so views change outside
// the reader's request. The callback does nothing once the content view has expired or the owner
// is gone. The destroy notify frees the Request whether or not the callback ran.
void WindowAccessibility::perform(std::uintptr_t identity, ui::AccessibilityAction action) {
  struct Request {
    std::shared_ptr<Link> link;
    std::uintptr_t identity;
    ui::AccessibilityAction action;
  };
  auto* request = new Request{link_, identity, action};
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        auto* request = static_cast<Request*>(data);
        auto content = request->link->contentView.lock();
        if (content && request->link->owner) {
          ui::performAccessibilityAction(*content, request->identity, request->action);
          // The owner is checked again because the action itself may have destroyed the
          // WindowAccessibility.
          if (request->link->owner && request->link->owner->viewsChanged_)
            request->link->owner->viewsChanged_();
        }
        return G_SOURCE_REMOVE;
      },
      request, [](gpointer data) { delete static_cast<Request*>(data); });
}

// Applied at once, unlike perform. viewsChanged_ runs only when the views accepted the text, and
// the result tells elementInsertText whether to move its position.
bool WindowAccessibility::setText(std::uintptr_t identity, const std::string& text) {
  auto content = window_->contentView();
  if (!content || !ui::setAccessibleText(*content, identity, text)) return false;
  if (viewsChanged_) viewsChanged_();
  return true;
}

bool WindowAccessibility::focus(std::uintptr_t identity) {
  auto content = window_->contentView();
  // Succeeds only when a content view exists and accepts focus for the identity. viewsChanged_
  // then runs as it does for text.
  if (!content || !ui::focusAccessibleElement(*content, identity)) return false;
  if (viewsChanged_) viewsChanged_();
  return true;
}

}  // namespace desktop::x11
