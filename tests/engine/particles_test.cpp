// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Particle effects: definition keys, counts over time, stop and restart, both motion modes,
// free positioning, determinism, broken files, stepping on stage, drawing and the fixed pool.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <random>
#include <string>

#include "engine.h"
#include "files.h"
#include "particles.h"
#include "plist.h"
#include "renderer.h"
#include "scene.h"
#include "texture.h"
#include "trace.h"

using namespace eng;
namespace fs = std::filesystem;

// Counts heap allocations, so a test can show that a frame allocates nothing.
namespace {
// Atomic because operator new may be called from more than one thread.
std::atomic<long> gAllocations{0};
}  // namespace

// Replaces the global operator new for the whole test program, so containers, strings and shared
// pointers are counted wherever they allocate. Memory that a C library takes straight from malloc
// does not pass through here.
void* operator new(std::size_t size) {
    ++gAllocations;
    // A request for zero bytes must still yield a non-null pointer, and malloc(0) may return null,
    // so at least one byte is asked for.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Out of line, so the compiler does not pair a visible free() with operator new.
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
// The compiler may pick this sized form instead of the one above. Both must release with free(),
// because the memory came from malloc().
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

constexpr double kStep = 1.0 / 64;  // exact in binary, so times and lifetimes add up exactly
constexpr const char* kSpark = "particles/spark.png";

// Gives each test its own temporary folder, a Files over the test data, a texture cache on top of
// it and a random generator. Tests either build a ParticleDef in code, starting from plain(), or
// load one through files_, and then step the effect by hand with run().
class ParticlesTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "bm_particles_XXXXXX").string();
        // mkdtemp() overwrites the six X characters in place, which is why the pattern is a
        // writable string; afterwards it holds the name of the folder that was made.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        temp_ = pattern;
        files_ = std::make_unique<Files>(BM_TEST_DATA, (temp_ / "writable").string());
        textures_ = std::make_unique<TextureCache>(*files_);
    }
    void TearDown() override {
        // The cache was built on *files_, so it goes first, and the folder is deleted only when
        // neither object is left.
        textures_.reset();
        files_.reset();
        fs::remove_all(temp_);
    }

    // A headless engine over the test data, keeping its files in the test's folder.
    EngineConfig headlessConfig() const {
        EngineConfig config;
        config.headless = true;
        config.contentRoot = BM_TEST_DATA;
        // A separate subfolder from the one files_ writes to, so an engine and the fixture's own
        // Files do not share written files.
        config.dataDir = (temp_ / "data").string();
        config.keepTrace = true;
        return config;
    }

    // A plain gravity effect: 100 at most, living 2 s, 50 a second, still, 8 units wide.
    static ParticleDef plain() {
        // At 50 a second living 2 s, the steady number alive is 100, exactly the cap. Tests that
        // need another balance change the rate, the life or the cap. The zero variances make lives
        // and sizes the same for each particle.
        ParticleDef d;
        d.valid = true;
        d.maxParticles = 100;
        d.emissionRate = 50;
        d.life = {2, 0};
        d.startSize = {8, 0};
        d.finishSizeSameAsStart = true;
        d.texture = kSpark;
        return d;
    }
    ParticleSystemPtr make(const ParticleDef& d, std::mt19937& rng) {
        // The definition is copied into a shared constant, so a test may go on changing its own d
        // without touching an effect already made.
        return ParticleSystem::create(std::make_shared<const ParticleDef>(d), *textures_, rng);
    }
    ParticleSystemPtr make(const ParticleDef& d) { return make(d, rng_); }
    // Steps the effect for this long in frames of `dt`.
    static void run(ParticleSystem& ps, double seconds, double dt = kStep) {
        // Rounds to the nearest whole number of frames, so a division that comes out a hair under
        // does not lose one. For example, 0.75 s in frames of 3/8 s is 2 frames.
        const long frames = std::lround(seconds / dt);
        for (long i = 0; i < frames; ++i) ps.update(dt);
    }

    fs::path temp_;
    std::unique_ptr<Files> files_;
    std::unique_ptr<TextureCache> textures_;
    // The seed is fixed and the fixture is built anew for each test, so the random values do not
    // depend on which tests ran before.
    std::mt19937 rng_{1};
};

// A definition read from a plist body (the inside of its <dict>).
std::optional<ParticleDef> defFrom(const std::string& body, std::string& error) {
    const PlistResult parsed = parsePlist("<plist><dict>" + body + "</dict></plist>");
    // A text that does not parse hands back the parser's message in the same error string that
    // readParticleDef() uses, so callers have one place to look for the reason.
    if (!parsed.value) {
        error = parsed.error;
        return std::nullopt;
    }
    return readParticleDef(*parsed.value, error);
}

// The smallest body that makes a valid definition. Cases append the key under test to it, and its
// numbers give the derived rate of 10 / 4 = 2.5 a second. The texture name is only text here,
// since readParticleDef() is given no Files to look it up in.
const std::string kRequired =
    "<key>maxParticles</key><integer>10</integer>"
    "<key>particleLifespan</key><real>4</real>"
    "<key>textureFileName</key><string>spark.png</string>";

int lineCount(const std::string& log) {
    // Counts line ends, so a last line without one would not be counted.
    return static_cast<int>(std::count(log.begin(), log.end(), '\n'));
}

}  // namespace

TEST_F(ParticlesTest, EveryDefinitionKeyIsRead) {
    const auto def = loadParticleDef(*files_, "particles/full.plist");
    ASSERT_TRUE(def->valid);
    const ParticleDef& d = *def;
    struct Field {
        const char* name;
        float got;
        float want;
    };
    // The expected numbers mirror the values in full.plist, and both must change together. A base
    // and its variance differ in each pair, so reading one into the other shows up. The emission
    // rate is derived rather than read: 120 particles over a 1.5 s life is 80 a second.
    const Field fields[] = {
        {"maxParticles", float(d.maxParticles), 120},
        {"duration", d.duration, 2.5f},
        {"emissionRate (max / life)", d.emissionRate, 120 / 1.5f},
        {"particleLifespan", d.life.base, 1.5f},
        {"particleLifespanVariance", d.life.variance, 0.25f},
        {"angle", d.angle.base, 90},
        {"angleVariance", d.angle.variance, 15},
        {"speed", d.speed.base, 200},
        {"speedVariance", d.speed.variance, 20},
        {"sourcePositionVariancex", d.sourceVariance.x, 7},
        {"sourcePositionVariancey", d.sourceVariance.y, 3},
        {"gravityx", d.gravity.x, 11},
        {"gravityy", d.gravity.y, -98},
        {"radialAcceleration", d.radialAccel.base, -30},
        {"radialAccelVariance", d.radialAccel.variance, 4},
        {"tangentialAcceleration", d.tangentialAccel.base, 12},
        {"tangentialAccelVariance", d.tangentialAccel.variance, 2},
        {"maxRadius", d.maxRadius.base, 100},
        {"maxRadiusVariance", d.maxRadius.variance, 10},
        {"minRadius", d.minRadius.base, 5},
        {"minRadiusVariance", d.minRadius.variance, 1},
        {"rotatePerSecond", d.rotatePerSecond.base, 45},
        {"rotatePerSecondVariance", d.rotatePerSecond.variance, 9},
        {"startParticleSize", d.startSize.base, 32},
        {"startParticleSizeVariance", d.startSize.variance, 8},
        {"finishParticleSize", d.finishSize.base, 4},
        {"finishParticleSizeVariance", d.finishSize.variance, 2},
        {"startColorRed", d.startColor.r.base, 1},
        {"startColorGreen", d.startColor.g.base, 0.5f},
        {"startColorBlue", d.startColor.b.base, 0.25f},
        {"startColorAlpha", d.startColor.a.base, 0.75f},
        {"startColorVarianceRed", d.startColor.r.variance, 0.125f},
        {"startColorVarianceGreen", d.startColor.g.variance, 0.0625f},
        {"startColorVarianceBlue", d.startColor.b.variance, 0.03125f},
        {"startColorVarianceAlpha", d.startColor.a.variance, 0.015625f},
        {"finishColorRed", d.finishColor.r.base, 0.2f},
        {"finishColorGreen", d.finishColor.g.base, 0.3f},
        {"finishColorBlue", d.finishColor.b.base, 0.4f},
        {"finishColorAlpha", d.finishColor.a.base, 0},
        {"finishColorVarianceRed", d.finishColor.r.variance, 0.01f},
        {"finishColorVarianceGreen", d.finishColor.g.variance, 0.02f},
        {"finishColorVarianceBlue", d.finishColor.b.variance, 0.03f},
        {"finishColorVarianceAlpha", d.finishColor.a.variance, 0.04f},
        {"rotationStart", d.startSpin.base, 10},
        {"rotationStartVariance", d.startSpin.variance, 5},
        {"rotationEnd", d.endSpin.base, 360},
        {"rotationEndVariance", d.endSpin.variance, 30},
    };
    // Compares within a few units of float precision, because values such as 0.2 have no exact
    // binary form. The key name in the message tells which row failed.
    for (const Field& f : fields) EXPECT_FLOAT_EQ(f.got, f.want) << f.name;
    EXPECT_EQ(d.mode, EmitterMode::Radial);
    EXPECT_FALSE(d.finishSizeSameAsStart);
    EXPECT_EQ(d.blend, ParticleBlend::Additive);
    // Not found as written at the content root, so found beside the plist.
    EXPECT_EQ(d.texture, kSpark);

    // The second file covers the other side of the choices above: gravity mode, normal blending, a
    // finish size taken from the start and no end to the emission.
    const auto trail = loadParticleDef(*files_, "particles/trail.plist");
    ASSERT_TRUE(trail->valid);
    EXPECT_EQ(trail->texture, kSpark) << "found as written";
    EXPECT_EQ(trail->mode, EmitterMode::Gravity);
    EXPECT_TRUE(trail->finishSizeSameAsStart);
    EXPECT_EQ(trail->blend, ParticleBlend::Normal);
    // A negative duration means the effect emits until it is stopped.
    EXPECT_LT(trail->duration, 0);
}

TEST_F(ParticlesTest, DerivedAndDefaultValues) {
    struct Case {
        std::string body;
        std::function<bool(const ParticleDef&)> holds;
        const char* what;
    };
    // Each case adds at most a few keys to the required ones and tests the one property they
    // decide. Zero and negative values are told apart here: a duration of 0 is kept as 0 while -3
    // means forever, and a finish size of 0 shrinks the particle while -1 means the start size.
    const Case cases[] = {
        {kRequired, [](auto& d) { return d.emissionRate == 2.5f; }, "rate = 10 / 4 s"},
        {kRequired + "<key>emissionRate</key><real>7</real>",
         [](auto& d) { return d.emissionRate == 7; }, "an explicit rate wins"},
        {kRequired, [](auto& d) { return d.duration < 0; }, "no duration: forever"},
        {kRequired + "<key>duration</key><real>-3</real>", [](auto& d) { return d.duration < 0; },
         "any negative duration: forever"},
        {kRequired + "<key>duration</key><real>0</real>", [](auto& d) { return d.duration == 0; },
         "zero duration kept"},
        {kRequired, [](auto& d) { return d.blend == ParticleBlend::Normal; }, "no blend: normal"},
        {kRequired + "<key>blendFuncSource</key><integer>770</integer>"
                     "<key>blendFuncDestination</key><integer>771</integer>",
         [](auto& d) { return d.blend == ParticleBlend::Normal; }, "770/771 normal"},
        {kRequired + "<key>blendFuncSource</key><integer>1</integer>"
                     "<key>blendFuncDestination</key><integer>771</integer>",
         [](auto& d) { return d.blend == ParticleBlend::Normal; }, "1/771 normal"},
        {kRequired + "<key>blendFuncSource</key><integer>770</integer>"
                     "<key>blendFuncDestination</key><integer>1</integer>",
         [](auto& d) { return d.blend == ParticleBlend::Additive; }, "770/1 additive"},
        {kRequired + "<key>finishParticleSize</key><real>-1</real>",
         [](auto& d) { return d.finishSizeSameAsStart; }, "finish size -1: as start"},
        {kRequired + "<key>finishParticleSize</key><real>0</real>",
         [](auto& d) { return !d.finishSizeSameAsStart && d.finishSize.base == 0; },
         "finish size 0: shrinks to nothing"},
        {kRequired + "<key>radialAccelerationVariance</key><real>3</real>",
         [](auto& d) { return d.radialAccel.variance == 3; }, "the long variance spelling"},
        {kRequired, [](auto& d) { return d.startColor.a.base == 1 && d.finishColor.r.base == 1; },
         "colours default to opaque white"},
        {kRequired + "<key>emitterType</key><real>1</real>",
         [](auto& d) { return d.mode == EmitterMode::Radial; }, "emitter type as a real"},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto d = defFrom(c.body, error);
        // Must stop the test on failure, since the lines below look inside the optional.
        ASSERT_TRUE(d.has_value()) << c.what << ": " << error;
        EXPECT_TRUE(d->valid) << c.what;
        EXPECT_TRUE(c.holds(*d)) << c.what;
    }
}

TEST_F(ParticlesTest, UnusableDefinitionsSayWhy) {
    // The three required keys as separate pieces, so that a case can leave one out or put a faulty
    // one in its place while the others stay good.
    const std::string life = "<key>particleLifespan</key><real>1</real>";
    const std::string tex = "<key>textureFileName</key><string>spark.png</string>";
    const std::string max = "<key>maxParticles</key><integer>10</integer>";
    struct Case {
        std::string body;
        const char* says;
    };
    // Each case has a single fault, so the message can only be about that one. A lifespan of 0 is
    // accepted as a number but leaves nothing to divide the maximum by, so it is reported as a
    // missing emission rate.
    const Case cases[] = {
        {life + tex, "missing key 'maxParticles'"},
        {max + tex, "missing key 'particleLifespan'"},
        {max + life, "missing key 'textureFileName'"},
        {max + life + "<key>textureFileName</key><string/>", "textureFileName is empty"},
        {"<key>maxParticles</key><integer>-1</integer>" + life + tex, "is not a count"},
        {"<key>maxParticles</key><real>2.5</real>" + life + tex, "is not a count"},
        {"<key>maxParticles</key><real>1e9</real>" + life + tex, "over the limit"},
        // Past every integer type: refused before any conversion (the sanitizer build checks).
        {"<key>maxParticles</key><real>1e18</real>" + life + tex,
         "maxParticles 1e+18 is over the limit of 100000"},
        {"<key>maxParticles</key><real>1e30</real>" + life + tex, "maxParticles 1e+30 is over"},
        {"<key>maxParticles</key><string>ten</string>" + life + tex,
         "'maxParticles' is not a number"},
        {max + "<key>particleLifespan</key><real>-1</real>" + tex, "particleLifespan is negative"},
        {max + "<key>particleLifespan</key><real>0</real>" + tex, "no emission rate"},
        {kRequired + "<key>emissionRate</key><real>-4</real>", "emissionRate is negative"},
        {kRequired + "<key>emitterType</key><integer>2</integer>", "emitterType"},
        {kRequired + "<key>speed</key><real>inf</real>", "'speed' is not a finite number"},
        {kRequired + "<key>gravityy</key><true/>", "'gravityy' is not a number"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(defFrom(c.body, error).has_value()) << c.body;
        // Looks for a fragment, so the wording around it may change without breaking the test.
        EXPECT_NE(error.find(c.says), std::string::npos) << c.body << " -> " << error;
    }
    std::string error;
    const PlistResult array = parsePlist("<plist><array/></plist>");
    // The text itself parses; the refusal has to come from readParticleDef(), because the root is
    // an array and not a dictionary.
    ASSERT_TRUE(array.value);
    EXPECT_FALSE(readParticleDef(*array.value, error));
    EXPECT_NE(error.find("not a <dict>"), std::string::npos) << error;
}

TEST_F(ParticlesTest, BrokenFileLogsOneLineAndGivesAnEffectThatNeverEmits) {
    struct Case {
        const char* file;
        const char* says;
    };
    const Case cases[] = {
        {"particles/broken/not_a_plist.plist", "line 1: not a property list"},
        {"particles/broken/bad_number.plist", "line 7: <real> 'fast' is not a number"},
        {"particles/broken/no_max.plist", "missing key 'maxParticles'"},
        {"particles/broken/negative_max.plist", "maxParticles -5"},
        {"particles/broken/absent.plist", "cannot read the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Capturing starts before the effect is created, because loading the file is what writes
        // the line.
        testing::internal::CaptureStderr();
        auto ps = ParticleSystem::create(*files_, *textures_, c.file, rng_);
        // A file that cannot be used still gives an effect object, so callers can add it to a
        // scene and step it without a null check.
        ASSERT_NE(ps, nullptr);
        EXPECT_FALSE(ps->isActive());
        run(*ps, 2);
        EXPECT_EQ(ps->particleCount(), 0u);
        // A restart must not bring a broken effect to life: it stays inactive and empty however
        // long it is stepped.
        ps->resetSystem();
        run(*ps, 2);
        EXPECT_EQ(ps->particleCount(), 0u);
        EXPECT_FALSE(ps->isActive());
        EXPECT_FALSE(ps->definition().valid);
        // Read only after the steps and the restart, so the count of one also shows that neither
        // of them reports the fault again.
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(lineCount(log), 1) << log;
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // test for the prefix.
        EXPECT_EQ(log.rfind(std::string("PARTICLES: ") + c.file + ": ", 0), 0u) << log;
        EXPECT_NE(log.find(c.says), std::string::npos) << log;
    }
}

TEST_F(ParticlesTest, CacheLoadsEachFileOnce) {
    ParticleCache cache(*files_);
    const auto a = cache.get("particles/trail.plist");
    // The second request returns the same shared definition, not an equal copy.
    EXPECT_EQ(cache.get("particles/trail.plist"), a);
    EXPECT_TRUE(a->valid);
    testing::internal::CaptureStderr();
    const auto broken = cache.get("particles/broken/no_max.plist");
    // A failed load is kept like a good one. Without that, each request for a broken file would
    // read it and log its fault again.
    EXPECT_EQ(cache.get("particles/broken/no_max.plist"), broken);
    EXPECT_EQ(lineCount(testing::internal::GetCapturedStderr()), 1) << "reported once";
    EXPECT_FALSE(broken->valid);
    // One entry for the good file and one for the broken one.
    EXPECT_EQ(cache.size(), 2u);
}

TEST_F(ParticlesTest, CountIsRateTimesTimeCappedByMax) {
    struct Case {
        int max;
        float life;
        float rate;
        double at;        // seconds stepped
        double dt;        // frame length
        size_t expected;  // rate x time while younger than a life; live ones after
    };
    // While no particle has reached the end of its life, the count is rate times time rounded
    // down: 63 frames at 50 / 64 each owe 49.2, so 49 are born. Later it settles at rate times
    // life, 40 * 0.5 = 20, or at the cap if that is lower. The same rows with longer frames show
    // that the fraction owed carries over from frame to frame.
    const Case cases[] = {
        {100, 2, 50, 1.0, kStep, 50},      {100, 2, 50, 1.0 - kStep, kStep, 49},  // 49.2 owed
        {100, 2, 50, 1.0, 1.0 / 4, 50},  // whatever the frame length
        {100, 2, 50, 3.0, kStep, 100},   // 50 a second living 2 s: the cap
        {30, 10, 100, 0.25, kStep, 25},    {30, 10, 100, 1.0, kStep, 30},  // capped
        {100, 0.5f, 40, 3.0, kStep, 20},  // steady state: 40 a second living 0.5 s
        {100, 0.5f, 40, 3.0, 1.0 / 8, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "max " << c.max << " life " << c.life << " rate "
                                        << c.rate << " at " << c.at << " dt " << c.dt);
        ParticleDef d = plain();
        d.maxParticles = c.max;
        d.life = {c.life, 0};
        d.emissionRate = c.rate;
        auto ps = make(d);
        size_t most = 0;
        const long frames = std::lround(c.at / c.dt);
        for (long i = 0; i < frames; ++i) {
            ps->update(c.dt);
            // The peak is followed through the frames because a count that went over the cap and
            // fell back would not show at the end.
            most = std::max(most, ps->particleCount());
        }
        EXPECT_EQ(ps->particleCount(), c.expected);
        EXPECT_LE(most, static_cast<size_t>(c.max));
    }
}

TEST_F(ParticlesTest, AfterStopNoneAreBornAndTheLastDieAfterTheLongestLife) {
    struct Case {
        float life;
        float variance;
    };
    // Both cases have a longest possible life of 1.5 s, which is exactly 96 frames: once as a
    // fixed life, once as 1.0 plus the full variance of 0.5.
    for (const Case c : {Case{1.5f, 0}, Case{1.0f, 0.5f}}) {
        SCOPED_TRACE(testing::Message() << "life " << c.life << " +- " << c.variance);
        ParticleDef d = plain();
        d.life = {c.life, c.variance};
        d.emissionRate = 40;
        auto ps = make(d);
        run(*ps, 1);
        ASSERT_GT(ps->particleCount(), 0u);
        ps->stopSystem();
        EXPECT_FALSE(ps->isEmitting());
        EXPECT_TRUE(ps->isActive()) << "live particles still show";
        // With no births the count can only fall or stay, so comparing each frame with the one
        // before exposes a single late birth.
        size_t last = ps->particleCount();
        const double longest = c.life + c.variance;
        const long frames = std::lround(longest / kStep);
        for (long i = 1; i <= frames; ++i) {
            ps->update(kStep);
            EXPECT_LE(ps->particleCount(), last) << "a particle was born after stop";
            last = ps->particleCount();
            // Without variance the youngest, born at the stop, lives exactly one life.
            if (c.variance == 0 && i == frames - 1) {
                // Frame 95 of 96: the particle born in the last frame before the stop is still
                // alive. With a variance it may have drawn a shorter life, so only the fixed case
                // can promise this.
                EXPECT_GT(last, 0u) << "just before";
            }
        }
        // Reached on the exact frame because the step and the life are both exact in binary; a
        // decimal step could leave a sliver of life over.
        EXPECT_EQ(ps->particleCount(), 0u);
        EXPECT_FALSE(ps->isActive());
    }
}

TEST_F(ParticlesTest, DurationEndsEmissionAndResetStartsAgainFromTheEmitter) {
    // The last length is the hard one: 0.75 s is two frames of 3/8 s, and the duration of 0.5 s
    // ends inside the second. Emission has to be cut at that moment, giving 20 * 0.5 = 10;
    // counting whole frames would give 15.
    for (const double dt : {kStep, 1.0 / 4, 3.0 / 8}) {
        SCOPED_TRACE(testing::Message() << "dt " << dt);
        ParticleDef d = plain();
        d.duration = 0.5f;
        d.emissionRate = 20;
        d.life = {1, 0};
        auto ps = make(d);
        ps->setPosition(10, 20);
        run(*ps, 0.75, dt);  // past the duration: 20 a second for 0.5 s
        EXPECT_EQ(ps->particleCount(), 10u);
        EXPECT_FALSE(ps->isEmitting());
        EXPECT_TRUE(ps->isActive());
        // Three seconds is well past the 1 s life, so the last particle is gone and the effect is
        // idle before the restart.
        run(*ps, 3, dt);
        EXPECT_EQ(ps->particleCount(), 0u);
        EXPECT_FALSE(ps->isActive()) << "finished, stays so until reset";

        // Moved while idle, so the check of origins below can tell particles of the new run from
        // those of the old one.
        ps->setPosition(300, 400);
        ps->resetSystem();
        EXPECT_TRUE(ps->isActive());
        run(*ps, 0.75, dt);
        EXPECT_EQ(ps->particleCount(), 10u) << "the duration counts anew";
        for (const auto& p : ps->particles()) EXPECT_EQ(p.origin, (Vec2{300, 400}));
    }
}

TEST_F(ParticlesTest, ResetClearsLiveParticles) {
    auto ps = make(plain());
    run(*ps, 1);
    ASSERT_EQ(ps->particleCount(), 50u);
    ps->resetSystem();
    // Live particles vanish at once on a reset, unlike after stopSystem(), where they live out
    // their time.
    EXPECT_EQ(ps->particleCount(), 0u);
    run(*ps, 0.5);
    // Half a second at 50 a second, counted from the reset; particles left from before would bring
    // it to 75.
    EXPECT_EQ(ps->particleCount(), 25u);
}

TEST_F(ParticlesTest, GravityModeMovesBySpeedAngleAndAccelerations) {
    struct Case {
        const char* what;
        float angle, speed;
        Vec2 gravity;
        float radial, tangential;
        Vec2 want;  // offset after one second
        float tolerance;
    };
    // Frames of 1/64 s step velocity then position, so accelerations land within a unit.
    const Case cases[] = {
        {"still", 0, 0, {}, 0, 0, {0, 0}, 1e-4f},
        {"right", 0, 100, {}, 0, 0, {100, 0}, 1e-3f},
        {"up", 90, 100, {}, 0, 0, {0, 100}, 1e-3f},
        {"falls by gravity", 0, 0, {0, -100}, 0, 0, {0, -50}, 1},
        {"thrown up, pulled right", 90, 100, {40, -100}, 0, 0, {20, 50}, 1},
        {"pushed away from the birth point", 0, 10, {}, 100, 0, {60, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParticleDef d = plain();
        // With room for one particle and a life of 10 s, index 0 means the same particle for the
        // whole case and no later birth can replace it.
        d.maxParticles = 1;
        d.life = {10, 0};
        d.emissionRate = 64;  // the first frame makes the only particle
        d.angle = {c.angle, 0};
        d.speed = {c.speed, 0};
        d.gravity = c.gravity;
        d.radialAccel = {c.radial, 0};
        d.tangentialAccel = {c.tangential, 0};
        auto ps = make(d);
        ps->setPosition(100, 100);
        // This frame only gives birth: the particle has not moved yet, so the full second that
        // follows is the whole time of travel.
        ps->update(kStep);
        ASSERT_EQ(ps->particleCount(), 1u);
        run(*ps, 1);
        // The offset counts from the birth point. Velocity is changed before it is applied, so 64
        // frames at -100 give -100 * (64 * 65 / 2) / 4096 = -50.8 where the exact answer is -50;
        // this is why cases with an acceleration allow a whole unit.
        const Vec2 at = ps->particles()[0].offset;
        EXPECT_NEAR(at.x, c.want.x, c.tolerance);
        EXPECT_NEAR(at.y, c.want.y, c.tolerance);
        EXPECT_EQ(ps->particles()[0].origin, (Vec2{100, 100}));
    }

    // Tangential acceleration turns a particle around its birth point: counter-clockwise when
    // positive.
    for (const float tangential : {100.0f, -100.0f}) {
        ParticleDef d = plain();
        d.maxParticles = 1;
        d.emissionRate = 64;
        // A starting speed carries the particle off its birth point. With an offset of zero there
        // would be no direction to be at right angles to.
        d.speed = {10, 0};
        d.tangentialAccel = {tangential, 0};
        auto ps = make(d);
        run(*ps, 0.25);
        const Vec2 at = ps->particles()[0].offset;
        EXPECT_GT(at.x, 0);
        // Dividing by 100 leaves just the sign, so one check serves both directions: the sideways
        // move must follow the sign of the acceleration. In a quarter of a second it comes to
        // about 3 units, well over the 1 asked for.
        EXPECT_GT(at.y * tangential / 100, 1) << "tangential " << tangential;
    }
}

TEST_F(ParticlesTest, RadialModeRadiusShrinksOrGrowsOverALife) {
    struct Case {
        float maxRadius, minRadius;
    };
    // The names do not bind the order: the particle starts at maxRadius and ends at minRadius, so
    // a minimum of 110 over a maximum of 10 makes it move outwards.
    for (const Case c : {Case{100, 0}, Case{10, 110}}) {
        SCOPED_TRACE(testing::Message() << c.maxRadius << " -> " << c.minRadius);
        ParticleDef d = plain();
        d.mode = EmitterMode::Radial;
        d.maxParticles = 1;
        d.emissionRate = 64;
        d.life = {2, 0};
        d.maxRadius = {c.maxRadius, 0};
        d.minRadius = {c.minRadius, 0};
        d.rotatePerSecond = {90, 0};
        auto ps = make(d);
        ps->setPosition(320, 480);
        ps->update(kStep);
        ASSERT_EQ(ps->particleCount(), 1u);
        // The radius goes in a straight line from start to end over the 2 s life. At age 1 this
        // gives 50 for the first case and 60 for the second.
        const auto radiusAt = [&](double age) {
            const float r = c.maxRadius + (c.minRadius - c.maxRadius) * float(age / 2);
            return r;
        };
        EXPECT_NEAR(ps->particles()[0].offset.length(), radiusAt(0), 1e-3);
        EXPECT_NEAR(ps->particles()[0].offset.x, c.maxRadius, 1e-3) << "born at angle 0";
        run(*ps, 1);
        const Vec2 half = ps->particles()[0].offset;
        EXPECT_NEAR(half.length(), radiusAt(1), 1e-2);
        // One second at 90 degrees a second, starting from angle 0, puts the particle straight
        // above the emitter.
        EXPECT_NEAR(std::atan2(half.y, half.x), 3.14159265 / 2, 1e-3) << "a quarter turn";
        // Stops one frame short of the 2 s life, because the particle has to be alive to be
        // measured.
        run(*ps, 1 - kStep);
        EXPECT_NEAR(ps->particles()[0].offset.length(), radiusAt(2 - kStep), 1e-2);
        EXPECT_EQ(ps->particles()[0].origin, (Vec2{320, 480}));
    }
}

TEST_F(ParticlesTest, ParticlesStayWhereTheyWereBornWhenTheEmitterMoves) {
    ParticleDef d = plain();
    d.emissionRate = 64;  // one a frame
    auto ps = make(d);
    ps->setPosition(50, 60);
    ps->update(kStep);
    ASSERT_EQ(ps->particleCount(), 1u);
    // The move falls between two births, so the first particle has only the old place to remember
    // and the second only the new one.
    ps->setPosition(500, 600);
    ps->update(kStep);
    ASSERT_EQ(ps->particleCount(), 2u);
    EXPECT_EQ(ps->particles()[0].position(), (Vec2{50, 60})) << "not dragged along";
    // A newborn goes to the end of the list while nothing has died, so index 1 is the second
    // frame's particle.
    EXPECT_EQ(ps->particles()[1].position(), (Vec2{500, 600})) << "born at the new place";
}

TEST_F(ParticlesTest, SameSeedSameParticlesOtherSeedOthers) {
    for (const char* file : {"particles/full.plist", "particles/trail.plist"}) {
        SCOPED_TRACE(file);
        const auto def = loadParticleDef(*files_, file);
        ASSERT_TRUE(def->valid);
        // Three separate generators, because effects drawing from a shared one would take values
        // from each other's sequence and the equal seeds would prove nothing.
        std::mt19937 r1(7), r2(7), r3(8);
        auto a = ParticleSystem::create(def, *textures_, r1);
        auto b = ParticleSystem::create(def, *textures_, r2);
        auto other = ParticleSystem::create(def, *textures_, r3);
        bool differs = false;
        for (int frame = 0; frame < 90; ++frame) {
            a->update(kStep);
            b->update(kStep);
            other->update(kStep);
            // Stops on a mismatch, as the loop below uses the first effect's count to index into
            // the second as well.
            ASSERT_EQ(a->particleCount(), b->particleCount());
            for (size_t i = 0; i < a->particleCount(); ++i) {
                const auto &p = a->particles()[i], &q = b->particles()[i];
                // Exact equality is intended: the same seed and the same steps run the same
                // arithmetic, so not even rounding may differ.
                ASSERT_EQ(p.position(), q.position()) << "frame " << frame << " particle " << i;
                ASSERT_EQ(p.size, q.size);
                ASSERT_EQ(p.rotation, q.rotation);
                ASSERT_EQ(p.timeLeft, q.timeLeft);
                for (int k = 0; k < 4; ++k) ASSERT_EQ(p.color[k], q.color[k]);
                // The other effect may hold fewer particles at this moment, so the index is
                // checked before it is used.
                if (i < other->particleCount() &&
                    !(other->particles()[i].position() == p.position()))
                    differs = true;
            }
        }
        // Keeps the comparison from passing on two effects that are both empty.
        EXPECT_GT(a->particleCount(), 0u);
        EXPECT_TRUE(differs) << "another seed gives other particles";
    }
}

TEST_F(ParticlesTest, StepsWithTheEngineOnlyWhileOnStage) {
    Engine engine(headlessConfig());
    auto ps = ParticleSystem::create(engine, "particles/trail.plist");
    ASSERT_TRUE(ps->definition().valid);
    // The effect was created with the engine but belongs to no scene, so the engine's time does
    // not reach it.
    engine.advance(0.5);
    EXPECT_EQ(ps->particleCount(), 0u) << "off stage: not stepped";

    auto scene = Scene::create();
    scene->addChild(ps);
    engine.runWithScene(scene);
    engine.advance(0.25);
    const size_t onStage = ps->particleCount();
    EXPECT_GT(onStage, 0u);

    ps->removeFromParent();
    engine.advance(0.5);
    // Frozen means that it neither emits nor ages: the count is the same half a second after the
    // removal. The local pointer keeps the effect alive once the scene has let go of it.
    EXPECT_EQ(ps->particleCount(), onStage) << "off stage again: frozen";
}

TEST_F(ParticlesTest, ARestartOfAnEngineEffectIsTraced) {
    Engine engine(headlessConfig());
    auto traced = ParticleSystem::create(engine, "particles/trail.plist");
    traced->setPosition(12, 34);
    traced->resetSystem();
    traced->stopSystem();
    // Made from files and textures alone, this effect is not given the engine, so its restart
    // leaves no record there.
    auto untraced = ParticleSystem::create(*files_, *textures_, "particles/trail.plist", rng_);
    untraced->resetSystem();
    const auto records = engine.trace().find("particles");
    // One record stands for the one resetSystem() call on the engine's effect; creating, moving
    // and stopping it add none under this name.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->fields.at("file"), "particles/trail.plist");
    // Fields are kept as text, so they are turned back into numbers and the check does not depend
    // on how many decimals were written.
    EXPECT_EQ(std::stod(records[0]->fields.at("x")), 12);
    EXPECT_EQ(std::stod(records[0]->fields.at("y")), 34);
}

TEST_F(ParticlesTest, DrawsOneQuadPerParticleInTheParentsSpace) {
    // The software renderer paints into this surface in ordinary memory, so the test needs no
    // window and can read single pixels back.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 640, 960, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(sdl, nullptr);
    {
        // The inner block makes sure this object is destroyed before the SDL renderer it was
        // given, which is released right after the block.
        Renderer renderer(sdl);
        // Design size and output size are equal, so one scene unit is one pixel.
        renderer.setView({640, 960}, {640, 960});
        ParticleDef d = plain();
        d.maxParticles = 10;
        // 640 a second over a frame of 1/64 s is exactly 10 births, and with no speed they lie on
        // top of each other at the birth point.
        d.emissionRate = 640;  // all ten in the first frame
        d.life = {100, 0};
        d.startSize = {16, 0};
        d.startColor = {{1, 0}, {0, 0}, {0, 0}, {1, 0}};
        // Equal start and finish colours rule out fading, so the pixel tested further down is red
        // whatever the age of the particles.
        d.finishColor = d.startColor;
        auto parent = Node::create();
        parent->setPosition(20, 30);
        auto ps = make(d);
        ps->setPosition(100, 200);
        parent->addChild(ps);
        ps->update(kStep);
        ASSERT_EQ(ps->particleCount(), 10u);
        ps->setPosition(400, 400);  // the emitter moves; its particles do not

        renderer.beginFrame({0, 0, 0, 255});
        renderer.drawTree(*parent);
        renderer.endFrame();
        // Only the particles add quads; the parent and the effect node draw none of their own.
        EXPECT_EQ(renderer.lastFrame().quads, 10);
        EXPECT_EQ(renderer.lastFrame().drawCalls, 1) << "one texture: one batch";

        const auto pixel = [&](int x, int designY) {
            // Scene y counts up from the bottom edge and surface rows count down from the top, so
            // height 230 is read from row 730.
            const int y = 960 - designY;
            // The pitch is the length of a row in bytes and may include padding, so the row is
            // found by byte arithmetic before the cast to whole pixels.
            const auto* row = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
            Uint8 r, g, b, a;
            SDL_GetRGBA(reinterpret_cast<const Uint32*>(row)[x], surface->format, &r, &g, &b, &a);
            return Color4B{r, g, b, a};
        };
        const Color4B centre = pixel(120, 230);  // parent (20, 30) + birth point (100, 200)
        EXPECT_GT(centre.r, 200);
        EXPECT_LT(centre.g, 20);
        // The quad is 16 wide around x = 120, so it reaches from 112 to 128, and 140 lies clear of
        // it.
        EXPECT_EQ(pixel(140, 230), (Color4B{0, 0, 0, 255})) << "outside the 16-unit quad";
        // The emitter now stands at (20 + 400, 30 + 400). Paint here would mean that the particles
        // had followed it.
        EXPECT_EQ(pixel(420, 430), (Color4B{0, 0, 0, 255})) << "nothing at the emitter";

        ps->setOpacity(0);  // the node's displayed colour applies to its particles
        renderer.beginFrame({0, 0, 0, 255});
        renderer.drawTree(*parent);
        renderer.endFrame();
        // With no opacity left, the particles are dropped before drawing instead of being sent as
        // invisible quads.
        EXPECT_EQ(renderer.lastFrame().quads, 0);
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
}

TEST_F(ParticlesTest, AFullPoolStepsAndDrawsWithoutAllocating) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 640, 960, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(sdl, nullptr);
    {
        Renderer renderer(sdl);
        ParticleDef d = plain();
        d.maxParticles = 500;
        d.life = {0.5f, 0.25f};
        // At about 31 births a frame the pool of 500 can fill within 16 frames, and lives of 0.25
        // to 0.75 s then keep freeing places that are taken again at once.
        d.emissionRate = 2000;  // more than the pool holds: births and deaths every frame
        d.speed = {50, 10};
        d.angle = {0, 180};
        d.startSpin = {0, 90};
        auto ps = make(d);
        // One whole frame, stepping and drawing together, so that the count covers both halves of
        // the work.
        auto frame = [&] {
            ps->update(kStep);
            renderer.beginFrame({0, 0, 0, 255});
            renderer.drawTree(*ps);
            renderer.endFrame();
        };
        for (int i = 0; i < 64; ++i) frame();  // warm up: the renderer's buffers grow once
        ASSERT_EQ(ps->particleCount(), 500u);
        // Read after the warm-up, so buffers that grew to their final size during the first 64
        // frames are not held against the steady state.
        const long before = gAllocations.load();
        for (int i = 0; i < 64; ++i) frame();
        // Covers births, deaths, collecting and drawing over 64 frames. A temporary container or
        // string in that path would raise the count, though memory SDL takes for itself would not.
        EXPECT_EQ(gAllocations.load() - before, 0);
        // Confirms that the pool was still full at the end, so the zero above was not won by an
        // effect that had run dry.
        EXPECT_EQ(ps->particleCount(), 500u);
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
}
