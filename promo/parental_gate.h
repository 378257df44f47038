// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The grown-ups' gate before every way out of the game: three numbers named in words of the
// language in use, tapped on a keypad of digits in random order, with a close button. Depends on
// the engine's sprites, events, audio, trace and random source. It changes nothing of the scene
// under it.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "game.h"
#include "geometry.h"
#include "scene.h"

namespace eng {
class KeyListener;
class Sprite;
class TouchListener;
struct Touch;
}  // namespace eng

namespace bm {

class ParentalGate final : public eng::Layer {
public:
    enum class Outcome { Passed, Failed, Closed };
    static constexpr int kDigits = 3;  // numbers to tap
    static constexpr int kKeys = 10;   // the digits 0 to 9
    static constexpr float kZ = 1000;  // above every popup, in tree and global order

    // The way out `onPass` takes, guarded: with the "parentalGate" release setting on, a gate is
    // put over the scene `anyNode` is in and onPass runs only once it is passed; with it off,
    // onPass runs at once. `way` names the way out in the trace. One gate at a time.
    static void guard(Game& game, eng::Node& anyNode, std::string_view way,
                      std::function<void()> onPass);
    // The gate over the whole tree of `anyNode`, its question and keypad drawn from the engine's
    // seeded random source. (A missing picture leaves its key untappable; the gate still closes.)
    static std::shared_ptr<ParentalGate> open(Game& game, eng::Node& anyNode, std::string_view way,
                                              std::function<void()> onPass);
    // The gate shown in the tree of `anyNode`, or nullptr.
    static ParentalGate* shownIn(eng::Node& anyNode);

    ParentalGate(Game& game, std::string way, std::function<void()> onPass);
    ~ParentalGate() override;

    // The digits to tap, in order.
    const std::array<int, kDigits>& question() const { return question_; }
    // The words naming them, in the language in use.
    const std::array<std::string, kDigits>& words() const { return wordTexts_; }
    // How many of them have been tapped.
    int entered() const { return entered_; }
    // For tests: the key of a digit, the close button and the card (the gate's tree owns them).
    eng::Sprite* key(int digit) const { return keys_[static_cast<size_t>(digit)]; }
    eng::Sprite* closeButton() const { return close_; }
    eng::Sprite* card() const { return card_; }

private:
    void build();
    bool onTouchBegan(const eng::Touch& touch);
    void finish(Outcome outcome);

    Game& game_;
    std::string way_;
    std::function<void()> onPass_;
    std::array<int, kDigits> question_{};
    std::array<std::string, kDigits> wordTexts_{};
    int entered_ = 0;
    bool done_ = false;
    std::shared_ptr<eng::TouchListener> touchListener_;
    std::shared_ptr<eng::KeyListener> keyListener_;
    std::array<eng::Sprite*, kKeys> keys_{};
    std::array<eng::Sprite*, kDigits> words_{};
    eng::Sprite* card_ = nullptr;
    eng::Sprite* close_ = nullptr;
};

}  // namespace bm
