/*
 * Picks a Glint theme by colour scheme and highlights code blocks, reusing saved progress for
 * blocks that grow. highlightedText lower-cases the language to decide on Swift. Then, under the
 * lock, it takes out the first stored progress that the new code continues, passes it to the
 * highlighter and puts what comes back at the front, dropping the oldest beyond four.
 */
#include "Quillo/chat_views/glint_code_syntax_highlighter.h"

#include <algorithm>

#include "syntax_highlighter/font.h"
#include "syntax_highlighter/swift_grammar.h"

namespace Quillo {

namespace {

bool isSwift(const std::optional<std::string>& language) {
  if (!language) return false;
  std::string lower;
  // Lowers ASCII letters only, so "Swift" and "SWIFT" both become "swift", while other bytes pass
  // through unchanged.
  for (char c : *language) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return lower == "swift";
}

}  // namespace

GlintCodeSyntaxHighlighter GlintCodeSyntaxHighlighter::forColorScheme(ui::ColorScheme colorScheme) {
  Glint::Font font(Glint::Font::System{}, 16.0);
  Glint::Theme theme = colorScheme == ui::ColorScheme::dark ? Glint::Theme::slatePreset(font)
                                                            : Glint::Theme::creamPreset(font);
  return GlintCodeSyntaxHighlighter(
      Glint::SyntaxHighlighter<TextOutputFormat>(TextOutputFormat(std::move(theme)), Glint::SwiftGrammar()));
}

ui::Text GlintCodeSyntaxHighlighter::highlightedText(const std::string& code,
                                                     const std::optional<std::string>& language) const {
  if (!isSwift(language)) return ui::Text::verbatim(code);
  // A few blocks on screen may be growing at once (replies in two windows); more are not worth the memory
  // of keeping their progress.
  constexpr std::size_t keptProgress = 4;
  std::lock_guard lock(recent_.mutex);
  auto& entries = recent_.entries;
  std::optional<Progress> progress;
  const auto continued = std::find_if(entries.begin(), entries.end(),
                                      [&](const Progress& entry) { return entry.isContinuedBy(code); });
  if (continued != entries.end()) {
    // The entry is moved out and erased, so it is never held twice once it is pushed back to the
    // front.
    progress = std::move(*continued);
    entries.erase(continued);
  }
  ui::Text text = syntaxHighlighter.highlightedOutput(code, progress);
  if (progress) {
    entries.push_front(std::move(*progress));
    // With five entries, the one at the back (the least recently used) is dropped, leaving four.
    if (entries.size() > keptProgress) entries.pop_back();
  }
  return text;
}

}  // namespace Quillo
