// The highlighter's output as one text of coloured pieces, taking its font from the surrounding view.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/views.h"
#include "syntax_highlighter/output_format.h"
#include "syntax_highlighter/theme.h"
#include "syntax_highlighter/token_type.h"

namespace Quillo {

// Only the theme's colours are used: the font is the code style of the view around the text, and the
// block's background is drawn by the chat bubble. The pieces go into one styled text as they come, so a
// block costs time in proportion to its length, however many pieces it has.
class TextOutputFormat {
 public:
  class Builder {
   public:
    using Output = ui::Text;

    explicit Builder(Glint::Theme theme);

    // In the theme's colour for the type, or its plain-text colour when it has none for the type.
    void appendToken(const std::string& token, const Glint::TokenType& type);
    void appendPlainText(const std::string& text);
    // Without a colour of its own: whitespace shows in the foreground colour around it.
    void appendWhitespace(const std::string& whitespace);
    // Every piece joined in order, each keeping its colour.
    ui::Text buildOutput() const&;
    // The same, handing the text over instead of copying it, when the builder is done.
    ui::Text buildOutput() &&;

    Glint::Theme theme;
    // The pieces so far, each run keeping its colour.
    ui::AttributedString accumulatedText;

   private:
    // The attributes of a piece in each colour, made once per builder; whitespace has none.
    const ui::AttributedString::SharedAttributes& attributesIn(const ui::Color& color);
    std::vector<std::pair<ui::Color, ui::AttributedString::SharedAttributes>> colored_;
    ui::AttributedString::SharedAttributes plain_ = std::make_shared<const ui::AttributeContainer>();
  };

  explicit TextOutputFormat(Glint::Theme theme) : theme(std::move(theme)) {}
  Builder makeOutputBuilder() const { return Builder(theme); }

  Glint::Theme theme;
};

static_assert(Glint::OutputFormat<TextOutputFormat>);

}  // namespace Quillo
