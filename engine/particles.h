// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Particle effects: definitions read from particle-designer property lists, a cache of them by
// file name, and the emitter node that runs one. Depends on plist.h, node.h, files.h, texture.h
// and the renderer. Particles live in the emitter's parent space (moving the emitter leaves them
// where they are); the emitter's own rotation and scale do not apply to them, and embedded
// texture data (textureImageData) is not read: the picture comes from textureFileName.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "geometry.h"
#include "node.h"
#include "texture.h"

namespace eng {

class Engine;
class Files;
class Trace;
class PlistValue;

// A value and its random spread: each particle takes base + variance * r, r uniform in [-1, 1).
struct Spread {
    float base = 0;
    float variance = 0;
};

// Colour channels from 0 to 1 with their spreads.
struct ColorSpread {
    Spread r{1, 0}, g{1, 0}, b{1, 0}, a{1, 0};
};

enum class EmitterMode { Gravity, Radial };
enum class ParticleBlend { Normal, Additive };

// One effect as the file describes it. Angles are degrees; distances design units; times seconds.
struct ParticleDef {
    bool valid = false;      // false: the file was broken and the effect emits nothing
    int maxParticles = 0;    // hard cap on live particles (the pool size)
    float duration = -1;     // seconds of emission; negative: forever
    float emissionRate = 0;  // particles per second
    Spread life;             // particleLifespan
    Spread angle;            // emission direction: 0 = +x, counter-clockwise (y up)
    Spread speed;            // gravity mode: units per second at birth
    Vec2 sourceVariance;     // birth points spread over +-this around the emitter
    EmitterMode mode = EmitterMode::Gravity;
    Vec2 gravity;                        // gravity mode: units per second squared
    Spread radialAccel;                  // gravity mode: away from the birth point
    Spread tangentialAccel;              // gravity mode: counter-clockwise around the birth point
    Spread maxRadius;                    // radial mode: radius at birth
    Spread minRadius;                    // radial mode: radius at death
    Spread rotatePerSecond;              // radial mode: degrees per second, counter-clockwise
    Spread startSize;                    // quad side at birth
    Spread finishSize;                   // quad side at death
    bool finishSizeSameAsStart = false;  // finishParticleSize -1 or absent
    ColorSpread startColor;
    ColorSpread finishColor;
    Spread startSpin;  // rotationStart: degrees clockwise, as node rotation
    Spread endSpin;    // rotationEnd
    ParticleBlend blend = ParticleBlend::Normal;
    std::string texture;  // picture name for the texture cache
};

// Reads a definition from a parsed property list; nullopt with `error` set when it is unusable.
// The texture name is kept as written.
std::optional<ParticleDef> readParticleDef(const PlistValue& root, std::string& error);
// Loads and checks the named plist through the search paths and resolves its picture (as
// written, else next to the plist). A broken file gives one "PARTICLES: <file>: ..." log line and
// an invalid definition. Never null.
std::shared_ptr<const ParticleDef> loadParticleDef(const Files& files, std::string_view plist);

// Definitions by plist name, each loaded (and a broken one reported) once.
class ParticleCache {
public:
    // `files` must outlive the cache.
    explicit ParticleCache(const Files& files) : files_(files) {}
    // The definition of this plist, loading it on first use. Never null; shared with its users.
    std::shared_ptr<const ParticleDef> get(std::string_view plist);
    // Definitions loaded so far, broken ones included.
    size_t size() const { return cache_.size(); }
    // Forgets every definition; effects that hold one keep it.
    void clear() { cache_.clear(); }

private:
    const Files& files_;
    std::unordered_map<std::string, std::shared_ptr<const ParticleDef>> cache_;
};

// An emitter node running one definition, stepped with the frame while on stage.
class ParticleSystem : public Node {
public:
    // One live particle; positions are in the emitter's parent space.
    struct Particle {
        Vec2 origin;    // gravity: the emitter at birth; radial: the circle's centre
        Vec2 offset;    // from origin to the particle
        Vec2 velocity;  // gravity mode
        float radialAccel = 0;
        float tangentialAccel = 0;
        float angle = 0;        // radial mode, radians
        float angleSpeed = 0;   // radial mode, radians per second
        float radius = 0;       // radial mode
        float radiusSpeed = 0;  // radial mode, units per second
        float color[4] = {};    // rgba, 0-1 (clamped when drawn)
        float colorSpeed[4] = {};
        float size = 0;
        float sizeSpeed = 0;
        float rotation = 0;  // degrees clockwise
        float rotationSpeed = 0;
        float timeLeft = 0;  // seconds

        // Where it is, in the emitter's parent space.
        Vec2 position() const { return origin + offset; }
    };

    // The effect of this plist, with the engine's definitions, textures and random generator.
    static std::shared_ptr<ParticleSystem> create(Engine& engine, std::string_view plist);
    // The same without an engine (tests, tools): the plist is loaded now, uncached. `rng` must
    // outlive the system.
    static std::shared_ptr<ParticleSystem> create(const Files& files, TextureCache& textures,
                                                  std::string_view plist, std::mt19937& rng);
    // The effect of a loaded definition (shared, not copied). `rng` must outlive the system.
    static std::shared_ptr<ParticleSystem> create(std::shared_ptr<const ParticleDef> def,
                                                  TextureCache& textures, std::mt19937& rng);

    // Starts emitting at once; an invalid definition or no texture gives an effect that never
    // emits. `rng` must outlive the system.
    ParticleSystem(std::shared_ptr<const ParticleDef> def, TexturePtr texture, std::mt19937& rng);

    // Restarts: live particles vanish, emission begins again from the current position and the
    // duration counts anew. Traced as "particles" when the system was made with an engine.
    void resetSystem();
    // Ends emission; live particles finish their lives.
    void stopSystem();
    // Still emitting, or particles still alive.
    bool isActive() const { return emitting_ || count_ > 0; }
    // Still emitting (neither stopped nor past its duration).
    bool isEmitting() const { return emitting_; }
    // Live particles, never more than the definition's maxParticles.
    size_t particleCount() const { return count_; }
    // The live particles, in draw order. Transient: invalidated by the next update or reset.
    std::span<const Particle> particles() const { return {particles_.data(), count_}; }
    // The definition it runs (an invalid one for a broken file).
    const ParticleDef& definition() const { return *def_; }
    // The picture each particle shows; null for a broken file.
    const TexturePtr& texture() const { return texture_; }

    // Ages, moves and emits particles by dt seconds. The engine calls it each frame while the
    // node is on stage; call it directly only off stage (tests, tools).
    void update(double dt);
    // One quad per particle with its size, rotation and colour (times the node's displayed
    // colour), in the parent's space.
    void draw(Renderer& renderer, const DrawItem& item) override;

private:
    void emitOne();
    void moveAll(float dt);

    Trace* trace_ = nullptr;  // the engine's, for effects made with create(Engine&, ...)
    std::string file_;        // the plist it was made from, for the trace

    std::shared_ptr<const ParticleDef> def_;
    TexturePtr texture_;
    std::mt19937* rng_;
    std::vector<Particle> particles_;  // the pool: sized to maxParticles once, never grown
    size_t count_ = 0;                 // live particles at the front of the pool
    bool emitting_ = false;
    double elapsed_ = 0;  // seconds of emission since the last (re)start
    double backlog_ = 0;  // particles owed to the emission rate
};

using ParticleSystemPtr = std::shared_ptr<ParticleSystem>;

}  // namespace eng
