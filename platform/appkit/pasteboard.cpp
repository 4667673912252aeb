/*
 * Forwards each call to the desktop's pasteboard service, looked up afresh every time, so a
 * desktop installed or removed later is seen at once. Without one, declareTypes gives 0, setString
 * false and stringForType nothing.
 */
#include "platform/appkit/pasteboard.h"

#include "platform/desktop/desktop.h"
#include "platform/desktop/pasteboard_service.h"

namespace appkit {

desktop::PasteboardService* Pasteboard::service() const {
  auto* desktop = desktop::Desktop::current();
  if (!desktop) return nullptr;
  // Any name but selection goes to the general pasteboard.
  return name_ == Name::selection ? &desktop->selectionPasteboard() : &desktop->pasteboard();
}

std::int64_t Pasteboard::declareTypes(const std::vector<std::string>& types) const {
  auto* pasteboard = service();
  return pasteboard ? pasteboard->declareTypes(types) : 0;
}

bool Pasteboard::setString(const std::string& value, const std::string& type) const {
  auto* pasteboard = service();
  return pasteboard && pasteboard->setString(value, type);
}

std::optional<std::string> Pasteboard::stringForType(const std::string& type) const {
  auto* pasteboard = service();
  if (!pasteboard) return std::nullopt;
  return pasteboard->string(type);
}

}  // namespace appkit
