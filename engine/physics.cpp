// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "physics.h"

#include <box2d/box2d.h>

#include <cmath>

#include <algorithm>
#include <cassert>
#include <unordered_set>
#include <vector>

namespace eng {

namespace {

// Couples scene nodes to a Box2D world: node placements go in before a step, simulated placements
// come out after it. PhysicsWorld::update runs beforeStep on the listed bodies, then Step, then
// destroyDoomed, then afterStep, and that order matters because contact hooks fire inside Step and
// may release bodies. Core is shared state: the world owns it, bodies reach it through a weak
// pointer, and each b2Body carries a pointer back to its PhysicsBody. Lengths are divided by 32 on
// the way in and multiplied on the way out, and rotation changes sign because nodes turn clockwise
// and Box2D counter-clockwise.
constexpr float kPi = 3.14159265358979323846f;

b2Vec2 toMetres(Vec2 v) {
    return {v.x / PhysicsWorld::kUnitsPerMetre, v.y / PhysicsWorld::kUnitsPerMetre};
}
float toMetres(float units) {
    return units / PhysicsWorld::kUnitsPerMetre;
}
Vec2 toUnits(b2Vec2 v) {
    return {v.x * PhysicsWorld::kUnitsPerMetre, v.y * PhysicsWorld::kUnitsPerMetre};
}

// Counter-clockwise radians of a transform's x axis.
float angleOf(const Affine& m) {
    return std::atan2(m.b, m.a);
}

// Where a node's origin (its anchor point) is in the scene, and its counter-clockwise angle.
struct Placement {
    Vec2 position;
    float angle = 0;
};

// A node's position is in its parent's space, so it goes through the parent's world transform;
// without a parent it is already a scene position. Node degrees are subtracted because they run
// clockwise: with no parent, rotation 90 gives an angle of -pi/2. Scale affects only where the
// origin lands; the makers below take their sizes as given.
Placement placementOf(const Node& node) {
    const Node* parent = node.parent();
    const Affine parentWorld = parent ? parent->nodeToWorldTransform() : Affine::identity();
    return {parentWorld.apply(node.position()), angleOf(parentWorld) - node.rotation() * kPi / 180};
}

// Null once destroy() has cleared the user data of a body released during the step, so callers
// must check.
PhysicsBody* bodyOf(b2Fixture* fixture) {
    return reinterpret_cast<PhysicsBody*>(fixture->GetBody()->GetUserData().pointer);
}

// The definition only points at the shape, so the shape must stay alive until CreateFixture, which
// makes its own copy.
b2FixtureDef fixtureDef(const b2Shape& shape, const PhysicsMaterial& m) {
    b2FixtureDef def;
    def.shape = &shape;
    def.density = m.density;
    def.restitution = m.restitution;
    def.friction = m.friction;
    return def;
}

}  // namespace

// The Box2D world and what the hooks and the bodies share with it.
struct PhysicsWorld::Core final : b2ContactListener {
    explicit Core(PhysicsWorld& owner, Vec2 gravity) : owner(owner), world(toMetres(gravity)) {
        world.SetContactListener(this);
    }

    // Takes a body out of the world; during a step it is only unhooked and goes after it.
    void destroy(PhysicsBody* body, b2Body* b) {
        // Leaves the list at once, so the afterStep loop cannot reach a PhysicsBody that a hook
        // has just destroyed.
        std::erase(bodies, body);
        if (!b) return;
        // Box2D does not allow a body to be destroyed while it is stepping. The zeroed pointer
        // makes describe() fail for the remaining contacts of that step, so no hook sees the dead
        // component.
        if (world.IsLocked()) {
            b->GetUserData().pointer = 0;
            doomed.push_back(b);
        } else {
            world.DestroyBody(b);
        }
    }

    // Must run after Step has returned, when the world is unlocked. DestroyBody ends the touching
    // contacts of the body, which also clears them from the rejected set through EndContact.
    void destroyDoomed() {
        for (b2Body* b : doomed) world.DestroyBody(b);
        doomed.clear();
    }

    // The contact as the hooks see it; false while one side is on its way out.
    static bool describe(b2Contact* c, PhysicsContact& out) {
        out.bodyA = bodyOf(c->GetFixtureA());
        out.bodyB = bodyOf(c->GetFixtureB());
        if (!out.bodyA || !out.bodyB) return false;
        out.nodeA = &out.bodyA->node();
        out.nodeB = &out.bodyB->node();
        return true;
    }

    void BeginContact(b2Contact* c) override {
        PhysicsContact pc;
        // Without a begin hook the contact is kept; a contact with a released side is rejected
        // without asking the hook.
        bool keep = describe(c, pc);
        if (keep && owner.onContactBegin) {
            auto hook = owner.onContactBegin;  // the hook may replace itself
            keep = hook(pc);
        }
        if (!keep) {
            rejected.insert(c);
            c->SetEnabled(false);
        }
    }

    // Forgetting the pointer here matters: Box2D can reuse the memory of an ended contact, and a
    // stale entry would reject an unrelated new one.
    void EndContact(b2Contact* c) override { rejected.erase(c); }

    void PreSolve(b2Contact* c, const b2Manifold*) override {
        // Box2D enables every contact again each step: a rejected one is turned off each time.
        if (rejected.count(c)) {
            c->SetEnabled(false);
            return;
        }
        PhysicsContact pc;
        if (!describe(c, pc)) {
            c->SetEnabled(false);
            return;
        }
        if (owner.onContactPreSolve) {
            auto hook = owner.onContactPreSolve;
            if (!hook(pc)) c->SetEnabled(false);
        }
    }

    void PostSolve(b2Contact* c, const b2ContactImpulse*) override {
        PhysicsContact pc;
        if (!owner.onContactPostSolve || !describe(c, pc)) return;
        auto hook = owner.onContactPostSolve;
        hook(pc);
    }

    PhysicsWorld& owner;
    b2World world;
    std::vector<PhysicsBody*> bodies;         // in order of creation
    std::vector<b2Body*> doomed;              // released during a step
    std::unordered_set<b2Contact*> rejected;  // begin said no; until the bodies part
};

// Core keeps a reference to this object to find its hooks, so the world must stay at one address;
// its deleted copy operations ensure that.
PhysicsWorld::PhysicsWorld(Vec2 gravity) : core_(std::make_shared<Core>(*this, gravity)) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::setGravity(Vec2 gravity) {
    core_->world.SetGravity(toMetres(gravity));
}

Vec2 PhysicsWorld::gravity() const {
    return toUnits(core_->world.GetGravity());
}

size_t PhysicsWorld::bodyCount() const {
    // Doomed bodies are still in Box2D's count until the step is over, so they are subtracted: 5
    // bodies with 1 released inside a hook count as 4.
    return static_cast<size_t>(core_->world.GetBodyCount()) - core_->doomed.size();
}

void PhysicsWorld::update(Node&, double dt) {
    // A zero or negative time leaves bodies and nodes as they are; even hand-moved nodes wait for
    // the next real step.
    if (dt <= 0) return;
    // The body list does not change here: only hooks (inside Step) release bodies, and those
    // are unhooked at once.
    for (PhysicsBody* b : core_->bodies) b->beforeStep();
    core_->world.Step(static_cast<float>(dt), kVelocityIterations, kPositionIterations);
    core_->destroyDoomed();
    for (PhysicsBody* b : core_->bodies) b->afterStep();
}

PhysicsWorld& addPhysicsWorld(Scene& scene, Vec2 gravity) {
    assert(!scene.component<PhysicsWorld>() && "the scene already has a physics world");
    auto world = std::make_shared<PhysicsWorld>(gravity);
    // Taken before the pointer is moved away; the object itself stays where it is, so the
    // reference holds while the scene keeps the component.
    PhysicsWorld& ref = *world;
    scene.addComponent(std::move(world));
    return ref;
}

// ------------------------------------------------------------------------------ bodies

PhysicsBody::PhysicsBody(Key, PhysicsWorld& world, Node& node, BodyKind kind)
    : node_(node), kind_(kind), core_(world.core_) {
    PhysicsWorld::Core& core = *world.core_;
    assert(!core.world.IsLocked() && "bodies cannot be made inside a contact hook");
    const Placement p = placementOf(node);
    b2BodyDef def;
    def.type = kind == BodyKind::Dynamic ? b2_dynamicBody : b2_staticBody;
    def.position = toMetres(p.position);
    def.angle = p.angle;
    // The way back from a fixture to this component, read by bodyOf(). It stays valid because the
    // component cannot be copied and its destructor either destroys the b2Body or clears the
    // pointer.
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    body_ = core.world.CreateBody(&def);
    core.bodies.push_back(this);
    // placed_ stays false, so the first beforeStep on stage takes the placement again and picks up
    // a parent that moved in the meantime.
    writtenPosition_ = node.position();
    writtenRotation_ = node.rotation();
}

PhysicsBody::~PhysicsBody() {
    if (auto core = core_.lock()) core->destroy(this, body_);
}

// The b2Body is freed together with the world, so body_ dangles once the core has expired. Code
// that may run after that goes through here.
b2Body* PhysicsBody::live() const {
    return core_.expired() ? nullptr : body_;
}

PhysicsBody& PhysicsBody::edgeBox(PhysicsWorld& world, Node& node, Size size, float borderWidth,
                                  Vec2 offset, PhysicsMaterial material) {
    auto body = std::make_shared<PhysicsBody>(Key{}, world, node, BodyKind::Static);
    // Sizes in metres from here on. A 320 by 160 box with a border of 32 gives t = 1, hw = 5 and
    // hh = 2.5: the bottom wall is centred 2.5 below c with half extents 5.5 by 0.5, the left wall
    // 5 to the left with 0.5 by 3.
    const float t = toMetres(std::max(borderWidth, 1.0f));
    const float hw = toMetres(size.width) / 2, hh = toMetres(size.height) / 2;
    const b2Vec2 c = toMetres(offset);
    // Four walls centred on the outline; they overlap at the corners, which is harmless.
    const struct {
        b2Vec2 centre;
        float halfX, halfY;
    } walls[4] = {
        {{c.x, c.y - hh}, hw + t / 2, t / 2},
        {{c.x, c.y + hh}, hw + t / 2, t / 2},
        {{c.x - hw, c.y}, t / 2, hh + t / 2},
        {{c.x + hw, c.y}, t / 2, hh + t / 2},
    };
    for (const auto& w : walls) {
        b2PolygonShape shape;
        shape.SetAsBox(w.halfX, w.halfY, w.centre, 0);
        const b2FixtureDef def = fixtureDef(shape, material);
        body->body_->CreateFixture(&def);
    }
    PhysicsBody& ref = *body;
    node.addComponent(std::move(body));
    return ref;
}

PhysicsBody& PhysicsBody::box(PhysicsWorld& world, Node& node, Size size, BodyKind kind,
                              PhysicsMaterial material) {
    assert(size.width > 0 && size.height > 0);
    auto body = std::make_shared<PhysicsBody>(Key{}, world, node, kind);
    b2PolygonShape shape;
    // SetAsBox takes half extents: a width of 64 units is 2 metres, passed as 1.
    shape.SetAsBox(toMetres(size.width) / 2, toMetres(size.height) / 2);
    const b2FixtureDef def = fixtureDef(shape, material);
    body->body_->CreateFixture(&def);
    PhysicsBody& ref = *body;
    node.addComponent(std::move(body));
    return ref;
}

PhysicsBody& PhysicsBody::circle(PhysicsWorld& world, Node& node, float radius, BodyKind kind,
                                 PhysicsMaterial material) {
    assert(radius > 0);
    auto body = std::make_shared<PhysicsBody>(Key{}, world, node, kind);
    b2CircleShape shape;
    shape.m_radius = toMetres(radius);
    const b2FixtureDef def = fixtureDef(shape, material);
    body->body_->CreateFixture(&def);
    PhysicsBody& ref = *body;
    node.addComponent(std::move(body));
    return ref;
}

Vec2 PhysicsBody::velocity() const {
    b2Body* b = live();
    return b ? toUnits(b->GetLinearVelocity()) : Vec2{};
}

void PhysicsBody::setVelocity(Vec2 unitsPerSecond) {
    if (b2Body* b = live()) b->SetLinearVelocity(toMetres(unitsPerSecond));
}

bool PhysicsBody::isSimulated() const {
    b2Body* b = live();
    return b && b->IsEnabled();
}

// Runs from update() with the world alive and unlocked, so body_ is used directly.
void PhysicsBody::beforeStep() {
    // A node off stage pauses its body; back on stage it goes on from where the node is.
    const bool onStage = node_.isRunning();
    if (body_->IsEnabled() != onStage) body_->SetEnabled(onStage);
    if (!onStage) return;
    // Compared with what was last recorded from the node: any difference means that something
    // other than the simulation moved it.
    const bool movedByHand =
        node_.position() != writtenPosition_ || node_.rotation() != writtenRotation_;
    // A static body follows its node each step. A dynamic one follows only on its first placement
    // or after a move by hand; otherwise the simulation decides where it is.
    const bool follow = kind_ == BodyKind::Static || !placed_ || movedByHand;
    if (!follow) return;
    const Placement p = placementOf(node_);
    const b2Vec2 at = toMetres(p.position);
    // An unchanged body is left alone, so a still wall does not wake whatever rests on it in each
    // step.
    if (!placed_ || at != body_->GetPosition() || p.angle != body_->GetAngle()) {
        body_->SetTransform(at, p.angle);
        // Bodies at rest sleep; whatever this one moved away from or into must notice.
        if (kind_ == BodyKind::Dynamic) body_->SetAwake(true);
        for (b2ContactEdge* e = body_->GetContactList(); e; e = e->next) e->other->SetAwake(true);
    }
    placed_ = true;
    writtenPosition_ = node_.position();
    writtenRotation_ = node_.rotation();
}

// The reverse of placementOf(): scene position back into the parent's space, angle back to
// clockwise degrees. With no parent, a body angle of -pi/2 gives rotation 90. Static and paused
// bodies leave their nodes untouched.
void PhysicsBody::afterStep() {
    if (kind_ != BodyKind::Dynamic || !body_->IsEnabled()) return;
    const Node* parent = node_.parent();
    const Vec2 world = toUnits(body_->GetPosition());
    const Affine parentWorld = parent ? parent->nodeToWorldTransform() : Affine::identity();
    node_.setPosition(parent ? parent->convertToNodeSpace(world) : world);
    node_.setRotation((angleOf(parentWorld) - body_->GetAngle()) * 180 / kPi);
    // Read back from the node, not taken from the computed values, so the exact comparison in
    // beforeStep finds no difference unless the node is moved again.
    writtenPosition_ = node_.position();
    writtenRotation_ = node_.rotation();
}

}  // namespace eng
