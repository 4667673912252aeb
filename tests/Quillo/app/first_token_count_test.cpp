// The first token count after the application starts is right: the vocabulary is read off the main thread
// as the application starts, and a count that comes before it is read waits for it.
#include <gtest/gtest.h>

#include "Quillo/chat_model/conversation.h"
#include "Quillo/chat_model/settings_keys.h"
#include "settings_store/key.h"
#include "tests/Quillo/app/app_world.h"

namespace apptest {
namespace {

namespace q = ui::testing;
using FirstTokenCount = AppTest;

TEST_F(FirstTokenCount, TheCaptionOfAMessageShownAtLaunchCountsItsTokens) {
  Defaults::set(Quillo::Keys::showTokenCount(), true);
  Quillo::Conversation conversation = Defaults::get(Quillo::Keys::mainConversations());
  conversation.messages.emplace_back(Quillo::Role::assistant, "Hello,");
  Defaults::set(Quillo::Keys::mainConversations(), conversation);

  LaunchedApplication launched;
  auto main = inspect(windowTitled("Quillo"));
  main->select(main->find(q::picker("Mode")), "Native");
  settle();
  // A bubble counts its message's tokens once the text has changed while it is shown (as a streamed reply
  // does) and then rested for a second; the text it was first shown with gets no caption.
  auto& shown = launched.delegate()->state->mainConversations;
  auto grown = shown.get();
  grown.messages.back().content += " world!";
  shown.set(grown);
  settle();
  advanceSeconds(1);
  // "Hello", ",", " world" and "!", at $0.002 per 1,000 tokens.
  EXPECT_TRUE(main->exists(q::text("4 tokens ($0.000008)"))) << main->dump();
}

}  // namespace
}  // namespace apptest
