// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The scene-graph node: identity, transform, colour, z-order, children, actions and per-frame
// components. Depends on math.h and the action contract. A node draws nothing itself (sprites
// and widgets do) and knows no services until it is put on stage.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "action_base.h"
#include "geometry.h"

namespace eng {

class Engine;
class Node;
class Renderer;
struct SceneOrigin;  // scene_file.h

using NodePtr = std::shared_ptr<Node>;

// What a node on stage reports to: the engine steps the nodes that have actions or components.
class Stage {
public:
    virtual void activate(Node& node) = 0;

protected:
    ~Stage() = default;
};

// Something stepped with the frame while its node is on stage (a timeline player, a physics
// body). The node owns its components.
class Component {
public:
    virtual ~Component() = default;
    // Called once per frame with the frame's elapsed time in seconds.
    virtual void update(Node& owner, double dt) = 0;
};

// One entry of the draw (or hit) order: a node with its world transform and displayed colour.
struct DrawItem {
    Node* node = nullptr;
    Affine world;   // node space -> design (world) space
    Color4B color;  // cascaded tint and opacity
    float globalZ = 0;
};

class Node : public std::enable_shared_from_this<Node> {
public:
    static NodePtr create() { return std::make_shared<Node>(); }
    Node() = default;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    virtual ~Node();

    // --- identity
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    // --- transform (design units, degrees clockwise)
    Vec2 position() const { return position_; }
    void setPosition(Vec2 p) { position_ = p; }
    void setPosition(float x, float y) { position_ = {x, y}; }
    // Normalised anchor: (0, 0) bottom left of the content, (1, 1) top right.
    Vec2 anchorPoint() const { return anchor_; }
    void setAnchorPoint(Vec2 a) { anchor_ = a; }
    Size contentSize() const { return size_; }
    virtual void setContentSize(Size s) { size_ = s; }
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScale(float sx, float sy) {
        scaleX_ = sx;
        scaleY_ = sy;
    }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }
    float rotation() const { return rotation_; }
    void setRotation(float degrees) { rotation_ = degrees; }
    // The scale the node rests at when shown (its scene file's; 1 when made in code or made at 0
    // to grow in): what reachable() compares the scale with.
    Vec2 restingScale() const { return restingScale_; }
    void setRestingScale(Vec2 s) { restingScale_ = s; }

    // --- appearance
    bool isVisible() const { return visible_; }
    void setVisible(bool v) { visible_ = v; }
    // Own opacity 0-255; what is drawn is multiplied by every ancestor's opacity.
    uint8_t opacity() const { return opacity_; }
    void setOpacity(uint8_t o) { opacity_ = o; }
    // Own tint; cascades like opacity (white = untinted).
    Color3B color() const { return color_; }
    void setColor(Color3B c) { color_ = c; }
    // Tint and opacity as drawn, with every ancestor's applied.
    Color4B displayedColor() const;
    // The one rule of every touch test: a finger reaches the node only while it and every
    // ancestor are visible and none is scaled under half of its resting scale.
    bool reachable() const;
    // Reachable, and its bounding box holds the design (world) point.
    bool hitAt(Vec2 world) const;

    // --- z-order
    // Among siblings: lower draws first; ties keep the order in which they were added.
    int localZOrder() const { return localZ_; }
    void setLocalZOrder(int z);
    // Across the whole scene: lower global z draws first; within one global z, tree order.
    // A node left at 0 takes its parent's, so raising a panel raises everything in it.
    float globalZOrder() const { return globalZ_; }
    void setGlobalZOrder(float z) { globalZ_ = z; }
    // The global z this node draws at: its own, else the nearest ancestor's that is set.
    float displayedGlobalZ() const;

    // --- tree (a parent owns its children)
    void addChild(NodePtr child, int localZ = 0);
    void addChild(NodePtr child, int localZ, std::string name);
    // Removes and stops the child; it is released when nothing else holds it.
    void removeChild(Node* child);
    void removeAllChildren();
    void removeFromParent();
    Node* parent() const { return parent_; }
    // Children in draw order (local z, then order of arrival).
    const std::vector<NodePtr>& children() const { return children_; }
    // The first direct child with this name, or nullptr.
    Node* getChildByName(std::string_view name) const;
    // Follows a chain of first-child-by-name look-ups ("CentrBone/FaceBone/cap"); nullptr if a
    // link is missing.
    Node* findByPath(std::string_view path) const;
    template <class T>
    T* getChildAs(std::string_view name) const {
        return dynamic_cast<T*>(getChildByName(name));
    }

    // --- scene-file origin (scene_file.h): set on loaded nodes, null on nodes made in code
    const std::shared_ptr<const SceneOrigin>& sceneOrigin() const { return origin_; }
    void setSceneOrigin(std::shared_ptr<const SceneOrigin> o) { origin_ = std::move(o); }

    // --- geometry
    Affine nodeToParentTransform() const;
    Affine nodeToWorldTransform() const;
    Affine worldToNodeTransform() const { return nodeToWorldTransform().inverse(); }
    Vec2 convertToNodeSpace(Vec2 world) const { return worldToNodeTransform().apply(world); }
    Vec2 convertToWorldSpace(Vec2 local) const { return nodeToWorldTransform().apply(local); }
    // The content rectangle transformed into the parent's space (axis-aligned bounds).
    Rect boundingBox() const;

    // --- actions (stepped while the node is on stage)
    void runAction(ActionPtr action);
    // Stops every action of this node; their pending callbacks never run.
    void stopAllActions();
    // The same for this node and everything below it (a subtree leaving for good).
    void stopAllActionsInTree();
    void stopAction(const Action* action);
    void stopActionByTag(int tag);
    size_t numberOfRunningActions() const { return actions_.size(); }

    // --- per-frame components (the node owns them)
    void addComponent(std::shared_ptr<Component> c);
    void removeComponent(const Component* c);
    template <class T>
    T* component() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }

    // --- lifecycle (engine callbacks; overrides call the base)
    bool isRunning() const { return running_; }
    // The engine this node is on stage in; nullptr while off stage.
    Engine* engine() const { return engine_; }
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();

    // --- drawing
    // Draws this node's own content (not its children) with the given world transform and
    // displayed colour. Plain nodes draw nothing.
    virtual void draw(Renderer& renderer, const DrawItem& item);
    // Appends this subtree in draw order. With visibleOnly, hidden subtrees are skipped (drawing);
    // without, every node is listed (touch priority).
    void collect(std::vector<DrawItem>& out, const Affine& parentWorld, Color4B parentColor,
                 bool visibleOnly, float parentGlobalZ = 0);

    // --- engine use
    // Puts this root (a scene) on stage: onEnter runs through the whole tree.
    void enterStage(Engine& engine) { enterTree(engine, false); }
    // Steps actions and components by dt; returns false once there is nothing left to step.
    bool stepFrame(double dt);
    bool needsFrames() const { return !actions_.empty() || !components_.empty(); }
    bool& registeredWithEngine() { return registered_; }

private:
    void insertSorted(NodePtr child);
    void enterTree(Engine& engine, bool transitionFinished);
    void requestFrames();

    std::string name_;
    int tag_ = -1;
    Vec2 position_;
    Vec2 anchor_;
    Size size_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    Vec2 restingScale_{1, 1};
    bool visible_ = true;
    uint8_t opacity_ = 255;
    Color3B color_ = kWhite3;
    int localZ_ = 0;
    uint64_t arrival_ = 0;   // order among siblings of equal z
    uint64_t arrivals_ = 0;  // children added (or re-ordered) so far
    float globalZ_ = 0;
    std::shared_ptr<const SceneOrigin> origin_;

    Node* parent_ = nullptr;
    std::vector<NodePtr> children_;
    std::vector<ActionPtr> actions_;
    std::vector<std::shared_ptr<Component>> components_;

    Engine* engine_ = nullptr;
    bool running_ = false;
    bool transitionFinished_ = false;
    bool registered_ = false;
};

}  // namespace eng
