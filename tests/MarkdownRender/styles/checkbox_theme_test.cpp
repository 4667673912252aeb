// The built-in theme with checkboxes and fixed sizes: a 16-point page with its own colours, margins in
// points, underlined top headings, quotes with a bar, tinted code and checkbox task markers.
#include <gtest/gtest.h>

#include <string>

#include "MarkdownRender/styles/color_extensions.h"
#include "MarkdownRender/styles/table_border_style.h"
#include "MarkdownRender/styles/text_styles.h"
#include "MarkdownRender/styles/theme.h"
#include "platform/ui/image_modifiers.h"
#include "style_probe.h"

namespace {
namespace QUILLO_UNITY_ID {

using namespace MarkdownRender;
using markdown_styles_test::attributesProbe;
using markdown_styles_test::labelled;
using markdown_styles_test::packed;
using markdown_styles_test::reportedMargins;
using ui::ColorScheme;
using ui::testing::Host;
using ui::testing::identifier;
using ui::testing::text;
using ui::testing::type;

// Builds what a root text would carry. It starts from a default font record, so size, weight and
// family variant can always be read back. It then applies each style in the order given, so every
// check below depends on the order of the list.
ui::AttributeContainer appliedToRoot(std::initializer_list<const AnyTextStyle*> styles) {
  ui::AttributeContainer attributes;
  FontProperties().applyAttributes(attributes);
  for (const auto* style : styles) style->applyAttributes(attributes);
  return attributes;
}

// Checks that each page colour resolves separately per scheme, and that the light background
// equals the platform white rather than a literal.
TEST(CheckboxTheme, TextIsSixteenPointsOnThePageColour) {
  const Theme theme = Theme::checkboxTheme();
  const auto attributes = appliedToRoot({&theme.text});
  EXPECT_EQ(fontProperties(attributes)->effectiveSize(), 16);
  EXPECT_EQ(attributes.foregroundColor->resolved(ColorScheme::light), packed(0x060606FF));
  EXPECT_EQ(attributes.foregroundColor->resolved(ColorScheme::dark), packed(0xFBFBFCFF));
  EXPECT_EQ(attributes.backgroundColor->resolved(ColorScheme::light),
            ui::Color::white().resolved(ColorScheme::light));
  EXPECT_EQ(attributes.backgroundColor->resolved(ColorScheme::dark), packed(0x18191DFF));

  // Code is applied on top of the text style, so its 14-point monospaced run is measured with the
  // page's 16 points already in force.
  const auto code = appliedToRoot({&theme.text, &theme.code});
  EXPECT_EQ(fontProperties(code)->effectiveSize(), 14);
  EXPECT_EQ(fontProperties(code)->familyVariant, FontProperties::FamilyVariant::monospaced);
  EXPECT_EQ(code.backgroundColor->resolved(ColorScheme::light), packed(0xF7F7F9FF));
  EXPECT_EQ(code.backgroundColor->resolved(ColorScheme::dark), packed(0x25262AFF));

  const auto link = appliedToRoot({&theme.text, &theme.link});
  EXPECT_EQ(link.foregroundColor->resolved(ColorScheme::dark), packed(0x4C8EF8FF));
  // Strong is applied without the text style, so only its own weight setting is under test.
  EXPECT_EQ(fontProperties(appliedToRoot({&theme.strong}))->weight, ui::FontWeight::semibold);
}

TEST(CheckboxTheme, TopHeadingsAreUnderlinedAndAllUsePointMargins) {
  const Theme theme = Theme::checkboxTheme();
  struct Case {
    int level;
    std::string probe;
    bool hasDivider;
  };
  // One row per heading level. The probe reports the effective size and weight as text. Only
  // levels 1 and 2 draw a divider, and levels 5 and 6 share 11 points.
  const Case cases[] = {{1, "26 semibold", true},  {2, "20 semibold", true},  {3, "16 semibold", false},
                        {4, "13 semibold", false}, {5, "11 semibold", false}, {6, "11 semibold", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    // Levels are 1-based and the headings array is 0-based, so level 1 reads index 0.
    const auto& style = theme.headings[static_cast<std::size_t>(c.level - 1)];
    Host host{style.render(labelled(attributesProbe("heading")))};
    const auto heading = host.find(identifier("heading"));
    EXPECT_EQ(heading.text(), c.probe);
    EXPECT_EQ(host.exists(type("Divider")), c.hasDivider);
    // Every level reports the same 24-point top and 16-point bottom margin, whatever its font
    // size.
    EXPECT_EQ(reportedMargins(style.render(labelled(ui::Text("h")))), (BlockMargin{24, 16}));
  }
  Host level1{theme.headings[0].render(labelled(ui::Text("Title")))};
  // 0.3 em of the heading's own 26 points.
  EXPECT_EQ(level1.find(text("Title")).padding(), (ui::EdgeInsets{0, 0, 8, 0}));

  // The closure captures the shared pointer by value. Whichever copy of it runs during rendering
  // writes into storage the test still holds and can read afterwards.
  auto foreground = std::make_shared<std::optional<ui::Color>>();
  const ui::AnyView probe = TextStyleAttributesReader([foreground](const ui::AttributeContainer& attributes) {
    *foreground = attributes.foregroundColor;
    return ui::Text("small");
  });
  Host level6{theme.headings[5].render(labelled(probe))};
  // Rendering must have run the reader. Without a value, the dereferences below would touch an
  // empty optional, so this is an assert rather than an expectation.
  ASSERT_TRUE(foreground->has_value());
  // Level 6 sets its own foreground, which differs between the light and dark schemes.
  EXPECT_EQ((*foreground)->resolved(ColorScheme::light), packed(0x6B6E7BFF));
  EXPECT_EQ((*foreground)->resolved(ColorScheme::dark), packed(0x6D707DFF));
}

TEST(CheckboxTheme, BlocksAreSpacedInPoints) {
  const Theme theme = Theme::checkboxTheme();
  const auto paragraph = reportedMargins(theme.paragraph.render(labelled(ui::Text("p"))));
  const auto heading = reportedMargins(theme.headings[2].render(labelled(ui::Text("h"))));
  EXPECT_EQ(paragraph, (BlockMargin{0, 16}));
  // Models the gap between a paragraph and a following level-3 heading as the larger of the two
  // adjacent margins: max(16, 24) = 24.
  EXPECT_EQ(std::max(*paragraph.bottom, *heading.top), 24);
  EXPECT_EQ(reportedMargins(theme.codeBlock.render(labelled(ui::Text("c")))), (BlockMargin{0, 16}));
  EXPECT_EQ(reportedMargins(theme.table.render(labelled(ui::Text("t")))), (BlockMargin{0, 16}));
  EXPECT_EQ(reportedMargins(theme.thematicBreak.render()), (BlockMargin{24, 24}));
  // List items set only a 3-point top margin. nullopt leaves the bottom unset, which is different
  // from setting it to 0.
  EXPECT_EQ(reportedMargins(theme.listItem.render(labelled(ui::Text("i")))), (BlockMargin{3, std::nullopt}));
  // Blockquotes report no margins of their own at all.
  EXPECT_EQ(reportedMargins(theme.blockquote.render(labelled(ui::Text("q")))), BlockMargin::unspecified());
}

TEST(CheckboxTheme, QuotesHaveABarAsTallAsTheirText) {
  const Theme theme = Theme::checkboxTheme();
  Host host{theme.blockquote.render(labelled(ui::Text("quote")))};
  const auto stack = host.find(type("HStack"));
  // The stack is fixed on the vertical axis only, so it keeps its content's height while its width
  // still follows what it is offered.
  const auto* fixed = stack.modifier<ui::FixedSizeModifier>();
  ASSERT_NE(fixed, nullptr);
  EXPECT_FALSE(fixed->horizontal);
  EXPECT_TRUE(fixed->vertical);
  const auto bar = host.find(type("RoundedRectangle"));
  EXPECT_EQ(bar.modifier<ui::FrameModifier>()->width, 3);
  // The bar has a fixed width but no height of its own, so its height must come from the stack;
  // the layout loop below checks this.
  EXPECT_EQ(bar.modifier<ui::FrameModifier>()->height, std::nullopt);
  EXPECT_EQ(host.find(text("quote")).padding(), (ui::EdgeInsets{0, 13, 0, 13}));

  // Laid out, the bar stands beside the quote from its top to its bottom, one line long or three.
  for (const char* quoted : {"quote", "one\ntwo\nthree"}) {
    SCOPED_TRACE(quoted);
    // Verbatim keeps the string exactly as given, newlines included, so the text finder can match
    // it literally.
    Host laidOut{theme.blockquote.render(labelled(ui::Text::verbatim(quoted)))};
    const auto barFrame = laidOut.frame(type("RoundedRectangle"));
    const auto textFrame = laidOut.frame(text(quoted));
    EXPECT_EQ(barFrame.width(), 3);
    EXPECT_EQ(barFrame.minY(), textFrame.minY());
    EXPECT_EQ(barFrame.height(), textFrame.height());
    // Guards against a bar and a text that both collapse to zero height, which would pass the two
    // equality checks above trivially.
    EXPECT_GT(barFrame.height(), 10);
  }
}

TEST(CheckboxTheme, TaskItemsShowFixedColourCheckboxes) {
  const Theme theme = Theme::checkboxTheme();
  // Both states are checked in every scheme. The colours asserted below are the same in each,
  // which is what makes them fixed rather than scheme-dependent.
  for (bool isCompleted : {true, false}) {
    for (ColorScheme scheme : ui::allColorSchemes) {
      Host host{theme.taskListMarker.render(TaskListMarkerConfiguration{isCompleted}), scheme};
      const auto image = host.find(type("Image"));
      // Only the symbol name depends on whether the task is completed.
      EXPECT_EQ(image.primitive<ui::detail::ImageSpec>()->name,
                isCompleted ? "checkmark.square.fill" : "square");
      // Two layers in the fixed checkbox colours, rendered hierarchically at the small scale.
      EXPECT_EQ(image.resolvedForegroundColor(), packed(0xB9B9BBFF));
      // The second layer's colour travels in the environment, not on the image, so it is read
      // there and resolved in the scheme under test.
      const auto& environment = image.environment();
      // An assert, because the next line dereferences the optional.
      ASSERT_TRUE(environment.get<ui::SecondaryForegroundStyleKey>().has_value());
      EXPECT_EQ(environment.get<ui::SecondaryForegroundStyleKey>()->resolved(scheme), packed(0xEEEEEFFF));
      EXPECT_EQ(environment.get<ui::SymbolRenderingModeKey>(), ui::SymbolRenderingMode::hierarchical);
      EXPECT_EQ(environment.get<ui::ImageScaleKey>(), ui::ImageScale::small);
      // Both symbols get the same 20-point minimum width.
      EXPECT_EQ(image.modifier<ui::FrameModifier>()->minWidth, 20);
    }
  }
}

TEST(CheckboxTheme, TableCellsClearThePageBackground) {
  const Theme theme = Theme::checkboxTheme();
  // Rows 0 and 2 sit on different table backgrounds in the striping test below, and the cell must
  // clear its background in both.
  for (int row : {0, 2}) {
    SCOPED_TRACE(row);
    auto background = std::make_shared<std::optional<ui::Color>>();
    const ui::AnyView probe =
        TextStyleAttributesReader([background](const ui::AttributeContainer& attributes) {
          *background = attributes.backgroundColor;
          return ui::Text("cell");
        });
    // The cell is wrapped in the page text style, which sets a background colour. The probe then
    // sees what the cell leaves after that style.
    Host host{
        textStyle(theme.tableCell.render(TableCellConfiguration{row, 0, BlockLabel(probe)}), theme.text)};
    // The background attribute is removed entirely: nullopt, not a clear colour.
    EXPECT_EQ(*background, std::nullopt);
    EXPECT_EQ(host.find(text("cell")).padding(), (ui::EdgeInsets{6, 13, 6, 13}));
    // Cells also set 4 points of line spacing for their content.
    EXPECT_EQ(host.find(text("cell")).environment().get<ui::LineSpacingKey>(), 4);
  }
}

TEST(CheckboxTheme, CodeBlocksAndRules) {
  const Theme theme = Theme::checkboxTheme();
  Host code{theme.codeBlock.render(labelled(attributesProbe("code")))};
  // Text inside a code block is 11 points, smaller than the 14 points of inline code over the page
  // text.
  EXPECT_EQ(code.find(identifier("code")).text(), "11 monospaced");
  EXPECT_EQ(code.find(identifier("code")).padding(), (ui::EdgeInsets{16, 16, 16, 16}));
  EXPECT_EQ(code.find(type("ScrollView")).clipShape(),
            (ui::ShapeOutline{ui::ShapeOutline::Kind::roundedRectangle, 6, ui::CornerStyle::continuous}));
  Host rule{theme.thematicBreak.render()};
  // A thematic break is a divider framed to 3 points high.
  EXPECT_EQ(rule.find(type("Divider")).modifier<ui::FrameModifier>()->height, 3);
}

}  // namespace QUILLO_UNITY_ID
}  // namespace

namespace {
namespace QUILLO_UNITY_ID {

using namespace MarkdownRender;

// Shows the background of each of five rows as the table background style in force gives it.
class RowBackgrounds final : public ui::View {
 public:
  // Renders one label per row for five rows. A row reads "page" when its background in column 1
  // equals the background at row 0, column 0; otherwise it reads "code".
  ui::AnyView body() const override {
    std::vector<ui::AnyView> rows;
    for (int row = 0; row < 5; ++row) {
      // Uses row 0, column 0 as the reference, so the labels are only meaningful while that cell
      // has the unstriped background.
      const bool isPage = style_->background(row, 1) == style_->background(0, 0);
      rows.push_back(ui::Text::verbatim(isPage ? "page" : "code"));
    }
    return ui::VStack(ui::HorizontalAlignment::leading, 0, rows);
  }

 private:
  // Read from the environment, so the output follows whichever table background style encloses the
  // view, or the key's default outside any table.
  ui::Environment<TableBackgroundStyleKey> style_;
};

TEST(CheckboxTheme, TablesHaveTheFullGridInTheBorderColour) {
  const Theme theme = Theme::checkboxTheme();
  for (ColorScheme scheme : ui::allColorSchemes) {
    ui::testing::Host host{theme.table.render(BlockConfiguration{BlockLabel(ui::Text("t"))}), scheme};
    const auto style = host.find(ui::testing::text("t")).environment().get<TableBorderStyleKey>();
    EXPECT_EQ(style.color.resolved(scheme),
              scheme == ColorScheme::light ? packed(0xE4E4E8FF) : packed(0x42444EFF));
    // The stroke style is the default one; only the colour and the set of lines are themed.
    EXPECT_EQ(style.strokeStyle, StrokeStyle());
    // The full grid: the inner lines of a 2 by 2 table and its outline.
    const TableBounds bounds = markdown_styles_test::twoByTwoTable();
    // Compares the rectangles each selector yields for the same 2 by 2 bounds at line width 1,
    // rather than listing them by hand.
    EXPECT_EQ(style.visibleBorders.rectangles(bounds, 1),
              TableBorderSelector::everyLine().rectangles(bounds, 1));
  }
}

TEST(CheckboxTheme, TableRowsAreStriped) {
  const Theme theme = Theme::checkboxTheme();
  // Placed as the table's content, the view picks up the table background style the theme sets.
  ui::testing::Host host{theme.table.render(BlockConfiguration{BlockLabel(RowBackgrounds())})};
  std::string bands;
  for (const auto& row : host.findAll(ui::testing::type("Text"))) bands += row.text() + " ";
  // Rows 0 and 1 share the page background; from row 2 the rows alternate, coloured on 2 and 4.
  EXPECT_EQ(bands, "page page code page code ");

  // Outside a table the default style applies, and every row matches the reference.
  ui::testing::Host plain{RowBackgrounds()};
  std::string defaultBands;
  for (const auto& row : plain.findAll(ui::testing::type("Text"))) defaultBands += row.text() + " ";
  EXPECT_EQ(defaultBands, "page page page page page ");
  // The default style gives clear, here for the cell at row 3, column 3.
  EXPECT_EQ(TableBackgroundStyleKey::defaultValue().background(3, 3), ui::Color::clear());
}

}  // namespace QUILLO_UNITY_ID
}  // namespace
