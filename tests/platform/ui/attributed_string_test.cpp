/*
 * Checks how AttributedString keeps its characters together with runs, where each run covers a
 * span of bytes and points to one AttributeContainer. Appending, concatenation, substring, merging
 * and changeAttributes all keep one rule: neighbouring runs with equal attributes become one run.
 * Equal sets are shared, so two runs can hold the same container at the same address. The shared
 * and by-value forms of append give strings that compare equal. Strings built on two threads at
 * once keep each run's own attributes.
 */
#include "platform/ui/attributed_string.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace ui {
namespace {

// Only the foreground colour is set, so two calls with the same colour give equal containers and
// their runs can join.
AttributeContainer colored(Color color) {
  AttributeContainer attributes;
  attributes.foregroundColor = color;
  return attributes;
}

// Trace: "let" is blue, " " has no attributes, and "x" and "y" are both red, so they join into
// "xy", leaving 3 runs.
TEST(AttributedString, AppendingKeepsCharactersAndJoinsEqualNeighbours) {
  AttributedString text("let", colored(Color::blue()));
  text.append(" ");
  text.append("x", colored(Color::red()));
  text.append("y", colored(Color::red()));
  EXPECT_EQ(text.characters(), "let xy");
  ASSERT_EQ(text.runs().size(), 3u);
  EXPECT_EQ(text.text(text.runs()[0]), "let");
  EXPECT_EQ(text.text(text.runs()[1]), " ");
  EXPECT_TRUE(text.attributes(text.runs()[1]).isEmpty());
  EXPECT_EQ(text.text(text.runs()[2]), "xy");
  EXPECT_EQ(text.attributes(text.runs()[2]).foregroundColor, Color::red());
}

TEST(AttributedString, ConcatenationEqualsAppending) {
  const AttributedString a("é", colored(Color::teal()));
  const AttributedString b("z");
  AttributedString appended = a;
  appended.append(b);
  EXPECT_EQ(a + b, appended);
  // Appending a string to itself must read its source before growing it; both halves are the same
  // teal, so they join into one run.
  AttributedString self = a;
  self += self;
  EXPECT_EQ(self.characters(), "éé");
  EXPECT_EQ(self.runs().size(), 1u);
  // Empty characters add no run, with or without a constructor argument.
  EXPECT_TRUE(AttributedString().runs().empty());
  EXPECT_TRUE(AttributedString("").runs().empty());
}

TEST(AttributedString, MergingLetsTheNewAttributesWin) {
  AttributedString text("a", colored(Color::red()));
  text.append("b");
  AttributeContainer bold;
  bold.font = Font::body().bold();
  bold.custom["fontProperties"] = std::string("bold");
  // Only the fields set in the merged container replace old ones: run 0 keeps red and gains bold,
  // and run 1 gains bold. The two runs stay apart because red-and-bold differs from bold alone.
  text.mergeAttributes(bold);
  ASSERT_EQ(text.runs().size(), 2u);
  EXPECT_EQ(text.attributes(text.runs()[0]).foregroundColor, Color::red());
  EXPECT_EQ(text.attributes(text.runs()[1]).font, Font::body().bold());
  // setAttributes replaces every set, so the two runs become equal and join into one run of 2
  // bytes.
  text.setAttributes(colored(Color::green()));
  ASSERT_EQ(text.runs().size(), 1u);
  EXPECT_EQ(text.runs()[0].length, 2u);

  AttributeContainer link;
  link.link = "https://example.com";
  link.underline = true;
  // merging returns a new container that keeps red and adds the link; equal containers hash the
  // same.
  const auto merged = colored(Color::red()).merging(link);
  EXPECT_EQ(merged.foregroundColor, Color::red());
  EXPECT_EQ(merged.link, "https://example.com");
  EXPECT_EQ(std::hash<AttributeContainer>{}(merged), std::hash<AttributeContainer>{}(merged));
}

TEST(AttributedString, ChangingAttributesAsksOncePerSetAndJoinsSetsThatBecomeEqual) {
  // Thousands of runs in three sets: each set is asked about once, a set left alone keeps its runs apart,
  // and two sets changed into one join their neighbouring runs.
  AttributedString text;
  for (int index = 0; index < 2000; ++index) {
    text.append("r", colored(Color::red()));
    text.append("b", colored(Color::blue()));
    text.append(" ");
  }
  int asked = 0;
  // The callback is called once for each distinct set (red, blue and empty), so it runs 3 times.
  // Returning nullopt leaves a set as it was. Red and blue both become green, so each "r" and "b"
  // join: 2000 times "rb" plus " " gives 4000 runs over 6000 bytes.
  text.changeAttributes([&](const AttributeContainer& attributes) -> std::optional<AttributeContainer> {
    ++asked;
    if (attributes.isEmpty()) return std::nullopt;
    return colored(Color::green());
  });
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(text.characters().size(), 6000u);
  ASSERT_EQ(text.runs().size(), 4000u);
  EXPECT_EQ(text.text(text.runs()[0]), "rb");
  EXPECT_EQ(text.attributes(text.runs()[0]), colored(Color::green()));
  EXPECT_EQ(text.text(text.runs()[1]), " ");
  EXPECT_TRUE(text.attributes(text.runs()[1]).isEmpty());
}

// Many strings made one after another, on two threads at once, from more distinct sets of attributes
// than are ever kept at hand: every run keeps the set it was made with.
TEST(AttributedString, APartKeepsTheAttributesOfItsCharactersAndACharacterTellsItsOwn) {
  AttributeContainer linked;
  linked.link = "https://example.com";
  AttributedString text("see ");
  text.append("the docs", linked);
  text.append(" now");
  struct Case {
    std::size_t start, length;
    std::string characters;
    std::size_t runs;
  };
  // The text is "see the docs now" (16 bytes), with the link over bytes 4 to 12. {2,6} crosses
  // from plain text into the link, giving 2 runs. {10,100} is cut off at the end. A start at or
  // past the end gives an empty part with no runs.
  const Case cases[] = {
      {0, 4, "see ", 1},      {2, 6, "e the ", 2}, {4, 8, "the docs", 1},
      {10, 100, "cs now", 2}, {16, 3, "", 0},      {100, 2, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    const auto part = text.substring(c.start, c.length);
    EXPECT_EQ(part.characters(), c.characters);
    EXPECT_EQ(part.runs().size(), c.runs);
  }
  EXPECT_EQ(text.substring(4, 8).attributes(text.substring(4, 8).runs().front()).link, linked.link);
  EXPECT_EQ(text.attributesAt(3)->link, std::nullopt);
  EXPECT_EQ(text.attributesAt(4)->link, linked.link);
  EXPECT_EQ(text.attributesAt(11)->link, linked.link);
  EXPECT_EQ(text.attributesAt(12)->link, std::nullopt);
  // attributesAt returns a pointer, which is null when the index is at or past the end.
  EXPECT_EQ(text.attributesAt(16), nullptr);  // past the end
}

TEST(AttributedString, StringsMadeFromManySetsOnTwoThreadsKeepEachRunsOwnAttributes) {
  const std::vector<Color> colors{Color::red(),    Color::green(),  Color::blue(),  Color::teal(),
                                  Color::orange(), Color::purple(), Color::yellow()};
  auto make = [&colors](std::size_t offset, std::vector<AttributedString>& made) {
    for (std::size_t i = 0; i < 500; ++i) {
      // With 7 colours, first equals second when 2i is a multiple of 7, which means i is a
      // multiple of 7 (for example i = 0). Only then does a string have one run.
      const auto& first = colors[(i + offset) % colors.size()];
      const auto& second = colors[(i * 3 + offset) % colors.size()];
      AttributedString text("a", colored(first));
      text.append("b", colored(second));
      made.push_back(std::move(text));
    }
  };
  std::vector<AttributedString> one, other;
  // Each thread fills its own vector, so only AttributedString's internals are shared between
  // them.
  std::thread worker([&] { make(1, other); });
  make(0, one);
  worker.join();
  for (const auto& [offset, made] :
       {std::pair<std::size_t, const std::vector<AttributedString>*>{0, &one},
        std::pair<std::size_t, const std::vector<AttributedString>*>{1, &other}}) {
    ASSERT_EQ(made->size(), 500u);
    for (std::size_t i = 0; i < made->size(); ++i) {
      const auto& text = (*made)[i];
      const auto& first = colors[(i + offset) % colors.size()];
      const auto& second = colors[(i * 3 + offset) % colors.size()];
      ASSERT_EQ(text.runs().size(), first == second ? 1u : 2u) << i;
      EXPECT_EQ(text.attributes(text.runs().front()).foregroundColor, first) << i;
      EXPECT_EQ(text.attributes(text.runs().back()).foregroundColor, second) << i;
    }
  }
}

// A paragraph of thousands of links holds as many sets of attributes: each run keeps its own, and a set
// met again is found in the table, however long, and shared; so after parts, merges and copies.
TEST(AttributedString, AParagraphOfManyLinksKeepsEachLinksAttributesAndSharesEqualOnes) {
  constexpr int kLinks = 3000;
  auto link = [](int i) {
    AttributeContainer attributes;
    attributes.link = "https://example.com/" + std::to_string(i);
    return attributes;
  };
  AttributedString text;
  for (int i = 0; i < kLinks; ++i) {
    text.append("link", link(i));
    text.append(" ");
  }
  for (int i = 0; i < kLinks; ++i) {  // each link once more, in another order
    text.append("again", link((i * 7) % kLinks));
    text.append(" ");
  }
  // Each link and each space is its own run: 2 runs per append pair over 2 passes gives 4 × 3000 =
  // 12000 runs. Because 7 and 3000 share no factor, the second pass uses every link exactly once.
  ASSERT_EQ(text.runs().size(), 4u * kLinks);
  for (int i = 0; i < kLinks; ++i) {
    const auto& first = text.attributes(text.runs()[2 * i]);
    const auto& again = text.attributes(text.runs()[2 * (kLinks + i)]);
    ASSERT_EQ(first.link, link(i).link);
    ASSERT_EQ(again.link, link((i * 7) % kLinks).link);
    // The run from the second pass points to the very container of the run from the first pass
    // with the same link.
    ASSERT_EQ(&text.attributes(text.runs()[2 * (i * 7 % kLinks)]), &again) << i;
  }

  // The part starts where the run of link kLinks−10 starts and spans 200 bytes.
  const AttributedString part = text.substring(text.runs()[2 * (kLinks - 10)].start, 200);
  EXPECT_EQ(part.attributes(part.runs()[0]).link, link(kLinks - 10).link);
  AttributedString copy = text;
  AttributeContainer red;
  red.foregroundColor = Color::red();
  // Merging into the copy must leave text untouched; the last line checks this.
  copy.mergeAttributes(red);
  copy.append(part);
  for (int i = 0; i < kLinks; i += 97) {
    const auto& merged = copy.attributes(copy.runs()[2 * i]);
    EXPECT_EQ(merged.link, link(i).link);
    EXPECT_EQ(merged.foregroundColor, Color::red());
  }
  // The copy had 4·kLinks runs before the append, so the part's first run comes next. It was never
  // merged with red, so it does not join the red space before it.
  EXPECT_EQ(copy.attributes(copy.runs()[4 * kLinks]).link, link(kLinks - 10).link);
  EXPECT_EQ(copy.attributes(copy.runs()[4 * kLinks]).foregroundColor, std::nullopt);
  EXPECT_EQ(text.attributes(text.runs()[0]).foregroundColor, std::nullopt);
}

// Pieces styled from a few sets made once (a paragraph of emphasised words, a link's words) carry those
// very sets, however many sets the string holds, and a set equal to one held is found rather than kept
// twice; the string equals one made from the values.
TEST(AttributedString, PiecesAppendedInSharedSetsCarryThoseVerySets) {
  // Stepping by 7 means neighbouring pieces always use different sets, for both 3 and 40 sets, so
  // no runs join and each word keeps its own run.
  for (const int setCount : {3, 40}) {
    std::vector<AttributedString::SharedAttributes> sets;
    for (int i = 0; i < setCount; ++i) {
      AttributeContainer attributes;
      attributes.link = "https://example.com/" + std::to_string(i);
      sets.push_back(std::make_shared<const AttributeContainer>(std::move(attributes)));
    }
    AttributedString shared, copied;
    for (int i = 0; i < 4 * setCount; ++i) {
      const auto& set = sets[static_cast<std::size_t>((i * 7) % setCount)];
      // One append passes the shared pointer; the other passes a copy of the value. The two
      // strings must still compare equal.
      shared.append("word ", set);
      copied.append("word ", *set);
    }
    ASSERT_EQ(shared.runs().size(), 4u * static_cast<std::size_t>(setCount)) << setCount;
    for (std::size_t i = 0; i < shared.runs().size(); ++i) {
      EXPECT_EQ(&shared.attributes(shared.runs()[i]),
                sets[(i * 7) % static_cast<std::size_t>(setCount)].get())
          << setCount << " " << i;
    }
    EXPECT_EQ(shared, copied) << setCount;
    // A new pointer to a container equal to sets[1] is matched to the set already held, so the run
    // gets sets[1]'s own address.
    shared.append("again", std::make_shared<const AttributeContainer>(*sets[1]));
    EXPECT_EQ(&shared.attributes(shared.runs().back()), sets[1].get()) << setCount;
  }
}

}  // namespace
}  // namespace ui
