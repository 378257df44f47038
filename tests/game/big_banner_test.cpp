// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The big banner on a stand-in scene with the frame's touch head: what the popup shows when it
// opens, its touch rules (heard with the scene, the cross closing it, the card's link), the
// downloaded card in place of ours, and the banner wait noticing the cross.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "banner_scene.h"
#include "events.h"
#include "harness.h"
#include "promo/big_banner_promotion.h"
#include "promo/promotion.h"
#include "sprite.h"
#include "store.h"
#include "texture.h"
#include "timeline.h"

namespace fs = std::filesystem;

namespace {

// Drives the real popup on a simulated clock and reads the results back from the scene, the popup,
// the store, the recorded sounds and host messages, and the trace. A test makes a GameRun, puts
// any download state in its store, then calls start(), which enters the scene and only then opens
// the banner, so the store must be filled first. Popup and wait are linked through the stored
// BigBannerCross flag: closing sets it, and the wait finds it at its next look. Until then the
// scene counts touches but admits none.
constexpr double kFrame = 1.0 / 30.0;
// 0.6 s is 18 frames of kFrame. Tests advance by it before tapping, so that card and cross stand
// at full scale.
constexpr double kShown = 0.6;  // "ShowAdd" has played
const eng::Vec2 kCross{556, 128};
const eng::Vec2 kDim{200, 60};  // the shade: neither the card nor the cross
const eng::Vec2 kCard{320, 566};
const std::string kClick = "sounds/selection.mp3";

using bmtest::BannerScene;

// Compares two 0xRRGGBB colours channel by channel, ignoring any bits above the low 24. The
// tolerance is inclusive: 0x8f against 0xa7 differs by 24 and still passes, 0xa8 does not.
bool near(uint32_t a, uint32_t b, int tolerance = 24) {
    for (int shift : {16, 8, 0})
        if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > tolerance) return false;
    return true;
}

// A PNG of one colour at this path.
void writeSolidPng(const fs::path& file, int width, int height) {
    // RGBA32 means bytes in the order R, G, B, A on either endianness, and SDL_MapRGBA packs the
    // fill to match, so the file has the same colour everywhere.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0x20, 0x40, 0xc0, 255));
    IMG_SavePNG(s, file.c_str());
    SDL_FreeSurface(s);
}

// One run of the game with the stand-in scene; its downloader goes with it.
struct GameRun {
    explicit GameRun(bmtest::HarnessConfig config = {}) : h(std::move(config)) {}
    // The body runs before the member h is destroyed, so the game is still alive when the
    // promotion is released for it.
    ~GameRun() { bm::Promotion::release(h.game()); }

    // The layer pointer is taken before the scene is moved into the harness. It does not own the
    // layer, so the returned reference is good only while the harness keeps that scene.
    BannerScene& start() {
        auto scene = bm::makeScreenScene<BannerScene>("Banner", h.game());
        auto* layer = dynamic_cast<BannerScene*>(scene->getChildByName("Banner"));
        h.start(std::move(scene));
        layer->openBanner();
        return *layer;
    }
    // What a finished download leaves for the popup.
    void downloaded(const std::string& card, const std::string& link) {
        // Call this before start(), since the popup picks its card while opening. A test that
        // wants a stored card and link without a finished download sets this flag back to false
        // afterwards.
        h.store().setBool("downloadBigBanner", true);
        h.store().setString("ImagePathgameName2.png", card);
        h.store().setString("BiggBannerlinkget1", link);
    }
    // Collects the addresses in the order they were opened, from the trace and not from a browser.
    // An empty result means that no link was followed.
    std::vector<std::string> opened() {
        std::vector<std::string> urls;
        for (const auto* r : h.trace().find("open-url")) urls.push_back(r->fields.at("url"));
        return urls;
    }

    bmtest::Harness h;
};

}  // namespace

TEST(BigBanner, OpensOverTheSceneWithOurOwnCardAndReopensTheGate) {
    GameRun run;
    bmtest::Harness& h = run.h;
    // Shut the gate first, so that finding it open below can only come from the opening.
    h.store().setBool("touchState", false);
    BannerScene& scene = run.start();
    bm::BigBannerPromotion& popup = *scene.popup;

    EXPECT_TRUE(h.store().getBool("touchState"));
    // The fallback is true, so this fails if the key was never written: opening has to store false
    // itself, or a value left from an earlier banner would end the wait.
    EXPECT_FALSE(h.store().getBool("BigBannerCross", true));
    EXPECT_EQ(h.hostMessages(),
              std::vector<std::string>{R"({"calling_method_name":"loadAdMobBanner"})"});
    EXPECT_EQ(popup.parent(), &scene);
    EXPECT_EQ(popup.localZOrder(), 4);
    eng::Node* node = popup.popupNode();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->parent(), &popup);
    EXPECT_EQ(node->position(), (eng::Vec2{320, 480}));
    EXPECT_EQ(node->anchorPoint(), (eng::Vec2{0.5f, 0.5f}));
    EXPECT_FLOAT_EQ(node->globalZOrder(), 3);
    ASSERT_NE(popup.cross(), nullptr);
    EXPECT_EQ(popup.cross()->position(), kCross);
    EXPECT_GE(popup.cross()->contentSize().width, 88);  // a fingertip's target
    ASSERT_NE(popup.white(), nullptr);
    EXPECT_EQ(popup.white()->texture()->name(), "promotion/BigBanner/card.png");
    EXPECT_FALSE(popup.white()->texture()->isPlaceholder());
    EXPECT_FALSE(popup.showsDownloadedCard());
    EXPECT_EQ(popup.popupTimeline()->animationName(), "ShowAdd");
    EXPECT_TRUE(popup.popupTimeline()->isPlaying());
    // Read before any time is advanced, this catches the first pose of "ShowAdd"; the same scale
    // must be 1 once kShown has passed.
    EXPECT_LT(popup.white()->scaleX(), 0.5f);  // it comes in from small

    h.advance(kShown);
    EXPECT_FALSE(popup.popupTimeline()->isPlaying());
    EXPECT_FLOAT_EQ(popup.white()->scaleX(), 1.0f);
    EXPECT_FLOAT_EQ(popup.cross()->scaleX(), 1.0f);
    const std::string shot = h.screenshot("big-banner-default.png");
    // Setting BM_SHOT_DIR keeps a copy of the picture for looking at; without it the test checks
    // the same pixels and copies nothing.
    if (const char* dir = std::getenv("BM_SHOT_DIR"))
        fs::copy_file(shot, fs::path(dir) / "big-banner-default.png",
                      fs::copy_options::overwrite_existing);
    EXPECT_TRUE(near(bmtest::pixelAt(shot, 400, 880), 0x8fd3ff))
        << std::hex << bmtest::pixelAt(shot, 400, 880);
    EXPECT_TRUE(near(bmtest::pixelAt(shot, 580, 130), 0xff5a5f))
        << std::hex << bmtest::pixelAt(shot, 580, 130);
}

TEST(BigBanner, ATouchIsHeardByPopupAndSceneAndTheSceneRefusesItUntilTheCross) {
    GameRun run;
    bmtest::Harness& h = run.h;
    BannerScene& scene = run.start();
    bm::BigBannerPromotion& popup = *scene.popup;
    h.advance(kShown);

    // Open: the popup clicks, the scene hears the touch and refuses it.
    double t = h.now();
    h.tap(kDim);
    // One click, not two: the scene's handler returns before its own playEffect while the wait is
    // on, so this sound is the popup's.
    EXPECT_EQ(h.effectsSince(t), std::vector<std::string>{kClick});
    EXPECT_EQ(scene.heard, 1);
    EXPECT_EQ(scene.admitted, 0);

    // The cross: stored at once, the banner asked for and shown, the popup goes; the gate opens
    // half a second later.
    h.store().setBool("touchState", false);
    t = h.now();
    h.touchDown(kCross);
    EXPECT_TRUE(h.store().getBool("BigBannerCross"));
    // A copy taken just after closing, used again at the end to show that a later tap in the same
    // place sends the host nothing more.
    const std::vector<std::string> messages = h.hostMessages();
    // Must stop the test here, because the next line indexes size() - 2, which would wrap round on
    // a shorter list.
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[messages.size() - 2], R"({"calling_method_name":"loadAdMobBanner"})");
    EXPECT_EQ(messages.back(), R"({"calling_method_name":"showAd"})");
    EXPECT_EQ(popup.popupTimeline()->animationName(), "Empty");
    h.touchUp(kCross);
    // Go to one frame before t + 0.5. Subtracting h.now() takes out whatever time the touch calls
    // used, so the gate is seen shut on this frame and open on the next.
    h.advance(t + 0.5 - kFrame - h.now());
    EXPECT_FALSE(h.store().getBool("touchState"));
    h.advance(kFrame);
    EXPECT_TRUE(h.store().getBool("touchState"));
    // The tap on the shade and the one on the cross were both heard. Neither was admitted, since
    // closing the popup does not end the wait by itself.
    EXPECT_EQ(scene.heard, 2);
    EXPECT_EQ(scene.admitted, 0);

    // Gone: nothing of it can be touched and it plays nothing: the scene's click only.
    h.advance(2.0);
    // The wait began at opening and looks every 2 s, so by now, more than 3 s in, it has had a
    // look since the cross was stored.
    EXPECT_FALSE(scene.wait.waiting());
    EXPECT_FALSE(popup.cross()->isVisible());
    EXPECT_FALSE(popup.white()->isVisible());
    t = h.now();
    h.tap(kCross);
    EXPECT_EQ(h.effectsSince(t), (std::vector<std::string>{kClick}));
    EXPECT_EQ(scene.admitted, 1);
    EXPECT_EQ(h.hostMessages().size(), messages.size());  // the hidden cross did nothing
}

TEST(BigBanner, TheWaitNoticesTheCrossWithinTwoSeconds) {
    // The wait looks every 2 s after it starts; the cross is tapped `tap` seconds after it.
    const struct {
        // Both times are seconds from the start of the run. A tap at 0.6 is found by the look at
        // 2.0; one a frame after 2.0 has just missed that look and waits for 4.0, nearly the full
        // 2 s; one at 3.9 waits only 0.1 s.
        double tap;
        double noticed;
    } cases[] = {{kShown, 2.0}, {2.0 + kFrame, 4.0}, {3.9, 4.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tap);
        GameRun run;
        bmtest::Harness& h = run.h;
        // Taken before start(), so that the later advances aim at fixed moments of the run
        // whatever time the steps between have used.
        const double start = h.now();
        BannerScene& scene = run.start();
        EXPECT_TRUE(scene.wait.waiting());
        h.advance(start + c.tap - h.now());
        h.touchDown(kCross);
        h.touchUp(kCross);
        const double tapped = h.now();
        ASSERT_TRUE(h.store().getBool("BigBannerCross"));
        // Stop one frame short of the expected look, where the wait must still be on, then step
        // that frame. Together the two checks pin the moment and not just an upper limit.
        h.advance(start + c.noticed - kFrame - h.now());
        EXPECT_TRUE(scene.wait.waiting());
        h.advance(kFrame);
        EXPECT_FALSE(scene.wait.waiting());
        // The small margin absorbs rounding from adding up many frame times.
        EXPECT_LE(h.now() - tapped, 2.0 + 1e-6);
    }
}

TEST(BigBanner, LeavingTheSceneEndsTheWait) {
    GameRun run;
    BannerScene& scene = run.start();
    scene.stopAllActions();  // what leaving a scene does
    // Stored directly, without a tap, so nothing but the wait's own look could react to it.
    run.h.store().setBool("BigBannerCross", true);
    run.h.advance(4.0);
    // Still true because the looking ran as an action on the scene and went with the others.
    // waiting() turns false only when a look finds the flag, so it must not be read as "the wait
    // is still running".
    EXPECT_TRUE(scene.wait.waiting());
}

// Without the grown-ups' gate; with it, see the gate's own tests.
TEST(BigBanner, WithoutTheGateTheCardOpensItsLinkOnlyWhenDownloadedShownAndAWebAddress) {
    const std::string store = "https://store.example.com/apps/details?id=com.velto.Farm";
    const struct {
        // Names the case in failure messages through SCOPED_TRACE.
        const char* what;
        bool downloaded;
        const char* picture;  // in the data folder
        std::string link;
        bool opened;
    } cases[] = {
        {"https", true, "card.png", store, true},
        {"http", true, "card.png", "http://promo.example.com/farm", true},
        {"not downloaded", false, "card.png", store, false},
        {"no link", true, "card.png", "", false},
        {"script", true, "card.png", "javascript:alert(1)", false},
        {"file", true, "card.png", "file:///etc/passwd", false},
        {"store scheme", true, "card.png", "market://details?id=x", false},
        {"picture spoilt", true, "spoilt.png", store, false},
        {"picture gone", true, "gone.png", store, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new run for each case gives it its own store and trace, so a link opened in one case
        // cannot be counted in the next.
        GameRun run({.releaseJson = bmtest::releaseSettings(false)});
        bmtest::Harness& h = run.h;
        const fs::path folder = h.dataDir();
        writeSolidPng(folder / "card.png", 200, 300);
        // The file begins with the PNG signature but has no chunks after it, so it passes for a
        // PNG by its first bytes and fails when decoded. "gone.png" is never written at all.
        std::ofstream(folder / "spoilt.png") << "\x89PNG\r\n\x1a\n but nothing after";
        run.downloaded((folder / c.picture).string(), c.link);
        // Overrides only the flag that downloaded() has just set; the picture path and link stay
        // stored, so the "not downloaded" case shows that the flag alone holds them back.
        h.store().setBool("downloadBigBanner", c.downloaded);
        // Capturing starts before the popup opens and ends after the tap, so the message is found
        // whichever of the two moments writes it.
        testing::internal::CaptureStderr();
        BannerScene& scene = run.start();
        h.advance(kShown);
        h.tap(kCard);
        const std::string log = testing::internal::GetCapturedStderr();
        // The link plays no part in which card is shown: a downloaded card with a refused link is
        // still displayed.
        const bool shown = c.downloaded && std::string(c.picture) == "card.png";
        EXPECT_EQ(scene.popup->showsDownloadedCard(), shown);
        EXPECT_EQ(scene.popup->white()->texture()->name(),
                  shown ? (folder / "card.png").string() : "promotion/BigBanner/card.png");
        EXPECT_EQ(run.opened(),
                  c.opened ? std::vector<std::string>{c.link} : std::vector<std::string>{});
        // The message is expected just for "script", "file" and "store scheme". An empty link is
        // refused silently, and when our own card is showing the stored link is not considered.
        EXPECT_EQ(log.find("PROMO: the promoted link is not an http or https address") !=
                      std::string::npos,
                  shown && !c.opened && !c.link.empty());
    }
}

TEST(BigBanner, ADownloadedCardKeepsItsProportionsInsideOurCardsPlace) {
    const struct {
        int width, height;  // pixels
        // The picture is scaled by the smaller of 520 / width and 740 / height, upwards too. For
        // 400 x 400 that is min(1.3, 1.85) = 1.3, giving 520 x 520; for 2080 x 740 it is min(0.25,
        // 1) = 0.25, giving 520 x 185.
        eng::Size shown;    // design units
    } cases[] = {
        {1040, 1480, {520, 740}},  // drawn for it
        {400, 400, {520, 520}},    // square: as wide as ours
        {2080, 740, {520, 185}},   // landscape: as wide as ours
        {100, 740, {100, 740}},    // narrow: as tall as ours
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        GameRun run;
        const fs::path card = fs::path(run.h.dataDir()) / "card.png";
        writeSolidPng(card, c.width, c.height);
        run.downloaded(card.string(), "");
        BannerScene& scene = run.start();
        // Without this a fallback to our own card could pass the first case, whose expected size
        // is the one our card takes up.
        ASSERT_TRUE(scene.popup->showsDownloadedCard());
        // The size can be read straight after opening, because the coming-in animation changes the
        // node's scale and not its contentSize.
        EXPECT_NEAR(scene.popup->white()->contentSize().width, c.shown.width, 0.01);
        EXPECT_NEAR(scene.popup->white()->contentSize().height, c.shown.height, 0.01);
        EXPECT_EQ(scene.popup->white()->position(), kCard);
    }
}

TEST(BigBanner, TheCrossStandsWhollyOnScreenAndIsAFingertipWide) {
    GameRun run;
    BannerScene& scene = run.start();
    bm::BigBannerPromotion& popup = *scene.popup;
    // Through the whole coming in, its bounce included.
    for (int f = 0; f < 30; ++f) {
        run.h.frames(1);
        const eng::Node& cross = *popup.cross();
        // The bounding box includes the current scale, so an overshoot in the bounce would show
        // here even though contentSize stays the same.
        const eng::Rect box = cross.boundingBox();  // the popup's space is the design's
        SCOPED_TRACE(f);
        EXPECT_GE(box.minX(), 0);
        EXPECT_LE(box.maxX(), 640);
        EXPECT_GE(box.minY(), 0);
        EXPECT_LE(box.maxY(), 960);
    }
    // Measured after 30 frames, about 1 s, when the 0.6 s opening is over and the cross has its
    // resting scale.
    EXPECT_GE(popup.cross()->boundingBox().size.width, 88);
    EXPECT_GE(popup.cross()->boundingBox().size.height, 88);
}

TEST(BigBanner, AfterThreeSecondsWithoutATouchTheHandPointsAtTheCross) {
    GameRun run;
    bmtest::Harness& h = run.h;
    BannerScene& scene = run.start();
    bm::BigBannerPromotion& popup = *scene.popup;
    const double delay = bm::BigBannerPromotion::kHintDelay;
    // Look 0.1 s before the delay and 0.1 s after it, so that the check does not depend on the
    // exact frame.
    h.advance(delay - 0.1);
    EXPECT_FALSE(popup.hintHand().visible());
    h.advance(0.2);
    ASSERT_TRUE(popup.hintHand().visible());
    // The hand has to be a child of the popup's node to move and scale with it.
    EXPECT_EQ(popup.hintHand().sprite()->parent(), popup.popupNode());
    EXPECT_LT(std::abs(popup.hintHand().sprite()->position().x - popup.cross()->position().x), 13);
    EXPECT_LT(std::abs(popup.hintHand().sprite()->position().y - popup.cross()->position().y), 13);
    // A touch anywhere hides it and the wait starts again.
    h.tap(kDim);
    EXPECT_FALSE(popup.hintHand().visible());
    // The count restarts from the tap: still hidden at delay - 0.2, shown by delay + 0.1.
    h.advance(delay - 0.2);
    EXPECT_FALSE(popup.hintHand().visible());
    h.advance(0.3);
    EXPECT_TRUE(popup.hintHand().visible());
    // Closed, it never shows again.
    h.tap(kCross);
    EXPECT_FALSE(popup.isOpen());
    EXPECT_FALSE(popup.hintHand().visible());
    // Twice the delay, so a count left running after the close would have had time to bring the
    // hand back.
    h.advance(2 * delay);
    EXPECT_FALSE(popup.hintHand().visible());
}

TEST(BigBanner, ATapOnOurOwnCardClosesItLikeTheCross) {
    const struct {
        const char* what;
        bool downloaded;
        const char* link;
        // The tap closes the banner whenever there is no link to follow. A stored link does not
        // count while our own card is showing, as the second case has it.
        bool closes;
    } cases[] = {
        {"our own card", false, "", true},
        {"our own card, a link stored", false, "https://example.org/app", true},
        {"a downloaded card with no link", true, "", true},
        {"a downloaded card with its link", true, "https://example.org/app", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameRun run({.releaseJson = bmtest::releaseSettings(false)});
        bmtest::Harness& h = run.h;
        writeSolidPng(fs::path(h.dataDir()) / "card.png", 200, 300);
        run.downloaded((fs::path(h.dataDir()) / "card.png").string(), c.link);
        h.store().setBool("downloadBigBanner", c.downloaded);
        BannerScene& scene = run.start();
        h.advance(kShown);
        const double t = h.now();
        h.tap(kCard);
        EXPECT_EQ(scene.popup->isOpen(), !c.closes);
        // Closing by the card must store the same flag as the cross, since that is what lets the
        // wait finish and the scene take touches again.
        EXPECT_EQ(h.store().getBool("BigBannerCross", false), c.closes);
        EXPECT_EQ(scene.popup->popupTimeline()->animationName(), c.closes ? "Empty" : "ShowAdd");
        EXPECT_EQ(h.effectsSince(t), std::vector<std::string>{kClick});
        // Each tap does exactly one of the two things: it closes the banner or it opens the link.
        EXPECT_EQ(run.opened().empty(), c.closes);
        // Closed: a second tap there is the scene's alone, with its one click.
        if (c.closes) {
            // Longer than the 2 s between looks, so the wait has found the flag and the scene
            // admits the second tap.
            h.advance(2.1);
            const double again = h.now();
            h.tap(kCard);
            EXPECT_EQ(h.effectsSince(again), std::vector<std::string>{kClick});
            // Only the second tap is counted; the first, which closed the banner, came while the
            // wait was still on.
            EXPECT_EQ(scene.admitted, 1);
        }
    }
}
