/*
 * Opens a URL by trying each available way in turn. The desktop's default handler comes first when
 * enabled, then the xdg-open command, then each browser command. Commands start asynchronously,
 * one at a time. A shared Attempt holds the list and the position, and a child watch on each
 * started program moves to the next command when the program exits with failure. When no way is
 * left, `tellPerson` receives the URL.
 */
#include "platform/desktop/x11/url_opener.h"

#include <gio/gio.h>
#include <glib.h>

#include <utility>

#include "platform/foundation/log.h"

namespace desktop::x11 {

// `next` indexes the command to spawn next. `opener` expires with the opener's `lifetime_`, after
// which a failing child does nothing further.
struct URLOpener::Attempt {
  foundation::URL url;
  std::vector<std::vector<std::string>> commands;
  std::size_t next = 0;
  TellPerson tellPerson;
  std::weak_ptr<int> opener;
};

URLOpener::URLOpener(Ways ways, TellPerson tellPerson)
    : ways_(std::move(ways)), tellPerson_(std::move(tellPerson)) {}

URLOpener::~URLOpener() = default;

std::vector<std::vector<std::string>> URLOpener::browserCommands(const std::string& browser,
                                                                 const std::string& address) {
  std::vector<std::vector<std::string>> commands;
  std::size_t start = 0;
  // The `<=` test parses the piece after the last colon, or the whole text when there is no colon.
  // Empty pieces and pieces that fail to parse are skipped.
  while (start <= browser.size()) {
    const std::size_t end = std::min(browser.find(':', start), browser.size());
    std::string command = browser.substr(start, end - start);
    start = end + 1;
    gchar** words = nullptr;
    gint count = 0;
    if (command.find_first_not_of(" \t") == std::string::npos ||
        !g_shell_parse_argv(command.c_str(), &count, &words, nullptr))
      continue;
    std::vector<std::string> arguments;
    bool isPlaced = false;
    for (gint index = 0; index < count; ++index) {
      std::string word = words[index];
      for (std::size_t at = word.find("%s"); at != std::string::npos;
           at = word.find("%s", at + address.size())) {
        word.replace(at, 2, address);
        isPlaced = true;
      }
      arguments.push_back(std::move(word));
    }
    g_strfreev(words);
    // A command that contains no "%s" receives the address as its last argument.
    if (!isPlaced) arguments.push_back(address);
    commands.push_back(std::move(arguments));
  }
  return commands;
}

bool URLOpener::startNext(const std::shared_ptr<Attempt>& attempt) {
  while (attempt->next < attempt->commands.size()) {
    // `next` advances before the spawn, so the watch finds this command at `next - 1`.
    const auto& command = attempt->commands[attempt->next++];
    std::vector<char*> argv;
    for (const auto& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    GPid child = 0;
    GError* error = nullptr;
    // DO_NOT_REAP_CHILD leaves the exit status to the child watch, which reaps the child and
    // closes its pid.
    const auto flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                                G_SPAWN_STDIN_FROM_DEV_NULL);
    if (!g_spawn_async(nullptr, argv.data(), nullptr, flags, nullptr, nullptr, &child, &error)) {
      foundation::log("Opening " + attempt->url.absoluteString() + " with " + command.front() +
                      " failed: " + (error != nullptr ? error->message : "it did not start"));
      if (error != nullptr) g_error_free(error);
      continue;
    }
    // The program's end says whether it opened the address; a failure hands it to the next way.
    auto* held = new std::shared_ptr<Attempt>(attempt);
    g_child_watch_add_full(
        G_PRIORITY_DEFAULT, child,
        +[](GPid pid, gint status, gpointer data) {
          g_spawn_close_pid(pid);
          const auto& attempt = *static_cast<std::shared_ptr<Attempt>*>(data);
          // A successful exit ends the attempt. So does an expired opener, which keeps a failure
          // from outliving the opener.
          if (g_spawn_check_wait_status(status, nullptr) || attempt->opener.expired()) return;
          foundation::log("Opening " + attempt->url.absoluteString() + " with " +
                          attempt->commands[attempt->next - 1].front() + " failed");
          if (!startNext(attempt) && attempt->tellPerson) attempt->tellPerson(attempt->url);
        },
        held, +[](gpointer data) { delete static_cast<std::shared_ptr<Attempt>*>(data); });
    return true;
  }
  return false;
}

bool URLOpener::openURL(const foundation::URL& url) {
  const std::string address = url.absoluteString();
  // An empty address fails without telling the person.
  if (address.empty()) return false;
  if (ways_.usesDefaultHandler) {
    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri(address.c_str(), nullptr, &error)) return true;
    foundation::log("Opening " + address + " with the desktop's default handler failed: " +
                    (error != nullptr ? error->message : "no handler"));
    if (error != nullptr) g_error_free(error);
  }
  auto attempt = std::make_shared<Attempt>(Attempt{url, {}, 0, tellPerson_, lifetime_});
  if (!ways_.xdgOpen.empty()) attempt->commands.push_back({ways_.xdgOpen, address});
  if (ways_.browser) {
    for (auto& command : browserCommands(*ways_.browser, address))
      attempt->commands.push_back(std::move(command));
  }
  // True only means a command was started. Its failure, found later by the watch, can still end
  // with `tellPerson`.
  if (startNext(attempt)) return true;
  if (tellPerson_) tellPerson_(url);
  return false;
}

}  // namespace desktop::x11
