// The test host that shows its view in a window: every Host does now; the name stays for the tests that
// use it.
#pragma once

#include "platform/ui/inspector.h"

namespace ui::testing {

using WindowHost = Host;

}  // namespace ui::testing
