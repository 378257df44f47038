// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Rigid-body physics for a scene: a world stepped with the frame and bodies attached to nodes.
// Depends on Box2D 2.4, node.h and scene.h. Design units (y up, degrees clockwise) outside,
// metres inside at a fixed 32 design units per metre. No joints, sensors or collision filters.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "geometry.h"
#include "node.h"
#include "scene.h"

class b2Body;

namespace eng {

class PhysicsBody;

// What a body is made of. The default is a light, perfectly bouncy, frictionless wall: density
// 0.1 (per square metre), restitution 1, friction 0. Two touching bodies bounce with the larger
// restitution of the two and rub with the geometric mean of their frictions (Box2D's mixing).
struct PhysicsMaterial {
    float density = 0.1f;
    float restitution = 1.0f;
    float friction = 0.0f;
};

enum class BodyKind {
    Static,   // never moves by itself; follows its node
    Dynamic,  // moved by the simulation; moves its node
};

// Two bodies touching, as the contact hooks hear it; a and b in no particular order. Transient:
// do not keep past the hook.
struct PhysicsContact {
    Node* nodeA = nullptr;
    Node* nodeB = nullptr;
    PhysicsBody* bodyA = nullptr;
    PhysicsBody* bodyB = nullptr;
    // True when the contact is between these two nodes, in either order.
    bool involves(const Node* x, const Node* y) const {
        return (nodeA == x && nodeB == y) || (nodeA == y && nodeB == x);
    }
};

// The simulation of one scene: a component of the scene, stepped by the frame's elapsed time.
class PhysicsWorld final : public Component {
public:
    static constexpr float kUnitsPerMetre = 32;  // design units per Box2D metre
    static constexpr int kVelocityIterations = 8;
    static constexpr int kPositionIterations = 3;

    // Gravity in design units per second squared.
    explicit PhysicsWorld(Vec2 gravity = {0, -980});
    // Destroys every body; the body components left on nodes then do nothing.
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Gravity from now on, design units per second squared.
    void setGravity(Vec2 gravity);
    Vec2 gravity() const;  // design units per second squared
    // Bodies in the world, counting those whose node is off stage (they are paused, not gone).
    size_t bodyCount() const;

    // Contact hooks, run inside the step. Begin runs once when two bodies start to touch; false
    // makes them pass through each other until they part. Pre-solve runs every step they touch;
    // false lets them pass through for that step. Post-solve runs after a step resolved the
    // contact. A hook may remove nodes (their bodies leave after the step) but must not create
    // bodies.
    std::function<bool(const PhysicsContact&)> onContactBegin;
    std::function<bool(const PhysicsContact&)> onContactPreSolve;
    std::function<void(const PhysicsContact&)> onContactPostSolve;

    // Places the bodies from their nodes, steps the simulation by dt seconds, moves the nodes of
    // the dynamic bodies.
    void update(Node& owner, double dt) override;

private:
    friend class PhysicsBody;
    struct Core;
    std::shared_ptr<Core> core_;  // bodies hold it weakly
};

// Gives the scene a physics world (the scene owns it) and returns it. Gravity as above.
PhysicsWorld& addPhysicsWorld(Scene& scene, Vec2 gravity = {0, -980});

// A rigid body attached to a node: the node owns it, and it leaves the world when the node
// releases it. The body's origin is the node's position (its anchor point); a body whose node is
// off stage is paused and takes part again when the node comes back.
class PhysicsBody final : public Component {
    struct Key {};

public:
    // A static hollow box of four walls, size outside to outside of the wall centres, walls
    // borderWidth thick (at least 1), centred on the node's position plus offset.
    static PhysicsBody& edgeBox(PhysicsWorld& world, Node& node, Size size, float borderWidth = 1,
                                Vec2 offset = {}, PhysicsMaterial material = {});
    // A solid box of this size centred on the node's position.
    static PhysicsBody& box(PhysicsWorld& world, Node& node, Size size,
                            BodyKind kind = BodyKind::Dynamic, PhysicsMaterial material = {});
    // A solid circle of this radius (design units) centred on the node's position.
    static PhysicsBody& circle(PhysicsWorld& world, Node& node, float radius,
                               BodyKind kind = BodyKind::Dynamic, PhysicsMaterial material = {});

    // Use the makers above; the body starts where its node is.
    PhysicsBody(Key, PhysicsWorld& world, Node& node, BodyKind kind);
    // Leaves the world (after the step, if a contact hook released it).
    ~PhysicsBody() override;
    PhysicsBody(const PhysicsBody&) = delete;
    PhysicsBody& operator=(const PhysicsBody&) = delete;

    // The node this body belongs to (it owns the body).
    Node& node() const { return node_; }
    BodyKind kind() const { return kind_; }
    // Linear velocity, design units per second; zero once the world is gone.
    Vec2 velocity() const;
    // Sets the linear velocity, design units per second (a dynamic body).
    void setVelocity(Vec2 unitsPerSecond);
    // In a live world and taking part in the steps (its node on stage).
    bool isSimulated() const;

    // The world moves bodies; nothing to do per frame here.
    void update(Node&, double) override {}

private:
    friend class PhysicsWorld;
    b2Body* live() const;  // the Box2D body while the world lives, else nullptr
    void beforeStep();
    void afterStep();

    Node& node_;
    BodyKind kind_;
    std::weak_ptr<PhysicsWorld::Core> core_;
    b2Body* body_ = nullptr;
    bool placed_ = false;   // moved to its node's place at least once
    Vec2 writtenPosition_;  // what afterStep last gave the node (a dynamic body)
    float writtenRotation_ = 0;
};

}  // namespace eng
