// Opening addresses the ways an X11 session offers, tried in turn, and telling the person when none does.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/url_opener_service.h"

namespace desktop::x11 {

// The ways are GIO's default handler for the address, `xdg-open`, then each command $BROWSER names (a
// list separated by colons; "%s" in a command stands for the address, which is added at the end
// otherwise). A way that has no program, cannot start it, or whose program ends in failure, hands the
// address to the next; when the last one fails, `tellPerson` is called with the address. Programs are
// started without waiting for them, and heard of in the main loop of GLib's default context (the desktop's
// main loop), so a browser that stays open never holds anything up. Main thread only.
class URLOpener final : public URLOpenerService {
 public:
  struct Ways {
    // Whether GIO's default handler is asked first.
    bool usesDefaultHandler = true;
    // The command that opens an address with the desktop's choice of program.
    std::string xdgOpen = "xdg-open";
    // $BROWSER as the session sets it; nothing when it is not set.
    std::optional<std::string> browser;
  };
  using TellPerson = std::function<void(const foundation::URL&)>;

  URLOpener(Ways ways, TellPerson tellPerson);
  ~URLOpener() override;
  URLOpener(const URLOpener&) = delete;
  URLOpener& operator=(const URLOpener&) = delete;

  // True: the address is on its way (a later failure is told to the person); false when it is no address
  // at all, or when the session has nothing that opens it, which the person has been told.
  bool openURL(const foundation::URL& url) override;

  // The commands, each a program and its arguments, that $BROWSER names for the address.
  static std::vector<std::vector<std::string>> browserCommands(const std::string& browser,
                                                               const std::string& address);

 private:
  struct Attempt;
  // Starts the attempt's next command; false when no command could be started.
  static bool startNext(const std::shared_ptr<Attempt>& attempt);

  Ways ways_;
  TellPerson tellPerson_;
  // Attempts whose programs still run hold this weakly: the person is told nothing once the opener is gone.
  std::shared_ptr<int> lifetime_ = std::make_shared<int>();
};

}  // namespace desktop::x11
