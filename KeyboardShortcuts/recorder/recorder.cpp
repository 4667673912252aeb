#include "KeyboardShortcuts/recorder/recorder.h"

#include <vector>

#include "KeyboardShortcuts/registry.h"
#include "platform/concurrency/notification_publisher.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/modifiers.h"
#include "platform/ui/views.h"

namespace KeyboardShortcuts {
namespace {

// The note under a recorder wraps at the width of a settings row's content.
ui::FrameModifier noteFrame() {
  ui::FrameModifier frame;
  frame.maxWidth = 260;
  frame.alignment = ui::Alignment::leading();
  return frame;
}

}  // namespace

std::shared_ptr<appkit::View> RecorderRepresentable::makeView(const ui::RepresentableContext&) const {
  return RecorderCocoa::make(name, onChange);
}

void RecorderRepresentable::updateView(appkit::View& view, const ui::RepresentableContext& context) const {
  auto* recorder = dynamic_cast<RecorderCocoa*>(&view);
  if (!recorder) return;
  recorder->setShortcutName(name);
  // A disabled recorder takes no focus, so it cannot record; disabling it while it records ends that.
  recorder->setEnabled(context.environment.isEnabled());
  // The platform views tell no one when they move into a window, so the control checks here: hosting
  // updates a representable once it sits in its final place, and a hosting view made in this turn is
  // usually put into its window later in the same turn, hence the second look from the main queue.
  recorder->noteWindowChange();
  std::weak_ptr<RecorderCocoa> weak = std::static_pointer_cast<RecorderCocoa>(recorder->shared_from_this());
  foundation::RunLoop::main().async([weak] {
    if (auto control = weak.lock()) control->noteWindowChange();
  });
}

Recorder::Recorder(Name name, RecorderChangeAction onChange)
    : name(std::move(name)), onChange(std::move(onChange)) {}

Recorder::Recorder(std::string title, Name name, RecorderChangeAction onChange)
    : name(std::move(name)),
      onChange(std::move(onChange)),
      hasLabel(true),
      label(ui::Text::verbatim(std::move(title))) {}

Recorder::Recorder(Name name, RecorderChangeAction onChange, const std::function<ui::AnyView()>& label)
    : name(std::move(name)),
      onChange(std::move(onChange)),
      hasLabel(true),
      label(label ? label() : ui::AnyView()) {}

ui::AnyView Recorder::body() const {
  // Platform views take the size they are offered; the control's intrinsic size with its high hugging
  // priority in both directions means it keeps that size, so the view gives it exactly that.
  ui::AnyView control = ui::Representable(RecorderRepresentable(name, onChange))
                            .frame(RecorderCocoa::kMinimumWidth, appkit::SearchField::kIntrinsicHeight);
  (void)*announcedChanges_;  // read, so that an announced change evaluates the view again
  if (isShortcutHeldElsewhere(name)) {
    control = ui::VStack(ui::HorizontalAlignment::leading, 4.0, std::move(control),
                         ui::Text::verbatim(recorderText("keyboard_shortcut_held_elsewhere"))
                             .font(ui::Font::system(11))
                             .foregroundStyle(ui::Color::red())
                             .fixedSize(false, true)
                             .frame(noteFrame()));
  }
  auto changes = announcedChanges_;
  control = control.onReceive<foundation::Notification>(
      concurrency::notificationPublisher(foundation::NotificationCenter::defaultCenter(),
                                         kShortcutByNameDidChange),
      [changes](const foundation::Notification&) { changes.set(*changes + 1); });
  if (!hasLabel) return control;
  // Labelled content with a label view of any kind, arranged as the view layer arranges labelled content.
  const std::vector<ui::AnyView> parts{label, control};
  return ui::AnyView(
      std::make_shared<ui::detail::ContainerSpec>("LabeledContent", ui::detail::childrenOf(parts)));
}

}  // namespace KeyboardShortcuts
