// Environment values flow down to a subtree only; observable objects re-evaluate only their readers;
// colours resolve for the colour scheme the view is shown in.
#include "platform/ui/environment.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/inspector.h"
#include "platform/ui/observable_object.h"
#include "platform/ui/state.h"
#include "platform/ui/views.h"

namespace {

using namespace ui;
using ui::testing::Host;

// An environment key needs a Value type and a default, which applies wherever no ancestor
// overrides it.
struct GreetingKey {
  using Value = std::string;
  static std::string defaultValue() { return "hello"; }
};

class Greeting final : public View {
 public:
  explicit Greeting(std::string id) : id_(std::move(id)) {}
  // The identifier lets the test tell apart three copies that show the same text.
  AnyView body() const override { return Text::verbatim(*greeting_).accessibilityIdentifier(id_); }

 private:
  std::string id_;
  Environment<GreetingKey> greeting_;
};

TEST(ViewEnvironment, OverridesReachOnlyTheSubtree) {
  // The override and the headline font apply only to the inner VStack; deeper sets its own caption
  // font, which wins over the inherited one.
  Host host{VStack(Greeting("outside"),
                   VStack(Greeting("inside"), AnyView(Greeting("deeper")).font(Font::caption()))
                       .environment<GreetingKey>("hi")
                       .font(Font::headline()))};
  EXPECT_EQ(host.find(ui::testing::identifier("outside")).text(), "hello");
  EXPECT_EQ(host.find(ui::testing::identifier("inside")).text(), "hi");
  EXPECT_EQ(host.find(ui::testing::identifier("deeper")).text(), "hi");
  // The first "hi" text found is the inside one, which inherits headline.
  EXPECT_EQ(host.find(ui::testing::text("hi")).font(), Font::headline());
  EXPECT_EQ(host.find(ui::testing::identifier("deeper")).font(), Font::caption());
  EXPECT_EQ(host.find(ui::testing::identifier("outside")).font(), Font::body());
}

TEST(ViewEnvironment, DisablingAnAncestorDisablesItsButtons) {
  int taps = 0;
  // The ancestor's disabled(true) wins over the child's own disabled(false).
  Host host{VStack(Button("Inner", [&] { ++taps; }).disabled(false), Button("Other", [&] { ++taps; }))
                .disabled(true)};
  host.tap(host.find(ui::testing::button("Inner")));
  host.tap(host.find(ui::testing::button("Other")));
  EXPECT_EQ(taps, 0);
  EXPECT_FALSE(host.find(ui::testing::button("Inner")).isEnabled());
}

TEST(ViewEnvironment, DynamicColoursResolvePerColourScheme) {
  const auto light = Color(1, 1, 1);
  const auto dark = Color(0, 0, 0);
  struct Case {
    ColorScheme scheme;
    ResolvedColor expected;
  };
  const Case cases[] = {{ColorScheme::light, {1, 1, 1, 1}}, {ColorScheme::dark, {0, 0, 0, 1}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.scheme));
    // The Host's second argument chooses the scheme the tree is shown in.
    Host host{Text("Paper").foregroundStyle(Color::dynamic(light, dark)), c.scheme};
    EXPECT_EQ(host.find(ui::testing::text("Paper")).resolvedForegroundColor(), c.expected);
  }
  Host host{Text("Paper").foregroundStyle(Color::dynamic(light, dark))};
  // Changing the scheme after the tree is built resolves the colour again.
  host.setColorScheme(ColorScheme::dark);
  EXPECT_EQ(host.find(ui::testing::text("Paper")).resolvedForegroundColor(), (ResolvedColor{0, 0, 0, 1}));
}

class SchemeName final : public View {
 public:
  AnyView body() const override { return Text::verbatim(*scheme_ == ColorScheme::dark ? "dark" : "light"); }

 private:
  Environment<ColorScheme> scheme_;
};

TEST(ViewEnvironment, ViewsReadTheColourSchemeAndFollowItsChanges) {
  // colorScheme(dark) overrides only its subtree, so one view reads light until the host itself
  // turns dark and both read dark.
  Host host{VStack(SchemeName(), AnyView(SchemeName()).colorScheme(ColorScheme::dark))};
  EXPECT_EQ(host.findAll(ui::testing::text("light")).size(), 1u);
  EXPECT_EQ(host.findAll(ui::testing::text("dark")).size(), 1u);
  host.setColorScheme(ColorScheme::dark);
  EXPECT_EQ(host.findAll(ui::testing::text("dark")).size(), 2u);
}

class Model final : public ObservableObject {
 public:
  // Each Published field registers with its owning object through this.
  Published<int> count{this, 0};
  Published<std::string> title{this, "untitled"};
};

class CountReader final : public View {
 public:
  explicit CountReader(std::shared_ptr<Model> model) : model_(std::move(model)) {}
  AnyView body() const override { return Text::verbatim("count " + std::to_string(*model_->count)); }

 private:
  // ObservedObject subscribes this view, and only this view, to the model's changes.
  ObservedObject<Model> model_;
};

class Bystander final : public View {
 public:
  AnyView body() const override { return Text::verbatim("bystander"); }
};

class Screen final : public View {
 public:
  explicit Screen(std::shared_ptr<Model> model) : model_(std::move(model)) {}
  AnyView body() const override { return VStack(CountReader(model_), Bystander()); }

 private:
  // A plain shared_ptr does not observe, so Screen is not re-evaluated when the model changes.
  std::shared_ptr<Model> model_;
};

TEST(ObservableObjects, AChangeReevaluatesOnlyTheViewsThatHoldTheObject) {
  auto model = std::make_shared<Model>();
  Host host{Screen(model)};
  auto screen = host.root();
  auto reader = host.find(ui::testing::type<CountReader>());
  auto bystander = host.find(ui::testing::type<Bystander>());
  // Counts are taken before the change; afterwards only the reader may have run once more.
  const auto screenRuns = screen.node().evaluationCount();
  const auto readerRuns = reader.node().evaluationCount();
  const auto bystanderRuns = bystander.node().evaluationCount();

  model->count.set(5);
  host.settle();

  EXPECT_TRUE(host.exists(ui::testing::text("count 5")));
  EXPECT_EQ(reader.node().evaluationCount(), readerRuns + 1);
  EXPECT_EQ(screen.node().evaluationCount(), screenRuns);
  EXPECT_EQ(bystander.node().evaluationCount(), bystanderRuns);
}

TEST(ObservableObjects, AValueChangedInPlaceIsShownAndPublishedAsOneSetIs) {
  auto model = std::make_shared<Model>();
  Host host{Screen(model)};
  auto reader = host.find(ui::testing::type<CountReader>());
  const auto readerRuns = reader.node().evaluationCount();
  std::vector<std::string> published;
  // The sink receives the current value first ("untitled") and then each change, for as long as
  // titles is held.
  auto titles = model->title.publisher().sink([&](std::string title) { published.push_back(title); });

  model->title.modify([](std::string& title) { title += " draft"; });
  // Both in-place changes happen before one settle and cause a single re-evaluation of the reader.
  model->count.modify([](int& count) { count += 3; });
  host.settle();

  EXPECT_TRUE(host.exists(ui::testing::text("count 3")));
  EXPECT_EQ(reader.node().evaluationCount(), readerRuns + 1);
  EXPECT_EQ(published, (std::vector<std::string>{"untitled", "untitled draft"}));
  // read hands the value to a function and returns its result: "untitled draft" has 14 characters.
  EXPECT_EQ(model->title.read([](const std::string& title) { return title.size(); }), 14u);
}

TEST(Bindings, AChangeInPlaceGoesThroughTheBindingsModifierOrThroughItsGetterAndSetter) {
  auto model = std::make_shared<Model>();
  const Binding<std::string> throughSet([model] { return model->title.get(); },
                                        [model](std::string title) { model->title.set(std::move(title)); });
  int modifierCalls = 0;
  const Binding<std::string> inPlace(
      [model] { return model->title.get(); },
      [model](std::string title) { model->title.set(std::move(title)); },
      [model, &modifierCalls](const std::function<void(std::string&)>& change) {
        ++modifierCalls;
        model->title.modify(change);
      });
  throughSet.modify([](std::string& title) { title += " one"; });
  inPlace.modify([](std::string& title) { title += " two"; });
  EXPECT_EQ(model->title.get(), "untitled one two");
  // Only the inPlace binding's modifier runs; throughSet's change went through get and set.
  EXPECT_EQ(modifierCalls, 1);
}

TEST(ObservableObjects, ChangesFromAnotherThreadReachTheViewOnTheMainQueue) {
  auto model = std::make_shared<Model>();
  Host host{Screen(model)};
  // objectWillChange is sent from a task on another thread, and value() waits for that task to
  // finish.
  concurrency::Task<void>([model] { model->objectWillChange.send(); }).value();
  model->count.set(2);  // the value itself is main-thread data
  // runUntil returns true once the predicate holds, after the main queue has delivered the change
  // to the view.
  EXPECT_TRUE(host.runUntil([&] { return host.exists(ui::testing::text("count 2")); }));
}

class TitleReader final : public View {
 public:
  AnyView body() const override { return Text::verbatim(*model_->title); }

 private:
  EnvironmentObject<Model> model_;
};

TEST(ObservableObjects, EnvironmentObjectsReachDescendantsAndRefreshThem) {
  auto model = std::make_shared<Model>();
  // environmentObject hands the model to descendants, and TitleReader picks it up by its type.
  Host host{VStack(TitleReader()).environmentObject(model)};
  EXPECT_TRUE(host.exists(ui::testing::text("untitled")));
  model->title.set("Notes");
  host.settle();
  EXPECT_TRUE(host.exists(ui::testing::text("Notes")));
}

class Owner final : public View {
 public:
  explicit Owner(std::shared_ptr<int> made) : made_(std::move(made)) {}
  AnyView body() const override {
    return VStack(Text::verbatim("count " + std::to_string(*model_->count)),
                  Button("More", [model = model_.get()] { model->count.set(*model->count + 1); }));
  }

 private:
  // made_ is declared before model_, so it is already set when model_'s initializer captures it.
  std::shared_ptr<int> made_;
  // The factory runs only when the view first takes its place in the tree, not on each body
  // evaluation.
  StateObject<Model> model_{[made = made_] {
    ++*made;
    return std::make_shared<Model>();
  }};
};

TEST(ObservableObjects, AStateObjectIsMadeOncePerPlaceInTheTree) {
  auto made = std::make_shared<int>(0);
  Host host{Owner(made)};
  host.tap(host.find(ui::testing::button("More")));
  host.tap(host.find(ui::testing::button("More")));
  EXPECT_TRUE(host.exists(ui::testing::text("count 2")));
  // Two taps re-evaluated the body, yet the factory ran only once.
  EXPECT_EQ(*made, 1);
}

}  // namespace
