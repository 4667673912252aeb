/*
 * Builds the highlighter's output as one styled string. Each token or plain piece is appended with
 * a shared attribute set for its colour, while whitespace gets an empty set so it shows in the
 * colour around it. buildOutput wraps the accumulated string as ui::Text, and moves it out when it
 * is called on an expiring builder.
 */
#include "Quillo/chat_views/text_output_format.h"

#include <algorithm>

namespace Quillo {

TextOutputFormat::Builder::Builder(Glint::Theme theme) : theme(std::move(theme)) {}

const ui::AttributedString::SharedAttributes& TextOutputFormat::Builder::attributesIn(
    const ui::Color& color) {
  // A theme has a handful of colours: a short list is the quickest lookup.
  auto found =
      std::find_if(colored_.begin(), colored_.end(), [&](const auto& made) { return made.first == color; });
  // A colour seen before returns its cached attributes, so every run in one colour points to the
  // same container. The reference returned is used at once by append, before any later insertion
  // can move the vector's elements.
  if (found != colored_.end()) return found->second;
  ui::AttributeContainer attributes;
  attributes.foregroundColor = color;
  colored_.emplace_back(color, std::make_shared<const ui::AttributeContainer>(std::move(attributes)));
  return colored_.back().second;
}

void TextOutputFormat::Builder::appendToken(const std::string& token, const Glint::TokenType& type) {
  const auto color = theme.color(type);
  accumulatedText.append(token, attributesIn(color ? *color : theme.plainTextColor));
}

void TextOutputFormat::Builder::appendPlainText(const std::string& text) {
  accumulatedText.append(text, attributesIn(theme.plainTextColor));
}

void TextOutputFormat::Builder::appendWhitespace(const std::string& whitespace) {
  accumulatedText.append(whitespace, plain_);
}

ui::Text TextOutputFormat::Builder::buildOutput() const& { return ui::Text(accumulatedText); }

ui::Text TextOutputFormat::Builder::buildOutput() && { return ui::Text(std::move(accumulatedText)); }

}  // namespace Quillo
