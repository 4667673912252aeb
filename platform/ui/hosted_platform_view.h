// What a hosting view keeps of the platform views it shows: the kinds of view realised by a platform
// view, and the record of each one shown. For the hosting view's own sources only.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/appkit/view.h"
#include "platform/ui/hosting.h"
#include "platform/ui/view_graph.h"

namespace ui {
namespace hosted {

// The kinds of platform view that realise views.
enum Kind : int {
  none,
  textField,
  secureField,
  textEditor,
  button,
  toggle,
  representable,
  scrollView,
  list,
  listRow,
  tabView,
  segmentedControl,
  colorWell,
  searchField,
  popUpButton,
  pullDownButton,
  contextMenuHost,
  linkHost,
};

// The kind of platform view that realises `node`; none for a view that is drawn.
int kindOf(const detail::Node& node);

// Whether a view keeps the views it wraps from being drawn (hidden, or fully transparent).
bool hidesContent(const detail::Node& node);

// Opens a link's destination through its environment's URL opener, while the link is in the tree and
// enabled.
void openLink(const detail::Node& link);
// Opens `destination` (a link in the styled text that `node` draws) the same way.
void openLink(const detail::Node& node, const foundation::URL& destination);

}  // namespace hosted

struct HostingView::Entry {
  std::weak_ptr<const detail::Node> node;
  int kind = hosted::none;
  std::shared_ptr<appkit::View> outer;         // what the parent shows: the host view, or a table cell
  std::shared_ptr<appkit::View> platformView;  // the control itself
  std::shared_ptr<appkit::View> container;     // where the platform views of the content go
  detail::SpecPointer updatedWith;             // the value a representable was last updated with
  Rect outerFrame;                             // the outer view's frame as laid out
  std::uint64_t generation = 0;
};

}  // namespace ui
