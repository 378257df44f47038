// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "splash.h"

#include "action.h"
#include "engine.h"
#include "events.h"
#include "loading_bar.h"
#include "log.h"
#include "menus/main_menu.h"
#include "menus/scene_registry.h"
#include "scene_file.h"
#include "store.h"
#include "texture.h"
#include "timeline.h"

namespace bm {

std::shared_ptr<Splash> Splash::create(Game& game) {
    return makeScreen<Splash>(game);
}

eng::ScenePtr Splash::createScene(Game& game) {
    return makeScreenScene<Splash>("Splash", game);
}

bool Splash::init() {
    game_.engine.textures().removeAll();
    eng::Store& store = game_.engine.store();
    for (const char* key : {"rulesMetaResponce", "rulesExitMetaResponce", "exitImagePath",
                            "adImagePath", "newImagePath"})
        store.setString(key, "NULL");
    store.setBool("laodingImages", true);
    for (const char* key :
         {"downloadAdImageComplete", "downloadExitImageComplete", "downloadThumbImageComplete"})
        store.setBool(key, false);
    showLoading();
    return true;
}

void Splash::showLoading() {
    disableSceneTouch();
    setSceneScale(*this);
    eng::SceneReader& scenes = game_.engine.scenes();
    eng::NodePtr root = scenes.load("loadingSc");
    std::shared_ptr<eng::Timeline> timeline = scenes.loadTimeline("loadingSc");
    // The raw pointer has to be read before the move below empties the shared one; `root_` is read
    // ahead of its own move for the same reason.
    timeline_ = timeline.get();
    eng::runTimeline(*root, std::move(timeline));
    root_ = root.get();
    addChild(std::move(root), 20);
    bar_ = dynamic_cast<eng::LoadingBar*>(root_->getChildByName("Bar"));
    if (bar_)
        percent_ = bar_->percent();
    else
        eng::logLine("SPLASH: loadingSc has no loading bar 'Bar'; loading goes on without it");
    makeLoad();
}

void Splash::makeLoad() {
    percent_ = (bar_ ? bar_->percent() : percent_) + 2;
    if (bar_) bar_->setPercent(percent_);
    // The menu's scene file and pictures load while the bar fills, once this scene's own are
    // drawn (a second after it began), so that the menu's first frames need not.
    if (++steps_ == 10) game_.engine.scenes().prefetch(MainMenu::kSceneFile);
    // At or past the end: a bar that started on an odd value steps over 100 and still finishes.
    if (percent_ >= 100) {
        enableSceneTouch();
        game_.engine.events().removeAll();
        runScene(makeSceneFor(game_, SceneId::MainMenu));
        return;
    }
    runAction(eng::sequence({eng::delay(0.1), eng::call([this] { makeLoad(); })}));
}

}  // namespace bm
