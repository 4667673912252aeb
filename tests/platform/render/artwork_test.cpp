// The application's own artwork: every picture, colour and symbol its code asks for by name is in the
// resources it ships, the views that show them draw no placeholder, the empty chat lies on its colour,
// linear gradients blend their colours, and emoji are drawn in colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "Quillo/chat_model/conversation.h"
#include "Quillo/chat_model/settings_keys.h"
#include "Quillo/chat_views/api_key_onboarding.h"
#include "Quillo/chat_views/main_chat.h"
#include "Quillo/settings_panes/about_settings_pane.h"
#include "Quillo/settings_panes/donate_settings_pane.h"
#include "Quillo/settings_panes/menu_bar_settings_pane.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/log.h"
#include "platform/render/image_library.h"
#include "platform/render/pango_text_measurer.h"
#include "platform/render/renderer.h"
#include "platform/ui/asset_colors.h"
#include "platform/ui/gradient.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/views.h"
#include "platform/ui/window_host.h"
#include "settings_store/key.h"

namespace {
namespace QUILLO_UNITY_ID {

namespace fs = std::filesystem;
using ui::testing::WindowHost;

struct Rgba {
  int red, green, blue, alpha;
};

Rgba rgbaOf(std::uint32_t pixel) {
  const int alpha = static_cast<int>(pixel >> 24);
  auto unpremultiplied = [&](int shift) {
    const int value = static_cast<int>((pixel >> shift) & 0xFF);
    return alpha == 0 ? 0 : (value * 255 + alpha / 2) / alpha;
  };
  return {unpremultiplied(16), unpremultiplied(8), unpremultiplied(0), alpha};
}

render::Canvas drawn(ui::AnyView view, ui::Size size, ui::ColorScheme scheme = ui::ColorScheme::light) {
  WindowHost host(std::move(view), size, std::make_shared<render::PangoTextMeasurer>(), scheme);
  host.settle();
  return render::Renderer().draw(host.window());
}

// What the application's source asks for by name, found by reading it as a reviewer would: pictures of
// its resources, its own colours and the system's symbols.
struct NamesAskedFor {
  std::set<std::string> images;
  std::set<std::string> colors;
  std::set<std::string> symbols;
};

NamesAskedFor namesInSources() {
  const std::regex image(R"re(\bImage\(\s*"([^"]+)"\s*\)|Image::named\(\s*"([^"]+)")re");
  const std::regex color(
      R"re(Color::asset\(\s*"([^"]+)"\s*\)|Color::named\(\s*"Assets"\s*,\s*"([^"]+)"\s*\))re");
  const std::regex symbol(R"re(systemName\(\s*"([^"]+)"\s*\)|upvoteSymbol\s*=\s*"([^"]+)")re");
  NamesAskedFor names;
  // Each pattern is tried only where one of the words its matches begin with stands (from the character
  // before, for the word boundary), over a stretch longer than any call: tried at every character of
  // every source, the patterns take seconds.
  auto collect = [](const std::string& text, const std::regex& pattern, std::initializer_list<const char*> starts,
                    std::set<std::string>& into) {
    constexpr std::size_t kLongestCall = 256;
    for (const std::string start : starts) {
      for (auto at = text.find(start); at != std::string::npos; at = text.find(start, at + 1)) {
        const auto from = at == 0 ? at : at - 1;
        const auto stretch = text.substr(from, kLongestCall);
        std::smatch match;
        if (!std::regex_search(stretch, match, pattern)) continue;
        for (std::size_t group = 1; group < match.size(); ++group)
          if (match[group].matched) into.insert(match[group].str());
      }
    }
  };
  for (const char* folder : {"Quillo", "Roadmap", "MarkdownRender", "KeyboardShortcuts", "Introspect"}) {
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(QUILLO_SOURCE_DIR) / folder)) {
      const auto extension = entry.path().extension();
      if (extension != ".cpp" && extension != ".h") continue;
      std::ifstream file(entry.path());
      std::stringstream text;
      text << file.rdbuf();
      collect(text.str(), image, {"Image(", "Image::named("}, names.images);
      collect(text.str(), color, {"Color::asset(", "Color::named("}, names.colors);
      collect(text.str(), symbol, {"systemName(", "upvoteSymbol"}, names.symbols);
    }
  }
  // The status item's icon is named by a setting: its default and the choices the Menu Bar pane offers.
  names.images.insert(Quillo::Keys::menubarIconName().currentDefault());
  names.images.insert(Quillo::kMenuBarIconNames.begin(), Quillo::kMenuBarIconNames.end());
  return names;
}

TEST(Artwork, EveryPictureColourAndSymbolTheCodeAsksForIsShipped) {
  const auto names = namesInSources();
  // The search finds what it is meant to find.
  for (const char* picture : {"visualAI", "talk-button", "abouticon", "donate-portrait", "menubar2"})
    EXPECT_TRUE(names.images.count(picture)) << picture;
  EXPECT_TRUE(names.colors.count("emptyBG"));
  EXPECT_TRUE(names.symbols.count("gearshape.fill"));

  // Read from the resources as the build ships them (the test program's main bundle falls back to them).
  const auto shipped = foundation::Bundle::main();
  ASSERT_TRUE(shipped->resourceDirectory());
  for (const auto& name : names.images) {
    EXPECT_TRUE(render::ImageLibrary::shared().namedImageSize(name).has_value())
        << "no picture \"" << name << "\" in " << shipped->resourceDirectory()->string();
  }
  for (const auto& name : names.colors) {
    EXPECT_TRUE(ui::assetColor(name).has_value())
        << "no colour \"" << name << "\" in " << shipped->resourceDirectory()->string() << "/Colors.plist";
  }
  for (const auto& name : names.symbols) {
    foundation::LogCapture log;
    render::Canvas canvas(16, 16);
    cairo_t* cr = cairo_create(canvas.surface());
    render::ImageLibrary::shared().drawSymbol(cr, name, {0, 0, 16, 16}, {0, 0, 0, 1});
    cairo_destroy(cr);
    EXPECT_TRUE(log.lines().empty()) << "no icon for the symbol \"" << name << "\"";
  }
}

TEST(Artwork, TheOnboardingTheEmptyChatAndThePanesDrawTheirPicturesWithoutPlaceholders) {
  Defaults::set(Quillo::Keys::apiKey(), std::string("sk-artwork"));
  Quillo::Conversation empty;
  ui::Binding<std::shared_ptr<Quillo::ChatGPTAPI>> api([] { return std::shared_ptr<Quillo::ChatGPTAPI>(); },
                                                       [](const std::shared_ptr<Quillo::ChatGPTAPI>&) {});
  ui::Binding<Quillo::Conversation> conversation([empty] { return empty; },
                                                 [](const Quillo::Conversation&) {});
  struct Case {
    const char* name;
    ui::AnyView view;
    ui::Size size;
  };
  const Case cases[] = {
      {"onboarding", Quillo::APIKeyOnboard(), {500, 600}},
      {"empty chat", Quillo::MainChat(api, conversation), {400, 650}},
      {"about", Quillo::AboutSettings(), {560, 400}},
      {"donate", Quillo::DonateSettings(), {560, 500}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    foundation::LogCapture log;
    drawn(c.view, c.size);
    for (const auto& line : log.lines()) EXPECT_EQ(line.find("placeholder"), std::string::npos) << line;
  }
  Defaults::set(Quillo::Keys::apiKey(), std::string());
}

TEST(Artwork, TheEmptyChatLiesOnItsColourInLightAndDark) {
  Defaults::set(Quillo::Keys::apiKey(), std::string("sk-artwork"));
  Quillo::Conversation empty;
  ui::Binding<std::shared_ptr<Quillo::ChatGPTAPI>> api([] { return std::shared_ptr<Quillo::ChatGPTAPI>(); },
                                                       [](const std::shared_ptr<Quillo::ChatGPTAPI>&) {});
  ui::Binding<Quillo::Conversation> conversation([empty] { return empty; },
                                                 [](const Quillo::Conversation&) {});
  for (auto scheme : ui::allColorSchemes) {
    const auto expected = ui::assetColor("emptyBG");
    ASSERT_TRUE(expected);
    const auto color = scheme == ui::ColorScheme::dark ? expected->dark : expected->light;
    const auto canvas = drawn(Quillo::MainChat(api, conversation), {400, 650}, scheme);
    // Near the top-left and bottom-right corners of the chat area (below the window's toolbar, which holds
    // the chat's items), clear of the picture and the text.
    const int top = static_cast<int>(ui::toolbarHeight);
    for (auto [x, y] : {std::pair{10, top + 10}, std::pair{390, 500}}) {
      const auto pixel = rgbaOf(canvas.pixel(x, y));
      EXPECT_NEAR(pixel.red, color.red * 255, 2) << x << "," << y;
      EXPECT_NEAR(pixel.green, color.green * 255, 2) << x << "," << y;
      EXPECT_NEAR(pixel.blue, color.blue * 255, 2) << x << "," << y;
    }
  }
  Defaults::set(Quillo::Keys::apiKey(), std::string());
}

TEST(Artwork, LinearGradientsBlendTheirColoursAlongTheirLine) {
  struct Case {
    ui::UnitPoint start, end;
    std::pair<int, int> redAt, blueAt, halfwayAt;
  };
  const Case cases[] = {
      {ui::UnitPoint::topLeading(), ui::UnitPoint::bottomTrailing(), {1, 1}, {98, 98}, {50, 50}},
      {{0.5, 0}, {0.5, 1}, {50, 1}, {50, 98}, {10, 50}},  // top to bottom: each row one colour
      {{0, 0.5}, {1, 0.5}, {1, 50}, {98, 50}, {50, 10}},
  };
  for (const auto& c : cases) {
    const auto canvas =
        drawn(ui::AnyView(ui::LinearGradient({ui::Color(1, 0, 0), ui::Color(0, 0, 1)}, c.start, c.end))
                  .frame(100, 100),
              {100, 100});
    const auto red = rgbaOf(canvas.pixel(c.redAt.first, c.redAt.second));
    const auto blue = rgbaOf(canvas.pixel(c.blueAt.first, c.blueAt.second));
    const auto halfway = rgbaOf(canvas.pixel(c.halfwayAt.first, c.halfwayAt.second));
    EXPECT_GT(red.red, 240);
    EXPECT_LT(red.blue, 15);
    EXPECT_GT(blue.blue, 240);
    EXPECT_LT(blue.red, 15);
    EXPECT_NEAR(halfway.red, 128, 6);
    EXPECT_NEAR(halfway.blue, 128, 6);
  }
  // One colour fills the frame; two equal colours are that colour.
  const auto flat =
      drawn(ui::AnyView(ui::LinearGradient({ui::Color(0, 1, 0), ui::Color(0, 1, 0)},
                                           ui::UnitPoint::topLeading(), ui::UnitPoint::bottomTrailing()))
                .frame(20, 20),
            {20, 20});
  EXPECT_EQ(rgbaOf(flat.pixel(3, 17)).green, 255);
  EXPECT_EQ(rgbaOf(flat.pixel(3, 17)).red, 0);
}

TEST(Artwork, EmojiAreDrawnInColour) {
  // The Copy text's marks, a notice's check mark and a reply's emoji, large.
  const auto canvas = drawn(ui::Text::verbatim("👱🤖✅😘").font(ui::Font::system(40)), {240, 80});
  int colourful = 0;
  std::set<int> hues;
  for (int y = 0; y < canvas.pixelsHigh(); ++y) {
    for (int x = 0; x < canvas.pixelsWide(); ++x) {
      const auto p = rgbaOf(canvas.pixel(x, y));
      const int high = std::max({p.red, p.green, p.blue}), low = std::min({p.red, p.green, p.blue});
      if (high - low < 80) continue;  // grey, as text of one colour (or a missing glyph's box) would be
      ++colourful;
      hues.insert(p.red > p.green && p.red > p.blue ? 0 : p.green > p.blue ? 1 : 2);
    }
  }
  EXPECT_GT(colourful, 1000);
  EXPECT_GE(hues.size(), 2u);  // more than one colour: the glyphs' own, not a tint
}

}  // namespace QUILLO_UNITY_ID
}  // namespace
