#include "MarkdownRender/views/inline_text.h"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <stop_token>
#include <utility>

#include "MarkdownRender/styles/font_properties.h"
#include "MarkdownRender/styles/text_style_environment.h"
#include "platform/concurrency/main_actor.h"
#include "platform/concurrency/task.h"
#include "platform/ui/shared_attributes.h"

namespace MarkdownRender {

namespace {

ui::AttributeContainer adding(const ui::AttributeContainer& attributes, const AnyTextStyle& style) {
  ui::AttributeContainer result = attributes;
  style.applyAttributes(result);
  return result;
}

bool setsForegroundColor(const AnyTextStyle& style) {
  ui::AttributeContainer probe;
  style.applyAttributes(probe);
  return probe.foregroundColor.has_value();
}

}  // namespace

InlineEnvironment InlineEnvironment::of(const Theme& theme, std::optional<foundation::URL> baseURL) {
  return InlineEnvironment{std::move(baseURL), theme.code,          theme.emphasis,
                           theme.strong,       theme.strikethrough, theme.link};
}

namespace {

// The attributes a node's pieces start from: as the styles made them (with their font record, which the
// styles of nested nodes add to), and as the pieces carry them: the same, or with the record made a font
// where the text is to be shown. Each set is made once per text: the attributes a style makes of these
// are kept for the next node styled so (a paragraph of thousands of emphasised words or links styles them
// all alike), and the pieces share the set they carry rather than each copying it.
class PieceAttributes {
 public:
  PieceAttributes(ui::AttributeContainer attributes, bool convertsFonts)
      : styled_(std::move(attributes)),
        carried_(ui::sharedAttributes(carrying(styled_, convertsFonts))),
        convertsFonts_(convertsFonts) {}

  const ui::AttributedString::SharedAttributes& carried() const { return carried_; }

  // The attributes of this node's children, styled further.
  const PieceAttributes& adding(const AnyTextStyle& style) const {
    for (const auto& [kept, attributes] : added_) {
      if (kept == &style) return *attributes;
    }
    added_.emplace_back(
        &style, std::make_unique<PieceAttributes>(MarkdownRender::adding(styled_, style), convertsFonts_));
    return *added_.back().second;
  }

  // The attributes of a link's children: styled as links, leading to `url`.
  PieceAttributes linking(const AnyTextStyle& style, std::optional<std::string> url) const {
    if (!linked_ || linkStyle_ != &style) {
      linkStyle_ = &style;
      ui::AttributeContainer linked = MarkdownRender::adding(styled_, style);
      // A link style that gives links no colour of their own leaves them in the platform's link colour, as
      // the platform draws links, not in the colour of the text around them.
      if (!setsForegroundColor(style)) linked.foregroundColor.reset();
      linked_ = std::make_unique<PieceAttributes>(std::move(linked), convertsFonts_);
    }
    // The link's own URL is the one thing its sets add to those of every other link here.
    ui::AttributeContainer styled = linked_->styled_;
    ui::AttributeContainer carried = *linked_->carried_;
    styled.link = url;
    carried.link = std::move(url);
    return PieceAttributes(std::move(styled), std::move(carried), convertsFonts_);
  }

 private:
  PieceAttributes(ui::AttributeContainer styled, ui::AttributeContainer carried, bool convertsFonts)
      : styled_(std::move(styled)),
        carried_(std::make_shared<const ui::AttributeContainer>(std::move(carried))),
        convertsFonts_(convertsFonts) {}

  static ui::AttributeContainer carrying(const ui::AttributeContainer& attributes, bool convertsFonts) {
    return convertsFonts ? convertingFontProperties(attributes) : attributes;
  }

  ui::AttributeContainer styled_;
  ui::AttributedString::SharedAttributes carried_;
  bool convertsFonts_;
  // The attributes made of these by each style asked for so far, and by the link style.
  mutable std::vector<std::pair<const AnyTextStyle*, std::unique_ptr<const PieceAttributes>>> added_;
  mutable const AnyTextStyle* linkStyle_ = nullptr;
  mutable std::unique_ptr<const PieceAttributes> linked_;
};

void appendAttributedText(ui::AttributedString& into, const std::vector<Inline>& inlines,
                          const InlineEnvironment& environment, const PieceAttributes& attributes);

// One node as styled text, appended to `into`. Children start from the attributes their parent produced,
// so nested styles accumulate; images contribute nothing here (`buildText` places the pictures).
void appendAttributedPiece(ui::AttributedString& into, const Inline& node,
                           const InlineEnvironment& environment, const PieceAttributes& attributes) {
  switch (node.kind()) {
    case Inline::Kind::text:
      into.append(node.as<Inline::Text>()->content, attributes.carried());
      return;
    case Inline::Kind::code:
      into.append(node.as<Inline::Code>()->content, attributes.adding(environment.code).carried());
      return;
    case Inline::Kind::html:
      // Inline HTML is shown as its source text.
      into.append(node.as<Inline::HTML>()->content, attributes.carried());
      return;
    case Inline::Kind::emphasis:
      appendAttributedText(into, node.as<Inline::Emphasis>()->children, environment,
                           attributes.adding(environment.emphasis));
      return;
    case Inline::Kind::strong:
      appendAttributedText(into, node.as<Inline::Strong>()->children, environment,
                           attributes.adding(environment.strong));
      return;
    case Inline::Kind::strikethrough:
      appendAttributedText(into, node.as<Inline::Strikethrough>()->children, environment,
                           attributes.adding(environment.strikethrough));
      return;
    case Inline::Kind::link: {
      const auto& link = *node.as<Inline::Link>();
      // A destination that makes no URL keeps the link's look but links nowhere.
      const auto url = foundation::URL::parse(link.destination, environment.baseURL);
      appendAttributedText(
          into, link.children, environment,
          attributes.linking(environment.link,
                             url ? std::optional<std::string>(url->absoluteString()) : std::nullopt));
      return;
    }
    case Inline::Kind::image:
      return;
    case Inline::Kind::softBreak:
      into.append(" ", attributes.carried());
      return;
    case Inline::Kind::lineBreak:
      into.append("\n", attributes.carried());
      return;
  }
}

void appendAttributedText(ui::AttributedString& into, const std::vector<Inline>& inlines,
                          const InlineEnvironment& environment, const PieceAttributes& attributes) {
  for (const auto& node : inlines) appendAttributedPiece(into, node, environment, attributes);
}

}  // namespace

ui::AttributedString attributedPiece(const Inline& node, const InlineEnvironment& environment,
                                     const ui::AttributeContainer& attributes) {
  ui::AttributedString piece;
  appendAttributedPiece(piece, node, environment, PieceAttributes(attributes, false));
  return piece;
}

ui::AttributedString buildAttributedText(const std::vector<Inline>& inlines,
                                         const InlineEnvironment& environment,
                                         const ui::AttributeContainer& attributes) {
  ui::AttributedString text;
  appendAttributedText(text, inlines, environment, PieceAttributes(attributes, false));
  return text;
}

ui::Text buildText(const std::vector<Inline>& inlines, const InlineImages& images,
                   const InlineEnvironment& environment, const ui::AttributeContainer& attributes) {
  // The characters between two pictures are styled into one string: a paragraph of thousands of links or
  // emphasised words is one text, not thousands.
  const PieceAttributes pieceAttributes(attributes, true);
  // An empty text first: a text opens with characters, however few, before any picture.
  std::vector<ui::Text> pieces{ui::Text::verbatim("")};
  ui::AttributedString characters;
  bool placesPictures = false;
  auto endCharacters = [&] {
    if (characters.isEmpty()) return;
    pieces.emplace_back(std::move(characters));
    characters = ui::AttributedString();
  };
  for (const auto& node : inlines) {
    if (const auto* image = node.as<Inline::ImageNode>()) {
      if (auto found = images.find(image->source); found != images.end()) {
        endCharacters();
        pieces.emplace_back(found->second);
        placesPictures = true;
      }
      continue;
    }
    appendAttributedPiece(characters, node, environment, pieceAttributes);
  }
  endCharacters();
  // Characters alone are their own text, taken over rather than joined to the empty one.
  if (!placesPictures && pieces.size() == 2) return std::move(pieces.back());
  return ui::Text::concatenation(pieces);
}

namespace {

// The distinct pictures of the top level of a run of text, in order of appearance.
std::vector<Inline::Image> imageDescriptions(const std::vector<Inline>& inlines) {
  std::vector<Inline::Image> descriptions;
  for (const auto& node : inlines) {
    auto description = Inline::Image::from(node);
    if (description &&
        std::find(descriptions.begin(), descriptions.end(), *description) == descriptions.end()) {
      descriptions.push_back(std::move(*description));
    }
  }
  return descriptions;
}

// The outcome of loads running side by side. `mutex` guards every member; `changed` is signalled each
// time a load ends.
struct ConcurrentLoads {
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t ended = 0;
  std::exception_ptr failure;                              // the first one
  std::vector<std::pair<std::string, ui::Image>> results;  // in the order the loads ended
};

}  // namespace

InlineImages loadInlineImages(const std::vector<Inline>& inlines, const InlineImageProvider& provider,
                              const std::optional<foundation::URL>& imageBaseURL) {
  struct Request {
    std::string source;
    foundation::URL url;
    std::string label;
  };
  std::vector<Request> requests;
  for (const auto& description : imageDescriptions(inlines)) {
    if (!description.source) continue;
    auto url = foundation::URL::parse(*description.source, imageBaseURL);
    if (url) requests.push_back(Request{*description.source, std::move(*url), description.alt});
  }
  if (requests.empty()) return {};

  auto loads = std::make_shared<ConcurrentLoads>();
  std::vector<concurrency::Task<void>> tasks;
  tasks.reserve(requests.size());
  // Every load has ended before this function returns, so they may use `provider` by reference.
  for (const auto& request : requests) {
    const std::string host = request.url.host().value_or(std::string());
    tasks.emplace_back(concurrency::OnBoundedPool{host}, [loads, request, &provider] {
      std::optional<ui::Image> image;
      std::exception_ptr failure;
      try {
        image = provider.inlineImage(request.url, request.label);
      } catch (...) {
        failure = std::current_exception();
      }
      std::lock_guard lock(loads->mutex);
      if (image) loads->results.emplace_back(request.source, std::move(*image));
      if (failure && !loads->failure) loads->failure = failure;
      ++loads->ended;
      loads->changed.notify_all();
    });
  }
  auto cancelAll = [&tasks] {
    for (const auto& task : tasks) task.cancel();
  };
  {
    // Cancelling the caller cancels every load; they then fail, and so does the whole.
    std::stop_callback onCancel(concurrency::currentStopToken(), cancelAll);
    std::unique_lock lock(loads->mutex);
    loads->changed.wait(lock, [&] { return loads->failure || loads->ended == tasks.size(); });
    if (loads->ended < tasks.size()) {
      // One failed: the others are not waited for to the end of their downloads.
      lock.unlock();
      cancelAll();
      lock.lock();
      loads->changed.wait(lock, [&] { return loads->ended == tasks.size(); });
    }
  }
  if (loads->failure) std::rethrow_exception(loads->failure);
  InlineImages images;
  // Two descriptions of one source load twice; the load that ended last gives the picture.
  for (auto& [source, image] : loads->results) images.insert_or_assign(source, std::move(image));
  return images;
}

ui::AnyView InlineText::body() const {
  const InlineEnvironment environment =
      InlineEnvironment::of(environment_.value<ThemeKey>(), environment_.value<BaseURLKey>());
  // The text style is read here rather than through a reader view of its own: a table shows thousands of
  // runs of text, and each view less per run is thousands of nodes less.
  ui::AttributeContainer attributes;
  environment_.value<TextStyleKey>().applyAttributes(attributes);
  ui::Text text = buildText(inlines_, *inlineImages_, environment, attributes);
  // Without pictures to load or to take away there is nothing to do: no task is started (a table shows
  // thousands of runs of text), and one still loading for earlier inlines is cancelled as it leaves. The
  // text then keeps its height by itself, with no view around it.
  if (imageDescriptions(inlines_).empty() && inlineImages_->empty())
    return std::move(text).keepingItsHeight();
  // The load reads the provider and the image base URL as they are when it starts.
  auto load = [images = inlineImages_, inlines = inlines_,
               provider = environment_.value<InlineImageProviderKey>(),
               imageBaseURL = environment_.value<ImageBaseURLKey>()] {
    InlineImages loaded;
    try {
      if (provider) loaded = loadInlineImages(inlines, *provider, imageBaseURL);
    } catch (...) {
      // Any picture that fails takes the others with it: the text shows none.
    }
    const auto stop = concurrency::currentStopToken();
    try {
      concurrency::MainActor::run([&] {
        // A load that newer inlines superseded (or whose view left) keeps its hands off the pictures shown:
        // the newer load decides what they are.
        if (!stop.stop_requested()) images.set(std::move(loaded));
      });
    } catch (...) {
      // The main queue went away (the program or the test host is ending): nobody shows the outcome.
    }
  };
  return text.task(inlines_, std::move(load), concurrency::TaskPriority::userInitiated)
      .fixedSize(false, true);
}

}  // namespace MarkdownRender
