/*
 * Builds the popover's content: a header row of controls above either the native chat or the web
 * chat, chosen by the stored showNative setting. The header's buttons act on the shared app
 * state's main conversation list. One copies it to the clipboard as a transcript. Another empties
 * it and the API's history list together. The popover's width comes from the stored size setting
 * through ChatView::width, and its height is the fixed kPopoverHeight.
 */
#include "Quillo/popover/menu_container_view.h"

#include <utility>

#include "MarkdownRender/model/parse_blocks.h"
#include "Quillo/app/mode_controls.h"
#include "Quillo/chat_model/settings_keys.h"
#include "Quillo/chat_views/main_chat.h"
#include "Quillo/config/update_notices.h"
#include "Quillo/web_chat/chat_page_address.h"
#include "Quillo/web_chat/chat_view.h"
#include "platform/appkit/application.h"
#include "platform/ui/control_styles.h"
#include "platform/ui/layout/text_measurer.h"
#include "platform/ui/views.h"

namespace Quillo {

// showNative_ is bound to the showNative settings key, so the header's picker and buttons and the
// choice made in body() all read and write one stored value.
MenuContainerView::MenuContainerView(std::shared_ptr<ConfigManager> config,
                                     std::shared_ptr<updater::StandardUpdaterController> updaterController)
    : showNative_(Keys::showNative()),
      config_(std::move(config)),
      updaterController_(std::move(updaterController)) {}

void MenuContainerView::copyConversationToPasteboard() const {
  copyTranscriptToPasteboard(appState_->mainConversations.get());
}

void MenuContainerView::clearMainConversation() const {
  // Takes a copy, clears its messages and sets it back, so observers of mainConversations see a
  // single change.
  auto conversation = appState_->mainConversations.get();
  conversation.messages.clear();
  appState_->mainConversations.set(std::move(conversation));
  // The API's history list is emptied too, so it matches the emptied conversation.
  appState_->api.get()->setHistoryList({});
  // The cleared messages' laid-out text and parsed blocks are of no more use, and can be much.
  ui::defaultTextMeasurer()->forgetSetTexts();
  MarkdownRender::forgetGrowingParses();
}

ui::AnyView MenuContainerView::header() const {
  using namespace ui;
  // Button closures capture this copy of the view rather than `this`.
  const auto self = *this;
  const auto showNative = showNative_.binding();
  const auto& updater = updaterController_->updater();
  // The copy button appears only while the native chat is shown, and Clear only while the main
  // conversation has messages. The update notice appears only when the config says an update is
  // due.
  return HStack(
             labelsHidden(modePicker(showNative)).frame(130, std::nullopt), showNativeButton(showNative),
             showWebButton(showNative), Spacer(),
             conditional(config_->shouldUpdate(),
                         UpdateAvailableView(std::make_shared<CheckForUpdatesViewModel>(updater), updater)),
             Spacer(),
             conditional(showNative_.get(), Button([self] { self.copyConversationToPasteboard(); },
                                                   Image::systemName("doc.on.doc.fill"))
                                                .help("Copy the entire conversation to your clipboard")),
             conditional(!appState_->mainConversations.read(
                             [](const Conversation& conversation) { return conversation.messages.empty(); }),
                         Button("Clear", [self] { self.clearMainConversation(); })),
             settingsButton(),
             Button([] { appkit::Application::shared().terminate(); },
                    Image::systemName("xmark.circle.fill").font(Font::title2()))
                 .buttonStyle(ButtonStyle::plain)
                 .keyboardShortcut("q"))
      .padding(Edges::horizontal)
      .padding(Edges::vertical, 6)
      .padding(Edges::top, 4)
      .background(Color::controlBackgroundColor());
}

ui::AnyView MenuContainerView::body() const {
  using namespace ui;
  auto state = appState_.get();
  auto content =
      conditional(showNative_.get(), MainChat(state->apiBinding(), state->mainConversationsBinding()),
                  ChatView(chatPageAddress()));
  // The width follows the size setting through ChatView::width; for example, size 1 gives 500
  // points.
  return VStack(HorizontalAlignment::center, 0.0, header(), content)
      .frame(ChatView::width(*size_), kPopoverHeight);
}

}  // namespace Quillo
