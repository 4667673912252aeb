/*
 * Draws one roadmap feature as a rounded card holding its title, its description and a tinted
 * status badge, with a vote button unless the feature is finished. body chooses between two
 * layouts: at an accessibility type size, the vote button sits above the stacked texts; otherwise
 * the texts and the button share one row. The row's view model is built from the feature and
 * configuration by a closure held in viewModel_. A task on the card fetches the vote count on a
 * bounded pool of the voter's counter host. Text in the user's language wins over plain text for
 * description and status.
 */
#include "Roadmap/roadmap_feature_view.h"

#include <utility>
#include <vector>

#include "Roadmap/localized_item.h"
#include "Roadmap/roadmap_view_model.h"  // displayTitle
#include "Roadmap/roadmap_vote_button.h"
#include "platform/ui/views.h"

namespace Roadmap {

namespace {

// The badge colour of the feature's plain status (never the localized text); the primary colour when the
// style carries no colour function.
ui::Color statusTint(const RoadmapStyle& style, const RoadmapFeature& feature) {
  // When the feature has no plain status, the colour function gets an empty string. A badge that
  // shows only localized status text is therefore tinted by the tint for "".
  if (!style.statusTintColor) return ui::Color::primary();
  return style.statusTintColor(feature.status.value_or(""));
}

ui::AnyView statusBadge(const std::string& text, const RoadmapStyle& style, const RoadmapFeature& feature) {
  // One shape both clips the badge and draws its 1-point outline, so the stroke follows the
  // clipped corners.
  const ui::RoundedRectangle shape(5, ui::CornerStyle::continuous);
  return ui::Text::verbatim(text)
      .padding(6)
      .background(statusTint(style, feature).opacity(0.1))
      .foregroundColor(statusTint(style, feature))
      .clipShape(shape)
      .overlay(shape.stroke(statusTint(style, feature).opacity(0.15), 1))
      .font(style.statusFont);
}

}  // namespace

std::optional<std::string> displayDescription(const RoadmapFeature& feature) {
  // When there is neither a localized nor a plain description, the card has no description line.
  if (auto localized = localizedValue(feature.localizedDescription)) return localized;
  return feature.description;
}

std::optional<std::string> displayStatus(const RoadmapFeature& feature) {
  if (auto localized = localizedValue(feature.localizedStatus)) return localized;
  return feature.status;
}

// The feature and configuration are moved into the closure, which builds the view model from these
// captured copies.
RoadmapFeatureView::RoadmapFeatureView(RoadmapFeature feature, RoadmapConfiguration configuration)
    : viewModel_([feature = std::move(feature), configuration = std::move(configuration)] {
        return RoadmapFeatureViewModel::make(feature, configuration);
      }) {}

ui::AnyView RoadmapFeatureView::texts(const RoadmapFeatureViewModel& viewModel,
                                      bool isAccessibilityLayout) const {
  const auto& feature = viewModel.feature;
  const auto& style = viewModel.configuration.style();
  const ui::AnyView title = ui::Text::verbatim(displayTitle(feature)).font(style.titleFont);
  std::vector<ui::AnyView> lines;
  if (isAccessibilityLayout) {
    std::vector<ui::AnyView> titleLine{title};
    // In the accessible layout the title gets a row of its own, and a finished feature adds a
    // trailing spacer to that row.
    if (feature.hasFinished()) titleLine.push_back(ui::Spacer());
    lines.push_back(ui::HStack(ui::VerticalAlignment::center, std::nullopt, titleLine));
  } else {
    lines.push_back(title);
  }
  if (auto description = displayDescription(feature)) {
    lines.push_back(
        ui::Text::verbatim(*description).font(style.numberFont).foregroundColor(ui::Color::secondary()));
  }
  // The badge appears only when some status text exists, but its tint always comes from the plain
  // status.
  if (auto status = displayStatus(feature)) lines.push_back(statusBadge(*status, style, feature));
  return ui::VStack(ui::HorizontalAlignment::leading, 8.0, lines);
}

ui::AnyView RoadmapFeatureView::ordinaryLayout(const RoadmapFeatureViewModel& viewModel) const {
  std::vector<ui::AnyView> items{texts(viewModel, false), ui::Spacer()};
  // A finished feature gets no vote button, so nothing follows the spacer.
  if (!viewModel.feature.hasFinished()) items.push_back(RoadmapVoteButton(viewModel_.get()));
  return ui::HStack(ui::VerticalAlignment::center, std::nullopt, items).padding();
}

ui::AnyView RoadmapFeatureView::accessibleLayout(const RoadmapFeatureViewModel& viewModel) const {
  std::vector<ui::AnyView> items;
  if (!viewModel.feature.hasFinished()) {
    // The vote button comes first, in its own row with a trailing spacer, so it stands above the
    // texts at the leading edge.
    items.push_back(ui::HStack(ui::VerticalAlignment::center, std::nullopt,
                               RoadmapVoteButton(viewModel_.get()), ui::Spacer()));
  }
  items.push_back(texts(viewModel, true));
  return ui::VStack(ui::HorizontalAlignment::leading, 16.0, items).padding();
}

ui::AnyView RoadmapFeatureView::body() const {
  const auto viewModel = viewModel_.get();
  const auto& style = viewModel->configuration.style();
  const ui::AnyView layout =
      isAccessibilitySize(*typeSize_) ? accessibleLayout(*viewModel) : ordinaryLayout(*viewModel);
  // The task is keyed by the constant 0. Its lambda holds its own copy of viewModel, so the model
  // it fetches for stays reachable while the fetch runs.
  return ui::ZStack(ui::Alignment::center(), layout)
      .background(style.cellColor)
      .clipShape(ui::RoundedRectangle(style.radius, ui::CornerStyle::continuous))
      .task(0, concurrency::OnBoundedPool{viewModel->configuration.voter().counterHost()},
            [viewModel] { viewModel->fetchVoteCount(); }, concurrency::TaskPriority::userInitiated);
}

}  // namespace Roadmap
