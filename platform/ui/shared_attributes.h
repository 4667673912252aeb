// A set of attributes to be carried by the runs of many strings, shared rather than copied by each.
#pragma once

#include <memory>

#include "platform/ui/attributed_string.h"

namespace ui {

// A set equal to `attributes`, shared: strings made one after another mostly carry the same few sets (the
// cells of a table, the runs of a reply), so a set this thread shared lately is given again rather than
// copied.
std::shared_ptr<const AttributeContainer> sharedAttributes(const AttributeContainer& attributes);

}  // namespace ui
