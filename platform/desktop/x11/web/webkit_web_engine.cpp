/*
 * Creates the program's web pages in WebKitGTK. The host is shared with every page, and one
 * WebKitWebContext, backed by a website data manager in the host's data and cache directories, is
 * made on the first request. The engine tracks its pages only weakly and makes each new page
 * related to the first live one, so they share a web process.
 */
#include "platform/desktop/x11/web/webkit_web_engine.h"

#include <system_error>
#include <utility>

namespace desktop::x11 {

WebKitWebEngine::WebKitWebEngine(WebEngineHost host)
    : host_(std::make_shared<WebEngineHost>(std::move(host))) {
  // Pages find windows only while the engine lives.
  host_->childLayerOf = [alive = std::weak_ptr<int>(lifetime_),
                         find = std::move(host_->childLayerOf)](std::uint64_t number) -> GtkWidget* {
    return alive.expired() || !find ? nullptr : find(number);
  };
}

WebKitWebEngine::~WebKitWebEngine() {
  // The context exists only if some page was opened.
  if (context_ != nullptr) g_object_unref(context_);
}

WebKitWebContext* WebKitWebEngine::context() {
  if (context_ != nullptr) return context_;
  const auto& data = host_->dataDirectory;
  std::error_code ignored;  // WebKit makes what is missing itself; it only must be private
  std::filesystem::create_directories(data, ignored);
  // Replaces the directory's permissions with read, write and search for the owner only (0700).
  std::filesystem::permissions(data, std::filesystem::perms::owner_all, ignored);
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", host_->cacheDirectory.c_str(), nullptr);
  // Without a file of their own, cookies live only as long as the engine.
  webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager),
                                               (data / "cookies.sqlite").c_str(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  context_ = webkit_web_context_new_with_website_data_manager(manager);
  // After this unref, the context's own reference is what keeps the manager alive.
  g_object_unref(manager);
  return context_;
}

std::shared_ptr<WebPage> WebKitWebEngine::openPage() {
  // Released pages are pruned first, so that the front entry, if any, still locks to a live page.
  std::erase_if(pages_, [](const auto& page) { return page.expired(); });
  WebKitWebView* related = nullptr;
  // Relating the new view to the first live page lets them share a web process.
  if (!pages_.empty()) related = pages_.front().lock()->webView();
  auto page = WebKitPage::make(context(), related, host_);
  // Stored weakly, so the caller alone decides how long the page lives.
  pages_.push_back(page);
  return page;
}

std::vector<std::shared_ptr<WebKitPage>> WebKitWebEngine::pages() const {
  std::vector<std::shared_ptr<WebKitPage>> open;
  for (const auto& page : pages_)
    if (auto shown = page.lock()) open.push_back(std::move(shown));
  return open;
}

}  // namespace desktop::x11
