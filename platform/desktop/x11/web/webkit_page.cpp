/*
 * Runs one program web view in a WebKitWebView that has its own content manager and settings, both
 * owned by the page along with the view. WebKit's signals land in static handlers that track the
 * current load's state (committed, failed, timed out) and turn each event into a closure queued by
 * post() on the host's main queue; post() drops the closure if the page has been released by the
 * time it runs. Policy decisions and file-chooser requests are held by reference until the client
 * answers, and only the first answer counts. setPlacement reparents the view into a window's
 * GtkFixed child layer, and applyCoveredParts shapes its GdkWindow around covered areas.
 */
#include "platform/desktop/x11/web/webkit_page.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

namespace desktop::x11 {

namespace {

// A script's value as JSON text; undefined and what JSON cannot express become null.
std::string jsonOf(JSCValue* value) {
  // A missing value and a failed conversion both give the text "null", so callers always get valid
  // JSON; an indent of 0 asks for compact JSON.
  if (value == nullptr) return "null";
  gchar* json = jsc_value_to_json(value, 0);
  std::string text = json != nullptr ? json : "null";
  g_free(json);
  return text;
}

// WebKit's load errors (its own, and those of the network and TLS layers below it) under the codes the
// program's web views report (the platform's URL error codes).
int navigationErrorCode(const GError& error) {
  // Only three network codes have their own mapping; every other WebKit network code becomes
  // unknown.
  if (error.domain == WEBKIT_NETWORK_ERROR) {
    switch (error.code) {
      case WEBKIT_NETWORK_ERROR_CANCELLED:
        return urlError::cancelled;
      case WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL:
        return urlError::unsupportedURL;
      case WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST:
        return urlError::fileDoesNotExist;
      default:
        return urlError::unknown;
    }
  }
  // Any resolver or TLS failure maps to one code, whatever its specific code is.
  if (error.domain == G_RESOLVER_ERROR) return urlError::cannotFindHost;
  if (error.domain == G_TLS_ERROR) return urlError::secureConnectionFailed;
  // I/O codes not listed here fall through to unknown at the end.
  if (error.domain == G_IO_ERROR) {
    switch (error.code) {
      case G_IO_ERROR_TIMED_OUT:
        return urlError::timedOut;
      case G_IO_ERROR_CONNECTION_REFUSED:
      case G_IO_ERROR_HOST_UNREACHABLE:
        return urlError::cannotConnectToHost;
      case G_IO_ERROR_NETWORK_UNREACHABLE:
        return urlError::notConnectedToInternet;
      case G_IO_ERROR_CONNECTION_CLOSED:  // also the broken pipe's code
        return urlError::networkConnectionLost;
      case G_IO_ERROR_CANCELLED:
        return urlError::cancelled;
      default:
        break;
    }
  }
  return urlError::unknown;
}

// One handler name's connection: the name travels with the signal, which carries only the message.
struct HandlerConnection {
  // Held weakly so a message arriving after the page is released is dropped; the struct itself is
  // deleted by the connection's destroy notify when the handler is disconnected.
  std::weak_ptr<WebKitPage> page;
  std::string name;
};

}  // namespace

std::shared_ptr<WebKitPage> WebKitPage::make(WebKitWebContext* context, WebKitWebView* relatedView,
                                             std::shared_ptr<const WebEngineHost> host) {
  // Token is private, so pages can only be built here and are always owned by a shared_ptr, which
  // post() and the handler connections need for weak_from_this().
  return std::make_shared<WebKitPage>(Token{}, context, relatedView, std::move(host));
}

WebKitPage::WebKitPage(Token, WebKitWebContext* context, WebKitWebView* relatedView,
                       std::shared_ptr<const WebEngineHost> host)
    : host_(std::move(host)) {
  // The page owns one reference to each of these, and the destructor releases them.
  contentManager_ = webkit_user_content_manager_new();
  settings_ = webkit_settings_new();
  // A related view shares its web process (and the context it belongs to); each page keeps its own
  // scripts, handlers and settings.
  GObject* made = relatedView != nullptr
                      ? static_cast<GObject*>(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", relatedView,
                                                           "user-content-manager", contentManager_,
                                                           "settings", settings_, nullptr))
                      : static_cast<GObject*>(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                                           "user-content-manager", contentManager_,
                                                           "settings", settings_, nullptr));
  // Sinking the floating reference makes the page a full owner: gtk_widget_destroy in the
  // destructor does not free the view until the unref that follows it.
  webView_ = WEBKIT_WEB_VIEW(g_object_ref_sink(made));
  // Shown when it is placed, never by a window showing all its widgets.
  gtk_widget_set_no_show_all(GTK_WIDGET(webView_), TRUE);
  // Each handler gets the raw page as data, which is why the destructor disconnects everything
  // whose data is this page before the page goes away.
  g_signal_connect(webView_, "decide-policy", G_CALLBACK(&WebKitPage::decidePolicy), this);
  g_signal_connect(webView_, "load-changed", G_CALLBACK(&WebKitPage::loadChanged), this);
  g_signal_connect(webView_, "load-failed", G_CALLBACK(&WebKitPage::loadFailed), this);
  g_signal_connect(webView_, "run-file-chooser", G_CALLBACK(&WebKitPage::runFileChooser), this);
  // The view has its own GdkWindow only once it is realized, and applyCoveredParts does nothing
  // before that, so the shape is applied again here.
  g_signal_connect_after(webView_, "realize", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                           static_cast<WebKitPage*>(self)->applyCoveredParts();
                         }),
                         this);
}

WebKitPage::~WebKitPage() {
  // Removes any pending timer, because timedOut would otherwise run with a freed page.
  stopTimeout();
  g_signal_handlers_disconnect_by_data(webView_, this);
  // The handlers connected for these names carry a HandlerConnection rather than the page, so they
  // are not matched by the disconnect above; their weak pointer stops any later message.
  for (const auto& name : handlerNames_)
    webkit_user_content_manager_unregister_script_message_handler(contentManager_, name.c_str());
  // The view is taken out of its layer before it is destroyed, so the window no longer holds it.
  if (GtkWidget* parent = gtk_widget_get_parent(GTK_WIDGET(webView_)))
    gtk_container_remove(GTK_CONTAINER(parent), GTK_WIDGET(webView_));
  gtk_widget_destroy(GTK_WIDGET(webView_));
  g_object_unref(webView_);
  g_object_unref(settings_);
  g_object_unref(contentManager_);
}

void WebKitPage::post(std::function<void(const WebPageClient&)> event) {
  // Held weakly so queued events never keep the page alive; an event posted just before the page
  // is released is dropped.
  std::weak_ptr<WebKitPage> weakSelf = weak_from_this();
  host_->runOnMainQueue([weakSelf, event = std::move(event)] {
    if (auto self = weakSelf.lock()) {
      // A copy: the client may replace itself while it answers.
      const WebPageClient client = self->client_;
      event(client);
    }
  });
}

void WebKitPage::setClient(WebPageClient client) { client_ = std::move(client); }

void WebKitPage::setCustomUserAgent(std::optional<std::string> userAgent) {
  // Null gives the engine's own user agent back.
  webkit_settings_set_user_agent(settings_, userAgent ? userAgent->c_str() : nullptr);
}

void WebKitPage::setScriptMessageHandlerNames(std::vector<std::string> names) {
  // First pass: drop each name that is not in the new list, by unregistering it and disconnecting
  // its detailed handler, which also deletes its HandlerConnection.
  for (const auto& name : handlerNames_) {
    if (std::find(names.begin(), names.end(), name) != names.end()) continue;
    webkit_user_content_manager_unregister_script_message_handler(contentManager_, name.c_str());
    const guint id = g_signal_lookup("script-message-received", WEBKIT_TYPE_USER_CONTENT_MANAGER);
    // Matching both the signal id and the name as detail removes only this name's handler and
    // leaves other names connected.
    g_signal_handlers_disconnect_matched(
        contentManager_, static_cast<GSignalMatchType>(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_DETAIL), id,
        g_quark_from_string(name.c_str()), nullptr, nullptr, nullptr);
  }
  // Second pass: only names that were not registered already are added, so a name kept across
  // calls keeps its existing connection.
  for (const auto& name : names) {
    if (std::find(handlerNames_.begin(), handlerNames_.end(), name) != handlerNames_.end()) continue;
    if (!webkit_user_content_manager_register_script_message_handler(contentManager_, name.c_str())) {
      host_->log("The web page cannot take messages for \"" + name + "\"");
      continue;
    }
    // The detailed signal makes this handler fire only for messages sent to this name.
    const std::string signal = "script-message-received::" + name;
    // Owned by the connection and deleted by the destroy notify passed below.
    auto* connection = new HandlerConnection{weak_from_this(), name};
    g_signal_connect_data(
        contentManager_, signal.c_str(),
        G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
          auto& connection = *static_cast<HandlerConnection*>(data);
          auto page = connection.page.lock();
          if (!page) return;
          // The message is turned into JSON text right away, inside WebKit's handler; only
          // delivering it to the client waits for the main queue.
          page->receiveScriptMessage(connection.name, jsonOf(webkit_javascript_result_get_js_value(result)));
        }),
        connection, [](gpointer data, GClosure*) { delete static_cast<HandlerConnection*>(data); },
        GConnectFlags{});
  }
  handlerNames_ = std::move(names);
}

void WebKitPage::receiveScriptMessage(const std::string& name, std::string bodyJSON) {
  // The name and the body are captured by value because the event runs later, after this call has
  // returned.
  post([name, bodyJSON = std::move(bodyJSON)](const WebPageClient& client) {
    if (client.didReceiveScriptMessage) client.didReceiveScriptMessage(name, bodyJSON);
  });
}

void WebKitPage::load(PageLoad load, std::vector<InjectedScript> scripts) {
  // Clearing first means that scripts from an earlier load never carry over into this one.
  webkit_user_content_manager_remove_all_scripts(contentManager_);
  for (const auto& script : scripts) {
    // For example, forMainFrameOnly true and atDocumentEnd false inject into the top frame only,
    // at document start; the null allow and block lists apply the script to every address.
    WebKitUserScript* userScript =
        webkit_user_script_new(script.source.c_str(),
                               script.forMainFrameOnly ? WEBKIT_USER_CONTENT_INJECT_TOP_FRAME
                                                       : WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                               script.atDocumentEnd ? WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END
                                                    : WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                               nullptr, nullptr);
    webkit_user_content_manager_add_script(contentManager_, userScript);
    // The manager keeps its own reference, so the one from webkit_user_script_new is released
    // here.
    webkit_user_script_unref(userScript);
  }
  // An earlier load's timer is removed so it cannot stop this load.
  stopTimeout();
  // A missing, zero or negative time-out means the load has no timer.
  if (load.timeoutSeconds && *load.timeoutSeconds > 0) {
    // The cap keeps the value within the guint cast. For example, 2.5 s gives 2500 ms, and 1e7 s
    // would give 1e10 ms, which is cut to 1e9.
    const double milliseconds = std::min(*load.timeoutSeconds * 1000.0, 1e9);
    timeoutSource_ = g_timeout_add(static_cast<guint>(milliseconds), &WebKitPage::timedOut, this);
  }
  webkit_web_view_load_uri(webView_, load.url.c_str());
}

gboolean WebKitPage::timedOut(gpointer data) {
  auto& self = *static_cast<WebKitPage*>(data);
  // Returning G_SOURCE_REMOVE ends the source, so its id is cleared first to keep a later
  // stopTimeout from removing an id that is gone.
  self.timeoutSource_ = 0;
  // A committed load keeps running; committing also removes the timer in loadChanged.
  if (!self.isCommitted_) {
    // Stopping fails the load as cancelled; it is reported as the time-out it is.
    self.hasTimedOut_ = true;
    webkit_web_view_stop_loading(self.webView_);
  }
  return G_SOURCE_REMOVE;
}

// A zero id means no timer is pending, so this can be called any number of times.
void WebKitPage::stopTimeout() {
  if (timeoutSource_ != 0) g_source_remove(timeoutSource_);
  timeoutSource_ = 0;
}

void WebKitPage::evaluateScript(const std::string& script, std::function<void(ScriptEvaluation)> completion) {
  // Holds the completion and a shared host but no pointer to the page, so the result can still be
  // delivered after the page is released.
  struct Pending {
    std::function<void(ScriptEvaluation)> completion;
    std::shared_ptr<const WebEngineHost> host;
  };
  // Owned only by this raw pointer until the callback adopts it; no cancellable is passed, so the
  // callback runs and frees it.
  auto* pending = new Pending{std::move(completion), host_};
  webkit_web_view_evaluate_javascript(
      webView_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
        ScriptEvaluation evaluation;
        // A null value means the script failed; an error without a message gets the generic
        // description.
        if (value != nullptr) {
          evaluation.resultJSON = jsonOf(value);
          g_object_unref(value);
        } else {
          evaluation.errorDescription = error != nullptr ? error->message : "A JavaScript exception occurred";
        }
        if (error != nullptr) g_error_free(error);
        auto finish = std::make_shared<std::function<void(ScriptEvaluation)>>(std::move(pending->completion));
        // The completion runs on the main queue after the current turn, never inside WebKit's
        // callback; an empty completion is skipped.
        pending->host->runOnMainQueue([finish, evaluation = std::move(evaluation)]() mutable {
          if (*finish) (*finish)(std::move(evaluation));
        });
      },
      pending);
}

gboolean WebKitPage::decidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                  WebKitPolicyDecisionType type, gpointer data) {
  auto& self = *static_cast<WebKitPage*>(data);
  // A response whose MIME type the view can show returns FALSE, which leaves the decision to
  // WebKit's default handling.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (webkit_response_policy_decision_is_mime_type_supported(response)) return FALSE;
    // A response the page cannot show is handed over as a download, which the program takes or leaves;
    // the page itself stays where it is.
    const std::string url =
        webkit_uri_response_get_uri(webkit_response_policy_decision_get_response(response));
    // The response is refused at once and its address is reported as a download instead.
    webkit_policy_decision_ignore(decision);
    self.post([url](const WebPageClient& client) {
      if (client.didBecomeDownload) client.didBecomeDownload(url);
    });
    return TRUE;
  }
  // Every other decision type is read as a navigation, and the requested address is taken from it;
  // a null address becomes an empty string.
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string url = uri != nullptr ? uri : "";
  // Held until the program answers; an answer after the page has gone changes nothing.
  g_object_ref(decision);
  auto held = std::shared_ptr<WebKitPolicyDecision>(decision, [](WebKitPolicyDecision* decision) {
    g_object_unref(decision);  // one left unanswered WebKit settles itself
  });
  // The flag is shared by every copy of decide, so only the first answer takes effect and any
  // later ones do nothing.
  auto isAnswered = std::make_shared<std::atomic<bool>>(false);
  auto decide = [held, isAnswered](bool allow) {
    if (isAnswered->exchange(true)) return;
    if (allow)
      webkit_policy_decision_use(held.get());
    else
      webkit_policy_decision_ignore(held.get());
  };
  self.post([url, decide](const WebPageClient& client) {
    // With no policy callback set, every navigation is allowed.
    if (!client.decidePolicyForNavigation) return decide(true);
    client.decidePolicyForNavigation(url, decide);
  });
  return TRUE;
}

void WebKitPage::loadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto& self = *static_cast<WebKitPage*>(data);
  switch (event) {
    // A new load starts with all three flags cleared.
    case WEBKIT_LOAD_STARTED:
      self.isCommitted_ = false;
      self.hasFailed_ = false;
      self.hasTimedOut_ = false;
      break;
    case WEBKIT_LOAD_REDIRECTED:
      break;
    case WEBKIT_LOAD_COMMITTED:
      // Once the document commits, the time-out no longer applies to it.
      self.isCommitted_ = true;
      self.stopTimeout();
      self.post([](const WebPageClient& client) {
        if (client.didCommitNavigation) client.didCommitNavigation();
      });
      break;
    case WEBKIT_LOAD_FINISHED:
      self.stopTimeout();
      // WebKit finishes a failed load too; only a document that committed and did not fail finished.
      if (self.isCommitted_ && !self.hasFailed_) {
        self.post([](const WebPageClient& client) {
          if (client.didFinishNavigation) client.didFinishNavigation();
        });
      }
      break;
  }
}

gboolean WebKitPage::loadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer data) {
  auto& self = *static_cast<WebKitPage*>(data);
  // The flag is set before the null check, so the FINISHED event that follows never reports
  // success, even when there is no error to report.
  self.hasFailed_ = true;
  // Without an error nothing is posted, and FALSE leaves the failure to WebKit's default handling.
  if (error == nullptr) return FALSE;
  int code = navigationErrorCode(*error);
  std::string description = error->message;
  // The stop made in timedOut arrives here as a cancellation, and these lines replace its code and
  // text with a time-out.
  if (self.hasTimedOut_) {
    code = urlError::timedOut;
    description = "The request timed out.";
  }
  // Whether the document had committed decides which client callback gets the failure.
  if (self.isCommitted_) {
    self.post([code, description](const WebPageClient& client) {
      if (client.didFailNavigation) client.didFailNavigation(code, description);
    });
  } else {
    self.post([code, description](const WebPageClient& client) {
      if (client.didFailProvisionalNavigation) client.didFailProvisionalNavigation(code, description);
    });
  }
  // The program shows the failure its own way; WebKit's page of one line would only stand in front of it.
  return TRUE;
}

gboolean WebKitPage::runFileChooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer data) {
  auto& self = *static_cast<WebKitPage*>(data);
  // The same holding pattern as in decidePolicy: the request stays referenced until the client
  // answers, and returning TRUE keeps WebKit's own chooser from opening.
  g_object_ref(request);
  auto held = std::shared_ptr<WebKitFileChooserRequest>(request, [](WebKitFileChooserRequest* request) {
    g_object_unref(request);  // unanswered, WebKit cancels the choice
  });
  auto isAnswered = std::make_shared<std::atomic<bool>>(false);
  auto choose = [held, isAnswered](std::optional<std::vector<std::string>> fileURLs) {
    if (isAnswered->exchange(true)) return;
    // No list at all cancels the request.
    if (!fileURLs) return webkit_file_chooser_request_cancel(held.get());
    std::vector<std::string> paths;
    for (const auto& url : *fileURLs) {
      // Each file URL is turned into a local path; a URL that cannot be turned into one is
      // skipped.
      gchar* path = g_filename_from_uri(url.c_str(), nullptr, nullptr);
      if (path == nullptr) continue;  // not a local file: the page cannot read it
      paths.emplace_back(path);
      g_free(path);
    }
    // A null-terminated array of pointers into paths, which lives until after the call below.
    std::vector<const gchar*> names;
    for (const auto& path : paths) names.push_back(path.c_str());
    names.push_back(nullptr);
    webkit_file_chooser_request_select_files(held.get(), names.data());
  };
  const bool allowsMultipleSelection = webkit_file_chooser_request_get_select_multiple(request);
  self.post([allowsMultipleSelection, choose](const WebPageClient& client) {
    // With no open-panel callback set, the request is cancelled.
    if (!client.runOpenPanel) return choose(std::nullopt);
    client.runOpenPanel(allowsMultipleSelection, choose);
  });
  return TRUE;
}

void WebKitPage::setPlacement(std::optional<PagePlacement> placement) {
  placement_ = std::move(placement);
  applyPlacement();
}

void WebKitPage::applyPlacement() {
  auto* widget = GTK_WIDGET(webView_);
  // There is no layer when there is no placement or the window is not shown; the view is then
  // hidden but left in whichever layer it already has.
  GtkWidget* layer = placement_ ? host_->childLayerOf(placement_->windowNumber) : nullptr;
  if (layer == nullptr) {
    gtk_widget_hide(widget);
    return;
  }
  const auto& frame = placement_->frame;
  const int x = static_cast<int>(std::lround(frame.origin.x));
  const int y = static_cast<int>(std::lround(frame.origin.y));
  // Each value is rounded to whole pixels, and the size is at least 1: a width of 0.4 rounds to 0
  // and becomes 1.
  const int width = std::max(1, static_cast<int>(std::lround(frame.size.width)));
  const int height = std::max(1, static_cast<int>(std::lround(frame.size.height)));
  GtkWidget* parent = gtk_widget_get_parent(widget);
  // A view in a different layer, or in none, is moved into this one; a view already in this layer
  // is only moved within it.
  if (parent != layer) {
    if (parent != nullptr) gtk_container_remove(GTK_CONTAINER(parent), widget);
    gtk_fixed_put(GTK_FIXED(layer), widget, x, y);
  } else {
    gtk_fixed_move(GTK_FIXED(layer), widget, x, y);
  }
  // In a GtkFixed the size request sets the view's size.
  gtk_widget_set_size_request(widget, width, height);
  gtk_widget_show(widget);
  // The frame may have changed, so the shape is worked out again.
  applyCoveredParts();
}

void WebKitPage::applyCoveredParts() {
  auto* widget = GTK_WIDGET(webView_);
  // The page's own window, once it is made; its shape cuts the covered parts out of what the page draws
  // and of where it takes clicks, and the window's drawing beneath shows there.
  if (!gtk_widget_get_realized(widget) || !gtk_widget_get_has_window(widget)) return;
  // A null region removes any earlier shape, so the whole view draws and takes clicks again.
  cairo_region_t* region = nullptr;
  if (placement_ && !placement_->covered.empty()) {
    const auto& frame = placement_->frame;
    // The region starts as the whole frame, in the view's own coordinates, using the same rounding
    // as applyPlacement.
    const cairo_rectangle_int_t whole{0, 0, std::max(1, static_cast<int>(std::lround(frame.size.width))),
                                      std::max(1, static_cast<int>(std::lround(frame.size.height)))};
    region = cairo_region_create_rectangle(&whole);
    for (const auto& part : placement_->covered) {
      // Whole pixels, taken generously: a sliver of page left around a covered part would hide its edge.
      const int left = static_cast<int>(std::floor(part.minX() - frame.minX()));
      const int top = static_cast<int>(std::floor(part.minY() - frame.minY()));
      const cairo_rectangle_int_t cut{left, top,
                                      static_cast<int>(std::ceil(part.maxX() - frame.minX())) - left,
                                      static_cast<int>(std::ceil(part.maxY() - frame.minY())) - top};
      cairo_region_subtract_rectangle(region, &cut);
    }
  }
  GdkWindow* surface = gtk_widget_get_window(widget);
  // The same region sets both the drawing shape and the input shape, so covered parts are neither
  // drawn nor clickable.
  gdk_window_shape_combine_region(surface, region, 0, 0);
  gdk_window_input_shape_combine_region(surface, region, 0, 0);
  if (region != nullptr) cairo_region_destroy(region);
}

bool WebKitPage::isShown() const {
  auto* widget = GTK_WIDGET(webView_);
  // A view counts as shown only when it is in a layer and mapped.
  return gtk_widget_get_parent(widget) != nullptr && gtk_widget_get_mapped(widget);
}

}  // namespace desktop::x11
