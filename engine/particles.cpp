// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "particles.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>

#include "engine.h"
#include "files.h"
#include "log.h"
#include "plist.h"
#include "renderer.h"
#include "trace.h"

namespace eng {

namespace {

// Turns a property list into a checked effect definition, then runs that effect as a node with a
// fixed pool of particles. Reading collects the first error and yields either a complete
// definition or an invalid one that emits nothing, so the node has no error path of its own. Each
// update ages and moves the live particles first, then emits new ones; drawing reads the same pool
// front, the first count_ slots. Birth values are random picks, and size, colour, spin and radius
// then change linearly towards their picked end values.
constexpr float kPi = 3.14159265358979323846f;
constexpr float kRadiansPerDegree = kPi / 180.0f;
// A pool past this is a typo in the file, not an effect; refusing it keeps memory bounded.
constexpr double kMaxParticlesLimit = 100000;

// Uniform in [-1, 1) from 24 bits of the generator: the same sequence on every platform.
float spreadFactor(std::mt19937& rng) {
    // The shift leaves 0 to 16777215, which a float holds exactly, so rounding cannot push the
    // result up to 1. A raw value of 0x80000000 becomes 8388608, scales to 1 and gives 0.
    return static_cast<float>(rng() >> 8) * (2.0f / 16777216.0f) - 1.0f;
}

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// Reads typed keys from the effect's dict and keeps the first problem found.
class KeyReader {
public:
    // Both references are kept, so the dict and the error string must outlive the reader. The
    // string must start empty, because an empty string is what ok() takes as success.
    KeyReader(const PlistValue& dict, std::string& error) : dict_(dict), error_(error) {}

    bool ok() const { return error_.empty(); }
    bool has(std::string_view key) const { return dict_.find(key) != nullptr; }

    // The number under a key, `fallback` when absent; an error if required and absent, or not
    // a finite number.
    float number(std::string_view key, float fallback, bool required = false) {
        // Failures still return the fallback, so callers can read many keys in a row and test ok()
        // once before using the values.
        const PlistValue* v = dict_.find(key);
        if (!v) {
            if (required) fail("missing key '" + std::string(key) + "'");
            return fallback;
        }
        const auto n = v->number();
        if (!n) {
            fail("key '" + std::string(key) + "' is not a number");
            return fallback;
        }
        // The bound is well inside the float range, so the narrowing below cannot overflow to
        // infinity.
        if (!std::isfinite(*n) || std::abs(*n) > 1e30) {
            fail("key '" + std::string(key) + "' is not a finite number");
            return fallback;
        }
        return static_cast<float>(*n);
    }

    // A value with its "<key>Variance" spread (or another spread key, where files differ).
    Spread spread(std::string_view key, std::string_view varianceKey = {},
                  std::string_view otherVarianceKey = {}) {
        Spread s;
        s.base = number(key, 0);
        std::string vk =
            varianceKey.empty() ? std::string(key) + "Variance" : std::string(varianceKey);
        // The second spelling is tried only when the first is absent; if neither exists the
        // variance is 0. For "speed" with no names given, the key is "speedVariance".
        if (!has(vk) && !otherVarianceKey.empty()) vk = otherVarianceKey;
        s.variance = number(vk, 0);
        return s;
    }

    ColorSpread color(std::string_view prefix) {
        const std::string p(prefix);
        ColorSpread c;
        // The prefix "startColor" reads "startColorRed" and "startColorVarianceRed". Absent
        // channels default to 1 with no spread, so a file without colours gives opaque white.
        c.r = {number(p + "Red", 1), number(p + "VarianceRed", 0)};
        c.g = {number(p + "Green", 1), number(p + "VarianceGreen", 0)};
        c.b = {number(p + "Blue", 1), number(p + "VarianceBlue", 0)};
        c.a = {number(p + "Alpha", 1), number(p + "VarianceAlpha", 0)};
        return c;
    }

    std::string text(std::string_view key, bool required) {
        const PlistValue* v = dict_.find(key);
        if (!v) {
            if (required) fail("missing key '" + std::string(key) + "'");
            return {};
        }
        if (v->type() != PlistValue::Type::String) {
            fail("key '" + std::string(key) + "' is not a string");
            return {};
        }
        return *v->text();
    }

    void fail(std::string message) {
        // Later problems often follow from the first, so an error already recorded is not
        // overwritten.
        if (ok()) error_ = std::move(message);
    }

private:
    const PlistValue& dict_;
    std::string& error_;
};

// Steps the effect with the frame while it is on stage.
class Stepper final : public Component {
public:
    void update(Node& owner, double dt) override {
        // The cast below relies on this component being added by the ParticleSystem constructor
        // alone; the assert catches any other owner in debug builds.
        assert(dynamic_cast<ParticleSystem*>(&owner));
        static_cast<ParticleSystem&>(owner).update(dt);
    }
};

}  // namespace

std::optional<ParticleDef> readParticleDef(const PlistValue& root, std::string& error) {
    // KeyReader treats leftover text as a failure, so a reused string has to be emptied before any
    // key is read.
    error.clear();
    if (root.type() != PlistValue::Type::Dict) {
        error = "the property list is not a <dict>";
        return std::nullopt;
    }
    KeyReader in(root, error);
    ParticleDef d;

    const float maxParticles = in.number("maxParticles", 0, true);
    d.life = in.spread("particleLifespan");
    in.number("particleLifespan", 0, true);  // present, not defaulted
    d.texture = in.text("textureFileName", true);
    // Stop before the range checks: a missing maxParticles has come back as 0, which would pass
    // them as a real count.
    if (!in.ok()) return std::nullopt;
    // Fractions are refused, not rounded: 2.5 differs from its floor, 2. The upper limit is tested
    // next, before the conversion to int, which is undefined for a value that does not fit.
    if (maxParticles < 0 || maxParticles != std::floor(maxParticles)) {
        in.fail("maxParticles " + std::to_string(maxParticles) + " is not a count");
    } else if (maxParticles > kMaxParticlesLimit) {
        // Shown as written: a count this large need not fit any integer type.
        char shown[32];
        std::snprintf(shown, sizeof shown, "%g", static_cast<double>(maxParticles));
        in.fail("maxParticles " + std::string(shown) + " is over the limit of " +
                std::to_string(static_cast<int>(kMaxParticlesLimit)));
    } else if (d.life.base < 0) {
        in.fail("particleLifespan is negative");
    } else if (d.texture.empty()) {
        in.fail("textureFileName is empty");
    }
    if (!in.ok()) return std::nullopt;
    d.maxParticles = static_cast<int>(maxParticles);  // a count within the limit now

    d.duration = in.number("duration", -1);
    // Every negative duration means endless emission, so they are all stored as the one value -1.
    if (d.duration < 0) d.duration = -1;
    if (in.has("emissionRate")) {
        d.emissionRate = in.number("emissionRate", 0);
        if (d.emissionRate < 0) in.fail("emissionRate is negative");
    } else if (d.life.base > 0) {
        // Without an explicit rate, the pool is spread over one lifespan: 100 particles living 4
        // seconds give 25 per second, which holds about 100 alive. A lifespan of 0 cannot be
        // divided by, and is accepted here only when maxParticles is 0 too.
        d.emissionRate = static_cast<float>(d.maxParticles) / d.life.base;
    } else if (d.maxParticles > 0) {
        in.fail("no emission rate: particleLifespan is 0 and there is no emissionRate");
    }

    const float type = in.number("emitterType", 0);
    if (type == 0) {
        d.mode = EmitterMode::Gravity;
    } else if (type == 1) {
        d.mode = EmitterMode::Radial;
    } else {
        in.fail("emitterType " + std::to_string(type) + " is neither 0 (gravity) nor 1 (radial)");
    }

    d.angle = in.spread("angle");
    d.speed = in.spread("speed");
    d.sourceVariance = {in.number("sourcePositionVariancex", 0),
                        in.number("sourcePositionVariancey", 0)};
    d.gravity = {in.number("gravityx", 0), in.number("gravityy", 0)};
    // The variance key has two spellings here; the shorter one wins when a file holds both.
    d.radialAccel =
        in.spread("radialAcceleration", "radialAccelVariance", "radialAccelerationVariance");
    d.tangentialAccel = in.spread("tangentialAcceleration", "tangentialAccelVariance",
                                  "tangentialAccelerationVariance");
    d.maxRadius = in.spread("maxRadius");
    d.minRadius = in.spread("minRadius");
    d.rotatePerSecond = in.spread("rotatePerSecond");

    d.startSize = in.spread("startParticleSize");
    d.finishSize = in.spread("finishParticleSize");
    // An absent key reads as 0, which would shrink particles to nothing, so absence is tested
    // separately from the value -1.
    if (!in.has("finishParticleSize") || d.finishSize.base == -1) d.finishSizeSameAsStart = true;
    d.startColor = in.color("startColor");
    d.finishColor = in.color("finishColor");
    d.startSpin = in.spread("rotationStart");
    d.endSpin = in.spread("rotationEnd");

    // GL_ONE as the destination factor adds the particle onto what is below.
    const float destination = in.number("blendFuncDestination", 771);
    in.number("blendFuncSource", 770);  // read for its type only: every source factor we meet
                                        // (GL_SRC_ALPHA, GL_ONE) draws the same here
    d.blend = destination == 1 ? ParticleBlend::Additive : ParticleBlend::Normal;

    // The reads since the last check only recorded their errors. Setting valid after this test
    // means a returned definition has passed every check.
    if (!in.ok()) return std::nullopt;
    d.valid = true;
    return d;
}

std::shared_ptr<const ParticleDef> loadParticleDef(const Files& files, std::string_view plist) {
    // Each failure is logged and becomes a default definition, whose valid flag is false, so
    // callers get an object and not null.
    const auto broken = [plist](const std::string& why) {
        logLine("PARTICLES: " + std::string(plist) + ": " + why);
        return std::make_shared<const ParticleDef>();
    };
    const auto bytes = files.readFile(plist);
    if (!bytes) return broken("cannot read the file");
    const PlistResult parsed = parsePlist(*bytes);
    if (!parsed.value)
        return broken("line " + std::to_string(parsed.errorLine) + ": " + parsed.error);
    std::string error;
    auto def = readParticleDef(*parsed.value, error);
    if (!def) return broken(error);

    // Relative names as written first, then beside the plist (as the designer saves them).
    if (!files.fullPath(def->texture)) {
        // For "fx/smoke.plist" and "puff.png" this tries "fx/puff.png". If that is not found
        // either, the name stays as written.
        const size_t slash = plist.rfind('/');
        if (slash != std::string_view::npos) {
            std::string beside = std::string(plist.substr(0, slash + 1)) + def->texture;
            if (files.fullPath(beside)) def->texture = std::move(beside);
        }
    }
    return std::make_shared<const ParticleDef>(std::move(*def));
}

std::shared_ptr<const ParticleDef> ParticleCache::get(std::string_view plist) {
    std::string key(plist);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    auto def = loadParticleDef(files_, plist);
    // Broken definitions are stored as well, so asking again neither rereads the file nor logs a
    // second time until clear() is called.
    cache_.emplace(std::move(key), def);
    return def;
}

std::shared_ptr<ParticleSystem> ParticleSystem::create(Engine& engine, std::string_view plist) {
    auto system = create(engine.particles().get(plist), engine.textures(), engine.random());
    // Only this overload sets the trace and file name, so systems made through the others restart
    // without a trace entry.
    system->trace_ = &engine.trace();
    system->file_ = std::string(plist);
    return system;
}

std::shared_ptr<ParticleSystem> ParticleSystem::create(const Files& files, TextureCache& textures,
                                                       std::string_view plist, std::mt19937& rng) {
    return create(loadParticleDef(files, plist), textures, rng);
}

std::shared_ptr<ParticleSystem> ParticleSystem::create(std::shared_ptr<const ParticleDef> def,
                                                       TextureCache& textures, std::mt19937& rng) {
    // The texture is fetched before def is moved into the constructor call; a null or invalid
    // definition asks for no texture.
    TexturePtr texture = def && def->valid ? textures.get(def->texture) : nullptr;
    return std::make_shared<ParticleSystem>(std::move(def), std::move(texture), rng);
}

ParticleSystem::ParticleSystem(std::shared_ptr<const ParticleDef> def, TexturePtr texture,
                               std::mt19937& rng)
    : def_(def ? std::move(def) : std::make_shared<const ParticleDef>()),
      texture_(std::move(texture)),
      rng_(&rng) {
    // The pool stays empty without a valid definition and a texture. An empty pool keeps emitting_
    // false here and in resetSystem(), so no particle is ever born.
    if (def_->valid && texture_) particles_.resize(static_cast<size_t>(def_->maxParticles));
    emitting_ = !particles_.empty();
    addComponent(std::make_shared<Stepper>());
}

void ParticleSystem::resetSystem() {
    // Dropping the count is enough to remove the particles: emitOne() overwrites a slot in full
    // before it is used again.
    count_ = 0;
    elapsed_ = 0;
    backlog_ = 0;
    emitting_ = !particles_.empty();
    if (trace_) {
        trace_->write("particles", {{"file", file_},
                                    {"x", static_cast<double>(position().x)},
                                    {"y", static_cast<double>(position().y)}});
    }
}

void ParticleSystem::stopSystem() {
    // Emission can resume only through resetSystem(). Until then update() still moves the
    // remaining particles and returns before the emission code.
    emitting_ = false;
    backlog_ = 0;
}

void ParticleSystem::update(double dt) {
    // Written this way round so that a NaN step is rejected along with zero and negative ones.
    if (!(dt > 0)) return;
    // Moving comes first so that slots freed by expired particles can be filled in the same frame,
    // and newborn particles are not aged until the next update.
    moveAll(static_cast<float>(dt));
    if (!emitting_) return;

    const ParticleDef& d = *def_;
    // Only the part of this frame inside the duration emits, so the total does not depend on
    // the frame length.
    double span = dt;
    // With a duration of 1 second, a rate of 8 and steps of 0.75, the spans are 0.75 and 0.25,
    // giving 6 and then 2 births: 8 in total.
    if (d.duration >= 0) span = std::min(dt, static_cast<double>(d.duration) - elapsed_);
    elapsed_ += dt;
    if (span > 0) backlog_ += span * d.emissionRate;
    while (backlog_ >= 1 && count_ < particles_.size()) {
        emitOne();
        backlog_ -= 1;
    }
    // At the cap, births are lost rather than owed: no burst when room frees up.
    if (backlog_ >= 1) backlog_ -= std::floor(backlog_);
    if (d.duration >= 0 && elapsed_ >= d.duration) emitting_ = false;
}

void ParticleSystem::emitOne() {
    const ParticleDef& d = *def_;
    std::mt19937& rng = *rng_;
    // Every pick consumes one number from the shared generator, so adding, removing or reordering
    // picks changes all later values for a given seed.
    const auto pick = [&rng](const Spread& s) { return s.base + s.variance * spreadFactor(rng); };

    // There must be a free slot; the loop in update() checks that before each call.
    Particle& p = particles_[count_++];
    p = Particle{};
    const float life = std::max(0.0f, pick(d.life));
    p.timeLeft = life;
    // A life of 0 gets no rates of change, which avoids dividing by zero; the next moveAll()
    // removes the particle.
    const float perSecond = life > 0 ? 1.0f / life : 0.0f;

    const Vec2 emitter = position();
    const Vec2 jitter{d.sourceVariance.x * spreadFactor(rng),
                      d.sourceVariance.y * spreadFactor(rng)};

    const Spread* start[4] = {&d.startColor.r, &d.startColor.g, &d.startColor.b, &d.startColor.a};
    const Spread* finish[4] = {&d.finishColor.r, &d.finishColor.g, &d.finishColor.b,
                               &d.finishColor.a};
    for (int k = 0; k < 4; ++k) {
        p.color[k] = clamp01(pick(*start[k]));
        // Speeds are set so the end value is reached as life runs out: alpha from 1 to 0 over 2
        // seconds changes by -0.5 per second.
        p.colorSpeed[k] = (clamp01(pick(*finish[k])) - p.color[k]) * perSecond;
    }

    p.size = std::max(0.0f, pick(d.startSize));
    const float endSize = d.finishSizeSameAsStart ? p.size : std::max(0.0f, pick(d.finishSize));
    p.sizeSpeed = (endSize - p.size) * perSecond;

    p.rotation = pick(d.startSpin);
    p.rotationSpeed = (pick(d.endSpin) - p.rotation) * perSecond;

    const float angle = pick(d.angle) * kRadiansPerDegree;
    if (d.mode == EmitterMode::Gravity) {
        // The jitter goes into the offset, so radial and tangential acceleration act around the
        // emitter's position at birth, not around the jittered starting point.
        p.origin = emitter;
        p.offset = jitter;
        const float speed = pick(d.speed);
        p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
        p.radialAccel = pick(d.radialAccel);
        p.tangentialAccel = pick(d.tangentialAccel);
    } else {
        // Here the jitter must go into the origin, because moveAll() recomputes the offset from
        // angle and radius each step and would discard it.
        p.origin = emitter + jitter;
        p.angle = angle;
        p.angleSpeed = pick(d.rotatePerSecond) * kRadiansPerDegree;
        p.radius = std::max(0.0f, pick(d.maxRadius));
        p.radiusSpeed = (std::max(0.0f, pick(d.minRadius)) - p.radius) * perSecond;
        p.offset = {std::cos(p.angle) * p.radius, std::sin(p.angle) * p.radius};
    }
}

void ParticleSystem::moveAll(float dt) {
    const ParticleDef& d = *def_;
    size_t i = 0;
    while (i < count_) {
        Particle& p = particles_[i];
        p.timeLeft -= dt;
        // Removal does not keep the order, so a particle's place in the draw order can change. The
        // index is not advanced, or the moved particle would miss this step. When the slot is
        // itself the last one, it is copied onto itself and the loop ends.
        if (p.timeLeft <= 0) {
            // The last live particle takes this slot and is stepped on the next pass.
            p = particles_[--count_];
            continue;
        }
        if (d.mode == EmitterMode::Gravity) {
            const float length = p.offset.length();
            // A particle exactly on its origin has no outward direction; a zero vector avoids the
            // division and leaves gravity as the sole acceleration for this step.
            const Vec2 out = length > 0 ? p.offset * (1.0f / length) : Vec2{};
            // This is the outward direction turned a quarter counter-clockwise: (1, 0) gives (0,
            // 1).
            const Vec2 around{-out.y, out.x};
            const Vec2 accel = d.gravity + out * p.radialAccel + around * p.tangentialAccel;
            // Velocity is updated before the offset uses it; swapping the two lines would change
            // every path.
            p.velocity += accel * dt;
            p.offset += p.velocity * dt;
        } else {
            p.angle += p.angleSpeed * dt;
            p.radius += p.radiusSpeed * dt;
            p.offset = {std::cos(p.angle) * p.radius, std::sin(p.angle) * p.radius};
        }
        for (int k = 0; k < 4; ++k) p.color[k] += p.colorSpeed[k] * dt;
        p.size = std::max(0.0f, p.size + p.sizeSpeed * dt);
        p.rotation += p.rotationSpeed * dt;
        ++i;
    }
}

void ParticleSystem::draw(Renderer& renderer, const DrawItem& item) {
    if (count_ == 0 || !texture_) return;
    // Particles live in the parent's space, not the emitter's.
    const Node* up = parent();
    const Affine parentWorld = up ? up->nodeToWorldTransform() : Affine::identity();
    const Color4B tint = item.color;
    const Rect wholePicture{{0, 0}, {1, 1}};
    const auto channel = [](float v, uint8_t t) {
        // Adding 0.5 rounds to nearest: 0.5 of a 255 tint is 127.5 and gives 128. The clamp keeps
        // the largest result at 255.5, which truncates to 255 and fits the byte.
        return static_cast<uint8_t>(clamp01(v) * static_cast<float>(t) + 0.5f);
    };
    const Blend blend = def_->blend == ParticleBlend::Additive ? Blend::Additive : Blend::Normal;
    for (size_t i = 0; i < count_; ++i) {
        const Particle& p = particles_[i];
        if (p.size <= 0) continue;
        const Color4B color{channel(p.color[0], tint.r), channel(p.color[1], tint.g),
                            channel(p.color[2], tint.b), channel(p.color[3], tint.a)};
        if (color.a == 0) continue;
        // Centred on the particle, turned clockwise by its rotation (as Affine::rotation).
        float cs = 1, sn = 0;
        if (p.rotation != 0) {
            // Negated because the stored rotation is clockwise, while cosine and sine turn
            // counter-clockwise with y up.
            const float r = -p.rotation * kRadiansPerDegree;
            cs = std::cos(r);
            sn = std::sin(r);
        }
        const float half = p.size * 0.5f;
        const Vec2 at = p.position();
        // The quad spans 0 to size from its corner, so the translation subtracts the turned
        // half-diagonal to put its centre on the particle. Size 10 at (50, 20) without rotation
        // starts at (45, 15).
        const Affine local{cs, sn, -sn, cs, at.x - half * (cs - sn), at.y - half * (sn + cs)};
        renderer.drawQuad(texture_, wholePicture, {p.size, p.size}, parentWorld * local, color,
                          false, false, blend);
    }
}

}  // namespace eng
