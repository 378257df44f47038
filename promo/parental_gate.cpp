// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "parental_gate.h"

#include <algorithm>
#include <cassert>
#include <numeric>
#include <random>
#include <string>
#include <utility>

#include "audio.h"
#include "engine.h"
#include "events.h"
#include "language.h"
#include "release_config.h"
#include "sprite.h"
#include "texture.h"
#include "trace.h"

namespace bm {

namespace {

constexpr const char* kName = "ParentalGate";
constexpr eng::Vec2 kCardAt{320, 480};
constexpr eng::Vec2 kLockAt{320, 858};
constexpr eng::Vec2 kCloseAt{584, 836};
constexpr float kWordsY = 752;
constexpr float kWordGap = 22;
// The keypad: twelve places, four across and three down; the ten keys take ten of them.
constexpr float kColumns[] = {122, 254, 386, 518};
constexpr float kRows[] = {540, 390, 240};
constexpr size_t kPlaces = 12;
constexpr uint8_t kDim = 150;            // the backdrop's opacity over the scene
constexpr uint8_t kEnteredOpacity = 90;  // a word already tapped fades
// The digits' names (their pictures are lettered from the same messages).
constexpr const char* kNumberWords[] = {NC_("gate number", "zero"),  NC_("gate number", "one"),
                                        NC_("gate number", "two"),   NC_("gate number", "three"),
                                        NC_("gate number", "four"),  NC_("gate number", "five"),
                                        NC_("gate number", "six"),   NC_("gate number", "seven"),
                                        NC_("gate number", "eight"), NC_("gate number", "nine")};

const char* outcomeName(ParentalGate::Outcome o) {
    switch (o) {
        case ParentalGate::Outcome::Passed:
            return "passed";
        case ParentalGate::Outcome::Failed:
            return "failed";
        case ParentalGate::Outcome::Closed:
            return "closed";
    }
    return "closed";
}

eng::Node& topOf(eng::Node& node) {
    // Climbing to the root lets the gate cover the whole scene and lets shownIn find it from
    // whichever node the caller has.
    eng::Node* n = &node;
    while (n->parent()) n = n->parent();
    return *n;
}

// The node is reachable and its box holds the design point.
bool hits(const eng::Node* node, eng::Vec2 world) {
    return node && node->hitAt(world);
}

}  // namespace

void ParentalGate::guard(Game& game, eng::Node& anyNode, std::string_view way,
                         std::function<void()> onPass) {
    assert(onPass && "a way out to guard");
    // With the gate switched off the action runs at once, before guard returns.
    if (!game.release.parentalGate) {
        onPass();
        return;
    }
    // One gate at a time: a second way out under an open gate cannot be reached anyway.
    if (shownIn(anyNode)) return;
    open(game, anyNode, way, std::move(onPass));
}

std::shared_ptr<ParentalGate> ParentalGate::open(Game& game, eng::Node& anyNode,
                                                 std::string_view way,
                                                 std::function<void()> onPass) {
    auto gate = std::make_shared<ParentalGate>(game, std::string(way), std::move(onPass));
    gate->build();
    gate->setName(kName);
    gate->setGlobalZOrder(kZ);
    topOf(anyNode).addChild(gate, static_cast<int>(kZ));
    std::string digits, words;
    for (int d : gate->question_) digits += std::to_string(d);
    for (const std::string& w : gate->wordTexts_) words += (words.empty() ? "" : " ") + w;
    game.engine.trace().write(
        "gate", {{"way", gate->way_}, {"outcome", "open"}, {"question", digits}, {"words", words}});
    return gate;
}

ParentalGate* ParentalGate::shownIn(eng::Node& anyNode) {
    // The cast gives null both when no child has the name and when the child is of another type.
    return dynamic_cast<ParentalGate*>(topOf(anyNode).getChildByName(kName));
}

ParentalGate::ParentalGate(Game& game, std::string way, std::function<void()> onPass)
    : game_(game), way_(std::move(way)), onPass_(std::move(onPass)) {}

ParentalGate::~ParentalGate() {
    // Both listeners call back through a raw this, so they must be gone from the dispatcher before
    // the gate's memory is.
    if (touchListener_) game_.engine.events().remove(touchListener_.get());
    if (keyListener_) game_.engine.events().remove(keyListener_.get());
}

void ParentalGate::build() {
    eng::Engine& engine = game_.engine;
    std::mt19937& random = engine.random();

    // Three different digits, and the keys in places of their own draw.
    std::array<int, kKeys> digits{};
    std::iota(digits.begin(), digits.end(), 0);
    std::shuffle(digits.begin(), digits.end(), random);
    std::copy_n(digits.begin(), kDigits, question_.begin());
    const Catalogue catalogue(engine.files());
    for (int i = 0; i < kDigits; ++i)
        wordTexts_[i] = catalogue.get("gate number", kNumberWords[question_[i]]);
    std::array<size_t, kPlaces> places{};
    std::iota(places.begin(), places.end(), size_t{0});
    std::shuffle(places.begin(), places.end(), random);

    eng::TextureCache& pictures = engine.textures();
    auto dim = eng::Sprite::create(pictures, "misc/black.png");
    const eng::Size dimSize = dim->contentSize();
    if (dimSize.width > 0 && dimSize.height > 0)
        dim->setScale(900 / dimSize.width, 1300 / dimSize.height);  // bleeds past every edge
    dim->setPosition(kCardAt);
    dim->setOpacity(kDim);
    addChild(dim, 0);

    auto card = eng::Sprite::create(pictures, "gate/panel.png");
    auto lock = eng::Sprite::create(pictures, "gate/lock.png");
    auto close = eng::Sprite::create(pictures, "mainAdPort/cross.png");
    card->setPosition(kCardAt);
    card_ = card.get();
    addChild(card, 1);
    lock->setPosition(kLockAt);
    addChild(lock, 2);
    close->setName("close");
    close->setPosition(kCloseAt);
    close_ = close.get();
    addChild(close, 3);

    // The words in one row across the card's sky band.
    std::array<std::shared_ptr<eng::Sprite>, kDigits> words;
    float width = kWordGap * (kDigits - 1);
    for (int i = 0; i < kDigits; ++i) {
        words[i] =
            eng::Sprite::create(pictures, "gate/word" + std::to_string(question_[i]) + ".png");
        width += words[i]->contentSize().width;
    }
    float x = kCardAt.x - width / 2;
    for (int i = 0; i < kDigits; ++i) {
        const float w = words[i]->contentSize().width;
        words[i]->setName("word" + std::to_string(i));
        words[i]->setPosition(x + w / 2, kWordsY);
        x += w + kWordGap;
        words_[i] = words[i].get();
        addChild(words[i], 2);
    }

    for (int d = 0; d < kKeys; ++d) {
        auto key = eng::Sprite::create(pictures, "gate/key" + std::to_string(d) + ".png");
        const size_t place = places[static_cast<size_t>(d)];
        key->setName("key" + std::to_string(d));
        key->setPosition(kColumns[place % 4], kRows[place / 4]);
        keys_[static_cast<size_t>(d)] = key.get();
        addChild(key, 2);
    }
    // Every child draws at the gate's height too, above popups with a global order of their own.
    for (const auto& child : children()) child->setGlobalZOrder(kZ);

    touchListener_ = std::make_shared<eng::TouchListener>();
    touchListener_->swallow = true;
    touchListener_->onBegan = [this](const eng::Touch& t) { return onTouchBegan(t); };
    engine.events().addWithSceneGraphPriority(touchListener_, *this);
    keyListener_ = std::make_shared<eng::KeyListener>();
    keyListener_->swallow = true;
    keyListener_->onBack = [this] { finish(Outcome::Closed); };
    engine.events().addWithSceneGraphPriority(keyListener_, *this);
}

bool ParentalGate::onTouchBegan(const eng::Touch& touch) {
    // Claimed and swallowed, whatever it hits: nothing under the gate hears a touch.
    if (done_) return true;
    const eng::Vec2 p = touch.location;
    if (hits(close_, p) || !hits(card_, p)) {
        finish(Outcome::Closed);
        return true;
    }
    for (int d = 0; d < kKeys; ++d) {
        if (!hits(keys_[static_cast<size_t>(d)], p)) continue;
        game_.engine.audio().playEffect("sounds/selection.mp3");
        if (d != question_[static_cast<size_t>(entered_)]) {
            finish(Outcome::Failed);
            return true;
        }
        words_[static_cast<size_t>(entered_)]->setOpacity(kEnteredOpacity);
        if (++entered_ == kDigits) finish(Outcome::Passed);
        return true;
    }
    return true;  // on the card between keys: nothing
}

void ParentalGate::finish(Outcome outcome) {
    // A later call, for instance the back key after a tap has already ended the gate, must not
    // trace again or run the action twice.
    if (done_) return;
    done_ = true;
    game_.engine.trace().write("gate", {{"way", way_}, {"outcome", outcomeName(outcome)}});
    // Off the scene first: the way out may change the scene or open another popup.
    auto keep = shared_from_this();
    // Removal can drop the tree's last reference, so keep holds the gate until this method
    // returns. The action is moved to a local so that it no longer depends on the gate's members.
    std::function<void()> onPass = std::move(onPass_);
    removeFromParent();
    // After a failed or closed gate the action is discarded without being called.
    if (outcome == Outcome::Passed) onPass();
}

}  // namespace bm
