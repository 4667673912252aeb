// The renderer draws what the views describe: colours, shapes, clipping, opacity, shadows, offsets, scroll
// offsets, images and text, checked on single pixels and on whole pictures.
#include "platform/render/renderer.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/controls.h"
#include "platform/appkit/label.h"
#include "platform/appkit/menu_window.h"
#include "platform/appkit/popover.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/log.h"
#include "platform/render/pango_text_measurer.h"
#include "platform/ui/hosting_controller.h"
#include "platform/ui/material.h"
#include "platform/ui/progress_view.h"
#include "platform/ui/scale_effect.h"
#include "platform/ui/state.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/transition.h"
#include "platform/ui/views.h"
#include "platform/ui/window_host.h"
#include "tests/platform/render/snapshot.h"

namespace {
namespace QUILLO_UNITY_ID {

using namespace ui;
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

void expectNear(Rgba actual, Rgba expected, int tolerance = 2) {
  EXPECT_NEAR(actual.red, expected.red, tolerance);
  EXPECT_NEAR(actual.green, expected.green, tolerance);
  EXPECT_NEAR(actual.blue, expected.blue, tolerance);
  EXPECT_NEAR(actual.alpha, expected.alpha, tolerance);
}

render::Canvas drawn(AnyView view, Size size, ColorScheme scheme = ColorScheme::light, double scale = 1) {
  WindowHost host(std::move(view), size, std::make_shared<render::PangoTextMeasurer>(), scheme);
  return render::Renderer().draw(host.window(), scale);
}

TEST(Renderer, TheWindowBackgroundFollowsTheColourScheme) {
  expectNear(rgbaOf(drawn(EmptyView(), {10, 10}).pixel(5, 5)), {236, 236, 236, 255});
  expectNear(rgbaOf(drawn(EmptyView(), {10, 10}, ColorScheme::dark).pixel(5, 5)), {50, 50, 50, 255});
}

// A button in the content stands on its bezel; the same button among the window toolbar's items stands on
// the toolbar's strip, as toolbar buttons do, so that items side by side never cover each other.
TEST(Renderer, ButtonsInTheWindowsToolbarHaveNoBezel) {
  for (const bool isInToolbar : {false, true}) {
    SCOPED_TRACE(isInToolbar ? "toolbar" : "content");
    AnyView button = Button("Clear", [] {});
    AnyView view = isInToolbar ? toolbar(AnyView(Color::clear()), std::vector<AnyView>{button})
                               : AnyView(VStack(button)).frame(200, 100);
    WindowHost host(view, {200, 100}, std::make_shared<render::PangoTextMeasurer>());
    const auto label = host.frame(host.find(ui::testing::text("Clear")));
    ASSERT_GT(label.width(), 0);
    const auto canvas = render::Renderer().draw(host.window());
    // Beside the title, where a bezel reaches past the label.
    const auto pixel =
        rgbaOf(canvas.pixel(static_cast<int>(label.minX()) - 3, static_cast<int>(label.midY())));
    if (isInToolbar) {
      expectNear(pixel, {236, 236, 236, 255});
    } else {
      EXPECT_GT(pixel.red, 245);
    }
  }
}

// The columns of pixels at height `y` that differ from the window's background, from `fromX` to `toX`.
std::vector<int> inkedColumns(const render::Canvas& canvas, int y, int fromX, int toX) {
  std::vector<int> columns;
  for (int x = std::max(0, fromX); x < std::min(canvas.pixelsWide(), toX); ++x) {
    const auto pixel = rgbaOf(canvas.pixel(x, y));
    if (std::abs(pixel.red - 236) + std::abs(pixel.green - 236) + std::abs(pixel.blue - 236) > 6)
      columns.push_back(x);
  }
  return columns;
}

// What is drawn of a control is what takes a click: for each kind of control with a bezel, the bezel's
// outermost columns of pixels at the control's middle lie inside its frame, and a click there, on the rim,
// acts on the control as a click in its middle does.
TEST(Renderer, AClickOnTheOuterRimOfABezelActsOnItsControl) {
  struct Case {
    const char* name;
    std::function<AnyView(std::function<void()>)> control;
    ui::testing::ViewQuery query;
  };
  auto picked = [](std::function<void()> acted, bool isSegmented) {
    auto shown = std::make_shared<int>(0);
    auto picker = Picker("",
                         Binding<int>([shown] { return *shown; },
                                      [shown, acted](int value) {
                                        *shown = value;
                                        acted();
                                      }),
                         std::vector<std::pair<int, std::string>>{{1, "Small"}, {2, "Medium"}});
    return isSegmented ? picker.pickerStyle(PickerStyle::segmented) : picker;
  };
  const Case cases[] = {
      {"button", [](auto acted) { return Button("Feedback", acted); }, ui::testing::button("Feedback")},
      {"bordered button",
       [](auto acted) { return Button("Feedback", acted).buttonStyle(ButtonStyle::bordered); },
       ui::testing::button("Feedback")},
      {"button with an icon", [](auto acted) { return Button(acted, Image::systemName("doc.on.doc.fill")); },
       ui::testing::type("Button")},
      {"pull-down menu", [](auto acted) { return Menu("Actions", {Button("Copy", acted)}); },
       ui::testing::type("Menu")},
      {"pop-up menu", [&](auto acted) { return picked(acted, false); }, ui::testing::type("Picker")},
      {"segments", [&](auto acted) { return picked(acted, true); }, ui::testing::type("Picker")},
  };
  for (const auto& c : cases) {
    for (const bool isLeft : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (isLeft ? ", left rim" : ", right rim"));
      int acts = 0;
      WindowHost host(AnyView(c.control([&acts] { ++acts; })).padding(20), {300, 80},
                      std::make_shared<render::PangoTextMeasurer>());
      const auto control = host.find(c.query);
      const auto view = host.platformView(control);
      ASSERT_NE(view, nullptr);
      const Rect frame = view->convertRectToView(view->bounds(), nullptr);
      const auto canvas = render::Renderer().draw(host.window());
      const int y = static_cast<int>(frame.midY());
      const auto inked =
          inkedColumns(canvas, y, static_cast<int>(frame.minX()) - 12, static_cast<int>(frame.maxX()) + 12);
      ASSERT_FALSE(inked.empty());
      // Inside the frame, to the pixel the frame's edge lies in.
      EXPECT_GE(inked.front(), std::floor(frame.minX()));
      EXPECT_LT(inked.back(), std::ceil(frame.maxX()));
      // On the rim's outermost pixel, in the part of it the bezel covers.
      const int rim = isLeft ? inked.front() : inked.back();
      host.click(Point{std::clamp(rim + 0.5, frame.minX(), frame.maxX() - 0.01), y + 0.5});
      // A menu opens on the click; a choice in it is what acts.
      if (auto menu = appkit::MenuWindow::current()) {
        menu->close();
        ++acts;
      }
      EXPECT_EQ(acts, 1);
    }
  }
}

// Buttons side by side keep the platform's spacing between what is drawn of them: their bezels never
// touch, in a row as in the window's toolbar.
TEST(Renderer, NeighbouringButtonsBezelsStandApartByTheSpacing) {
  const std::vector<std::vector<std::string>> rows = {{"Try Again", "Use the Native Chat"},
                                                      {"Feedback", "Roadmap", "Acknowledgements"}};
  for (const auto& titles : rows) {
    SCOPED_TRACE(titles.front());
    std::vector<AnyView> buttons;
    for (const auto& title : titles) buttons.push_back(Button(title, [] {}));
    WindowHost host(AnyView(HStack(VerticalAlignment::center, std::nullopt, buttons)).padding(10), {420, 60},
                    std::make_shared<render::PangoTextMeasurer>());
    const auto canvas = render::Renderer().draw(host.window());
    for (std::size_t i = 0; i + 1 < titles.size(); ++i) {
      SCOPED_TRACE(titles[i]);
      const Rect left = host.frame(ui::testing::button(titles[i]));
      const Rect right = host.frame(ui::testing::button(titles[i + 1]));
      const int y = static_cast<int>(left.midY());
      // From halfway between them outwards: the last column of the left bezel and the first of the right.
      const int middle = static_cast<int>((left.maxX() + right.minX()) / 2);
      const auto before = inkedColumns(canvas, y, static_cast<int>(left.midX()), middle + 1);
      const auto after = inkedColumns(canvas, y, middle, static_cast<int>(right.midX()));
      ASSERT_FALSE(before.empty());
      ASSERT_FALSE(after.empty());
      ASSERT_NE(before.back(), middle) << "the bezels touch";
      EXPECT_GE(after.front() - before.back() - 1, defaultSpacing - 1);
      // Each bezel reaches its frame's edge: it is where the button takes clicks.
      EXPECT_GE(before.back(), std::floor(left.maxX()) - 1);
      EXPECT_LE(after.front(), std::ceil(right.minX()));
    }
  }
}

// A pop-up menu's title is drawn whole and clear of the indicator of its arrows, whatever its option.
TEST(Renderer, APopUpMenusTitleStandsClearOfItsIndicator) {
  for (const char* option : {"Small", "Medium", "Large", "Extra Large"}) {
    SCOPED_TRACE(option);
    auto picker = Picker(
        "", Binding<std::string>::constant(option),
        std::vector<std::pair<std::string, std::string>>{
            {"Small", "Small"}, {"Medium", "Medium"}, {"Large", "Large"}, {"Extra Large", "Extra Large"}});
    WindowHost host(AnyView(picker).padding(10), {300, 60}, std::make_shared<render::PangoTextMeasurer>());
    const auto view = host.platformView(host.find(ui::testing::type("Picker")));
    const Rect control = view->convertRectToView(view->bounds(), nullptr);
    const auto canvas = render::Renderer().draw(host.window());
    // The title's ink (dark) and the indicator (the accent colour) across the control's rows.
    int titleEnd = -1, indicatorStart = canvas.pixelsWide();
    for (int y = static_cast<int>(control.minY()) + 3; y < static_cast<int>(control.maxY()) - 3; ++y) {
      for (int x = static_cast<int>(control.minX()); x < static_cast<int>(control.maxX()); ++x) {
        const auto pixel = rgbaOf(canvas.pixel(x, y));
        if (pixel.red < 120 && pixel.green < 120 && pixel.blue < 120) titleEnd = std::max(titleEnd, x);
        if (pixel.blue > pixel.red + 60) indicatorStart = std::min(indicatorStart, x);
      }
    }
    ASSERT_GE(titleEnd, 0);
    EXPECT_GE(indicatorStart - titleEnd - 1, popUpTitleGap - 1);
  }
}

TEST(Renderer, ColoursFillTheirFramesWithTheirOpacityAndTheSchemesDynamicColour) {
  auto view = HStack(VerticalAlignment::center, 0, AnyView(Color(1, 0, 0)).frame(10, 10),
                     AnyView(Color(0, 0, 1).opacity(0.5)).frame(10, 10),
                     AnyView(Color::dynamic(Color(0, 1, 0), Color(1, 1, 0))).frame(10, 10));
  auto light = drawn(view, {30, 10});
  expectNear(rgbaOf(light.pixel(5, 5)), {255, 0, 0, 255});
  expectNear(rgbaOf(light.pixel(15, 5)), {118, 118, 246, 255});  // half blue over the window's grey
  expectNear(rgbaOf(light.pixel(25, 5)), {0, 255, 0, 255});
  expectNear(rgbaOf(drawn(view, {30, 10}, ColorScheme::dark).pixel(25, 5)), {255, 255, 0, 255});
}

TEST(Renderer, BackgroundsAreBehindOverlaysInFrontAndOffsetsMoveWhatIsDrawn) {
  auto view = AnyView(Color(1, 0, 0))
                  .frame(20, 20)
                  .overlay(AnyView(Color(0, 0, 1)).frame(6, 6))
                  .background(AnyView(Color(0, 1, 0)).frame(40, 40))
                  .frame(40, 40, Alignment::topLeading());
  // The red square at the top-left corner, moved two points right; the green one behind it, centred on it.
  auto canvas = drawn(AnyView(view).offset(2, 0), {40, 40});
  expectNear(rgbaOf(canvas.pixel(12, 10)), {0, 0, 255, 255});  // the overlay, centred
  expectNear(rgbaOf(canvas.pixel(18, 16)), {255, 0, 0, 255});
  expectNear(rgbaOf(canvas.pixel(26, 26)), {0, 255, 0, 255});
  expectNear(rgbaOf(canvas.pixel(1, 5)), {0, 255, 0, 255});
  expectNear(rgbaOf(canvas.pixel(36, 36)), {236, 236, 236, 255});
}

TEST(Renderer, ClipShapesOpacityAndStrokes) {
  auto clipped = AnyView(Color(1, 0, 0)).frame(40, 40).clipShape(Circle());
  auto canvas = drawn(clipped, {40, 40});
  expectNear(rgbaOf(canvas.pixel(20, 20)), {255, 0, 0, 255});
  expectNear(rgbaOf(canvas.pixel(2, 2)), {236, 236, 236, 255});  // outside the circle

  auto faded = drawn(AnyView(Color(0, 0, 0)).frame(10, 10).opacity(0.25), {10, 10});
  expectNear(rgbaOf(faded.pixel(5, 5)), {177, 177, 177, 255});

  auto outline = drawn(Rectangle().stroke(Color(0, 0, 1), 4).frame(20, 20), {20, 20});
  expectNear(rgbaOf(outline.pixel(0, 10)), {0, 0, 255, 255});
  expectNear(rgbaOf(outline.pixel(10, 10)), {236, 236, 236, 255});
}

TEST(Renderer, ContinuousCornersCutLessOfTheCornerThanTheyReach) {
  auto shape = [](CornerStyle style) {
    return RoundedRectangle(10, style).fill(Color(0, 0, 0)).frame(60, 60);
  };
  auto circular = drawn(shape(CornerStyle::circular), {60, 60});
  auto continuous = drawn(shape(CornerStyle::continuous), {60, 60});
  // Along the edge a continuous corner starts bending farther from the corner...
  EXPECT_EQ(rgbaOf(circular.pixel(11, 0)).red, 0);
  EXPECT_GT(rgbaOf(continuous.pixel(11, 0)).red, 0);
  // ...and both leave the corner itself out.
  EXPECT_GT(rgbaOf(circular.pixel(0, 0)).red, 200);
  EXPECT_GT(rgbaOf(continuous.pixel(0, 0)).red, 200);
}

TEST(Renderer, AShadowDarkensAroundItsViewByItsOffset) {
  auto canvas = drawn(AnyView(Color(1, 1, 1)).frame(20, 20).shadow(Color(0, 0, 0, 1), 2, 6, 6), {60, 60});
  expectNear(rgbaOf(canvas.pixel(30, 30)), {255, 255, 255, 255});
  EXPECT_LT(rgbaOf(canvas.pixel(43, 43)).red, 120);  // under the offset shadow
  EXPECT_GT(rgbaOf(canvas.pixel(17, 17)).red, 230);  // the other side stays light
}

TEST(Renderer, ALabelIsSetInItsFontsWeight) {
  // How many pixels the label's words cover, set in the system font (or its monospaced face) of a weight.
  auto inkOf = [](double weight, bool isMonospaced) {
    auto label = appkit::Label::labelWithString("Words in a label");
    label->setFont({20, weight, isMonospaced});
    label->setFrame({{0, 0}, {260, 40}});
    render::Canvas canvas(260, 40);
    cairo_t* cr = cairo_create(canvas.surface());
    render::Renderer().draw(*label, cr);
    cairo_destroy(cr);
    int ink = 0;
    for (int y = 0; y < canvas.pixelsHigh(); ++y)
      for (int x = 0; x < canvas.pixelsWide(); ++x) ink += rgbaOf(canvas.pixel(x, y)).alpha > 128 ? 1 : 0;
    return ink;
  };
  using Weight = appkit::Label::Weight;
  for (const bool isMonospaced : {false, true}) {
    SCOPED_TRACE(isMonospaced);
    const int regular = inkOf(Weight::regular, isMonospaced);
    EXPECT_GT(regular, 0);
    EXPECT_GT(inkOf(Weight::bold, isMonospaced), regular * 1.15);
  }
}

TEST(Renderer, ScrolledContentMovesByTheScrollOffsetAndIsClippedToTheScrollView) {
  auto content = VStack(HorizontalAlignment::center, 0, AnyView(Color(1, 0, 0)).frame(20, 30),
                        AnyView(Color(0, 0, 1)).frame(20, 30));
  WindowHost host(ScrollView(content).frame(20, 30), {20, 50}, std::make_shared<render::PangoTextMeasurer>());
  auto scroll = std::dynamic_pointer_cast<appkit::ScrollView>(
      host.platformView(host.find(ui::testing::type("ScrollView"))));
  ASSERT_NE(scroll, nullptr);
  expectNear(rgbaOf(render::Renderer().draw(host.window()).pixel(10, 20)), {255, 0, 0, 255});
  scroll->contentView()->setBoundsOrigin({0, 30});
  auto scrolled = render::Renderer().draw(host.window());
  expectNear(rgbaOf(scrolled.pixel(10, 20)), {0, 0, 255, 255});
  expectNear(rgbaOf(scrolled.pixel(10, 2)), {236, 236, 236, 255});  // above the scroll view: nothing drawn
}

TEST(Renderer, AShadowCastIntoSightByAViewOutOfSightIsDrawn) {
  // The blue square sits above the window's top edge; its shadow falls well inside.
  auto view = AnyView(Color(0, 0, 1)).frame(20, 20).shadow(Color(0, 0, 0, 1), 0, 0, 60).offset(0, -50);
  auto canvas = drawn(view, {60, 60});
  expectNear(rgbaOf(canvas.pixel(30, 40)), {0, 0, 0, 255});
  expectNear(rgbaOf(canvas.pixel(10, 40)), {236, 236, 236, 255});
}

TEST(Renderer, AViewLaidOutAnewIsDrawnWhereItNowIs) {
  auto view = VStack(HorizontalAlignment::center, 0, Spacer(), AnyView(Color(1, 0, 0)).frame(10, 10));
  WindowHost host(view, {20, 400}, std::make_shared<render::PangoTextMeasurer>());
  expectNear(rgbaOf(render::Renderer().draw(host.window()).pixel(10, 395)), {255, 0, 0, 255});
  host.resize({20, 40});  // the square moves up from far below what is now the window's bottom edge
  auto canvas = render::Renderer().draw(host.window());
  expectNear(rgbaOf(canvas.pixel(10, 35)), {255, 0, 0, 255});
  expectNear(rgbaOf(canvas.pixel(10, 5)), {236, 236, 236, 255});
}

// A red square that a button takes away with a one-second animation, leaving with its transition.
class LeavingSquare final : public View {
 public:
  explicit LeavingSquare(Transition transition) : transition_(transition) {}
  AnyView body() const override {
    auto isShown = isShown_;
    return VStack(HorizontalAlignment::leading, 0,
                  Button("Remove",
                         [isShown] { withAnimation(Animation::linear(1), [&] { isShown.set(false); }); }),
                  conditional(*isShown_, AnyView(Color(1, 0, 0))
                                             .frame(40, 40)
                                             .accessibilityIdentifier("square")
                                             .transition(transition_)))
        .frame(200, 100, Alignment::topLeading());
  }
  bool operator==(const LeavingSquare& other) const { return transition_ == other.transition_; }

 private:
  Transition transition_;
  State<bool> isShown_{true};
};

TEST(Renderer, AViewTakenAwayWithAnAnimationIsSeenGoingOut) {
  const Rgba red{255, 0, 0, 255}, halfRed{246, 118, 118, 255}, background{236, 236, 236, 255};
  struct Case {
    std::string name;
    Transition transition;
    double x;  // across the square, as a fraction of its width
    Rgba halfway;
  };
  const Case cases[] = {
      {"fading", Transition::opacity(), 0.5, halfRed},
      {"moving out at the trailing edge: its place", Transition::move(Edges::trailing), 0.25, background},
      {"moving out at the trailing edge: beyond it", Transition::move(Edges::trailing), 1.25, red},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WindowHost host(LeavingSquare(c.transition), {200, 100}, std::make_shared<render::PangoTextMeasurer>());
    host.desktop().setMotionSettings({.animates = true});
    const Rect square = host.frame(host.find(ui::testing::identifier("square")));
    const int x = static_cast<int>(square.minX() + c.x * square.width()), y = static_cast<int>(square.midY());
    host.tap(host.find(ui::testing::button("Remove")));
    host.advance(0.5);
    expectNear(rgbaOf(render::Renderer().draw(host.window()).pixel(x, y)), c.halfway);
    host.advance(0.5);
    expectNear(rgbaOf(render::Renderer().draw(host.window()).pixel(x, y)), background);
  }
}

// A popover showing a red panel, opened from a window.
struct RedPopover {
  explicit RedPopover(bool animates) {
    host.desktop().setMotionSettings({.animates = true});
    popover->setContentSize({100, 60});
    popover->setAnimates(animates);
    popover->setContentViewController(HostingController::make(AnyView(Color(1, 0, 0))));
  }
  void open() { popover->show(Rect(100, 0, 20, 20), host.hostingView(), appkit::RectEdge::minY); }
  // A pixel of the popover's window: at its centre, or near a corner.
  Rgba centre() const { return rgbaOf(render::Renderer().draw(*popover->window()).pixel(50, 30)); }
  Rgba corner() const { return rgbaOf(render::Renderer().draw(*popover->window()).pixel(1, 1)); }
  // Lets `seconds` pass with the popover's window drawn at the desktop's pace, a frame a sixtieth of a
  // second, while it is on the screen.
  void play(double seconds) {
    for (int frame = 0; frame < static_cast<int>(std::lround(seconds * 60)); ++frame) {
      host.advance(1.0 / 60);
      if (popover->window()->isVisible()) render::Renderer().draw(*popover->window());
    }
  }

  WindowHost host{AnyView(EmptyView()), Size{300, 200}, std::make_shared<render::PangoTextMeasurer>()};
  std::shared_ptr<appkit::Popover> popover = appkit::Popover::make();
};

TEST(Renderer, APopoverThatAnimatesIsSeenComingInAndGoingOut) {
  const Rgba red{255, 0, 0, 255};
  RedPopover shown(true);
  shown.open();
  // Fading in, grown from a little smaller: the corner still shows the window, the centre a paler red.
  const Rgba corner = shown.corner();
  EXPECT_GT(corner.green, 200);
  EXPECT_GT(shown.centre().green, 150);
  shown.play(0.1);
  EXPECT_GT(shown.centre().green, 5);
  EXPECT_LT(shown.centre().green, 150);
  shown.play(0.2);
  expectNear(shown.centre(), red);
  expectNear(shown.corner(), red);
  // Going out: still on screen, paler, then gone.
  shown.popover->performClose();
  EXPECT_TRUE(shown.popover->window()->isVisible());
  shown.play(0.1);
  EXPECT_TRUE(shown.popover->window()->isVisible());
  EXPECT_GT(shown.centre().green, 5);
  expectNear(shown.corner(), corner);
  shown.play(0.2);
  EXPECT_FALSE(shown.popover->window()->isVisible());
}

TEST(Renderer, APopoverComesAndGoesAtOnceWithoutAnimationOrWithReducedMotion) {
  const Rgba red{255, 0, 0, 255};
  for (const bool reducedMotion : {false, true}) {
    SCOPED_TRACE(reducedMotion ? "reduced motion" : "a popover that does not animate");
    RedPopover shown(reducedMotion);
    if (reducedMotion) shown.host.desktop().setMotionSettings({.animates = false});
    shown.open();
    expectNear(shown.centre(), red);
    expectNear(shown.corner(), red);
    shown.popover->performClose();
    EXPECT_FALSE(shown.popover->window()->isVisible());
  }
}

TEST(Renderer, AScrollViewDrawsTheContentScrolledIntoSightFarFromItsStart) {
  std::vector<AnyView> rows;
  for (int i = 0; i < 200; ++i) rows.push_back(AnyView(Color(i % 2, 0, 1 - i % 2)).frame(20, 10));
  WindowHost host(ScrollView(VStack(HorizontalAlignment::center, 0, rows)).frame(20, 30), {20, 30},
                  std::make_shared<render::PangoTextMeasurer>());
  auto scroll = std::dynamic_pointer_cast<appkit::ScrollView>(
      host.platformView(host.find(ui::testing::type("ScrollView"))));
  ASSERT_NE(scroll, nullptr);
  for (double offset : {0.0, 1500.0, 1970.0, 730.0}) {
    SCOPED_TRACE(offset);
    scroll->contentView()->setBoundsOrigin({0, offset});
    auto canvas = render::Renderer().draw(host.window());
    for (int y : {5, 15, 25}) {
      const int row = (static_cast<int>(offset) + y) / 10;
      expectNear(rgbaOf(canvas.pixel(10, y)), {255 * (row % 2), 0, 255 * (1 - row % 2), 255});
    }
  }
}

TEST(Renderer, PicturesAreDrawnFromTheirPixelsStretchedToTheirFrames) {
  auto bitmap = std::make_shared<const Bitmap>(2, 1, std::vector<std::uint32_t>{0xFFFF0000, 0xFF0000FF});
  auto spec = std::make_shared<detail::ImageSpec>();
  spec->source = detail::ImageSpec::Source::bitmap;
  spec->bitmap = bitmap;
  spec->isResizable = true;
  auto canvas = drawn(AnyView(spec).frame(40, 20), {40, 20});
  expectNear(rgbaOf(canvas.pixel(2, 10)), {255, 0, 0, 255});
  expectNear(rgbaOf(canvas.pixel(37, 10)), {0, 0, 255, 255});
}

TEST(Renderer, ASymbolWithoutAnIconDrawsAPlaceholderAndSaysSoOnce) {
  foundation::LogCapture log;
  auto view =
      HStack(Image::systemName("no.such.symbol"), Image::systemName("no.such.symbol")).font(Font::system(20));
  auto canvas = drawn(view, {80, 40});
  int marked = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 80; ++x)
      marked += rgbaOf(canvas.pixel(x, y)).red > rgbaOf(canvas.pixel(x, y)).green + 40;
  }
  EXPECT_GT(marked, 20);
  int lines = 0;
  for (const auto& line : log.lines()) lines += line.find("no.such.symbol") != std::string::npos;
  EXPECT_EQ(lines, 1);
}

TEST(Renderer, EverySymbolTheApplicationNamesHasAnIcon) {
  for (const char* name :
       {"doc.on.doc.fill", "gear", "heart.fill", "info.circle", "safari", "checkmark.square.fill", "square",
        "arrowtriangle.up.fill", "mic.fill", "xmark.circle.fill"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(render::adwaitaIconName(name).has_value());
  }
  foundation::LogCapture log;
  drawn(Image::systemName("doc.on.doc.fill"), {20, 20});
  EXPECT_TRUE(log.lines().empty());
}

TEST(Renderer, TheApplicationsOwnImagesAreVectorFilesInItsResources) {
  foundation::LogCapture log;
  auto canvas = drawn(Image("donate-portrait").resizable().frame(100, 100), {100, 100});
  EXPECT_TRUE(log.lines().empty());
  // The portrait's round frame leaves the corners to the window and fills the middle.
  expectNear(rgbaOf(canvas.pixel(1, 1)), {236, 236, 236, 255});
  EXPECT_NE(rgbaOf(canvas.pixel(50, 50)).red, 236);
  ASSERT_TRUE(render::ImageLibrary::shared().namedImageSize("donate-portrait").has_value());
}

// A suite of its own, so that no picture was drawn in its process before.
TEST(VectorPictures, AreLaidOutFromTheSizeTheirTextStatesAndLoadTheSvgLibraryOnlyOnceDrawn) {
  const auto isSvgLibraryLoaded = [] {
    void* library = ::dlopen("librsvg-2.so.2", RTLD_NOW | RTLD_NOLOAD);
    if (library != nullptr) ::dlclose(library);
    return library != nullptr;
  };
  ASSERT_FALSE(isSvgLibraryLoaded());
  // The status item's picture states 18 by 18.
  EXPECT_EQ(render::ImageLibrary::shared().namedImageSize("menubar"), (Size{18, 18}));
  EXPECT_FALSE(isSvgLibraryLoaded());
  foundation::LogCapture log;
  auto canvas = drawn(Image("donate-portrait").resizable().frame(100, 100), {100, 100});
  EXPECT_TRUE(log.lines().empty());
  EXPECT_NE(rgbaOf(canvas.pixel(50, 50)).red, 236);
  EXPECT_TRUE(isSvgLibraryLoaded());
}

TEST(Renderer, APictureOfAnotherBundleIsDrawnFromThatBundleByItsFileName) {
  auto bundle = foundation::Bundle::atPath("fixtures/bundle");
  ASSERT_TRUE(bundle);
  foundation::LogCapture log;
  auto canvas = drawn(Image::named("chart.png", *bundle).resizable().frame(240, 120), {240, 120});
  EXPECT_TRUE(log.lines().empty());
  // The chart's light ground, not the window's grey nor the placeholder's pink.
  const auto ground = rgbaOf(canvas.pixel(4, 4));
  EXPECT_GT(ground.blue, 240);
  EXPECT_NEAR(ground.red, ground.green, 4);
  EXPECT_EQ(render::ImageLibrary::shared().namedImageSize("chart.png", bundle->resourceDirectory()),
            (Size{240, 120}));
}

TEST(Renderer, ANamedImageMissingFromTheResourcesDrawsAPlaceholderAndSaysSo) {
  foundation::LogCapture log;
  auto canvas = drawn(Image("no-such-image").resizable().frame(40, 40), {40, 40});
  EXPECT_GT(rgbaOf(canvas.pixel(20, 20)).red, rgbaOf(canvas.pixel(20, 20)).green + 40);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines().front().find("no-such-image"), std::string::npos);
}

TEST(Renderer, APictureOfPrimitives) {
  AttributeContainer bold, red, struck, under, code;
  bold.font = Font::body().bold();
  red.foregroundColor = Color::red();
  struck.strikethrough = true;
  under.underline = true;
  code.backgroundColor = Color::gray().opacity(0.3);
  code.font = Font::body().monospaced();
  AttributedString styled("Bold ", bold);
  styled.append("red ", red);
  styled.append("struck", struck);
  styled.append(" under", under);
  styled.append(" code", code);
  auto view = VStack(
      HorizontalAlignment::leading, 8,
      HStack(RoundedRectangle(12, CornerStyle::continuous).fill(Color::blue()).frame(60, 40),
             Capsule().fill(Color::green().opacity(0.6)).frame(60, 30),
             Circle().stroke(Color::orange(), 3).frame(30, 30),
             AnyView(Color::purple())
                 .frame(40, 40)
                 .clipShape(RoundedRectangle(8))
                 .shadow(Color(0, 0, 0, 0.5), 4, 0, 3),
             Image::systemName("heart.fill").foregroundStyle(Color::pink()).font(Font::system(24)),
             Image::systemName("gear").font(Font::system(24))),
      Text(styled),
      Text::verbatim("A longer paragraph wraps at the width it is given, keeping its words whole and its "
                     "lines apart by the spacing asked for.")
          .lineSpacing(4)
          .frame(260, std::nullopt, Alignment::leading()),
      Text::verbatim("Centred lines\nof text")
          .multilineTextAlignment(TextAlignment::center)
          .font(Font::title3()),
      Text::verbatim("Secondary caption").font(Font::caption()).foregroundStyle(Color::secondary()));
  auto picture = AnyView(view).padding(12);
  EXPECT_TRUE(rendertest::matchesSnapshot(drawn(picture, {340, 240}), "primitives-light"));
  EXPECT_TRUE(rendertest::matchesSnapshot(drawn(picture, {340, 240}, ColorScheme::dark), "primitives-dark"));
}

bool samePixels(const render::Canvas& a, const render::Canvas& b) {
  if (a.pixelsWide() != b.pixelsWide() || a.pixelsHigh() != b.pixelsHigh()) return false;
  for (int y = 0; y < a.pixelsHigh(); ++y) {
    for (int x = 0; x < a.pixelsWide(); ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) return false;
    }
  }
  return true;
}

// A text that sets its own line spacing draws its lines as far apart as the line spacing modifier puts
// them, whatever spacing the views around it set.
TEST(Renderer, ATextsOwnLineSpacingDrawsItsLinesAsTheModifierDoes) {
  const std::string words = "Lines wrap at the width given and lie apart by the spacing asked for.";
  auto paragraph = [](const AnyView& text) { return text.frame(120, 120, Alignment::topLeading()); };
  const auto byModifier = drawn(paragraph(Text::verbatim(words).lineSpacing(6)), {120, 120});
  EXPECT_TRUE(samePixels(drawn(paragraph(Text::verbatim(words).withLineSpacing(6)), {120, 120}), byModifier));
  EXPECT_TRUE(samePixels(
      drawn(paragraph(AnyView(Text::verbatim(words).withLineSpacing(6)).lineSpacing(1)), {120, 120}),
      byModifier));
  EXPECT_FALSE(samePixels(drawn(paragraph(Text::verbatim(words)), {120, 120}), byModifier));
}

TEST(Renderer, AToggleDrawsItsBoxInsideItsOwnFrame) {
  WindowHost host(AnyView(Toggle("On", Binding<bool>::constant(true))).padding(10), {120, 40},
                  std::make_shared<render::PangoTextMeasurer>());
  const Rect toggle = host.frame(ui::testing::type("Toggle"));
  const Rect label = host.frame(ui::testing::text("On"));
  EXPECT_GE(label.minX(), toggle.minX() + checkboxSide);
  // The box, ticked in the accent colour, starts the toggle's frame.
  const auto canvas = render::Renderer().draw(host.window());
  const auto box = rgbaOf(canvas.pixel(static_cast<int>(toggle.minX() + 2), static_cast<int>(toggle.midY())));
  EXPECT_GT(box.blue, box.red + 60);
}

// A tab of each kind of control the keyboard reaches that the renderer draws itself: the tab bar, a field,
// a secure field, a colour well, a link and a text editor (last: Tab types into it).
class FocusableControls final : public View {
 public:
  AnyView body() const override {
    auto controls = VStack(HorizontalAlignment::leading, 24, TextField("Name", name_.binding()),
                           SecureField("Secret", secret_.binding()), ColorPicker("Colour:", color_.binding()),
                           Link("Roadmap", *foundation::URL::parse("https://example.com/roadmap")),
                           TextEditor(note_.binding()).frame(160, 40))
                        .padding(24);
    return TabView({Tab{Text::verbatim("First"), controls}, Tab{Text::verbatim("Second"), EmptyView()}});
  }
  State<std::string> name_{""};
  State<std::string> secret_{""};
  State<std::string> note_{""};
  State<Color> color_{Color(1, 0, 0)};
};

TEST(Renderer, TheControlWithKeyboardFocusIsRingedInTheAccentColour) {
  WindowHost host(FocusableControls(), {320, 360}, std::make_shared<render::PangoTextMeasurer>());
  // Just left of each control's edge, where its ring is drawn: the bar's beside the selected tab.
  const Rect tab = host.frame(ui::testing::text("First"));
  auto leftOf = [&](const ui::testing::ViewQuery& query) {
    const auto view = host.platformView(host.find(query));
    const Rect frame = view->convertRectToView(view->bounds(), nullptr);
    return Point{frame.minX() - 2, frame.midY()};
  };
  const std::vector<std::pair<std::string, Point>> rings = {
      {"tab bar", {tab.minX() - 8, tab.midY()}},
      {"field", leftOf(ui::testing::textField("Name"))},
      {"secure field", leftOf(ui::testing::textField("Secret"))},
      {"colour well", leftOf(ui::testing::type("ColorPicker"))},
      {"link", leftOf(ui::testing::type("Link"))},
      {"editor", leftOf(ui::testing::type("TextEditor"))},
  };
  auto pixelAt = [](const render::Canvas& canvas, Point point) {
    return rgbaOf(canvas.pixel(static_cast<int>(point.x), static_cast<int>(point.y)));
  };
  const auto unfocused = render::Renderer().draw(host.window());
  for (std::size_t focused = 0; focused < rings.size(); ++focused) {
    SCOPED_TRACE(rings[focused].first);
    host.pressTab();
    const auto canvas = render::Renderer().draw(host.window());
    for (std::size_t i = 0; i < rings.size(); ++i) {
      SCOPED_TRACE(rings[i].first + " looked at");
      const auto pixel = pixelAt(canvas, rings[i].second);
      if (i == focused) {
        EXPECT_GT(pixel.blue, pixel.red + 40);
      } else {
        expectNear(pixel, pixelAt(unfocused, rings[i].second));
      }
    }
  }
}

TEST(Renderer, PicturesInATextAreDrawnInTheirPlaceAmongItsWords) {
  auto picture = Image::picture("red", {20, 20},
                                std::make_shared<const Bitmap>(1, 1, std::vector<std::uint32_t>{0xFFFF0000}));
  AttributeContainer blueText;
  blueText.foregroundColor = Color(0, 0, 1);
  Text text = Text(AttributedString("ab ")) + Text(picture) + Text(AttributedString(" cd", blueText));
  WindowHost host(AnyView(text).foregroundStyle(Color(0, 0, 0)).frame(120, 40), {120, 40},
                  std::make_shared<render::PangoTextMeasurer>());
  const auto frames = host.imageFrames(host.find(ui::testing::type("Text")));
  ASSERT_EQ(frames.size(), 1u);
  const auto canvas = render::Renderer().draw(host.window());
  expectNear(rgbaOf(canvas.pixel(static_cast<int>(frames[0].midX()), static_cast<int>(frames[0].midY()))),
             {255, 0, 0, 255});
  // The words on either side are drawn, each in its own colour.
  const Rect textFrame = host.frame(ui::testing::type("Text"));
  int dark = 0, blue = 0;
  for (int y = static_cast<int>(textFrame.minY()); y < static_cast<int>(textFrame.maxY()); ++y) {
    for (int x = static_cast<int>(textFrame.minX()); x < static_cast<int>(frames[0].minX()); ++x) {
      auto p = rgbaOf(canvas.pixel(x, y));
      if (p.red < 100 && p.blue < 100) ++dark;
    }
    for (int x = static_cast<int>(frames[0].maxX()); x < static_cast<int>(textFrame.maxX()); ++x) {
      auto p = rgbaOf(canvas.pixel(x, y));
      if (p.blue > 150 && p.red < 100) ++blue;
    }
  }
  EXPECT_GT(dark, 10);
  EXPECT_GT(blue, 10);
}

TEST(Renderer, AMaterialLaysItsTintWithItsOpacityOverWhatIsBehind) {
  auto view = AnyView(Color(0, 0, 1)).frame(20, 20).overlay(AnyView(Material::thick()));
  auto tint = materialTint(MaterialThickness::thick).resolved(ColorScheme::light);
  auto blended = [&](double tintValue, double behind) {
    return static_cast<int>(std::lround(255 * (tintValue * tint.opacity + behind * (1 - tint.opacity))));
  };
  expectNear(rgbaOf(drawn(view, {20, 20}).pixel(10, 10)),
             {blended(tint.red, 0), blended(tint.green, 0), blended(tint.blue, 1), 255});
  // Thinner materials let more of it through.
  auto thin =
      rgbaOf(drawn(AnyView(Color(0, 0, 1)).frame(20, 20).overlay(AnyView(Material::ultraThin())), {20, 20})
                 .pixel(10, 10));
  EXPECT_LT(thin.red, blended(tint.red, 0));
}

TEST(Renderer, ASpinnerDrawsItsSpokesAroundAnEmptyCentre) {
  auto canvas = drawn(ProgressView(), {kProgressViewSide, kProgressViewSide});
  const int centre = static_cast<int>(kProgressViewSide / 2);
  expectNear(rgbaOf(canvas.pixel(centre, centre)), {236, 236, 236, 255});
  // The leading spoke points up and is the darkest; the one before it the faintest.
  const int along = static_cast<int>(kProgressViewSide / 2 * 0.7);
  const auto top = rgbaOf(canvas.pixel(centre, centre - along));
  const auto left = rgbaOf(canvas.pixel(centre - along, centre));
  EXPECT_LT(top.red, 160);
  EXPECT_LT(left.red, 236);
  EXPECT_GT(left.red, top.red);
}

TEST(Renderer, AScaleEffectScalesTheDrawingAboutItsAnchor) {
  struct Case {
    std::string name;
    UnitPoint anchor;
    std::pair<int, int> inside, outside;
  };
  // A 20-point red square in the middle of a 60-point window, drawn twice as large.
  const Case cases[] = {
      {"about its centre", UnitPoint{0.5, 0.5}, {12, 12}, {52, 30}},
      {"about its top-leading corner", UnitPoint{0, 0}, {55, 55}, {15, 15}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto canvas = drawn(scaleEffect(AnyView(Color(1, 0, 0)).frame(20, 20), 2, c.anchor), {60, 60});
    expectNear(rgbaOf(canvas.pixel(c.inside.first, c.inside.second)), {255, 0, 0, 255});
    expectNear(rgbaOf(canvas.pixel(c.outside.first, c.outside.second)), {236, 236, 236, 255});
  }
  // Layout is untouched: the square keeps its frame.
  WindowHost host(scaleEffect(AnyView(Color(1, 0, 0)).frame(20, 20), 2), {60, 60});
  EXPECT_EQ(host.frame(ui::testing::type("Color")), Rect(20, 20, 20, 20));
}

TEST(Renderer, AViewOutOfSightThatAScaleEffectBringsIntoSightIsDrawn) {
  // Ten rows fill the top of a scroll view; the red row beneath them lies out of sight until it is drawn ten
  // times as large about its bottom edge, which covers the rows in sight.
  std::vector<AnyView> rows;
  for (int i = 0; i < 10; ++i) rows.push_back(AnyView(Color(0, 0, 1)).frame(20, 10));
  rows.push_back(scaleEffect(AnyView(Color(1, 0, 0)).frame(20, 10), 10, UnitPoint{0.5, 1}));
  WindowHost host(ScrollView(VStack(HorizontalAlignment::center, 0, rows)).frame(20, 30), {20, 30},
                  std::make_shared<render::PangoTextMeasurer>());
  auto canvas = render::Renderer().draw(host.window());
  expectNear(rgbaOf(canvas.pixel(10, 15)), {255, 0, 0, 255});
}

TEST(Renderer, APictureOfControlsAndEffects) {
  auto narrowPicker = Picker("Language of replies", Binding<int>::constant(1),
                             std::vector<std::pair<int, std::string>>{{1, "British English"}, {2, "French"}})
                          .frame(170, std::nullopt, Alignment::leading());
  auto view = VStack(HorizontalAlignment::leading, 10, Toggle("Show tokens", Binding<bool>::constant(true)),
                     Toggle("Play a sound", Binding<bool>::constant(false)), narrowPicker,
                     HStack(ProgressView(), scaleEffect(ProgressView(), 0.5),
                            ZStack(HStack(VerticalAlignment::center, 0.0, AnyView(Color::red()).frame(30, 40),
                                          AnyView(Color::blue()).frame(30, 40)),
                                   AnyView(Material::regular()).frame(40, 24)),
                            scaleEffect(AnyView(Color::green()).frame(20, 20), 1.5, UnitPoint{0, 0})));
  auto picture = AnyView(view).padding(12).frame(260, 220, Alignment::topLeading());
  EXPECT_TRUE(rendertest::matchesSnapshot(drawn(picture, {260, 220}), "controls-light"));
  EXPECT_TRUE(rendertest::matchesSnapshot(drawn(picture, {260, 220}, ColorScheme::dark), "controls-dark"));
}

}  // namespace QUILLO_UNITY_ID
}  // namespace
