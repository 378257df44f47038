// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The grown-ups' gate before every way out of the game: each way out passed, failed and closed;
// what random taps achieve; the scene left as it was when the gate is not passed; builds
// without the gate; the gate drawn from the seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "banner_scene.h"
#include "harness.h"
#include "main_menu_fixture.h"
#include "menus/rss_apps_policy.h"
#include "promo/big_banner_promotion.h"
#include "promo/main_ad.h"
#include "promo/parental_gate.h"
#include "promo/promotion.h"
#include "release_config.h"
#include "scenes/dress_up1.h"
#include "sprite.h"
#include "store.h"
#include "web_view.h"

namespace {

using bm::ParentalGate;
using bmtest::Harness;
using bmtest::HarnessConfig;
using eng::Vec2;
using D = bm::GamePlaySceneDressUp1;

// A privacy page on the web: a port nothing listens on, so the page view's fetch fails at once.
constexpr const char* kWebPrivacyPage = "http://127.0.0.1:9/privacy.html";
// Fixed screen points on the big banner. The rate and promoted-app setups rely on them, so they
// must follow the banner's layout if it moves.
const Vec2 kBannerCross{600, 130};
const Vec2 kBannerCard{320, 566};

// Null when there is no scene or no gate in it. Tests also compare the pointer with an earlier one
// to see that the same gate is still up.
ParentalGate* gateIn(Harness& h) {
    return h.scene() ? ParentalGate::shownIn(*h.scene()) : nullptr;
}

// The addresses come in the order they were opened, over the whole run, so comparing with a
// one-element list also rules out a second opening.
std::vector<std::string> opened(Harness& h) {
    std::vector<std::string> urls;
    for (const auto* r : h.trace().find("open-url")) urls.push_back(r->fields.at("url"));
    return urls;
}

// How a gate can end.
enum class End { Pass, WrongKey, Cross, Beside, Back };

const char* name(End e) {
    switch (e) {
        case End::Pass:
            return "pass";
        case End::WrongKey:
            return "wrong key";
        case End::Cross:
            return "cross";
        case End::Beside:
            return "beside the card";
        case End::Back:
            return "back key";
    }
    // Reached only by a value outside the enum, since each enumerator returns above.
    return "";
}

// Ends the gate shown in the harness's scene the given way.
void endGate(Harness& h, End e) {
    // A failed ASSERT leaves only this function, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    ParentalGate* g = gateIn(h);
    ASSERT_NE(g, nullptr);
    // A copy of the digits, taken while the gate is up: the last tap ends the gate, and the loop
    // below must not read the question from it after that.
    const auto q = g->question();
    switch (e) {
        case End::Pass:
            for (int d : q) h.tap(h.centreOf(*g->key(d)));
            break;
        case End::WrongKey:  // the first right, the second wrong
            h.tap(h.centreOf(*g->key(q[0])));
            ASSERT_EQ(gateIn(h), g);
            EXPECT_EQ(g->entered(), 1);
            // One more than the right digit, wrapped to stay a valid key: if the second digit is
            // 9, key 0 is tapped. The result always differs from the right digit.
            h.tap(h.centreOf(*g->key((q[1] + 1) % ParentalGate::kKeys)));
            break;
        case End::Cross:
            h.tap(h.centreOf(*g->closeButton()));
            break;
        case End::Beside:
            // A point near the bottom edge of the screen, below the card.
            h.tap({320, 40});
            break;
        case End::Back:
            h.back();
            // Unlike the taps above, the back key is followed by an explicit frame before the gate
            // is checked.
            h.frames(1);
            break;
    }
    EXPECT_EQ(gateIn(h), nullptr) << "the gate is gone";
}

// One way out set up in its scene: pressing it, what its scene shows (to compare before and
// after), and what a pass must have done.
struct Way {
    // Must equal the "way" field that the gate writes on the trace; the test of every way compares
    // the two.
    std::string name;
    // Held by pointer because the functions below capture a reference to the harness: when the Way
    // is moved out of its maker, the harness stays at the same address.
    std::unique_ptr<Harness> h;
    std::function<void()> press;
    // The result is text with labelled values, so a failed comparison shows which part of the
    // scene changed.
    std::function<std::string()> state;
    std::function<void()> expectPassed;
    // Does nothing by default, so the menu ways can leave it out; the ways that show a banner
    // replace it.
    std::function<void()> teardown = [] {};
};

// The first argument switches the gate on or off in the release settings; the second is the
// privacy page those settings name.
HarnessConfig withGate(bool on, const std::string& privacy = "privacy/privacy-policy.html") {
    return {.releaseJson = bmtest::releaseSettings(on, privacy)};
}

// The settings are stored before the menu is created. The wait runs half a second past the menu's
// start gate, so that a press right after this call is heard.
void startMenu(Harness& h) {
    h.app();
    h.store().setBool("soundState", true);
    h.store().setBool("effectState", true);
    h.store().setBool("touchState", true);
    h.start(bm::MainMenu::createScene(h.game()));
    h.advance(bm::mainAd::kStartGate + 0.5);
}

// Call only while the main menu is the running scene: the result of the search is dereferenced
// directly.
bm::MainMenu& menuOf(Harness& h) {
    return *dynamic_cast<bm::MainMenu*>(h.find("MainMenu"));
}

// Joins the menu's own flags with the stored ones, since a press could leave its mark in either
// place. Each is written as 0 or 1 after its label.
std::string menuState(Harness& h) {
    bm::MainMenu& m = menuOf(h);
    return std::string("blocked ") + (m.blocked() ? "1" : "0") + " touch " +
           (h.store().getBool("touchState", true) ? "1" : "0") + " adShowing " +
           (h.store().getBool("isAdShowing") ? "1" : "0") + " modal " +
           (m.panel()->isModalOpen() ? "1" : "0") + " dialog " +
           (m.panel()->isDialogOpen() ? "1" : "0") + " popup " + (m.privacyPopup() ? "1" : "0") +
           " privacyload " + (h.store().getBool("privacyload") ? "1" : "0");
}

Way moreApps(bool gate) {
    Way w{"more-apps", std::make_unique<Harness>(withGate(gate)), {}, {}, {}};
    // Refers to the harness on the heap and not to the local w, so the captures below stay valid
    // after w is returned.
    Harness& h = *w.h;
    startMenu(h);
    w.press = [&h] { h.tap(h.centreOf(*h.find("MainMenu/MainScene/MoreApps"))); };
    w.state = [&h] { return menuState(h); };
    w.expectPassed = [&h] {
        EXPECT_EQ(opened(h), std::vector<std::string>{h.game().release.publisherAppsUrl});
        const auto effects = h.effectsSince(0);
        // Counts over the whole run. When a gate is closed and the button pressed again, there are
        // two presses but still one click sound, so a press that ends without a pass must not have
        // played it.
        EXPECT_EQ(std::count(effects.begin(), effects.end(), "sounds/updated/selection.mp3"), 1);
    };
    return w;
}

Way privacyPage(bool gate) {
    // The checks need only an open popup with a page view, so it does not matter that the fetch
    // fails, and the test depends on no network.
    Way w{"privacy-page", std::make_unique<Harness>(withGate(gate, kWebPrivacyPage)), {}, {}, {}};
    Harness& h = *w.h;
    startMenu(h);
    w.press = [&h] { h.tap(h.centreOf(*menuOf(h).privacyButton())); };
    w.state = [&h] { return menuState(h); };
    w.expectPassed = [&h] {
        bm::RssAppsPolicy* popup = menuOf(h).privacyPopup();
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(popup->isOpen());
        ASSERT_NE(popup->pageView(), nullptr);
        EXPECT_TRUE(menuOf(h).blocked());
        EXPECT_EQ(opened(h), std::vector<std::string>{});  // shown in the game's own page view
    };
    return w;
}

// The rating panel has no shortcut here: the dress-up scene is played until it appears. The banner
// is closed, a picture is picked in four categories, and the panel is then expected.
Way rate(bool gate) {
    Way w{"rate", std::make_unique<Harness>(withGate(gate)), {}, {}, {}};
    Harness& h = *w.h;
    h.app();
    h.store().setBool("touchState", true);
    h.start(D::createScene(h.game()));
    D* d = dynamic_cast<D*>(h.find("GamePlaySceneDressUp1"));
    h.advance(0.6);
    h.tap(kBannerCross);
    h.advance(2.0);
    // Waits for the interstitial overlay to leave, as it could take the taps that follow. The
    // limit of 300 frames keeps a stuck overlay from hanging the test.
    for (int f = 0; f < 300 && d->interstitialOverlay(); ++f) h.frames(1);
    // Opens categories 1 to 4 in turn and takes the first picture on the page shown. The 0.8 s
    // after each pick lets the scene finish before the next tap.
    for (int c = 1; c <= 4; ++c) {
        h.tap(h.centreOf(*d->categoryButton(c)));
        h.tap(h.centreOf(*d->smallPicture(c, d->page(), 0)));
        h.advance(0.8);
    }
    h.advance(1.1);
    EXPECT_TRUE(d->rateUs()->isVisible());
    w.press = [&h, d] { h.tap(h.centreOf(*d->rateButton())); };
    // The scales are included because the panel and the category buttons are resized when the
    // panel comes and goes; a gate that is not passed must leave them all as they were.
    w.state = [&h, d] {
        std::string s = "rate " + std::to_string(d->rateUs()->scaleX()) + " grid " +
                        (d->categoryButton(1)->parent()->isVisible() ? "1" : "0") + " touch " +
                        (h.store().getBool("touchState", true) ? "1" : "0");
        for (int c = 1; c <= D::kCategories; ++c)
            s += " " + std::to_string(d->categoryButton(c)->scaleX());
        return s;
    };
    // After a pass the panel has shrunk to 0.01 and the first category button is back at full
    // size, so the scene can be played on.
    w.expectPassed = [&h, d] {
        EXPECT_EQ(opened(h), std::vector<std::string>{h.game().release.storePageUrl});
        EXPECT_FLOAT_EQ(d->rateUs()->scaleX(), 0.01f);
        EXPECT_FLOAT_EQ(d->categoryButton(1)->scaleX(), 1.0f);
    };
    // Takes the game from the harness, so it has to run before the Way is destroyed.
    w.teardown = [&h] { bm::Promotion::release(h.game()); };
    return w;
}

Way promotedApp(bool gate) {
    Way w{"promoted-app", std::make_unique<Harness>(withGate(gate)), {}, {}, {}};
    Harness& h = *w.h;
    const std::string link = "https://store.example.com/apps/details?id=com.velto.Farm";
    h.app();
    h.store().setBool("touchState", false);  // as a scene entry leaves it under the banner
    h.store().setBool("downloadBigBanner", true);
    // The stored image path and link stand for a finished download. They must be in the store
    // before the banner opens, and the check on showsDownloadedCard confirms that the banner used
    // them.
    h.store().setString("ImagePathgameName2.png",
                        bmtest::contentDir() + "/promotion/BigBanner/card.png");
    h.store().setString("BiggBannerlinkget1", link);
    auto scene = bm::makeScreenScene<bmtest::BannerScene>("Banner", h.game());
    // The pointer is fetched before the scene is moved into the harness; the scene goes on owning
    // the layer, so the pointer holds while that scene runs.
    auto* layer = dynamic_cast<bmtest::BannerScene*>(scene->getChildByName("Banner"));
    h.start(std::move(scene));
    layer->openBanner();
    h.advance(0.6);
    EXPECT_TRUE(layer->popup->showsDownloadedCard());
    w.press = [&h] { h.tap(kBannerCard); };
    // Covers the banner and the scene waiting behind it: a closed gate must neither dismiss the
    // banner nor let the scene go on.
    w.state = [&h, layer] {
        return std::string("cross ") + (layer->popup->cross()->isVisible() ? "1" : "0") +
               " waiting " + (layer->wait.waiting() ? "1" : "0") + " closed " +
               (h.store().getBool("BigBannerCross") ? "1" : "0") + " touch " +
               (h.store().getBool("touchState", true) ? "1" : "0") + " admitted " +
               std::to_string(layer->admitted);
    };
    w.expectPassed = [&h, link] { EXPECT_EQ(opened(h), std::vector<std::string>{link}); };
    w.teardown = [&h] { bm::Promotion::release(h.game()); };
    return w;
}

using MakeWay = Way (*)(bool);
// The tests loop over this table, so a new way out is covered by both once its maker is added
// here.
const MakeWay kWays[] = {moreApps, privacyPage, rate, promotedApp};

// Trace events a gate that is not passed must not cause, from the press to its end.
const std::set<std::string> kChanges = {"open-url", "store",       "host",
                                        "scene",    "effect-stop", "effects-stop",
                                        "music",    "music-stop",  "music-volume"};

// The start is an index into the trace records, not a time. Touches, effects and the gate's own
// records are not in the set, so they may appear without counting as a change.
std::vector<std::string> changesSince(Harness& h, size_t from) {
    std::vector<std::string> out;
    const auto& records = h.trace().records();
    for (size_t i = from; i < records.size(); ++i)
        if (kChanges.count(records[i].event)) out.push_back(records[i].event);
    return out;
}

}  // namespace

// Each pairing of a way and an ending gets a fresh harness, 4 ways by 5 endings making 20 runs, so
// nothing stored by one run reaches the next.
TEST(ParentalGate, EveryWayOutOpensOnlyOnceTheGateIsPassed) {
    for (MakeWay make : kWays) {
        for (End e : {End::Pass, End::WrongKey, End::Cross, End::Beside, End::Back}) {
            Way w = make(true);
            SCOPED_TRACE(w.name + ", " + name(e));
            Harness& h = *w.h;
            // The state and the trace position are both taken before the press, so anything the
            // press itself changes is caught too.
            const std::string before = w.state();
            const size_t mark = h.trace().records().size();
            w.press();
            ParentalGate* g = gateIn(h);
            ASSERT_NE(g, nullptr) << "the press shows the gate";
            EXPECT_EQ(opened(h), std::vector<std::string>{}) << "nothing opens under the gate";
            // Showing the gate must itself write nothing to the store and send nothing to the
            // host.
            EXPECT_EQ(changesSince(h, mark), std::vector<std::string>{});
            ASSERT_NO_FATAL_FAILURE(endGate(h, e));

            const auto gates = h.trace().find("gate");
            // One record for opening and one for the end. This is checked before the second press
            // below, which shows another gate.
            ASSERT_EQ(gates.size(), 2u);
            EXPECT_EQ(gates[0]->fields.at("way"), w.name);
            EXPECT_EQ(gates[0]->fields.at("outcome"), "open");
            EXPECT_EQ(gates[0]->fields.at("question").size(), 3u);
            // The cross, a tap beside the card and the back key all count as closed; only a wrong
            // digit counts as failed.
            EXPECT_EQ(gates[1]->fields.at("outcome"), e == End::Pass       ? "passed"
                                                      : e == End::WrongKey ? "failed"
                                                                           : "closed");
            if (e == End::Pass) {
                w.expectPassed();
            } else {
                // As if the button had not been pressed: nothing changed, and it works again.
                h.advance(2.5);
                // Still measured from before the first press, and after a 2.5 s wait, so a change
                // that was merely delayed shows up as well.
                EXPECT_EQ(changesSince(h, mark), std::vector<std::string>{});
                EXPECT_EQ(w.state(), before);
                // Pressing again and passing shows that the first attempt left no flag behind that
                // blocks the button.
                w.press();
                EXPECT_NE(gateIn(h), nullptr) << "the way out is still there";
                ASSERT_NO_FATAL_FAILURE(endGate(h, End::Pass));
                w.expectPassed();
            }
            w.teardown();
        }
    }
}

// The same presses and the same checks as with the gate, but with it switched off in the release
// settings: no gate appears, and the trace holds no gate record.
TEST(ParentalGate, WithoutTheGateEveryWayOutOpensAtTheFirstTap) {
    for (MakeWay make : kWays) {
        Way w = make(false);
        SCOPED_TRACE(w.name);
        w.press();
        EXPECT_EQ(gateIn(*w.h), nullptr);
        EXPECT_TRUE(w.h->trace().find("gate").empty());
        w.expectPassed();
        w.teardown();
    }
}

// The promoted app is the hardest case, because the banner under the gate has touch targets of its
// own.
TEST(ParentalGate, UnderTheGateNothingElseHearsATouch) {
    Way w = promotedApp(true);
    Harness& h = *w.h;
    auto* layer = dynamic_cast<bmtest::BannerScene*>(h.find("Banner"));
    w.press();
    ParentalGate* g = gateIn(h);
    ASSERT_NE(g, nullptr);
    // Drawn over the banner too: the card's white shows below the keys, the dim beside it.
    const std::string shot = h.screenshot("gate-over-banner.png");
    EXPECT_EQ(bmtest::pixelAt(shot, 320, 150), 0xffffffu);
    // The layer's count and the time are noted after the gate is up, so only what follows is
    // measured, not the press that opened it.
    const int heard = layer->heard;
    const double t = h.now();
    // The banner's cross lies under the gate's card: the tap does nothing at all.
    h.tap(kBannerCross);
    // The same gate is still there and no digit was entered, so the tap neither closed the card
    // nor hit a key.
    EXPECT_EQ(gateIn(h), g);
    EXPECT_EQ(g->entered(), 0);
    EXPECT_EQ(layer->heard, heard);
    EXPECT_TRUE(h.effectsSince(t).empty());
    EXPECT_TRUE(layer->popup->cross()->isVisible());
    // The banner's cross sets this value when it is tapped, so false shows that the tap never got
    // through.
    EXPECT_FALSE(h.store().getBool("BigBannerCross"));
    ASSERT_NO_FATAL_FAILURE(endGate(h, End::Cross));
    // The tap that closes the gate must not fall through to the layer either.
    EXPECT_EQ(layer->heard, heard);
    w.teardown();
}

TEST(ParentalGate, TheKeysAreBigAndOnTheCardAndTheQuestionIsThreeDifferentDigits) {
    Harness h;
    bm::Game& game = h.game();
    bmtest::TestScreen& screen = h.startTestScreen();
    auto g = ParentalGate::open(game, screen, "test", [] {});
    ASSERT_NE(g, nullptr);
    const eng::Rect card = g->card()->boundingBox();
    std::vector<eng::Rect> boxes;
    // Keys come first, so index i below is the digit of the key; the close button is added last
    // and has index kKeys.
    for (int d = 0; d < ParentalGate::kKeys; ++d) boxes.push_back(g->key(d)->boundingBox());
    boxes.push_back(g->closeButton()->boundingBox());
    for (size_t i = 0; i < boxes.size(); ++i) {
        // The shorter side is measured, so a wide but flat key would fail.
        EXPECT_GE(std::min(boxes[i].size.width, boxes[i].size.height), 88) << i;
        EXPECT_TRUE(boxes[i].minX() >= 0 && boxes[i].maxX() <= 640 && boxes[i].minY() >= 0 &&
                    boxes[i].maxY() <= 960)
            << i;
        // Starting at i + 1 compares each pair once and never a box with itself. An overlap would
        // let one tap belong to two buttons.
        for (size_t j = i + 1; j < boxes.size(); ++j) EXPECT_FALSE(boxes[i].intersects(boxes[j]));
        // Only the keys need their centre on the card; the close button is left out of this check.
        if (i < ParentalGate::kKeys) {
            EXPECT_TRUE(card.contains({(boxes[i].minX() + boxes[i].maxX()) / 2,
                                       (boxes[i].minY() + boxes[i].maxY()) / 2}));
        }
    }
    const auto q = g->question();
    // A set drops repeats, so a question such as 4, 4, 7 would give a size of 2.
    EXPECT_EQ(std::set<int>(q.begin(), q.end()).size(), 3u);
}

TEST(ParentalGate, TheQuestionAndTheKeysFollowTheSeed) {
    // Each call builds a new harness, so the draw depends on the seed alone and not on gates
    // opened before. The text joins the digits with each key's position, cut to whole numbers.
    auto draw = [](uint32_t seed) {
        Harness h({.seed = seed});
        bmtest::TestScreen& screen = h.startTestScreen();
        auto g = ParentalGate::open(h.game(), screen, "test", [] {});
        std::string s;
        for (int d : g->question()) s += std::to_string(d);
        for (int d = 0; d < ParentalGate::kKeys; ++d)
            s += " " + std::to_string(int(g->key(d)->position().x)) + "," +
                 std::to_string(int(g->key(d)->position().y));
        return s;
    };
    EXPECT_EQ(draw(7), draw(7));
    std::set<std::string> seen;
    for (uint32_t seed = 1; seed <= 6; ++seed) seen.insert(draw(seed));
    // Five different results from six seeds are enough, which allows for one chance repeat.
    EXPECT_GE(seen.size(), 5u) << "the question and the keypad change from seed to seed";
}

// A child's random taps over the whole screen, and over the keys alone, until the gate ends.
TEST(ParentalGate, RandomTapsPassAtMostOnceInAThousandTries) {
    constexpr int kTries = 20000;
    // The trace is switched off because 40000 gates are opened in this one harness and their
    // records would pile up.
    Harness h({.keepTrace = false});
    bmtest::TestScreen& screen = h.startTestScreen();
    struct Measure {
        const char* what;
        bool keysOnly;
        int passes = 0;
        int taps = 0;
    } measures[] = {{"anywhere", false}, {"keys only", true}};
    for (Measure& m : measures) {
        // Made anew with the same seed for each measure, so the second does not depend on how many
        // numbers the first one used.
        std::mt19937 fingers(12345);
        for (int t = 0; t < kTries; ++t) {
            bool passed = false;
            // The callback writes to a local of this round; the gate must be gone before the round
            // ends, which the ASSERT after the taps checks.
            auto g = ParentalGate::open(h.game(), screen, "test", [&passed] { passed = true; });
            ASSERT_NE(g, nullptr);
            // Stops as soon as the gate has ended, by a pass, a wrong key or a close. The limit of
            // 100 taps keeps the test from hanging if none of these happens.
            for (int n = 0; n < 100 && gateIn(h); ++n) {
                Vec2 p;
                if (m.keysOnly) {
                    const int d =
                        std::uniform_int_distribution<int>(0, ParentalGate::kKeys - 1)(fingers);
                    p = h.centreOf(*g->key(d));
                } else {
                    // Values in braces are evaluated from left to right, so x is always drawn
                    // before y and the sequence of taps stays the same.
                    p = {std::uniform_real_distribution<float>(0, 640)(fingers),
                         std::uniform_real_distribution<float>(0, 960)(fingers)};
                }
                h.tap(p);
                ++m.taps;
            }
            ASSERT_EQ(gateIn(h), nullptr) << "random taps end the gate";
            // Adds 1 for a pass and 0 otherwise.
            m.passes += passed;
        }
        std::cout << "random taps, " << m.what << ": " << m.passes << " passes in " << kTries
                  << " tries, " << m.taps << " taps\n";
    }
    // Multiplying avoids a division: with 20000 tries, at most 20 passes are allowed here. Tapping
    // keys alone should give about 20, so its limit of 40 leaves room for chance.
    EXPECT_LE(measures[0].passes * 1000, kTries) << "taps anywhere on the screen";
    // Taps on the keys alone pass with 1 chance in 1000 by construction (three digits of ten,
    // the first wrong one ends the gate); the measure stays near that.
    EXPECT_LE(measures[1].passes * 1000, 2 * kTries) << "taps on the keys alone";
}
