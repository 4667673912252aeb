/*
 * Answers each question the layout's text measurer asks by passing it to one TextEngine, with the
 * font, width and line spacing turned into the same TextSetting the renderer draws with, so text
 * is measured as it is later drawn. Plain strings become attributed strings first. Named image
 * sizes come from the shared image library instead.
 */
#include "platform/render/pango_text_measurer.h"

#include <string>

#include "platform/render/image_library.h"

namespace render {
namespace {

// Text set in `font` (where its runs set none), wrapped to `width` when given.
TextSetting settingOf(const ui::Font& font, std::optional<double> width, double lineSpacing) {
  // Fields not set here keep the values a default TextSetting holds; callers change only what
  // differs.
  TextSetting setting;
  setting.font = font;
  setting.width = width;
  setting.lineSpacing = lineSpacing;
  return setting;
}

}  // namespace

foundation::Size PangoTextMeasurer::measure(std::string_view text, const ui::Font& font,
                                            std::optional<double> width, double lineSpacing) const {
  // The text carries no attributes of its own, so every run takes `font`.
  return measureAttributed(ui::AttributedString(std::string(text)), font, width, lineSpacing);
}

foundation::Size PangoTextMeasurer::measureAttributed(const ui::AttributedString& text, const ui::Font& font,
                                                      std::optional<double> width, double lineSpacing) const {
  return engine_.measure(text, settingOf(font, width, lineSpacing));
}

foundation::Size PangoTextMeasurer::measureKeepingWords(const ui::AttributedString& text, const ui::Font& font,
                                                        std::optional<double> width, double lineSpacing) const {
  TextSetting setting = settingOf(font, width, lineSpacing);
  // This differs from measureAttributed only in telling the engine not to break within words.
  setting.breaksWords = false;
  return engine_.measure(text, setting);
}

ui::TextBaselines PangoTextMeasurer::baselines(const ui::AttributedString& text, const ui::Font& font,
                                               std::optional<double> width, double lineSpacing) const {
  return engine_.baselines(text, settingOf(font, width, lineSpacing));
}

std::vector<ui::CharacterBox> PangoTextMeasurer::characterBoxes(const ui::AttributedString& text,
                                                                const ui::Font& font, std::optional<double> width,
                                                                double lineSpacing) const {
  return engine_.characterBoxes(text, settingOf(font, width, lineSpacing));
}

std::shared_ptr<const appkit::LaidOutText> PangoTextMeasurer::layOutForEditing(
    const std::string& text, const ui::Font& font, std::optional<double> width) const {
  // Text laid out for editing is set with no extra line spacing.
  return engine_.layOutForEditing(text, settingOf(font, width, 0));
}

// The measurer made here uses TextEngine::shared(), through its constructor's default argument.
void installPangoTextMeasurer() { ui::setDefaultTextMeasurer(std::make_shared<const PangoTextMeasurer>()); }

std::optional<foundation::Size> PangoTextMeasurer::namedImageSize(
    const std::string& name, const std::optional<std::filesystem::path>& bundleDirectory) const {
  // The same library and caches that draw named images, so layout and drawing see one size.
  return ImageLibrary::shared().namedImageSize(name, bundleDirectory);
}

}  // namespace render
