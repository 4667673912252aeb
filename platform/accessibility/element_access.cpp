/*
 * Each ax call here becomes a single AccessibilityCall on the current desktop's accessibility
 * service, and the answer is then read from the AccessibleElement snapshot the service hands back.
 * reach does the shared work: the permission check, filling in the process and element ids, and
 * turning a missing application or snapshot, or a failure of every call, into an Error.
 * readAttribute maps attribute names to snapshot fields, and a scripted per-attribute failure
 * always comes first. The system-wide element never goes through reach. Its reads are redirected
 * to the frontmost application's element, and its only write is the manual-accessibility switch.
 */
#include "platform/accessibility/element_access.h"

#include <optional>
#include <utility>
#include <variant>

#include "platform/accessibility/attributes.h"
#include "platform/desktop/accessibility_service.h"
#include "platform/desktop/desktop.h"
#include "platform/desktop/permission_service.h"
#include "platform/desktop/workspace_service.h"
#include "platform/foundation/utf16.h"

namespace ax {
namespace {

using desktop::AccessibilityCall;
using desktop::AccessibleElement;

// An element found on the desktop, or the error that stops the call.
struct Reached {
  // When error is anything but success, element stays default-constructed. desktop is null for
  // apiDisabled and set for the other errors, so callers check error before touching either.
  Error error = Error::success;
  desktop::Desktop* desktop = nullptr;
  AccessibleElement element;
};

// Null both when no desktop is installed and when the accessibility permission is missing. Every
// caller maps null to Error::apiDisabled, and isProcessTrusted is just this null test.
desktop::Desktop* trustedDesktop() {
  desktop::Desktop* desktop = desktop::Desktop::current();
  if (desktop == nullptr || !desktop->permissions().isPermissionGranted(desktop::permission::accessibility)) {
    return nullptr;
  }
  return desktop;
}

// Finds an application's element and makes the call on it. Not for the system-wide element.
Reached reach(const Element& element, AccessibilityCall call) {
  Reached reached;
  reached.desktop = trustedDesktop();
  if (reached.desktop == nullptr) {
    reached.error = Error::apiDisabled;
    return reached;
  }
  const int pid = element.processIdentifier();
  call.processIdentifier = pid;
  call.elementId = element.elementId();
  // The service is asked only when the workspace knows an application for the pid. A process that
  // has quit therefore gives invalidUIElement without any service call.
  const auto application = reached.desktop->workspace().application(pid);
  auto found = application ? reached.desktop->accessibility().reach(call) : std::nullopt;
  if (!found) {
    reached.error = Error::invalidUIElement;
    return reached;
  }
  // The element answered but fails every call, so the raw error it carries is converted by
  // errorFromRawValue and no snapshot is kept.
  if (found->failureOfEveryCall) {
    reached.error = errorFromRawValue(*found->failureOfEveryCall);
    return reached;
  }
  // An application element with no title of its own takes the workspace's localized name. An empty
  // name leaves title absent, and reading it then gives noValue.
  if (element.isApplication() && !found->title && !application->localizedName.empty()) {
    found->title = application->localizedName;
  }
  reached.element = std::move(*found);
  return reached;
}

// A shorthand for calls that name at most one attribute; an empty attribute is used for the
// name-listing calls.
Reached reach(const Element& element, AccessibilityCall::Kind kind, std::string_view attribute) {
  AccessibilityCall call;
  call.kind = kind;
  call.attribute = std::string(attribute);
  return reach(element, std::move(call));
}

// A failure always carries a null Object, keeping CopyResult's rule that errors come without a
// value.
CopyResult failed(Error error) { return {error, Object()}; }
CopyResult succeeded(Object value) { return {Error::success, std::move(value)}; }

// Doubles are boxed as Object::Number; every other alternative of the variant goes to the Object
// constructor for its own type.
Object objectOf(const desktop::AccessibleValue& value) {
  return std::visit(
      [](const auto& v) -> Object {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, double>) {
          return Object(Object::Number{v});
        } else {
          return Object(v);
        }
      },
      value);
}

// The value of one attribute of a reached element.
CopyResult readAttribute(const Element& handle, const AccessibleElement& element, std::string_view name) {
  // A scripted failure for this name wins over any value the snapshot holds, so an attribute can
  // fail even while its field is set.
  if (const auto failing = element.failingAttributes.find(name); failing != element.failingAttributes.end()) {
    return failed(errorFromRawValue(failing->second));
  }
  // An empty role falls through instead of giving noValue. It can then only be answered from
  // otherAttributes, or else it is attributeUnsupported.
  if (name == attribute::role && !element.role.empty()) return succeeded(element.role);
  if (name == attribute::subrole)
    return element.subrole ? succeeded(*element.subrole) : failed(Error::noValue);
  if (name == attribute::title) return element.title ? succeeded(*element.title) : failed(Error::noValue);
  if (name == attribute::value) return element.value ? succeeded(*element.value) : failed(Error::noValue);
  if (name == attribute::position) {
    return element.position ? succeeded(Value(*element.position)) : failed(Error::noValue);
  }
  if (name == attribute::size) return element.size ? succeeded(Value(*element.size)) : failed(Error::noValue);
  if (name == attribute::selectedTextRange) {
    if (!element.selectedTextRange) return failed(Error::noValue);
    return succeeded(Value(Range{element.selectedTextRange->location, element.selectedTextRange->length}));
  }
  if (name == attribute::selectedText) {
    const auto& range = element.selectedTextRange;
    // selectedText is derived from value and selectedTextRange, both counted in UTF-16 units. A
    // missing value or range, a negative part, or a range not within the value's UTF-16 length all
    // give noValue. For example, "hello" with range {1,3} selects the three units from index 1.
    if (!element.value || !range || range->location < 0 || range->length < 0) return failed(Error::noValue);
    const foundation::Utf16Range units{static_cast<std::size_t>(range->location),
                                       static_cast<std::size_t>(range->length)};
    if (!foundation::isUtf16RangeWithin(units, foundation::utf16Length(*element.value))) {
      return failed(Error::noValue);
    }
    return succeeded(foundation::utf16Substring(*element.value, units));
  }
  // The count is in UTF-16 units of the value, not bytes. Without a value the name falls through
  // to otherAttributes.
  if (name == attribute::numberOfCharacters && element.value) {
    return succeeded(Object::Number{static_cast<double>(foundation::utf16Length(*element.value))});
  }
  // Only an application element answers focusedUIElement, by building a handle for
  // focusedElementId in the same process. For any other element the name falls through to
  // otherAttributes.
  if (name == attribute::focusedUIElement && handle.isApplication()) {
    if (!element.focusedElementId) return failed(Error::noValue);
    return succeeded(Element::inApplication(handle.processIdentifier(), *element.focusedElementId));
  }
  // Anything left is looked up in the scripted extras and converted by objectOf. A name found
  // nowhere is attributeUnsupported, not noValue.
  if (const auto other = element.otherAttributes.find(name); other != element.otherAttributes.end()) {
    return succeeded(objectOf(other->second));
  }
  return failed(Error::attributeUnsupported);
}

// The system-wide element answers for the frontmost application, by a call on that application's own
// element.
CopyResult readSystemWideAttribute(std::string_view name) {
  // role answers with no call at all. The two focus attributes each cost one read on the frontmost
  // application's element: no frontmost application gives noValue, and one that cannot be reached
  // gives the reach error.
  desktop::Desktop* desktop = trustedDesktop();
  if (desktop == nullptr) return failed(Error::apiDisabled);
  if (name == attribute::role) return succeeded(std::string(role::systemWide));
  if (name != attribute::focusedUIElement && name != attribute::focusedApplication) {
    return failed(Error::attributeUnsupported);
  }
  const auto frontmost = desktop->workspace().frontmostApplication();
  if (!frontmost) return failed(Error::noValue);
  const Element application = Element::application(frontmost->processIdentifier);
  const Reached reached = reach(application, AccessibilityCall::Kind::read, name);
  if (reached.error != Error::success) return failed(reached.error);
  // The reach above still runs for focusedApplication, so a gone or failing application reports
  // its error instead of handing back a dead handle.
  if (name == attribute::focusedApplication) return succeeded(application);
  return readAttribute(application, reached.element, attribute::focusedUIElement);
}

// Names are listed only for fields present in the snapshot. A value also adds numberOfCharacters,
// and a selected range also adds selectedText. focusedUIElement is listed for every application
// element, even when nothing is focused. The extras come last, in the map's iteration order.
std::vector<std::string> attributeNamesOf(const Element& handle, const AccessibleElement& element) {
  std::vector<std::string> names;
  if (!element.role.empty()) names.emplace_back(attribute::role);
  if (element.subrole) names.emplace_back(attribute::subrole);
  if (element.title) names.emplace_back(attribute::title);
  if (element.value) {
    names.emplace_back(attribute::value);
    names.emplace_back(attribute::numberOfCharacters);
  }
  if (element.selectedTextRange) {
    names.emplace_back(attribute::selectedTextRange);
    names.emplace_back(attribute::selectedText);
  }
  if (element.position) names.emplace_back(attribute::position);
  if (element.size) names.emplace_back(attribute::size);
  if (handle.isApplication()) names.emplace_back(attribute::focusedUIElement);
  for (const auto& [name, value] : element.otherAttributes) names.push_back(name);
  return names;
}

Object stringArray(const std::vector<std::string>& strings) {
  Object::Array array;
  for (const auto& s : strings) array.emplace_back(s);
  return Object(std::move(array));
}

// The system-wide element takes one write: the desktop's own switch for the accessibility of its
// applications ("AXManualAccessibility" set to true), where the desktop has one.
Error setSystemWideAttributeValue(std::string_view attribute, const Object& value) {
  desktop::Desktop* desktop = trustedDesktop();
  if (desktop == nullptr) return Error::apiDisabled;
  if (attribute != attribute::manualAccessibility) return Error::attributeUnsupported;
  // The value must hold a boolean, otherwise the result is illegalArgument. Both true and false
  // are passed on as they are.
  const auto isOn = value.boolean();
  if (!isOn) return Error::illegalArgument;
  AccessibilityCall call;
  call.kind = AccessibilityCall::Kind::write;
  call.attribute = std::string(attribute);
  // The service is first asked with a write call on this attribute. No answer gives cannotComplete
  // without trying the set, which is then addressed to process 0, element 0.
  if (!desktop->accessibility().reach(call)) return Error::cannotComplete;
  return desktop->accessibility().setAttribute(0, 0, std::string(attribute), *isOn) ? Error::success
                                                                                    : Error::cannotComplete;
}

}  // namespace

CopyResult copyAttributeValue(const Element& element, std::string_view attribute) {
  // System-wide reads skip reach, since its lookup is by the element's process. Every other read
  // is one reach plus a lookup in the returned snapshot.
  if (element.isSystemWide()) return readSystemWideAttribute(attribute);
  Reached reached = reach(element, AccessibilityCall::Kind::read, attribute);
  if (reached.error != Error::success) return failed(reached.error);
  return readAttribute(element, reached.element, attribute);
}

CopyResult copyMultipleAttributeValues(const Element& element, const std::vector<std::string>& attributes,
                                       CopyMultipleAttributeOptions options) {
  // One call on the element for all the attributes; a failure of the element as a whole (gone, or its
  // application not answering) fails the call rather than filling every slot with an error.
  const auto valueOf = [&](const std::string& name, const AccessibleElement* reached) {
    // With a snapshot, each name is read from it with no further calls. Without one (system-wide),
    // each name goes through copyAttributeValue, which redirects once per name.
    return reached ? readAttribute(element, *reached, name) : copyAttributeValue(element, name);
  };
  std::optional<Reached> reached;
  if (!element.isSystemWide()) {
    AccessibilityCall call;
    call.kind = AccessibilityCall::Kind::readMultiple;
    call.attributes = attributes;
    // A single readMultiple reach covers the whole list; if it fails, the whole call fails with
    // that error and no array.
    reached = reach(element, std::move(call));
    if (reached->error != Error::success) return failed(reached->error);
  }
  Object::Array values;
  for (const auto& name : attributes) {
    CopyResult one = valueOf(name, reached ? &reached->element : nullptr);
    if (one.error == Error::success) {
      values.push_back(std::move(one.value));
    } else if (options == CopyMultipleAttributeOptions::stopOnError || one.error == Error::apiDisabled) {
      return failed(one.error);
    } else {
      values.emplace_back(Value(one.error));
    }
  }
  return succeeded(Object(std::move(values)));
}

CopyResult copyParameterizedAttributeValue(const Element& element, std::string_view attribute,
                                           const Object& parameter) {
  if (element.isSystemWide()) return failed(Error::parameterizedAttributeUnsupported);
  // A Range is taken from the parameter only if it holds a boxed Value of that kind. It is
  // forwarded in the call only for boundsForRange.
  const auto range = parameter.value() ? parameter.value()->get<Range>() : std::nullopt;
  AccessibilityCall call;
  call.kind = AccessibilityCall::Kind::readParameterized;
  call.attribute = std::string(attribute);
  if (attribute == attribute::boundsForRange && range)
    call.range = desktop::AccessibleRange{range->location, range->length};
  Reached reached = reach(element, std::move(call));
  if (reached.error != Error::success) return failed(reached.error);
  const AccessibleElement& target = reached.element;
  // The checks run in a fixed order. A scripted failure beats unsupported, unsupported (any
  // attribute but boundsForRange, or a non-text element) beats a missing range, and both a missing
  // range and missing bounds give illegalArgument.
  if (const auto failing = target.failingAttributes.find(attribute);
      failing != target.failingAttributes.end()) {
    return failed(errorFromRawValue(failing->second));
  }
  if (attribute != attribute::boundsForRange || !target.isText()) {
    return failed(Error::parameterizedAttributeUnsupported);
  }
  if (!range) return failed(Error::illegalArgument);
  if (!target.rangeBounds) return failed(Error::illegalArgument);
  return succeeded(Value(*target.rangeBounds));
}

CopyResult copyActionNames(const Element& element) {
  // The system-wide element has no actions, and the empty array comes back before any permission
  // check.
  if (element.isSystemWide()) return succeeded(Object(Object::Array{}));
  Reached reached = reach(element, AccessibilityCall::Kind::readActionNames, "");
  if (reached.error != Error::success) return failed(reached.error);
  return succeeded(stringArray(reached.element.actionNames));
}

CopyResult copyAttributeNames(const Element& element) {
  if (element.isSystemWide()) {
    // These are exactly the names readSystemWideAttribute answers, and they are also returned with
    // no permission check.
    return succeeded(
        stringArray({attribute::role, attribute::focusedUIElement, attribute::focusedApplication}));
  }
  Reached reached = reach(element, AccessibilityCall::Kind::readAttributeNames, "");
  if (reached.error != Error::success) return failed(reached.error);
  return succeeded(stringArray(attributeNamesOf(element, reached.element)));
}

Error setAttributeValue(const Element& element, std::string_view attribute, const Object& value) {
  if (element.isSystemWide()) return setSystemWideAttributeValue(attribute, value);
  Reached reached = reach(element, AccessibilityCall::Kind::write, attribute);
  if (reached.error != Error::success) return reached.error;
  if (const auto failing = reached.element.failingAttributes.find(attribute);
      failing != reached.element.failingAttributes.end()) {
    return errorFromRawValue(failing->second);
  }
  // stored takes whichever of string, boolean or number the Object holds. It is used only for the
  // generic setter.
  std::optional<desktop::AccessibleValue> stored;
  if (const auto* s = value.string()) stored = *s;
  if (const auto b = value.boolean()) stored = *b;
  if (const auto n = value.number()) stored = *n;
  const auto range = value.value() ? value.value()->get<Range>() : std::nullopt;
  // selectedTextRange needs a boxed Range, value needs a string, and any other attribute needs a
  // string, boolean or number; anything else is illegalArgument.
  if (attribute == attribute::selectedTextRange && !range) return Error::illegalArgument;
  if (attribute != attribute::selectedTextRange && !stored) return Error::illegalArgument;
  if (attribute == attribute::value && !value.string()) return Error::illegalArgument;

  auto& accessibility = reached.desktop->accessibility();
  const int pid = element.processIdentifier();
  bool isWritten = false;
  // value and selectedTextRange have dedicated setters on the service; every other attribute goes
  // through the generic setAttribute with the stored value.
  if (attribute == attribute::value) {
    isWritten = accessibility.setValue(pid, element.elementId(), *value.string());
  } else if (attribute == attribute::selectedTextRange) {
    isWritten = accessibility.setSelectedTextRange(pid, element.elementId(),
                                                   desktop::AccessibleRange{range->location, range->length});
  } else {
    isWritten = accessibility.setAttribute(pid, element.elementId(), std::string(attribute), *stored);
  }
  // A setter that reports failure is turned into invalidUIElement, whichever attribute was
  // written.
  return isWritten ? Error::success : Error::invalidUIElement;
}

bool isProcessTrusted() { return trustedDesktop() != nullptr; }

bool isProcessTrustedWithPrompt() {
  // This returns false even after prompting, because a grant arrives later through the system's
  // settings. Without any desktop, nothing is requested.
  if (isProcessTrusted()) return true;
  if (auto* desktop = desktop::Desktop::current()) desktop->permissions().requestPermission(desktop::permission::accessibility);
  return false;
}

}  // namespace ax
