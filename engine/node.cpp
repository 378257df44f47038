// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "node.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine.h"

namespace eng {

Node::~Node() {
    for (auto& c : children_) {
        // Children held elsewhere outlive this node, so their back pointer is cleared before it
        // can dangle.
        c->parent_ = nullptr;
        if (c.use_count() > 1)
            c->stopAllActionsInTree();  // a child kept alive elsewhere goes quiet
    }
}

Color4B Node::displayedColor() const {
    Color4B c{color_.r, color_.g, color_.b, opacity_};
    // Each step truncates to a whole number: opacity 128 under a parent at 128 gives 128 * 128 /
    // 255 = 64.
    for (const Node* p = parent_; p; p = p->parent_) {
        c.r = static_cast<uint8_t>(c.r * p->color_.r / 255);
        c.g = static_cast<uint8_t>(c.g * p->color_.g / 255);
        c.b = static_cast<uint8_t>(c.b * p->color_.b / 255);
        c.a = static_cast<uint8_t>(c.a * p->opacity_ / 255);
    }
    return c;
}

bool Node::reachable() const {
    // A node shrunk to a speck (0.01 is how scenes hide buttons) or still growing in from 0 is
    // as good as hidden to a child, though its box may still cover the point.
    auto shown = [](float scale, float resting) {
        // With a resting scale of 0.8 the limit is 0.4. Absolute values let mirrored nodes
        // (negative scale) count as shown, and the small margin absorbs rounding exactly at half.
        return std::abs(scale) >= 0.5f * std::abs(resting) - 1e-6f;
    };
    for (const Node* n = this; n; n = n->parent_) {
        if (!n->visible_) return false;
        if (!shown(n->scaleX_, n->restingScale_.x) || !shown(n->scaleY_, n->restingScale_.y))
            return false;
    }
    return true;
}

bool Node::hitAt(Vec2 world) const {
    if (!reachable()) return false;
    // boundingBox() is in the parent's space, so the point is taken there too; a root has no
    // parent and uses the world point as it is.
    const Vec2 p = parent_ ? parent_->convertToNodeSpace(world) : world;
    return boundingBox().contains(p);
}

void Node::setLocalZOrder(int z) {
    localZ_ = z;
    // Without a parent the value is only stored, and a later addChild() overwrites it with its own
    // argument.
    if (!parent_) return;
    Node* p = parent_;
    arrival_ = ++p->arrivals_;  // behind its new equals
    auto it = std::find_if(p->children_.begin(), p->children_.end(),
                           [this](const NodePtr& c) { return c.get() == this; });
    assert(it != p->children_.end());
    // This copy keeps the node alive between leaving the list and being inserted again.
    NodePtr self = *it;
    p->children_.erase(it);
    p->insertSorted(std::move(self));
}

void Node::insertSorted(NodePtr child) {
    // The search relies on children_ being sorted by local z, then arrival, so both must be set
    // before the call. Into z values 0, 0, 5 a new 0 goes in third place, before the 5.
    auto it = std::upper_bound(children_.begin(), children_.end(), child,
                               [](const NodePtr& a, const NodePtr& b) {
                                   if (a->localZ_ != b->localZ_) return a->localZ_ < b->localZ_;
                                   return a->arrival_ < b->arrival_;
                               });
    children_.insert(it, std::move(child));
}

void Node::addChild(NodePtr child, int localZ) {
    assert(child && "addChild with no node");
    assert(!child->parent_ && "node already has a parent");
    assert(child.get() != this);
    child->localZ_ = localZ;
    child->arrival_ = ++arrivals_;
    child->parent_ = this;
    Node* raw = child.get();
    insertSorted(std::move(child));
    // Entering comes last, when the child is already linked and listed, so its callbacks can use
    // parent(). Under a parent whose transition is over, the child hears that at once as well.
    if (running_ && engine_) raw->enterTree(*engine_, transitionFinished_);
}

void Node::addChild(NodePtr child, int localZ, std::string name) {
    // Named first, because the call below may already run the child's onEnter().
    child->setName(std::move(name));
    addChild(std::move(child), localZ);
}

void Node::enterTree(Engine& engine, bool transitionFinished) {
    // Set before onEnter(), which registers with this engine and hands it down to the children.
    engine_ = &engine;
    onEnter();
    if (transitionFinished) onEnterTransitionDidFinish();
}

void Node::removeChild(Node* child) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [child](const NodePtr& c) { return c.get() == child; });
    if (it == children_.end()) return;
    NodePtr keep = *it;  // alive until the exit callbacks are done
    // The child leaves the list before its exit callbacks run but keeps parent_ until they are
    // done, so they can still reach the parent.
    children_.erase(it);
    if (keep->running_) {
        keep->onExitTransitionDidStart();
        keep->onExit();
    }
    keep->stopAllActionsInTree();
    keep->parent_ = nullptr;
}

void Node::removeAllChildren() {
    while (!children_.empty()) removeChild(children_.back().get());
}

void Node::removeFromParent() {
    if (parent_) parent_->removeChild(this);
}

Node* Node::getChildByName(std::string_view name) const {
    for (const auto& c : children_)
        if (c->name_ == name) return c.get();
    return nullptr;
}

// An empty path gives this node itself, and a trailing slash is ignored. Only the first child of
// each name is followed: if it lacks the next link the result is nullptr, even when a later
// sibling of the same name has it.
Node* Node::findByPath(std::string_view path) const {
    const Node* cur = this;
    while (cur && !path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view link = path.substr(0, slash);
        cur = cur->getChildByName(link);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Node*>(cur);
}

Affine Node::nodeToParentTransform() const {
    const Vec2 anchorPx{anchor_.x * size_.width, anchor_.y * size_.height};
    // The rightmost step applies first: anchor to the origin, then scale, rotate and move. For a
    // 100 x 50 node anchored at its centre and placed at (200, 100), the content point (50, 25)
    // lands on (200, 100).
    return Affine::translation(position_.x, position_.y) * Affine::rotation(rotation_) *
           Affine::scaling(scaleX_, scaleY_) * Affine::translation(-anchorPx.x, -anchorPx.y);
}

Affine Node::nodeToWorldTransform() const {
    Affine t = nodeToParentTransform();
    for (const Node* p = parent_; p; p = p->parent_) t = p->nodeToParentTransform() * t;
    return t;
}

Rect Node::boundingBox() const {
    return nodeToParentTransform().apply(Rect{{0, 0}, size_});
}

void Node::runAction(ActionPtr action) {
    assert(action);
    actions_.push_back(std::move(action));
    requestFrames();
}

void Node::stopAllActions() {
    // The list is emptied before any cancel(), so whatever a cancel does to this node's actions
    // cannot disturb the loop.
    auto stopped = std::move(actions_);
    actions_.clear();
    for (auto& a : stopped) a->cancel();
}

void Node::stopAllActionsInTree() {
    stopAllActions();
    for (auto& c : children_) c->stopAllActionsInTree();
}

void Node::stopAction(const Action* action) {
    auto it = std::find_if(actions_.begin(), actions_.end(),
                           [action](const ActionPtr& a) { return a.get() == action; });
    if (it == actions_.end()) return;
    // The list may hold the last reference, and cancel() still needs the action after the erase.
    ActionPtr keep = *it;
    actions_.erase(it);
    keep->cancel();
}

void Node::stopActionByTag(int tag) {
    auto it = std::find_if(actions_.begin(), actions_.end(),
                           [tag](const ActionPtr& a) { return a->tag() == tag; });
    // Stops only the first action with this tag; others with the same tag go on.
    if (it != actions_.end()) stopAction(it->get());
}

void Node::addComponent(std::shared_ptr<Component> c) {
    assert(c);
    components_.push_back(std::move(c));
    requestFrames();
}

void Node::removeComponent(const Component* c) {
    std::erase_if(components_, [c](const auto& p) { return p.get() == c; });
}

void Node::requestFrames() {
    // Off stage nothing happens here; onEnter() registers a node that gathered actions or
    // components beforehand. registered_ prevents a second registration.
    if (running_ && engine_ && !registered_) static_cast<Stage*>(engine_)->activate(*this);
}

bool Node::stepFrame(double dt) {
    // Work on a snapshot: callbacks may run or stop actions (of this node or others), or drop
    // the last owner of this node: hold it until the step is done.
    const NodePtr self = weak_from_this().lock();
    const bool wasRunning = running_;
    if (!actions_.empty()) {
        auto running = actions_;
        for (auto& a : running) {
            // An action cancelled earlier in this pass is still in the snapshot, so it is dropped
            // here without being stepped.
            if (a->cancelled() || a->step(*this, dt)) {
                // Looked up afresh, since the callback may already have removed the action or
                // changed the list; an action added during the pass waits for the next step.
                auto it = std::find(actions_.begin(), actions_.end(), a);
                if (it != actions_.end()) actions_.erase(it);
            }
            if (wasRunning && !running_) break;  // a callback took this node off stage
        }
    }
    // Components are skipped when an action has just taken the node off stage.
    if (!components_.empty() && running_ == wasRunning) {
        auto comps = components_;
        for (auto& c : comps) {
            c->update(*this, dt);
            if (wasRunning && !running_) break;
        }
    }
    return needsFrames();
}

void Node::onEnter() {
    running_ = true;
    transitionFinished_ = false;
    if (needsFrames() && engine_ && !registered_) static_cast<Stage*>(engine_)->activate(*this);
    // running_ is already true, so a child added by one of these callbacks enters through
    // addChild(); the copy keeps it from entering twice.
    auto kids = children_;
    for (auto& c : kids) {
        c->engine_ = engine_;
        c->onEnter();
    }
}

void Node::onEnterTransitionDidFinish() {
    transitionFinished_ = true;
    auto kids = children_;
    for (auto& c : kids) c->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    auto kids = children_;
    for (auto& c : kids) c->onExitTransitionDidStart();
}

void Node::onExit() {
    running_ = false;
    transitionFinished_ = false;
    auto kids = children_;
    for (auto& c : kids) c->onExit();
    // Cleared last, so overrides that need engine() must use it before calling this base method.
    engine_ = nullptr;
}

void Node::draw(Renderer&, const DrawItem&) {}

float Node::displayedGlobalZ() const {
    // Zero means not set, so a node cannot ask for global z 0 under an ancestor that has another
    // value.
    for (const Node* n = this; n; n = n->parent_)
        if (n->globalZ_ != 0) return n->globalZ_;
    return 0;
}

void Node::collect(std::vector<DrawItem>& out, const Affine& parentWorld, Color4B parentColor,
                   bool visibleOnly, float parentGlobalZ) {
    if (visibleOnly && !visible_) return;
    DrawItem self;
    self.node = this;
    self.world = parentWorld * nodeToParentTransform();
    self.color = {static_cast<uint8_t>(color_.r * parentColor.r / 255),
                  static_cast<uint8_t>(color_.g * parentColor.g / 255),
                  static_cast<uint8_t>(color_.b * parentColor.b / 255),
                  static_cast<uint8_t>(opacity_ * parentColor.a / 255)};
    // Global z is only recorded here; the list itself stays in tree order.
    self.globalZ = globalZ_ != 0 ? globalZ_ : parentGlobalZ;
    size_t i = 0;
    // Children with negative local z come before their parent, the rest after it: z values -1, 0,
    // 2 give -1, this node, 0, 2. This relies on children_ being sorted, as one index runs through
    // both loops.
    for (; i < children_.size() && children_[i]->localZ_ < 0; ++i)
        children_[i]->collect(out, self.world, self.color, visibleOnly, self.globalZ);
    out.push_back(self);
    for (; i < children_.size(); ++i)
        children_[i]->collect(out, self.world, self.color, visibleOnly, self.globalZ);
}

}  // namespace eng
