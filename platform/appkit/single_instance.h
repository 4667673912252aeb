// One running copy of the application per user session: a second start hands over to the copy that runs
// (which is asked to reopen, as a click on a running application's icon asks it) and ends.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace appkit {

// The running copy's claim, held for as long as it runs. Made on the main thread; a thread of its own
// listens for later starts and hands each request to the main queue, so `reopen` runs on the main thread.
// The claim is a lock on a file (let go by the system when the process ends, however it ends) beside a
// local socket that later starts connect to.
class SingleInstance {
 public:
  // The outcome of a start.
  struct Claim {
    // Held by the copy that runs from now on; null when this start handed over or when no claim could be
    // made (the folder cannot be written): then it runs on its own.
    std::unique_ptr<SingleInstance> instance;
    // Another copy runs and took the request to reopen: this start should end.
    bool isHandedOver = false;
  };

  // The folder where the copies of one user session meet: $XDG_RUNTIME_DIR, else a private folder of the
  // user's under the temporary folder.
  static std::filesystem::path sessionDirectory();

  // Claims the place of the running copy of `name` in `directory` (made, private to the user, when
  // missing). When another copy holds it, asks that copy to reopen, waiting a few seconds at most for it to
  // answer, and reports the hand-over. A copy that holds the claim but does not answer (hung, or still
  // starting beyond the wait) is left alone and this start runs on its own.
  static Claim claim(const std::filesystem::path& directory, std::string_view name,
                     std::function<void()> reopen);
  // The same with a request of the start's own for the running copy: "reopen", or another word with an
  // argument ("hot-key showSpotlight"), which `received` gets on the running copy's main thread. A request
  // is one line of at most 200 bytes of letters, digits, spaces, '-' and '_'; the running copy ignores
  // other text.
  static Claim claim(const std::filesystem::path& directory, std::string_view name, std::string request,
                     std::function<void(const std::string& request)> received);

  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

 private:
  SingleInstance(int lockFile, int listener, std::filesystem::path socketPath,
                 std::function<void(const std::string&)> received);
  void listen();

  int lockFile_;
  int listener_;
  std::filesystem::path socketPath_;
  // Copied into each request posted to the main queue; read by the listening thread only.
  std::function<void(const std::string&)> received_;
  std::thread listening_;
};

}  // namespace appkit
