#include "launch.h"

#include <filesystem>

#include "action.h"
#include "engine.h"
#include "sprite.h"
#include "texture.h"

namespace bm {

namespace {

// Until the launch scenes exist the program shows this card: the cast and the buttons moving,
// so a build can be seen working end to end.
eng::ScenePtr makeTestCard(eng::Engine& engine) {
    using namespace eng;
    auto scene = Scene::create();
    scene->setName("EngineTestCard");
    auto& tex = engine.textures();
    auto add = [&](const char* picture, Vec2 at, int z) {
        auto s = Sprite::create(tex, picture);
        std::string_view name = picture;  // "testcard/bus.png" -> "bus"
        name = name.substr(name.rfind('/') + 1);
        s->setName(std::string(name.substr(0, name.find('.'))));
        s->setPosition(at);
        Sprite* raw = s.get();
        scene->addChild(std::move(s), z);
        return raw;
    };
    add("testcard/sky.png", {320, 480}, 0);

    Sprite* bus = add("testcard/bus.png", {320, 720}, 1);
    bus->setScale(0.7f);
    bus->runAction(repeatForever(sequence({eased(Ease::CubicInOut, moveBy(2.0, {120, 0})),
                                           eased(Ease::CubicInOut, moveBy(2.0, {-240, 0})),
                                           eased(Ease::CubicInOut, moveBy(2.0, {120, 0}))})));

    const struct {
        const char* picture;
        Vec2 at;
        double period;
    } cast[] = {{"testcard/girl1.png", {140, 300}, 1.0},
                {"testcard/teacher.png", {330, 360}, 1.2},
                {"testcard/girl2.png", {520, 300}, 0.9}};
    for (const auto& c : cast) {
        Sprite* s = add(c.picture, c.at, 2);
        s->setScale(0.6f);
        s->runAction(repeatForever(sequence({eased(Ease::CubicInOut, scaleTo(c.period, Vec2{0.6f, 0.618f})),
                                             eased(Ease::CubicInOut, scaleTo(c.period, Vec2{0.6f, 0.6f}))})));
    }

    Sprite* home = add("testcard/home.png", {60, 900}, 3);
    home->runAction(repeatForever(eased(Ease::BounceInOut,
                                        sequence({scaleTo(0.6, 1.12f), scaleTo(0.6, 1.0f)}))));
    Sprite* next = add("testcard/next.png", {580, 900}, 3);
    next->runAction(repeatForever(eased(Ease::ExponentialInOut,
                                        sequence({moveBy(0.5, {5, 0}), moveBy(0.5, {-5, 0})}))));
    Sprite* hand = add("testcard/hand.png", {600, 120}, 4);
    hand->setAnchorPoint({0.06f, 0.06f});
    hand->runAction(repeatForever(eased(Ease::ExponentialInOut,
                                        sequence({moveBy(0.4, {-12, -12}), moveBy(0.4, {12, 12})}))));
    Sprite* sound = add("testcard/soundOn.png", {580, 40}, 3);
    sound->setScale(0.8f);
    sound->runAction(repeatForever(sequence({delay(1.5), rotateBy(0.5, 360)})));
    return scene;
}

}  // namespace

void launchGame(eng::Engine& engine) { engine.runWithScene(makeTestCard(engine)); }

std::string defaultContentDir(const char* argv0) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path exe = fs::weakly_canonical(fs::path(argv0), ec);
    const fs::path beside = exe.parent_path() / "content";
    if (!ec && fs::is_directory(beside, ec)) return beside.string();
    return BM_CONTENT_DIR;
}

}  // namespace bm
