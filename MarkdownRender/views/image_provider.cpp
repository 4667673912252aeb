/*
 * Drives the default block and inline pictures. A block image's view asks its view model to load,
 * and the model hops to the main thread to claim the load, fetches on the calling worker thread,
 * then hops back to publish success or failure. The view shows a clear 0 by 0 frame with a load
 * task until success arrives. The inline provider fetches at once through the same loader and
 * session.
 */
#include "MarkdownRender/views/image_provider.h"

#include <utility>

#include "MarkdownRender/views/resize_to_fit.h"
#include "platform/concurrency/main_actor.h"
#include "platform/ui/modifiers.h"
#include "platform/ui/views.h"

namespace MarkdownRender {

void DefaultImageViewModel::loadImage(const std::optional<foundation::URL>& url,
                                      const std::shared_ptr<foundation::URLSession>& urlSession) {
  std::function<std::shared_ptr<const BitmapImage>()> fetch;
  // Capturing by reference holds because `load` runs `fetch` before returning. With no URL,
  // `fetch` stays empty and the state goes straight to failure.
  if (url) fetch = [&] { return imageLoader_->image(*url, *urlSession); };
  load(fetch);
}

void DefaultImageViewModel::loadImage(const std::function<std::shared_ptr<const BitmapImage>()>& fetch) {
  // An empty `fetch` becomes one giving null, so this overload passes through loading before
  // ending in failure.
  load(fetch ? fetch : [] { return std::shared_ptr<const BitmapImage>(); });
}

void DefaultImageViewModel::load(const std::function<std::shared_ptr<const BitmapImage>()>& fetch) {
  // Without anything to fetch the state goes to failure at once, without loading.
  bool starts = concurrency::MainActor::run([&] {
    // Checking and setting in one main-thread step means only the first of several concurrent
    // calls proceeds.
    if (state.get().kind != State::Kind::notRequested) return false;
    state.set(State::of(fetch ? State::Kind::loading : State::Kind::failure));
    return static_cast<bool>(fetch);
  });
  if (!starts) return;
  // Starting from failure covers both a throwing fetch and a null picture.
  State outcome = State::of(State::Kind::failure);
  try {
    if (auto picture = fetch()) outcome = State::success(std::move(picture));
  } catch (...) {
    // Failures are silent: the picture simply takes no space.
  }
  try {
    concurrency::MainActor::run([&] { state.set(outcome); });
  } catch (...) {
    // The main queue went away (the program or the test host is ending): nobody shows the outcome.
  }
}

DefaultImageView::DefaultImageView(std::optional<foundation::URL> url,
                                   std::shared_ptr<foundation::URLSession> urlSession,
                                   std::shared_ptr<DefaultImageLoader> imageLoader)
    : url_(std::move(url)),
      urlSession_(std::move(urlSession)),
      viewModel_([imageLoader = std::move(imageLoader)] {
        return std::make_shared<DefaultImageViewModel>(imageLoader);
      }) {}

ui::AnyView DefaultImageView::body() const {
  auto state = viewModel_->state.get();
  if (state.kind == DefaultImageState::Kind::success) {
    std::string name = url_ ? url_->absoluteString() : std::string();
    return ResizeToFit(state.size, bitmapImageView(state.image, name, true));
  }
  // A weak pointer keeps the task from holding a discarded view's model alive; then nothing loads.
  std::weak_ptr<DefaultImageViewModel> model = viewModel_.get();
  auto load = [model, url = url_, session = urlSession_] {
    if (auto strong = model.lock()) strong->loadImage(url, session);
  };
  // On failure the task still runs, but `loadImage` does nothing because the state has left
  // `notRequested`.
  std::string key = url_ ? url_->absoluteString() : std::string();
  // Pictures load on the bounded pool: a reply of hundreds of pictures opens a few connections per host.
  const std::string host = url_ && url_->host() ? *url_->host() : std::string();
  return ui::AnyView(ui::Color::clear())
      .frame(0, 0)
      .task(key, concurrency::OnBoundedPool{host}, load, concurrency::TaskPriority::userInitiated);
}

ui::AnyView DefaultImageProvider::imageView(const std::optional<foundation::URL>& url) const {
  return DefaultImageView(url, urlSession_, imageLoader_);
}

ui::Image DefaultInlineImageProvider::inlineImage(const foundation::URL& url, const std::string&) const {
  const auto picture = imageLoader_->image(url, *urlSession_);
  return ui::Image::picture(url.absoluteString(), picture->size(), picture->bitmap());
}

const ImageProviderKey::Value& ImageProviderKey::defaultValue() {
  // Built once on first call; the initialisation of a function-local static is thread-safe.
  static const Value provider{DefaultImageProvider()};
  return provider;
}

InlineImageProviderKey::Value InlineImageProviderKey::defaultValue() {
  static const Value provider = std::make_shared<const DefaultInlineImageProvider>();
  return provider;
}

}  // namespace MarkdownRender
