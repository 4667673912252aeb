// The view graph: evaluates a view into a retained tree of nodes and keeps it up to date. Environment
// values flow down, preferences flow up, state lives in the nodes by structural identity.
#pragma once

#include <any>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "platform/ui/dynamic_property.h"
#include "platform/ui/environment.h"
#include "platform/ui/same_type.h"
#include "platform/ui/view.h"
#include "platform/ui/view_spec.h"

namespace ui {
class LayoutPass;
class HostingView;
}  // namespace ui

namespace ui::detail {

class Node;

// The children of a node, in order. Most nodes have exactly one (a view with a body, a modifier): it is
// kept in place, and storage of its own is made only for more. Emptied, the list keeps that storage.
class NodeChildren {
 public:
  using value_type = std::shared_ptr<Node>;
  using iterator = value_type*;
  using const_iterator = const value_type*;

  NodeChildren() noexcept {}  // NOLINT: the union's member is made by the first push_back
  NodeChildren(NodeChildren&& other) noexcept { take(other); }
  NodeChildren& operator=(NodeChildren&& other) noexcept;
  NodeChildren(const NodeChildren&) = delete;
  NodeChildren& operator=(const NodeChildren&) = delete;
  ~NodeChildren() { release(); }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  value_type* data() { return isInPlace() ? &one_ : many_; }
  const value_type* data() const { return isInPlace() ? &one_ : many_; }
  iterator begin() { return data(); }
  iterator end() { return data() + size_; }
  const_iterator begin() const { return data(); }
  const_iterator end() const { return data() + size_; }
  const value_type& operator[](std::size_t i) const { return data()[i]; }
  value_type& operator[](std::size_t i) { return data()[i]; }
  const value_type& front() const { return data()[0]; }
  const value_type& back() const { return data()[size_ - 1]; }
  value_type& back() { return data()[size_ - 1]; }

  void clear() noexcept;
  void reserve(std::size_t capacity);
  void push_back(value_type child);

 private:
  bool isInPlace() const { return capacity_ == 1; }
  // Moves the other list's children here (this list holds none and no storage), leaving it empty.
  void take(NodeChildren& other) noexcept;
  // Clears the list and gives back its storage.
  void release() noexcept;

  union {
    value_type one_;    // while the capacity is one
    value_type* many_;  // otherwise
  };
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = 1;
};

// One evaluated view. Built-in views and modifiers are nodes too, so the tree keeps the order in which
// modifiers were applied (layout and drawing read it that way).
class Node : public std::enable_shared_from_this<Node> {
 public:
  enum class Kind : std::uint8_t { primitive, composite, modified };

  Kind kind() const { return kind_; }
  const SpecPointer& spec() const { return spec_; }
  Node* parent() const { return parent_; }
  const NodeChildren& children() const { return children_; }
  // What this view sees; for a modified view, the environment before its modifier applies.
  const EnvironmentValues& environment() const { return environment_; }
  std::string typeName() const { return spec_->typeName(); }
  std::size_t depth() const { return depth_; }
  bool isAttached() const { return graph_ != nullptr; }
  bool hasAppeared() const { return hasAppeared_; }
  // Whether the view is out of sight in a list that builds its rows lazily: a row the list has not shown
  // yet, or has scrolled away, and everything inside it. Such views do not appear (their appear handlers
  // and tasks wait) until the layout finds their row in sight.
  bool isOutOfSight() const { return isOutOfSight_; }
  // How many times this view's body ran (views with a body only).
  std::uint64_t evaluationCount() const { return evaluationCount_; }
  // Changes whenever what this view or a view below it shows may have changed (never repeats, across
  // graphs): a built-in view evaluated again, a modifier replaced by one with another effect, a child that
  // came, left or moved. What is worked out from a subtree alone (its sizes, its preferences) holds while
  // the revision stays.
  std::uint64_t revision() const { return revision_; }

  template <class P>
  const P* primitiveAs() const {
    return kind_ == Kind::primitive ? exactly<P>(spec_.get()) : nullptr;
  }
  const Modifier* modifier() const;
  // The key its parent gave it among its children, if any.
  std::optional<std::size_t> key() const {
    return hasKey_ ? std::optional<std::size_t>(rare_->key) : std::nullopt;
  }
  template <class M>
  const M* modifierAs() const {
    return exactly<M>(modifier());
  }
  // The view value of a view with a body (the node's own copy), null for other nodes.
  const View* instance() const { return instance_.get(); }

  // Storage that a modifier keeps at this node across evaluations (previous values, running tasks); made
  // when first asked for, as few modifiers keep any.
  std::any& modifierState() { return rare().modifierState; }

  // What the layout pass that lays this view out keeps for it (the sizes it measured, where it placed
  // it), defined by the pass; it goes with the node, so nothing kept outlives the view it describes.
  struct LayoutRecord;
  struct LayoutRecordDeleter {
    void operator()(LayoutRecord* record) const;
  };

 private:
  friend class ViewGraph;
  friend class ui::LayoutPass;
  friend class ui::HostingView;
  // Layout and hosting ask every node what it is many times over: a final class is recognised by its
  // type alone, which costs less than a cast through the hierarchy.
  template <class T, class Base>
  static const T* exactly(const Base* base) {
    if constexpr (std::is_final_v<T>) {
      return base && isSameType(typeid(*base), typeid(T)) ? static_cast<const T*>(base) : nullptr;
    } else {
      return dynamic_cast<const T*>(base);
    }
  }

  // A large tree has a great many nodes: the flags sit together, and what only some nodes need is held
  // apart, made when needed.
  Kind kind_ = Kind::primitive;
  bool isDirty_ : 1 = false;
  bool hasAppeared_ : 1 = false;
  // Whether a view of this subtree is shown by a platform view, at the revision it was worked out for.
  mutable bool hasPlatformViews_ : 1 = false;
  // Whether hasPlatformViews_ was worked out at the node's current revision.
  mutable bool isPlatformViewsKnown_ : 1 = false;
  bool hasKey_ : 1 = false;
  bool isOutOfSight_ : 1 = false;
  // Whether the preference handlers of this subtree were given its values at the node's current revision.
  bool areHandlersTold_ : 1 = false;
  // Counted up to the most 16 bits hold, far deeper than a tree can be evaluated (each level is a few
  // frames of the stack); depth only orders the views to evaluate again, outer ones first.
  std::uint16_t depth_ = 0;
  std::uint32_t evaluationCount_ = 0;
  SpecPointer spec_;
  Node* parent_ = nullptr;
  class ViewGraph* graph_ = nullptr;
  NodeChildren children_;
  EnvironmentValues environment_;
  std::shared_ptr<View> instance_;
  PropertyContext::SlotsPointer slots_;
  std::uint64_t revision_ = 0;
  // The values of preference keys this subtree produced, at the revision they were worked out for (kept
  // only by views with several children).
  struct PreferenceMemo {
    std::type_index key;
    std::uint64_t revision;
    std::optional<std::any> value;
  };
  // What reconcile keeps about the keys of a view's children from one evaluation to the next: whether no
  // two are the same, and while they are not, the keyed children's keys with their positions, ordered by
  // key (not current once children moved, `isIndexCurrent`). Kept only while the children have keys.
  struct ChildKeys {
    bool areDistinct = true;
    bool isIndexCurrent = true;
    std::vector<std::pair<std::size_t, std::size_t>> index;
  };
  // What few nodes need, held apart and made by the first that asks: the key its parent gave it, the
  // state its modifier keeps, the memos of its preference values, what reconcile keeps of its children's
  // keys.
  struct Rare {
    std::size_t key = 0;
    std::any modifierState;
    std::vector<PreferenceMemo> preferenceMemos;
    std::unique_ptr<ChildKeys> childKeys;
  };
  Rare& rare() {
    if (!rare_) rare_ = std::make_unique<Rare>();
    return *rare_;
  }
  std::unique_ptr<Rare> rare_;
  // Written by layout and hosting, which read the tree as constant.
  mutable std::unique_ptr<LayoutRecord, LayoutRecordDeleter> layoutRecord_;
};

// Whether `child` is the view `parent` wraps (the modified content, or a body), so that the parent's
// modifiers apply to it.
bool isWrappedBy(const Node& child, const Node& parent);

// What an update changed that is to be shown moving rather than at once (see withAnimation and the
// animation modifier); the host reads it while the update lays the views out and shows them.
struct UpdateMotion {
  // The animation of the transactions that invalidated views for this update, if one had one.
  std::optional<Animation> transaction;
  // Views with an animation modifier whose watched value changed: changes inside them move with its
  // animation (or, without one, are not animated at all), whatever the transaction's.
  struct Scope {
    std::weak_ptr<const Node> node;
    std::optional<Animation> animation;
  };
  std::vector<Scope> scopes;
  // Modifiers with a value that can move (opacity, scale) replaced by another, with the one replaced.
  struct Replaced {
    std::weak_ptr<const Node> node;
    SpecPointer previous;
  };
  std::vector<Replaced> replacedModifiers;
  // Views that left the tree, each with the view it left, held until the host has seen the update.
  struct Removed {
    std::shared_ptr<const Node> node;
    std::weak_ptr<const Node> parent;
  };
  std::vector<Removed> removed;

  bool isAnimated() const { return transaction || !scopes.empty(); }
};

// Owns the tree of one hosted view. Main thread only; re-evaluation requested from other threads is
// posted to the main queue.
class ViewGraph final : public UpdateContext {
 public:
  // Bounds the evaluate / run handlers / apply preferences cycle of one update, so handlers that keep
  // writing different state cannot hang the program.
  static constexpr int kMaxPasses = 64;
  // Bounds how often one update lays the views out again for views that read their own geometry, so
  // content that keeps changing its reader's size cannot hang the program either.
  static constexpr int kMaxLayoutPasses = 8;
  // Bounds how many updates in a row may leave the layout to a later one (see scheduled updates below),
  // so a main queue that is never empty still sees its views laid out, and what waits to be laid out stays
  // small: a reply streaming in brings new text with every update, all of which the next layout places.
  static constexpr int kMaxLayoutDeferrals = 2;

  explicit ViewGraph(AnyView root, EnvironmentValues environment = {});
  ~ViewGraph() override;
  ViewGraph(const ViewGraph&) = delete;
  ViewGraph& operator=(const ViewGraph&) = delete;

  const std::shared_ptr<Node>& root() const { return root_; }
  const EnvironmentValues& environment() const { return environment_; }

  // Evaluates everything that was invalidated, runs the handlers that evaluation triggered and applies
  // preferences, repeating until nothing changes (at most kMaxPasses times), then lays the views out and
  // tells the host. Returns the passes made.
  //
  // An update that was posted to the main queue (because a view was invalidated) works the same, except
  // that when its evaluation posted work that is now waiting on the main queue (most often the change
  // signals of observable objects the new views made), it leaves the layout and the host to an update
  // posted after that work: the views that work invalidates are evaluated first, and everything is laid
  // out once.
  int update();
  bool needsUpdate() const;
  bool isUpdating() const { return isUpdating_; }

  // Replaces the environment at the root and re-evaluates the whole tree.
  void setEnvironment(EnvironmentValues environment);
  // Replaces the root view (state is kept where identities match).
  void setRoot(AnyView root);
  // Shows or hides the whole tree: appear and disappear handlers run, state is kept.
  void setVisible(bool isVisible);
  bool isVisible() const { return isVisible_; }

  // A row of a lazy list came into sight or left it, as the layout found: the row and the views inside it
  // appear or disappear (the rows of lists inside it wait for the layout to find them in sight too).
  // Returns whether the row's sight changed.
  bool setInSight(Node& row, bool isInSight);
  // Whether the node's children are the rows of a list that builds them lazily.
  static bool isLazyList(const Node& node);

  // Marks a node for re-evaluation at the next update, posted to the main queue. Thread-safe.
  std::function<void()> invalidator(const std::shared_ptr<Node>& node);

  void enqueue(std::function<void()> work) override { pending_.push_back(std::move(work)); }

  // The animation of the transaction that last invalidated a view (see withAnimation), if it had one.
  const std::optional<Animation>& lastTransactionAnimation() const { return lastTransactionAnimation_; }

  // What the update running now is to animate; cleared once the host was told of the update.
  const UpdateMotion& motion() const { return motion_; }

  // Called after every update (the host refreshes whatever it shows).
  void setDidUpdate(std::function<void()> didUpdate) { didUpdate_ = std::move(didUpdate); }
  // Called once the views of an update have settled (the host lays them out and tells the views that
  // read their geometry what they were given); returns whether that invalidated views, which are then
  // evaluated in the same update. At most kMaxLayoutPasses times per update.
  void setLayout(std::function<bool()> layout) { layout_ = std::move(layout); }

 private:
  void evaluate(Node& node, const SpecPointer& spec, const EnvironmentValues& environment, bool isNew);
  // Notes what a modifier evaluated (anew, or again in place of `replaced`) changes that can be animated
  // (see UpdateMotion).
  void noteMotion(Node& node, const SpecPointer& replaced);
  void reconcile(Node& node, std::span<const Child> children, const EnvironmentValues& environment);
  // The depth of a child of `parent` (see Node::depth_).
  static std::uint16_t childDepth(const Node& parent);
  void remove(Node& node);
  void appear(Node& node);
  void disappear(Node& node);
  void markDirty(const std::shared_ptr<Node>& node);
  void scheduleUpdate();
  int update(bool mayDeferLayout);
  bool applyPreferences();
  void collectPreferenceHandlers(Node& node, std::vector<Node*>& handlers);
  static std::optional<std::any> preferenceValue(Node& node, const PreferenceKeyOps& key);
  // Starts a new revision for the evaluations that follow.
  void beginRevision();
  // Gives `node` and its ancestors the current revision.
  void touch(Node& node);

  std::shared_ptr<Node> root_;
  SpecPointer rootSpec_;
  EnvironmentValues environment_;
  std::vector<std::weak_ptr<Node>> dirty_;
  std::vector<std::function<void()>> pending_;
  std::function<void()> didUpdate_;
  std::function<bool()> layout_;
  std::optional<Animation> lastTransactionAnimation_;
  UpdateMotion motion_;
  std::uint64_t revision_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool isUpdateScheduled_ = false;
  bool isUpdating_ = false;
  bool isLayoutDeferred_ = false;  // an update left the layout to the next one
  int layoutDeferrals_ = 0;        // updates in a row that did
  bool isVisible_ = true;
};

}  // namespace ui::detail
