// The live desktop's web engine: WebKitGTK pages for the program's web views, sharing one web process,
// with cookies and site data kept in the program's data folder so a sign-in survives a restart.
#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/desktop/web_engine_service.h"
#include "platform/desktop/x11/web/web_engine_module.h"
#include "platform/desktop/x11/web/webkit_page.h"

namespace desktop::x11 {

// Main thread only (the GTK thread), as web views are. The web context is made with the first page, and
// WebKit starts its processes with the first document; destroying the engine (once its pages are gone)
// ends them.
class WebKitWebEngine final : public WebEngineService {
 public:
  explicit WebKitWebEngine(WebEngineHost host);
  ~WebKitWebEngine() override;
  WebKitWebEngine(const WebKitWebEngine&) = delete;
  WebKitWebEngine& operator=(const WebKitWebEngine&) = delete;

  // A page sharing the web process of the pages open now (a new one for the first).
  std::shared_ptr<WebPage> openPage() override;
  // The pages open now, oldest first.
  std::vector<std::shared_ptr<WebKitPage>> pages() const;
  const std::filesystem::path& dataDirectory() const { return host_->dataDirectory; }

 private:
  WebKitWebContext* context();

  std::shared_ptr<WebEngineHost> host_;
  WebKitWebContext* context_ = nullptr;
  std::vector<std::weak_ptr<WebKitPage>> pages_;
  // Pages may outlive the engine (their views are let go later); they find no window once it is gone.
  std::shared_ptr<int> lifetime_ = std::make_shared<int>();
};

}  // namespace desktop::x11
