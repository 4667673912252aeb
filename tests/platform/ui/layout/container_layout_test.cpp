/*
 * Lays out containers, controls and two custom Layout types at a given size, then checks the
 * frames and content sizes that result. The expected numbers follow from text measuring 8 points
 * per character in width and 20 in height, so "bbb" is 24 by 20. LaidOut lays a view out at the
 * size given and answers frame queries; an index picks among several views of one type. Diagonal
 * and Flow each implement sizeThatFits and placeSubviews. Flow works out its rows in one helper so
 * that measuring and placing agree.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "layout_fixture.h"
#include "platform/ui/views.h"
#include "platform/ui/window_host.h"

namespace ui {
namespace {

using testing::text;
using testing::type;
using testing::WindowHost;

TEST(GridLayout, ColumnsAreAsWideAsTheirWidestCell) {
  // Spacing is 10 between columns and 5 between rows. The first column is 16 wide (cc) and the
  // second 24 (bbb), so the grid is 16 + 10 + 24 = 50 wide and 20 + 5 + 20 = 45 high.
  LaidOut laid(Grid({GridRow({Text("a"), Text("bbb")}), GridRow({Text("cc"), Text("d")})}, 10.0, 5.0),
               {50, 45});
  EXPECT_EQ(laid.frame(type("Grid")), Rect(0, 0, 50, 45));
  // By default a cell is centred in its column. a, 8 wide in a 16-wide column, starts at 4, and d
  // starts at 26 + (24 - 8) / 2 = 34.
  EXPECT_EQ(laid.frame(text("a")), Rect(4, 0, 8, 20));
  EXPECT_EQ(laid.frame(text("bbb")), Rect(26, 0, 24, 20));
  EXPECT_EQ(laid.frame(text("cc")), Rect(0, 25, 16, 20));
  EXPECT_EQ(laid.frame(text("d")), Rect(34, 25, 8, 20));
  // The second GridRow spans the full width at the second row's y.
  EXPECT_EQ(laid.frame(type("GridRow"), 1), Rect(0, 25, 50, 20));
}

TEST(GridLayout, AColumnTakesTheAlignmentOfAnyOfItsCells) {
  // The leading alignment given to a in the first row and the trailing one given to yyy in the
  // second row apply to every cell of their columns.
  LaidOut laid(Grid({GridRow({gridColumnAlignment(Text("a"), HorizontalAlignment::leading), Text("x")}),
                     GridRow({Text("cc"), gridColumnAlignment(Text("yyy"), HorizontalAlignment::trailing)}),
                     GridRow({Text("e"), Text("z")})}),
               {48, 76});
  // Default spacing is 8 here. The columns are 16 and 24 wide, so the second ends at 16 + 8 + 24 =
  // 48, and the 8-wide x and z start at 40. e sits in the third row at 2 × (20 + 8) = 56.
  EXPECT_EQ(laid.frame(text("a")), Rect(0, 0, 8, 20));
  EXPECT_EQ(laid.frame(text("e")), Rect(0, 56, 8, 20));
  EXPECT_EQ(laid.frame(text("x")), Rect(40, 0, 8, 20));
  EXPECT_EQ(laid.frame(text("z")), Rect(40, 56, 8, 20));
}

TEST(GridLayout, AViewOutsideARowSpansTheGrid) {
  // The divider lies below the 20-high row and takes the grid's full 32-point width.
  LaidOut laid(Grid({GridRow({Text("aa"), Text("bb")}), Divider()}, 0.0, 0.0), {32, 21});
  EXPECT_EQ(laid.frame(type("Divider")), Rect(0, 20, 32, 1));
}

TEST(ScrollViewLayout, LaysOutContentUnboundedAlongTheScrollAxis) {
  std::vector<AnyView> rows;
  for (int i = 0; i < 10; ++i) rows.push_back(AnyView(Color::red()).frame(50, 30));
  // Ten 30-high rows with no spacing make 300 points of content in a 100-high scroll view.
  LaidOut laid(ScrollView(VStack(HorizontalAlignment::center, 0.0, rows)), {200, 100});
  EXPECT_EQ(laid.frame(type("ScrollView")), Rect(0, 0, 200, 100));
  // The content size is the stack's own size, not the scroll view's. The 50-wide stack is centred
  // in the 200-point width at 75.
  EXPECT_EQ(laid.contentSize(type("ScrollView")), Size(50, 300));
  EXPECT_EQ(laid.frame(type("VStack")), Rect(75, 0, 50, 300));
  // The tenth row starts at 9 × 30 = 270.
  EXPECT_EQ(laid.frame(type("Color"), 9), Rect(75, 270, 50, 30));
}

TEST(ScrollViewLayout, WrapsTextToTheWidthOfAVerticalScrollView) {
  // The 14 characters take 112 points on one line. In an 80-wide vertical scroll view they wrap to
  // "aaaa bbbb" (72 wide) and "cccc", giving 72 by 40.
  LaidOut laid(ScrollView(Text("aaaa bbbb cccc")), {80, 100});
  EXPECT_EQ(laid.contentSize(type("ScrollView")), Size(72, 40));

  LaidOut sideways(ScrollView(Text("aaaa bbbb cccc"), Axis::horizontal), {80, 100});
  // Scrolling sideways leaves the width unbounded, so the text stays on one line of 112 by 20,
  // centred in the 100-point height at 40.
  EXPECT_EQ(sideways.contentSize(type("ScrollView")), Size(112, 20));
  EXPECT_EQ(sideways.frame(text("aaaa bbbb cccc")), Rect(0, 40, 112, 20));
}

TEST(ListLayout, StacksRowsAtTheLeadingEdge) {
  // Rows, including a section's header, follow one another every 20 points with no spacing. The
  // content is as wide as the list and 60 high.
  LaidOut laid(List({Text("a"), Section(Text("head"), {Text("bb")})}), {100, 100});
  EXPECT_EQ(laid.frame(type("List")), Rect(0, 0, 100, 100));
  EXPECT_EQ(laid.frame(text("a")), Rect(0, 0, 8, 20));
  EXPECT_EQ(laid.frame(text("head")), Rect(0, 20, 32, 20));
  EXPECT_EQ(laid.frame(text("bb")), Rect(0, 40, 16, 20));
  EXPECT_EQ(laid.contentSize(type("List")), Size(100, 60));
}

TEST(FormLayout, StacksRowsAtTheLeadingEdgeWithSpacing) {
  LaidOut laid(Form({Text("a"), Text("bb")}), {16, 48});
  EXPECT_EQ(laid.frame(text("a")), Rect(0, 0, 8, 20));
  // The second row starts at 28, leaving 8 points after the 20-high first row.
  EXPECT_EQ(laid.frame(text("bb")), Rect(0, 28, 16, 20));
}

TEST(FormLayout, AGroupOfRowsIsFramedAroundThemSoTheControlsInsideAreShown) {
  // The toggle sits inside a group. Its having a platform view shows that the group's frame around
  // both rows left it on screen.
  WindowHost host(Form({Group(Toggle("a", Binding<bool>::constant(false)), Text("bb")), Text("c")})
                      .font(Font::system(16)),
                  {28, 76});
  EXPECT_EQ(host.frame(type("Group")), Rect(0, 0, 28, 48));
  EXPECT_NE(host.platformView(host.find(type("Toggle"))), nullptr);
}

TEST(TabViewLayout, ShowsTheSelectedTabBelowTheBarOfLabels) {
  LaidOut laid(TabView({Tab{Text("One"), Text("first")}, Tab{Text("Two"), Text("second")}}), {200, 128});
  EXPECT_EQ(laid.frame(type("TabView")), Rect(0, 0, 200, 128));
  // The content sits at the top of its box, centred across it, inside the box's margins.
  EXPECT_EQ(laid.frame(text("first")), Rect(80, tabBarHeight + tabContentMargins.top, 40, 20));
  // The labels share the bar; only the selected tab's content is there at all.
  EXPECT_EQ(laid.frame(text("One")).midX(), 50);
  // Each label is centred in its own half of the 200-point bar, and at the bar's vertical middle.
  EXPECT_EQ(laid.frame(text("Two")).midX(), 150);
  EXPECT_EQ(laid.frame(text("One")).midY(), tabBarHeight / 2);
  EXPECT_FALSE(laid.host().exists(text("second")));

  std::size_t selected = 1;
  // A selection starting at index 1 shows the second tab; the setter is where a change of tab
  // would be written.
  Binding<std::size_t> selection([&] { return selected; }, [&](std::size_t index) { selected = index; });
  LaidOut second(TabView(selection, {Tab{Text("One"), Text("first")}, Tab{Text("Two"), Text("second")}}),
                 {200, 128});
  // The 48-wide second content is centred at (200 - 48) / 2 = 76.
  EXPECT_EQ(second.frame(text("second")), Rect(76, tabBarHeight + tabContentMargins.top, 48, 20));
  EXPECT_FALSE(second.host().exists(text("first")));
}

TEST(ControlLayout, TextFieldsFillTheWidthAndAreOneLineHigh) {
  Binding<std::string> text = Binding<std::string>::constant("");
  LaidOut laid(VStack(TextField("Name", text)).frame(120, 26), {120, 26});
  // The field takes the full width of 120. Its height is one 20-point text line plus the field's
  // chrome.
  EXPECT_EQ(laid.frame(type("TextField")), Rect(0, 0, 120, 20 + textFieldChrome));
}

TEST(ControlLayout, AToggleIsFramedAroundItsBoxAndItsLabel) {
  LaidOut laid(VStack(HorizontalAlignment::leading, 0.0, Toggle("abc", Binding<bool>::constant(true)))
                   .frame(100, 20, Alignment::topLeading()),
               {100, 20});
  // The label begins after the checkbox and its spacing; the 3-character label is 24 wide.
  const double box = checkboxSide + checkboxSpacing;
  EXPECT_EQ(laid.frame(type("Toggle")), Rect(0, 0, box + 24, 20));
  EXPECT_EQ(laid.frame(text("abc")), Rect(box, 0, 24, 20));
}

TEST(ControlLayout, ANarrowPickerShortensItsTitleAndItsMenuAlike) {
  // The title is 64 points wide, the menu its widest option and its chrome: 48 + popUpChrome.
  auto picker = [] {
    return Picker("abcdefgh", Binding<int>::constant(1),
                  std::vector<std::pair<int, std::string>>{{1, "abcdef"}, {2, "ab"}});
  };
  // ideal is the width of title, spacing and menu side by side when nothing limits them.
  const double title = 64, menu = 48 + popUpChrome, ideal = title + defaultSpacing + menu;
  LaidOut roomy(VStack(picker()).frame(300, 40), {300, 40});
  EXPECT_EQ(roomy.frame(type("Picker")).width(), ideal);
  EXPECT_EQ(roomy.controlFrame(type("Picker"))->width(), menu);

  // Offered 40 points less than ideal, the picker takes only what is offered and keeps its menu at
  // the trailing edge. Title and menu shrink in the same ratio, 64 to the menu's ideal width.
  const double offered = ideal - 40;
  LaidOut narrow(VStack(picker()).frame(offered, 40), {offered, 40});
  const Rect frame = narrow.frame(type("Picker"));
  const Rect control = *narrow.controlFrame(type("Picker"));
  EXPECT_EQ(frame.width(), offered);
  EXPECT_EQ(control.maxX(), frame.maxX());
  const double shownTitle = control.minX() - defaultSpacing - frame.minX();
  EXPECT_NEAR(shownTitle / control.width(), title / menu, 1e-9);
}

TEST(FormLayout, AFieldInAFormShowsItsTitleAsALabelBeforeIt) {
  // The title is 32 points wide; the field takes the rest of the row after it and the spacing.
  Binding<std::string> text = Binding<std::string>::constant("filled in");
  // The secure field is wrapped in a group and still gets a label, so a group's rows count as rows
  // of the form.
  LaidOut laid(Form({TextField("Name", text), Group(SecureField("Code", text))}).frame(200, 60,
                                                                                      Alignment::topLeading()),
               {200, 60});
  for (const char* title : {"Name", "Code"}) {
    SCOPED_TRACE(title);
    const Rect frame = laid.frame(testing::textField(title));
    EXPECT_EQ(frame.width(), 200);
    EXPECT_EQ(laid.controlFrame(testing::textField(title)),
              Rect(32 + defaultSpacing, frame.minY(), 200 - 32 - defaultSpacing, frame.height()));
  }
  // Outside a form, and in a stack inside one, the title stays the placeholder: the field fills its frame.
  LaidOut plain(VStack(TextField("Name", text), Form({HStack(TextField("Code", text))})).frame(200, 60), {200, 60});
  for (const char* title : {"Name", "Code"}) {
    SCOPED_TRACE(title);
    EXPECT_FALSE(plain.controlFrame(testing::textField(title)).has_value());
    EXPECT_EQ(plain.frame(testing::textField(title)).width(), 200);
  }
}

TEST(FormLayout, AWidthGivenToAPickerInAFormIsItsMenusAndItsTitleKeepsItsRoom) {
  // The title is 64 points wide, the widest option 48; given 150 points, the menu takes them all.
  auto picker = [] {
    return Picker("abcdefgh", Binding<int>::constant(1),
                  std::vector<std::pair<int, std::string>>{{1, "abcdef"}, {2, "ab"}})
        .frame(150, std::nullopt);
  };
  // The 150 points go to the menu alone, so the frame grows to the 64-point title plus the spacing
  // plus 150.
  LaidOut laid(Form({picker()}).frame(300, 40, Alignment::topLeading()), {300, 40});
  const Rect frame = laid.frame(type("Picker"));
  EXPECT_EQ(frame.width(), 64 + defaultSpacing + 150);
  EXPECT_EQ(*laid.controlFrame(type("Picker")), Rect(64 + defaultSpacing, frame.minY(), 150, frame.height()));
}

// Places its subviews along a diagonal, each anchored at its centre, and reports how it was asked.
class Diagonal final : public Layout {
 public:
  // When a vector is given, each proposal passed to sizeThatFits is appended to it.
  explicit Diagonal(std::vector<ProposedViewSize>* proposals = nullptr) : proposals_(proposals) {}
  Size sizeThatFits(const ProposedViewSize& proposal, const LayoutSubviews& subviews) const override {
    if (proposals_) proposals_->push_back(proposal);
    // The size is the sum of the subviews' ideal widths and heights, since they sit corner to
    // corner.
    Size size;
    for (const auto& subview : subviews) {
      auto s = subview.sizeThatFits(ProposedViewSize::unspecified());
      size = {size.width + s.width, size.height + s.height};
    }
    return size;
  }
  void placeSubviews(const Rect& bounds, const ProposedViewSize&,
                     const LayoutSubviews& subviews) const override {
    // Each subview is anchored at its centre, half its size from the running corner, so its
    // top-left lands on the corner. The corner then moves by the subview's full size.
    Point corner = bounds.origin;
    for (const auto& subview : subviews) {
      auto s = subview.sizeThatFits(ProposedViewSize::unspecified());
      subview.place({corner.x + s.width / 2, corner.y + s.height / 2}, UnitPoint{0.5, 0.5});
      corner = {corner.x + s.width, corner.y + s.height};
    }
  }

 private:
  std::vector<ProposedViewSize>* proposals_;
};

TEST(CustomLayout, PlacesSubviewsWhereTheLayoutSays) {
  std::vector<ProposedViewSize> proposals;
  // The subviews are 16 by 20, 8 by 20 and 4 by 4, summing to 28 by 44, which is centred in 100 by
  // 100 at (36, 28). c follows at (36 + 16, 28 + 20), and the color at (52 + 8, 48 + 20).
  LaidOut laid(LayoutView(Diagonal(&proposals), {Text("ab"), Text("c"), AnyView(Color::red()).frame(4, 4)}),
               {100, 100});
  EXPECT_EQ(laid.frame(type("Diagonal")), Rect(36, 28, 28, 44));
  EXPECT_EQ(laid.frame(text("ab")), Rect(36, 28, 16, 20));
  EXPECT_EQ(laid.frame(text("c")), Rect(52, 48, 8, 20));
  EXPECT_EQ(laid.frame(type("Color")), Rect(60, 68, 4, 4));
  ASSERT_FALSE(proposals.empty());
  // The layout was first asked with the full 100 by 100 offered to it.
  EXPECT_EQ(proposals.front(), ProposedViewSize(100.0, 100.0));
}

// Rows left to right, wrapping when the next subview does not fit; a subview of negative priority is
// offered the rest of its row. Subviews of one row share their bottom edge.
class Flow final : public Layout {
 public:
  Flow(double horizontal, double vertical) : horizontal_(horizontal), vertical_(vertical) {}
  // An index into the subviews, with the size measured for that subview.
  struct Item {
    std::size_t index;
    Size size;
  };
  struct Row {
    Size size;
    std::vector<Item> items;
  };
  std::vector<Row> rows(const ProposedViewSize& proposal, const LayoutSubviews& subviews) const {
    // With no proposed width there is no limit, so every subview goes into one row.
    double limit = proposal.width.value_or(infinity);
    std::vector<Row> result;
    Row open;
    double x = 0;
    for (std::size_t i = 0; i < subviews.size(); ++i) {
      std::optional<double> offer = proposal.width;
      // A negative-priority subview is offered the proposed width less x, and x already includes
      // the spacing after the previous subview.
      if (proposal.width && subviews[i].priority() < 0) offer = *proposal.width - x;
      Size s = subviews[i].sizeThatFits({offer, std::nullopt});
      // A subview that does not fit starts a new row unless the row is empty, so the first subview
      // of a row stays even when it is wider than the limit.
      if (x > 0 && x + s.width > limit) {
        // x ends with one trailing spacing, which is taken off to give the row's width.
        open.size.width = x - horizontal_;
        result.push_back(open);
        open = Row{};
        x = 0;
      }
      open.items.push_back({i, s});
      open.size.height = std::max(open.size.height, s.height);
      x += s.width + horizontal_;
    }
    if (!open.items.empty()) {
      open.size.width = x - horizontal_;
      result.push_back(open);
    }
    return result;
  }
  Size sizeThatFits(const ProposedViewSize& proposal, const LayoutSubviews& subviews) const override {
    Size size;
    auto all = rows(proposal, subviews);
    for (const auto& row : all) size = {std::max(size.width, row.size.width), size.height + row.size.height};
    // Spacing goes between rows only. The emptiness check keeps all.size() - 1 from wrapping round
    // when there are no rows.
    if (!all.empty()) size.height += vertical_ * static_cast<double>(all.size() - 1);
    return size;
  }
  void placeSubviews(const Rect& bounds, const ProposedViewSize& proposal,
                     const LayoutSubviews& subviews) const override {
    double y = bounds.minY();
    // Rows are computed again from the same proposal, so the rows placed are the ones sizeThatFits
    // measured.
    for (const auto& row : rows(proposal, subviews)) {
      double x = bounds.minX();
      for (const auto& item : row.items) {
        // Each subview is lowered by the gap between its height and the row's, so the row shares a
        // bottom edge. Each is proposed exactly the size it was measured at.
        subviews[item.index].place({x, y + row.size.height - item.size.height}, UnitPoint{0, 0},
                                   ProposedViewSize(item.size));
        x += item.size.width + horizontal_;
      }
      y += row.size.height + vertical_;
    }
  }

 private:
  double horizontal_, vertical_;
};

TEST(CustomLayout, FlowWrapsRowsToTheProposedWidth) {
  auto block = [](double height) { return AnyView(Color::red()).frame(100, height); };
  struct Case {
    double width;
    Rect third;
    Size size;
  };
  // Three 100-wide blocks with 10 points between them need exactly 320, so at 320 they share one
  // row. At 319 the third wraps to y 40 + 8 = 48, and the widest row is 100 + 10 + 100 = 210,
  // giving 210 by 88.
  const Case cases[] = {{320, Rect(220, 0, 100, 40), {320, 40}}, {319, Rect(0, 48, 100, 40), {210, 88}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    LaidOut laid(LayoutView(Flow(10, 8), {block(40), block(20), block(40)})
                     .frame(c.width, 200, Alignment::topLeading()),
                 {c.width, 200});
    EXPECT_EQ(laid.frame(type("Flow")).size, c.size);
    EXPECT_EQ(laid.frame(type("Color"), 1), Rect(110, 20, 100, 20));  // level with the row's bottom
    EXPECT_EQ(laid.frame(type("Color"), 2), c.third);
  }
}

TEST(CustomLayout, SubviewsReportTheirLayoutPriority) {
  // The red view fills 200 of the 300 points, so the flexible blue view of priority -1 is offered
  // the 100 left and takes them. next then does not fit and wraps to y 10. Offered the full 300,
  // the blue view would itself have wrapped.
  LaidOut laid(LayoutView(Flow(0, 0), {AnyView(Color::red()).frame(200, 10),
                                       layoutPriority(AnyView(Color::blue()).frame(FrameModifier{[] {
                                         FrameModifier f;
                                         f.maxWidth = infinity;
                                         f.height = 10;
                                         return f;
                                       }()}),
                                                      -1),
                                       Text("next")})
                   .frame(300, 100, Alignment::topLeading()),
               {300, 100});
  EXPECT_EQ(laid.frame(type("Color"), 1), Rect(200, 0, 100, 10));
  EXPECT_EQ(laid.frame(text("next")), Rect(0, 10, 32, 20));
}

}  // namespace
}  // namespace ui
