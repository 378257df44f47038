// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The main menu started on its own in the headless harness, as the loading screen leaves it:
// the launch's sound and gate settings written, the scene shown at time 0 with its entry
// transition already over. Shared by the main menu, privacy popup and more-apps panel tests.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "harness.h"
#include "menus/main_menu.h"
#include "store.h"

namespace bmtest {

inline constexpr double kFrame = 1.0 / 30.0;

struct MenuRun {
    MenuRun() = default;
    explicit MenuRun(HarnessConfig config) : h(std::move(config)) {}

    Harness h;
    bm::MainMenu* menu = nullptr;

    // Shows a new main menu (the launch's settings first, with the sound on or off).
    void start(bool soundOn = true) {
        h.app();
        h.store().setBool("soundState", soundOn);
        h.store().setBool("effectState", true);
        h.store().setBool("touchState", true);
        h.start(bm::MainMenu::createScene(h.game()));
        menu = dynamic_cast<bm::MainMenu*>(h.find("MainMenu"));
    }
    // A node of the menu's tree by path below the layer ("MainScene/Play").
    eng::Node* node(std::string_view path) const { return h.find("MainMenu/" + std::string(path)); }
    // Taps the middle of a node of the menu's tree.
    void tapOn(std::string_view path) { h.tap(h.centreOf(*node(path))); }
    bool gateOpen() { return h.store().getBool("touchState", true); }
    int count(std::string_view effect, double since = 0) const {
        int n = 0;
        for (const std::string& e : h.effectsSince(since)) n += e == effect;
        return n;
    }
};

}  // namespace bmtest
