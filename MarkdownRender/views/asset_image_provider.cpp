#include "MarkdownRender/views/asset_image_provider.h"

#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

#include "MarkdownRender/views/resize_to_fit.h"
#include "platform/ui/modifiers.h"
#include "platform/ui/state.h"
#include "platform/ui/views.h"

namespace MarkdownRender {

namespace {

// Bundled pictures are small; a file beyond this is not read whole into memory.
constexpr std::uintmax_t maximumAssetBytes = 32u << 20;

std::shared_ptr<const BitmapImage> decodedFile(const std::filesystem::path& path) {
  std::error_code error;
  auto size = std::filesystem::file_size(path, error);
  if (error || size > maximumAssetBytes) return nullptr;
  std::ifstream file(path, std::ios::binary);
  if (!file) return nullptr;
  std::string data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  auto picture = BitmapImage::decode(std::move(data));
  return picture ? std::make_shared<const BitmapImage>(std::move(*picture)) : nullptr;
}

// The decoded pictures of bundles by file, each decoded once and kept for the life of the process (a
// bundle's pictures are few). A file that is no picture is remembered as none. Thread-safe: `mutex_`
// guards the map; decoding runs outside it.
class BundledPictures {
 public:
  static BundledPictures& shared() {
    static BundledPictures* pictures = new BundledPictures();  // kept until the process ends
    return *pictures;
  }

  // What an earlier decoding of the file gave (null: no picture); nothing when none was made yet.
  std::optional<std::shared_ptr<const BitmapImage>> decoded(const std::filesystem::path& path) {
    std::lock_guard lock(mutex_);
    auto found = pictures_.find(path);
    if (found == pictures_.end()) return std::nullopt;
    return found->second;
  }

  // The file's picture, decoded now unless it was before (blocking); null when it is no picture.
  std::shared_ptr<const BitmapImage> picture(const std::filesystem::path& path) {
    if (auto known = decoded(path)) return *known;
    auto picture = decodedFile(path);
    std::lock_guard lock(mutex_);
    return pictures_.try_emplace(path, std::move(picture)).first->second;
  }

 private:
  std::mutex mutex_;
  std::map<std::filesystem::path, std::shared_ptr<const BitmapImage>> pictures_;
};

std::optional<std::filesystem::path> pictureFile(const std::shared_ptr<foundation::Bundle>& given,
                                                 const std::string& name) {
  auto bundle = given ? given : foundation::Bundle::main();
  if (!bundle) return std::nullopt;
  return bundle->pathForResource(name, "");
}

ui::AnyView fittedPicture(const std::shared_ptr<const BitmapImage>& picture, std::string name) {
  return ResizeToFit(picture->size(), bitmapImageView(picture, std::move(name), true));
}

// A bundled picture that was not decoded yet: nothing (0 by 0) until it has been, off the main thread,
// then the picture at its natural size, narrowed to the width on offer.
class BundledPictureView final : public ui::View {
 public:
  BundledPictureView(std::filesystem::path path, std::string name)
      : path_(std::move(path)),
        name_(std::move(name)),
        viewModel_([] { return std::make_shared<DefaultImageViewModel>(); }) {}

  ui::AnyView body() const override {
    const auto state = viewModel_->state.get();
    if (state.kind == DefaultImageState::Kind::success) return fittedPicture(state.image, name_);
    if (state.kind == DefaultImageState::Kind::failure) return ui::EmptyView();
    std::weak_ptr<DefaultImageViewModel> model = viewModel_.get();
    auto load = [model, path = path_] {
      if (auto strong = model.lock()) strong->loadImage([&] { return BundledPictures::shared().picture(path); });
    };
    return ui::AnyView(ui::Color::clear()).frame(0, 0).task(path_.string(), load);
  }

 private:
  std::filesystem::path path_;
  std::string name_;
  ui::StateObject<DefaultImageViewModel> viewModel_;
};

}  // namespace

std::string defaultAssetName(const foundation::URL& url) { return url.lastPathComponent(); }

ui::AnyView AssetImageProvider::imageView(const std::optional<foundation::URL>& url) const {
  if (!url) return ui::EmptyView();
  std::string name = name_(*url);
  auto path = pictureFile(bundle_, name);
  if (!path) return ui::EmptyView();
  // Decoded once, off the main thread; every later showing takes the kept pixels.
  if (auto known = BundledPictures::shared().decoded(*path)) {
    if (!*known) return ui::EmptyView();
    return fittedPicture(*known, std::move(name));
  }
  return BundledPictureView(std::move(*path), std::move(name));
}

ui::Image AssetInlineImageProvider::inlineImage(const foundation::URL& url, const std::string& label) const {
  std::string name = name_(url);
  auto path = pictureFile(bundle_, name);
  auto picture = path ? BundledPictures::shared().picture(*path) : nullptr;
  if (!picture) {
    // The image of that name, which takes no room.
    auto bundle = bundle_ ? bundle_ : foundation::Bundle::main();
    return ui::Image::named(std::move(name), *bundle, label);
  }
  return ui::Image::picture(std::move(name), picture->size(), picture->bitmap(), label);
}

}  // namespace MarkdownRender
