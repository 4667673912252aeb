// A reply streamed into the chat in pieces, drawn after every piece into the one picture a window keeps,
// ends up drawn exactly as the same reply shown at once: whatever is kept from piece to piece (views,
// their sizes, what drawing knows of them) never shows through.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Quillo/chat_model/message.h"
#include "Quillo/chat_model/settings_keys.h"
#include "Quillo/chat_views/chat_bubble.h"
#include "Quillo/chat_views/chat_view_modifiers.h"
#include "platform/render/canvas.h"
#include "platform/render/pango_text_measurer.h"
#include "platform/render/renderer.h"
#include "platform/ui/inspector.h"
#include "platform/ui/views.h"
#include "settings_store/key.h"
#include "tests/Quillo/chat_views/chat_views_environment.h"
#include "tests/support/fontconfig_suppression.h"
#include "tests/support/same_picture.h"

namespace {

using Quillo::ChatBubble;
using Quillo::Message;
using Quillo::Role;
using ui::testing::Host;

constexpr ui::Size kWindow{420, 320};

// A reply with what a long answer holds: headings, long paragraphs with inline styles and links, nested
// lists, code fences and a table.
std::string reply() {
  std::string text;
  for (int section = 1; section <= 2; ++section) {
    const auto n = std::to_string(section);
    text += "## Step " + n + ": sorting the records\n\n";
    text +=
        "Records are kept in an array and sorted with `sort(by:)`, which is **stable** and runs in *O(n log "
        "n)* time; see [the guide](https://example.com/guide/" +
        n +
        ") for the comparison, which reads each record's key once. Sorting a copy leaves the original as it "
        "was, which matters when other views still show it, and the view that shows it is drawn again.\n\n";
    text +=
        "- read the records from the file\n- sort them\n  1. by date, newest first\n  2. by name\n- write "
        "the first " +
        n + " back\n\n";
    text +=
        "```swift\nvar records = try load(from: url)\nrecords.sort { $0.date > $1.date }\ntry save(records"
        ".prefix(" +
        n + "), to: url)\n```\n\n";
    text +=
        "| Method | Mutates | Returns |\n|:--|:-:|--:|\n| `sort()` | yes | nothing |\n| `sorted()` | no "
        "| a copy |\n\n";
  }
  return text;
}

// The chat's column as the popover shows it: the prompt and the reply, one row each by message id, in a
// scroll view kept at the reply.
ui::AnyView chat(const Message& prompt, const Message& answer) {
  auto rows = ui::ForEach(
      std::vector<Message>{prompt, answer}, [](const Message& message) { return message.id; },
      [](const Message& message) { return ui::AnyView(ChatBubble(message)); });
  auto column = ui::VStack(ui::HorizontalAlignment::center, std::nullopt, rows).padding(ui::Edges::vertical);
  return ui::AnyView(Quillo::scrollTarget(ui::ScrollView(column), answer.id))
      .environment<Quillo::TokenEncoderMakerKey>([] { return chatviewstest::byteCountingEncoder(); });
}

// A window's picture kept from frame to frame, each frame drawn over the last.
struct KeptPicture {
  render::Canvas canvas{static_cast<int>(kWindow.width), static_cast<int>(kWindow.height)};
  render::Renderer renderer;
  void draw(const appkit::Window& window) {
    cairo_t* cr = cairo_create(canvas.surface());
    renderer.draw(window, cr);
    cairo_destroy(cr);
    cairo_surface_flush(canvas.surface());
  }
};

using testsupport::samePicture;

class StreamedReplyDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    chatviewstest::emptyStandardSuite();
    Defaults::set(Quillo::Keys::enableMarkdown(), true);
  }
};

TEST_F(StreamedReplyDrawing, EndsDrawnAsTheWholeReplyShownAtOnce) {
  const std::string whole = reply();
  const Message prompt(Role::user, "Tell me about sorting");
  Message answer(Role::assistant, "");
  Host streamed(chat(prompt, answer), kWindow, std::make_shared<render::PangoTextMeasurer>());
  KeptPicture picture;
  picture.draw(streamed.window());
  // Pieces of changing lengths cut the text anywhere: inside words, markers, fences and table rows.
  const std::size_t lengths[] = {1, 17, 2, 33, 5, 59, 3, 31, 71, 4};
  std::size_t pieces = 0;
  for (std::size_t end = 0; end < whole.size();) {
    end = std::min(whole.size(), end + lengths[pieces++ % std::size(lengths)]);
    answer.content = whole.substr(0, end);
    streamed.setRoot(chat(prompt, answer));
    picture.draw(streamed.window());
    // Some of the way along, the picture is also the part shown so far drawn at once.
    if (pieces % 25 != 0 && end < whole.size()) continue;
    SCOPED_TRACE(answer.content);
    Host fresh(chat(prompt, answer), kWindow, std::make_shared<render::PangoTextMeasurer>());
    ASSERT_TRUE(samePicture(picture.canvas, render::Renderer().draw(fresh.window())));
  }
}

}  // namespace
