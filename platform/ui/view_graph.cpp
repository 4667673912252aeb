#include "platform/ui/view_graph.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <span>
#include <unordered_map>
#include <unordered_set>

#include "platform/foundation/display_frames.h"
#include "platform/foundation/log.h"
#include "platform/foundation/memory_release.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/modifiers.h"     // AnimationModifier, OpacityModifier
#include "platform/ui/scale_effect.h"  // ScaleEffectModifier
#include "platform/ui/views.h"         // ContainerSpec

namespace ui::detail {

NodeChildren& NodeChildren::operator=(NodeChildren&& other) noexcept {
  if (this != &other) {
    release();
    take(other);
  }
  return *this;
}

void NodeChildren::take(NodeChildren& other) noexcept {
  if (other.isInPlace()) {
    if (other.size_ == 1) {
      ::new (&one_) value_type(std::move(other.one_));
      other.one_.~value_type();
    }
    capacity_ = 1;
  } else {
    many_ = other.many_;
    capacity_ = other.capacity_;
    other.capacity_ = 1;
  }
  size_ = other.size_;
  other.size_ = 0;
}

void NodeChildren::clear() noexcept {
  std::destroy_n(data(), size_);
  size_ = 0;
}

void NodeChildren::release() noexcept {
  clear();
  if (!isInPlace()) {
    std::allocator<value_type>().deallocate(many_, capacity_);
    capacity_ = 1;
  }
}

void NodeChildren::reserve(std::size_t capacity) {
  if (capacity <= capacity_) return;
  value_type* storage = std::allocator<value_type>().allocate(capacity);
  std::uninitialized_move_n(data(), size_, storage);
  const std::uint32_t size = size_;
  release();
  many_ = storage;
  size_ = size;
  capacity_ = static_cast<std::uint32_t>(capacity);
}

void NodeChildren::push_back(value_type child) {
  if (size_ == capacity_) reserve(std::max<std::size_t>(2, 2 * std::size_t{capacity_}));
  ::new (data() + size_) value_type(std::move(child));
  ++size_;
}

namespace {

// The value a description holds, shown by a node as its view: it lives as long as the description.
std::shared_ptr<View> sharedValue(const SpecPointer& spec, const View& value) {
  return std::shared_ptr<View>(spec, const_cast<View*>(&value));
}

Node::Kind kindOf(const ViewSpec& spec) {
  switch (spec.form()) {
    case ViewSpec::Form::composite:
      return Node::Kind::composite;
    case ViewSpec::Form::modified:
      return Node::Kind::modified;
    case ViewSpec::Form::primitive:
      break;
  }
  return Node::Kind::primitive;
}

// Whether a view at a place keeps the identity of the node there: same kind of view (and for built-ins
// the same name) and the same explicit id.
bool hasSameIdentity(const ViewSpec& a, const ViewSpec& b) {
  if (a.identityType() != b.identityType() || a.explicitIdentity() != b.explicitIdentity()) return false;
  // Built-in views of one class may still be different views ("List" and "Form" are both containers).
  const auto* primitive =
      a.form() == ViewSpec::Form::primitive ? static_cast<const PrimitiveSpec*>(&a) : nullptr;
  return !primitive || !primitive->hasVariableTypeName() || a.typeName() == b.typeName();
}

// Revisions are counted for all graphs together, so a node made where a removed one lay never looks
// like it. Main thread only, as the graphs are.
std::uint64_t lastRevision = 0;

}  // namespace

const Modifier* Node::modifier() const {
  if (kind_ != Kind::modified) return nullptr;
  return &static_cast<const ModifiedSpec&>(*spec_).modifier();
}

ViewGraph::ViewGraph(AnyView root, EnvironmentValues environment)
    : rootSpec_(root.spec()), environment_(std::move(environment)) {
  root_ = std::make_shared<Node>();
  root_->graph_ = this;
  root_->kind_ = kindOf(*rootSpec_);
  beginRevision();
  evaluate(*root_, rootSpec_, environment_, true);
  update();
}

ViewGraph::~ViewGraph() {
  *alive_ = false;
  if (root_) {
    remove(*root_);
    // Disappear handlers run while the graph can still take their work; what they post is dropped.
    for (std::size_t i = 0; i < pending_.size(); ++i) {
      auto work = std::move(pending_[i]);
      work();
    }
  }
}

bool ViewGraph::needsUpdate() const {
  return !pending_.empty() || std::any_of(dirty_.begin(), dirty_.end(), [](const auto& weak) {
    auto node = weak.lock();
    return node && node->isDirty_ && node->isAttached();
  });
}

namespace {

// How long one turn spends letting go of views that left, at most (give or take a few views).
constexpr auto kReleaseTimePerTurn = std::chrono::milliseconds(8);
// Views let go of between two looks at the clock.
constexpr std::size_t kReleasedBetweenLooks = 64;

// Views that left the tree and are not let go of yet, with nothing else holding the first of each subtree
// but this list; on the main thread.
std::vector<std::shared_ptr<const Node>>& leftNodes() {
  // Never destroyed: views still waiting at exit are not taken apart after the state they know is gone.
  static auto* nodes = new std::vector<std::shared_ptr<const Node>>;
  return *nodes;
}

// Lets go of views that left for as long as one turn may; the rest waits for a later turn, as one freeing
// (`foundation::beginFreeing`) that ends with the last of them.
void releaseSomeLeft() {
  auto& left = leftNodes();
  const auto end = std::chrono::steady_clock::now() + kReleaseTimePerTurn;
  for (std::size_t count = 1; !left.empty(); ++count) {
    std::shared_ptr<const Node> node = std::move(left.back());
    left.pop_back();
    if (node.use_count() == 1) {
      // Only this list holds it, and it goes now: its children are taken apart in turn rather than
      // freed with it.
      for (auto& child : const_cast<NodeChildren&>(node->children())) left.push_back(std::move(child));
    }
    node.reset();
    if (count % kReleasedBetweenLooks == 0 && std::chrono::steady_clock::now() >= end) break;
  }
  if (left.empty()) {
    left.shrink_to_fit();
    return;
  }
  auto next = [] {
    releaseSomeLeft();
    if (leftNodes().empty()) foundation::endFreeing();
  };
  // An eighth of a frame later: the windows draw in between, and a large tree is let go of in well under
  // a second even on a busy machine.
  const auto frame = foundation::displayFrameInterval();
  if (frame > foundation::Duration::zero()) {
    foundation::RunLoop::main().asyncAfter(frame / 8, std::move(next));
  } else {
    foundation::RunLoop::main().async(std::move(next));
  }
}

// Lets go of views that left the tree. A large tree (a long conversation cleared: tens of thousands of
// views) takes a tenth of a second and more to free, which the frame that shows it gone would wait for.
// Views nothing else holds are taken apart from the top, their children joining the list, so that a turn
// frees a bounded part and the rest follows in later turns, between which the windows draw. A small tree
// is let go of at once, as it leaves.
void releaseLeft(std::vector<std::shared_ptr<const Node>> nodes) {
  if (nodes.empty()) return;
  auto& left = leftNodes();
  if (!left.empty()) {
    left.insert(left.end(), std::make_move_iterator(nodes.begin()), std::make_move_iterator(nodes.end()));
    return;
  }
  left = std::move(nodes);
  releaseSomeLeft();
  if (!left.empty()) foundation::beginFreeing();
}

}  // namespace

int ViewGraph::update() { return update(false); }

int ViewGraph::update(bool mayDeferLayout) {
  if (isUpdating_) return 0;
  isUpdating_ = true;
  isUpdateScheduled_ = false;
  auto& mainLoop = foundation::RunLoop::main();
  const std::size_t waitingBefore = mayDeferLayout ? mainLoop.pendingCount() : 0;
  int passes = 0;
  int layoutPasses = 0;
  while (passes < kMaxPasses) {
    ++passes;
    std::vector<std::shared_ptr<Node>> dirty;
    for (auto& weak : dirty_) {
      if (auto node = weak.lock(); node && node->isDirty_ && node->isAttached()) dirty.push_back(node);
    }
    dirty_.clear();
    // Outer views first: re-evaluating a view re-evaluates its subtree, which clears dirty descendants.
    std::stable_sort(dirty.begin(), dirty.end(),
                     [](const auto& a, const auto& b) { return a->depth_ < b->depth_; });
    beginRevision();
    for (auto& node : dirty) {
      if (node->isDirty_ && node->isAttached()) evaluate(*node, node->spec_, node->environment_, false);
    }
    auto work = std::move(pending_);
    pending_.clear();
    for (auto& item : work) item();
    bool changedPreferences = applyPreferences();
    if (!changedPreferences && pending_.empty() && !needsUpdate()) {
      // Settled: views that read their laid-out geometry may change with the layout. Never on the last
      // pass, so what the layout invalidates is always evaluated within this update.
      if (!layout_ || passes == kMaxPasses) break;
      if (mayDeferLayout && layoutPasses == 0 && layoutDeferrals_ < kMaxLayoutDeferrals &&
          mainLoop.pendingCount() > waitingBefore && mainLoop.hasDueWork()) {
        ++layoutDeferrals_;
        isLayoutDeferred_ = true;
        break;
      }
      layoutDeferrals_ = 0;
      isLayoutDeferred_ = false;
      if (layoutPasses == kMaxLayoutPasses) {
        foundation::log(
            "View graph: the views reading their geometry did not settle after the maximum "
            "number of layout passes");
        break;
      }
      ++layoutPasses;
      if (!layout_()) break;
    }
  }
  if (passes == kMaxPasses && needsUpdate()) {
    foundation::log("View graph: the views did not settle after the maximum number of update passes");
  }
  isUpdating_ = false;
  if (isLayoutDeferred_) {
    // The host is told once the views are laid out.
    scheduleUpdate();
    return passes;
  }
  if (didUpdate_) didUpdate_();
  std::vector<std::shared_ptr<const Node>> left;
  left.reserve(motion_.removed.size());
  for (auto& removed : motion_.removed) left.push_back(std::move(removed.node));
  motion_ = {};
  releaseLeft(std::move(left));
  if (needsUpdate()) scheduleUpdate();
  return passes;
}

void ViewGraph::setEnvironment(EnvironmentValues environment) {
  environment_ = std::move(environment);
  beginRevision();
  evaluate(*root_, rootSpec_, environment_, false);
  update();
}

void ViewGraph::setRoot(AnyView root) {
  rootSpec_ = root.spec();
  beginRevision();
  if (!hasSameIdentity(*root_->spec_, *rootSpec_)) {
    remove(*root_);
    root_ = std::make_shared<Node>();
    root_->graph_ = this;
    root_->kind_ = kindOf(*rootSpec_);
    evaluate(*root_, rootSpec_, environment_, true);
  } else {
    evaluate(*root_, rootSpec_, environment_, false);
  }
  update();
}

void ViewGraph::setVisible(bool isVisible) {
  if (isVisible == isVisible_) return;
  isVisible_ = isVisible;
  if (isVisible) {
    appear(*root_);
  } else {
    disappear(*root_);
  }
  update();
}

std::function<void()> ViewGraph::invalidator(const std::shared_ptr<Node>& node) {
  std::weak_ptr<bool> alive = alive_;
  std::weak_ptr<Node> weakNode = node;
  ViewGraph* graph = this;
  return [alive, weakNode, graph] {
    auto mark = [alive, weakNode, graph] {
      auto isAlive = alive.lock();
      auto target = weakNode.lock();
      if (isAlive && *isAlive && target && target->isAttached()) graph->markDirty(target);
    };
    if (foundation::isMainThread()) {
      if (auto isAlive = alive.lock(); isAlive && *isAlive) {
        graph->lastTransactionAnimation_ = currentTransactionAnimation();
        if (graph->lastTransactionAnimation_) graph->motion_.transaction = graph->lastTransactionAnimation_;
      }
      mark();
    } else {
      foundation::RunLoop::main().async(mark);
    }
  };
}

void ViewGraph::markDirty(const std::shared_ptr<Node>& node) {
  if (!node->isDirty_) {
    node->isDirty_ = true;
    dirty_.push_back(node);
  }
  scheduleUpdate();
}

void ViewGraph::scheduleUpdate() {
  if (isUpdateScheduled_ || isUpdating_) return;
  isUpdateScheduled_ = true;
  std::weak_ptr<bool> alive = alive_;
  foundation::RunLoop::main().async([alive, this] {
    // An update that ran in the meantime (called directly) did this one's work.
    if (auto isAlive = alive.lock(); isAlive && *isAlive && isUpdateScheduled_) update(true);
  });
}

void ViewGraph::evaluate(Node& node, const SpecPointer& spec, const EnvironmentValues& environment,
                         bool isNew) {
  const bool isSameEnvironment = !isNew && environment.isEquivalent(node.environment_);
  if (!isNew && !node.isDirty_ && isSameEnvironment && spec == node.spec_) {
    // The very description evaluated here last, seeing the same values: it would describe the same
    // subtree again (views below that must change are marked dirty and evaluated on their own).
    return;
  }
  if (node.kind_ == Node::Kind::composite && !isNew && !node.isDirty_ && node.instance_ &&
      isSameEnvironment) {
    const auto& composite = static_cast<const CompositeSpecBase&>(*spec);
    if (composite.isEqualTo(*node.instance_)) {
      // The same view seeing the same values: its body would describe the same subtree.
      node.spec_ = spec;
      if (const View* value = composite.valueNeedingNoCopy()) node.instance_ = sharedValue(spec, *value);
      return;
    }
  }
  // A node takes a new revision only when what it shows changes: a built-in view always (its values are
  // not compared), a modifier unless it has the same effect as the one it replaces in an equivalent
  // environment, a view with a body never for its own sake (it is laid out and drawn as its body is).
  // Children that change, come or go give it a new revision through their own evaluation or reconcile.
  bool isChanged = isNew || node.kind_ == Node::Kind::primitive;
  // The view replaced keeps the value an animation starts from until the host has seen the update.
  SpecPointer replaced;
  if (!isChanged && node.kind_ == Node::Kind::modified) {
    const auto& previous = static_cast<const ModifiedSpec&>(*node.spec_).modifier();
    isChanged =
        !static_cast<const ModifiedSpec&>(*spec).modifier().hasSameEffect(previous) || !isSameEnvironment;
    replaced = node.spec_;
  }
  node.spec_ = spec;
  // An equivalent environment is not taken over: the views below keep seeing the very set they saw, and
  // compare it with their own at the cost of a pointer rather than value by value.
  if (!isSameEnvironment) node.environment_ = environment;
  node.isDirty_ = false;
  if (isChanged) touch(node);
  const EnvironmentValues& seen = node.environment_;
  switch (node.kind_) {
    case Node::Kind::composite: {
      const auto& composite = static_cast<const CompositeSpecBase&>(*spec);
      if (const View* value = composite.valueNeedingNoCopy()) {
        node.instance_ = sharedValue(spec, *value);
      } else if (!node.instance_ || !composite.assignTo(*node.instance_)) {
        node.instance_ = composite.makeInstance();
      }
      // Binding runs no evaluation, so one list of properties serves every view in turn.
      thread_local std::vector<DynamicProperty*> properties;
      composite.propertiesOf(*node.instance_, properties);
      // Storage of properties past the last one of this view (one of another type had more) goes.
      if (node.slots_) {
        std::erase_if(*node.slots_,
                      [&](const PropertyContext::Slot& slot) { return slot.property >= properties.size(); });
      }
      std::function<void()> invalidate;
      const PropertyContext::MakeInvalidator makeInvalidator = [this, &node] {
        return invalidator(node.shared_from_this());
      };
      for (std::size_t i = 0; i < properties.size(); ++i) {
        PropertyContext context(node.slots_, i, seen, invalidate, makeInvalidator);
        properties[i]->bind(context);
      }
      ++node.evaluationCount_;
      AnyView body = node.instance_->body();
      const Child content{body.spec(), std::nullopt};
      reconcile(node, std::span(&content, 1), seen);
      break;
    }
    case Node::Kind::primitive:
      reconcile(node, static_cast<const PrimitiveSpec&>(*spec).children(), seen);
      break;
    case Node::Kind::modified: {
      const auto& modified = static_cast<const ModifiedSpec&>(*spec);
      EnvironmentValues inner = seen;
      modified.modifier().transformEnvironment(inner);
      // What the content saw before, when it is equivalent, for the same reason as above.
      if (!node.children_.empty() && inner.isEquivalent(node.children_.front()->environment_)) {
        inner = node.children_.front()->environment_;
      }
      auto attached = modified.modifier().attachedViews();
      if (attached.empty()) {
        const Child content{modified.content(), std::nullopt};
        reconcile(node, std::span(&content, 1), inner);
      } else {
        std::vector<Child> children;
        children.reserve(attached.size() + 1);
        children.push_back(Child{modified.content(), std::nullopt});
        for (auto& view : attached) children.push_back(Child{std::move(view), std::nullopt});
        reconcile(node, children, inner);
      }
      modified.modifier().evaluated(node, *this, isNew);
      noteMotion(node, replaced);
      break;
    }
  }
  if (isNew && isVisible_ && !node.hasAppeared_ && !node.isOutOfSight_) {
    node.hasAppeared_ = true;
    if (auto* modifier = node.modifier()) modifier->appeared(node, *this);
  }
}

void ViewGraph::noteMotion(Node& node, const SpecPointer& replaced) {
  const Modifier& current = *node.modifier();
  if (const auto* animation = Node::exactly<AnimationModifier>(&current)) {
    // The value watched, as last seen, is kept at the node: only a change of it animates.
    auto& seen = node.modifierState();
    const auto* before = std::any_cast<std::string>(&seen);
    if (replaced && before && *before != animation->value) {
      motion_.scopes.push_back({node.weak_from_this(), animation->animation});
    }
    seen = animation->value;
    return;
  }
  if (!replaced) return;
  const Modifier& previous = static_cast<const ModifiedSpec&>(*replaced).modifier();
  if ((Node::exactly<OpacityModifier>(&current) && Node::exactly<OpacityModifier>(&previous)) ||
      (Node::exactly<ScaleEffectModifier>(&current) && Node::exactly<ScaleEffectModifier>(&previous))) {
    motion_.replacedModifiers.push_back({node.weak_from_this(), replaced});
  }
}

bool ViewGraph::isLazyList(const Node& node) {
  const auto* container = node.primitiveAs<ContainerSpec>();
  return container && container->typeName() == "List";
}

bool ViewGraph::setInSight(Node& row, bool isInSight) {
  if (row.isOutOfSight_ != isInSight) return false;
  if (isInSight) {
    // Everything inside comes into sight but the rows of inner lists, which the layout finds for itself.
    std::vector<Node*> stack{&row};
    while (!stack.empty()) {
      Node* current = stack.back();
      stack.pop_back();
      current->isOutOfSight_ = false;
      if (isLazyList(*current)) continue;
      for (auto& child : current->children_) stack.push_back(child.get());
    }
    if (isVisible_) appear(row);
  } else {
    disappear(row);
    std::vector<Node*> stack{&row};
    while (!stack.empty()) {
      Node* current = stack.back();
      stack.pop_back();
      current->isOutOfSight_ = true;
      for (auto& child : current->children_) stack.push_back(child.get());
    }
  }
  // What the appear and disappear handlers asked for runs with the next update.
  if (!isUpdating_) scheduleUpdate();
  return true;
}

namespace {

// A new view is out of sight inside a view out of sight, and as a new row of a lazy list, until the layout
// finds it in sight.
bool isOutOfSightWhenNew(const Node& parent) {
  return parent.isOutOfSight() || ViewGraph::isLazyList(parent);
}

}  // namespace

std::uint16_t ViewGraph::childDepth(const Node& parent) {
  return parent.depth_ == std::numeric_limits<std::uint16_t>::max()
             ? parent.depth_
             : static_cast<std::uint16_t>(parent.depth_ + 1);
}

void ViewGraph::reconcile(Node& node, std::span<const Child> children, const EnvironmentValues& environment) {
  auto old = std::move(node.children_);
  node.children_.clear();
  node.children_.reserve(children.size());
  std::vector<bool> isReused(old.size(), false);
  // Keyed children are found by key, the others by position: a child unkeyed at position i can only be
  // the old unkeyed child at i (positions are indices). While the old keys are distinct, a child keyed k
  // is the old child with key k, so the old child at the same index is tried first, and only children
  // inserted, removed or moved are looked up, in the node's index of its children's keys; that index is
  // kept from one reconcile to the next and brought up to date entry by entry, so a long list whose end
  // changes costs no more than a walk along it. Old keys that repeat (rare) are looked up in a table made
  // here, the first child with a key taking it.
  // Nodes whose children have no keys keep no entry.
  using ChildKeys = Node::ChildKeys;
  ChildKeys* kept = node.rare_ ? node.rare_->childKeys.get() : nullptr;
  const bool hasKeyedChildren =
      std::any_of(children.begin(), children.end(), [](const Child& c) { return c.key; });
  if (!kept && hasKeyedChildren) {
    // Children from before without an entry had no keys.
    node.rare().childKeys = std::make_unique<ChildKeys>();
    kept = node.rare_->childKeys.get();
  }
  if (old.empty() && !kept && !hasKeyedChildren) {
    // The first children of a view (most views of a new tree): there is nothing to match them with.
    if (!children.empty()) touch(node);
    for (auto& child : children) {
      auto fresh = std::make_shared<Node>();
      fresh->kind_ = kindOf(*child.spec);
      fresh->parent_ = &node;
      fresh->graph_ = this;
      fresh->depth_ = childDepth(node);
      fresh->isOutOfSight_ = isOutOfSightWhenNew(node);
      node.children_.push_back(std::move(fresh));
      evaluate(*node.children_.back(), child.spec, environment, true);
    }
    return;
  }
  ChildKeys noKeys;
  ChildKeys& keys = kept ? *kept : noKeys;
  const bool hadDistinctKeys = keys.areDistinct;
  auto& keyIndex = keys.index;
  auto byKey = [](const std::pair<std::size_t, std::size_t>& entry, std::size_t key) {
    return entry.first < key;
  };
  auto indexed = [&](std::size_t key) -> std::optional<std::size_t> {
    if (!keys.isIndexCurrent) {
      keyIndex.clear();
      for (std::size_t j = 0; j < old.size(); ++j) {
        if (old[j]->hasKey_) keyIndex.emplace_back(old[j]->rare_->key, j);
      }
      std::sort(keyIndex.begin(), keyIndex.end());
      keys.isIndexCurrent = true;
    }
    auto it = std::lower_bound(keyIndex.begin(), keyIndex.end(), key, byKey);
    return it != keyIndex.end() && it->first == key ? std::optional<std::size_t>(it->second) : std::nullopt;
  };
  std::unordered_map<std::size_t, std::size_t> oldByKey;
  bool isKeyTableMade = false;
  auto oldWithKey = [&](std::size_t key) -> std::optional<std::size_t> {
    if (hadDistinctKeys) return indexed(key);
    if (!isKeyTableMade) {
      isKeyTableMade = true;
      oldByKey.reserve(old.size());
      for (std::size_t j = 0; j < old.size(); ++j) {
        if (old[j]->hasKey_) oldByKey.emplace(old[j]->rare_->key, j);
      }
    }
    auto it = oldByKey.find(key);
    return it == oldByKey.end() ? std::nullopt : std::optional<std::size_t>(it->second);
  };
  // Whether the new keys are distinct, worked out from the keyed children not kept in place (each of
  // which may repeat the key of a child kept in place, or of another one not kept in place); whether the
  // index can follow entry by entry (no child moved).
  bool hasDistinctKeys = hadDistinctKeys;
  bool isIndexFollowable = hadDistinctKeys;
  // Many children out of place (a list reordered) are counted at the end instead.
  constexpr std::size_t kDisplacedKeysFollowed = 64;
  bool areKeysCountedAtEnd = !hadDistinctKeys;
  std::vector<std::size_t> displacedKeys;
  std::vector<std::pair<std::shared_ptr<Node>, bool>> matched;  // node, isNew
  matched.reserve(children.size());
  for (std::size_t i = 0; i < children.size(); ++i) {
    const auto& child = children[i];
    std::optional<std::size_t> candidate;
    const bool isInPlace = i < old.size() && old[i]->key() == child.key;
    if (!child.key) {
      if (isInPlace) candidate = i;
    } else if (hadDistinctKeys && isInPlace) {
      candidate = i;
    } else {
      candidate = oldWithKey(*child.key);
    }
    std::shared_ptr<Node> found;
    if (candidate) {
      const std::size_t j = *candidate;
      if (!isReused[j] && (old[j]->spec_ == child.spec || hasSameIdentity(*old[j]->spec_, *child.spec))) {
        found = old[j];
        isReused[j] = true;
      }
    }
    if (child.key && hadDistinctKeys && !(found && *candidate == i)) {
      if (found) isIndexFollowable = false;  // moved
      if (displacedKeys.size() == kDisplacedKeysFollowed) areKeysCountedAtEnd = true;
      if (hasDistinctKeys && !areKeysCountedAtEnd) {
        const auto owner = indexed(*child.key);
        if (owner && *owner != i && *owner < children.size() && children[*owner].key == child.key) {
          hasDistinctKeys = false;
        } else if (std::find(displacedKeys.begin(), displacedKeys.end(), *child.key) != displacedKeys.end()) {
          hasDistinctKeys = false;
        } else {
          displacedKeys.push_back(*child.key);
        }
      }
    }
    if (found) {
      matched.emplace_back(found, false);
    } else {
      auto fresh = std::make_shared<Node>();
      fresh->kind_ = kindOf(*child.spec);
      fresh->parent_ = &node;
      fresh->graph_ = this;
      fresh->hasKey_ = child.key.has_value();
      if (child.key) fresh->rare().key = *child.key;
      fresh->depth_ = childDepth(node);
      fresh->isOutOfSight_ = isOutOfSightWhenNew(node);
      matched.emplace_back(fresh, true);
    }
  }
  if (areKeysCountedAtEnd) {
    std::unordered_set<std::size_t> keys;
    keys.reserve(children.size());
    hasDistinctKeys = std::all_of(children.begin(), children.end(), [&keys](const Child& child) {
      return !child.key || keys.insert(*child.key).second;
    });
  }
  keys.areDistinct = hasDistinctKeys;
  if (hasDistinctKeys && isIndexFollowable && keys.isIndexCurrent) {
    // Children kept in place keep their entries; those that left give theirs up, new ones add theirs.
    for (std::size_t j = 0; j < old.size(); ++j) {
      if (isReused[j] || !old[j]->hasKey_) continue;
      const std::size_t key = old[j]->rare_->key;
      auto it = std::lower_bound(keyIndex.begin(), keyIndex.end(), key, byKey);
      if (it != keyIndex.end() && it->first == key && it->second == j) keyIndex.erase(it);
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
      if (!matched[i].second || !children[i].key) continue;
      const std::pair<std::size_t, std::size_t> entry{*children[i].key, i};
      keyIndex.insert(std::lower_bound(keyIndex.begin(), keyIndex.end(), entry), entry);
    }
  } else {
    keys.isIndexCurrent = false;
  }
  if (!hasKeyedChildren && kept) node.rare_->childKeys.reset();
  // Views that left go first, so their disappear handlers run before the newcomers' appear handlers.
  bool isRearranged = matched.size() != old.size();
  for (std::size_t j = 0; j < old.size(); ++j) {
    if (!isReused[j]) {
      motion_.removed.push_back({old[j], node.weak_from_this()});
      remove(*old[j]);
      isRearranged = true;
    }
  }
  for (std::size_t i = 0; i < matched.size() && !isRearranged; ++i) {
    isRearranged = matched[i].first != old[i];
  }
  // Children that left or moved change the view's layout though none of them was evaluated anew.
  if (isRearranged) touch(node);
  for (std::size_t i = 0; i < matched.size(); ++i) {
    node.children_.push_back(std::move(matched[i].first));
    evaluate(*node.children_.back(), children[i].spec, environment, matched[i].second);
  }
}

void ViewGraph::beginRevision() { revision_ = ++lastRevision; }

void ViewGraph::touch(Node& node) {
  // Ancestors of a node with the current revision have it too, so the walk stops at the first one.
  // What was worked out for a subtree at its revision no longer holds.
  for (Node* current = &node; current && current->revision_ != revision_; current = current->parent_) {
    current->revision_ = revision_;
    current->areHandlersTold_ = false;
    current->isPlatformViewsKnown_ = false;
  }
}

void ViewGraph::appear(Node& node) {
  if (node.isOutOfSight_) return;
  if (!node.hasAppeared_) {
    node.hasAppeared_ = true;
    if (auto* modifier = node.modifier()) modifier->appeared(node, *this);
  }
  for (auto& child : node.children_) appear(*child);
}

void ViewGraph::disappear(Node& node) {
  for (auto& child : node.children_) disappear(*child);
  if (node.hasAppeared_) {
    node.hasAppeared_ = false;
    if (auto* modifier = node.modifier()) modifier->disappeared(node, *this);
  }
}

void ViewGraph::remove(Node& node) {
  disappear(node);
  std::vector<Node*> stack{&node};
  while (!stack.empty()) {
    Node* current = stack.back();
    stack.pop_back();
    for (auto& child : current->children_) stack.push_back(child.get());
    // A removed view keeps its subtree (an inspector may still hold it) but no longer knows the tree it
    // left, whose nodes may go away before it does.
    if (current == &node) current->parent_ = nullptr;
    current->graph_ = nullptr;
    current->isDirty_ = false;
    if (current->rare_) current->rare_->childKeys.reset();
    // State and subscriptions go with the view.
    current->slots_.reset();
  }
}

void ViewGraph::collectPreferenceHandlers(Node& node, std::vector<Node*>& handlers) {
  // A subtree's preference values depend on the subtree alone: while it keeps the revision at which its
  // handlers were given them, they have nothing new to be told, and it is not walked.
  if (node.areHandlersTold_) return;
  if (node.modifierAs<PreferenceChangeModifier>()) handlers.push_back(&node);
  for (auto& child : node.children_) collectPreferenceHandlers(*child, handlers);
  node.areHandlersTold_ = true;
}

std::optional<std::any> ViewGraph::preferenceValue(Node& node, const PreferenceKeyOps& key) {
  if (node.children_.size() <= 1) {
    // A view with at most one child only passes its child's value on (through its modifier): a memo here
    // would keep a copy of what the nearest view below with several children keeps already, and most views
    // of a large tree are such links. Walking down to that view costs a step per view.
    std::optional<std::any> value;
    if (!node.children_.empty()) {
      if (auto childValue = preferenceValue(*node.children_.front(), key)) {
        value = key.defaultValue();
        key.reduce(*value, *childValue);
      }
    }
    if (auto* modifier = node.modifier()) modifier->preference(key, value);
    return value;
  }
  // A subtree's value depends on the subtree alone, so it is worked out again only once it changed.
  auto& memos = node.rare().preferenceMemos;
  auto memo = std::find_if(memos.begin(), memos.end(),
                           [&key](const Node::PreferenceMemo& m) { return m.key == key.key; });
  if (memo != memos.end() && memo->revision == node.revision_) return memo->value;
  std::optional<std::any> value;
  for (const auto& child : node.children_) {
    auto childValue = preferenceValue(*child, key);
    if (!childValue) continue;
    if (!value) value = key.defaultValue();
    key.reduce(*value, *childValue);
  }
  if (auto* modifier = node.modifier()) modifier->preference(key, value);
  // The children's values may have added memos of their own, but never to this node: `memo` still holds.
  if (memo == memos.end()) {
    memos.push_back(Node::PreferenceMemo{key.key, node.revision_, value});
  } else {
    memo->revision = node.revision_;
    memo->value = value;
  }
  return value;
}

bool ViewGraph::applyPreferences() {
  std::vector<Node*> handlers;
  collectPreferenceHandlers(*root_, handlers);
  bool didCall = false;
  for (Node* node : handlers) {
    const auto* modifier = node->modifierAs<PreferenceChangeModifier>();
    if (node->children_.empty()) continue;
    auto value = preferenceValue(*node->children_.front(), modifier->key);
    std::any current = value ? *value : modifier->key.defaultValue();
    auto& delivered = node->modifierState();
    if (delivered.has_value() && modifier->key.isEqual(delivered, current)) continue;
    delivered = current;
    modifier->action(current);
    didCall = true;
  }
  return didCall;
}

bool isWrappedBy(const Node& child, const Node& parent) {
  if (parent.kind() == Node::Kind::composite) return true;
  return parent.kind() == Node::Kind::modified && !parent.children().empty() &&
         parent.children().front().get() == &child;
}

}  // namespace ui::detail
