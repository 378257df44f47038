// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The host bridge: messages serialised byte for byte, the one incoming message and the texts it
// must shrug off, and the banner scene shrink on the next scene entry.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "harness.h"
#include "host/host.h"
#include "host/host_bridge.h"
#include "promo/exit_menu.h"
#include "store.h"

using namespace eng;
using bm::HostValue;

namespace {

// Stands in for the native side of the bridge. It keeps each text it is handed, in order of
// arrival, so a test can compare the JSON byte for byte; it never answers.
struct RecordingHost final : bm::Host {
    std::vector<std::string> got;
    void RecieveCppMessage(const std::string& message) override { got.push_back(message); }
};

const std::string kShowAd = R"({"calling_method_name":"showAd"})";
const std::string kHideAd = R"({"calling_method_name":"hideAd"})";
const std::string kBannerWithReport =
    R"({"calling_method_name":"loadAdMobBanner","calling_method_params":{"bundleid":"loadADMob"}})";

// The height travels as a string: banner("120") ends in "bundleid":"120"}}. The argument is pasted
// in unescaped, so a quote or backslash in it would change the JSON around it.
std::string banner(const std::string& bundleid) {
    return R"({"calling_method_name":"returnFromBanner","calling_method_params":{"bundleid":")" +
           bundleid + R"("}})";
}

// Store keys written since the given record count.
std::vector<std::string> storeWritesSince(const Trace& trace, size_t from) {
    std::vector<std::string> keys;
    // Records are only appended, so a count taken earlier is the index of the first new one. A key
    // written twice is listed twice, which lets an exact comparison catch a repeated write.
    for (size_t i = from; i < trace.records().size(); ++i)
        if (trace.records()[i].event == "store")
            keys.push_back(trace.records()[i].fields.at("key"));
    return keys;
}

}  // namespace

// Uses a bridge of its own rather than the game's, so the recording host gets nothing but the
// messages of this table.
TEST(HostBridge, SerialisesMessagesCompactlyWithNonAsciiEscaped) {
    bmtest::Harness h;
    bm::HostBridge bridge(h.engine());
    RecordingHost host;
    bridge.setHost(&host);
    const struct {
        std::string method;
        std::optional<HostValue> params;
        std::vector<std::string> sent;
    } cases[] = {
        {"showAd", std::nullopt, {kShowAd}},
        {"loadAdMobBanner", bm::loadAdMobParams(), {kBannerWithReport}},
        {"savePhoto",
         HostValue::dictionary({{"name", "Zoë 🚌"}}),
         {R"({"calling_method_name":"savePhoto","calling_method_params":{"name":"Zo\u00EB \uD83D\uDE8C"}})"}},
        {"list",
         HostValue::dictionary(
             {{"items", HostValue::array({"a", HostValue::dictionary({{"k", "v"}})})},
              {"empty", HostValue::dictionary({})}}),
         {R"({"calling_method_name":"list","calling_method_params":{"items":["a",{"k":"v"}],"empty":{}}})"}},
        {"", std::nullopt, {}},                                    // no name: nothing goes
        {"showAd", HostValue::dictionary({{"bad", "\xff"}}), {}},  // not UTF-8: nothing goes
    };
    for (const auto& c : cases) {
        // One host serves the whole table, so what the previous row sent has to go first.
        host.got.clear();
        testing::internal::CaptureStderr();
        bridge.SendMessageWithParams(c.method, c.params);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(host.got, c.sent) << c.method;
        // Silence is expected when a message went out and also when the name is empty. That leaves
        // the text that is not UTF-8 as the one row that must log something.
        EXPECT_EQ(log.empty(), !c.sent.empty() || c.method.empty()) << log;
    }
}

TEST(HostBridge, ReturnFromBannerStoresTheHeightAndHidesTheBanner) {
    // The number is read leniently: leading space and a plus sign are accepted, what follows the
    // digits is dropped, and a text without digits counts as 0. A report is ignored, with nothing
    // stored, when it is negative, too large for an int, or as high as the 960 of the scene
    // itself.
    const struct {
        const char* bundleid;
        std::optional<int> stored;  // nullopt: ignored
    } cases[] = {
        {"120", 120}, {" 64px", 64},        {"+30", 30},           {"abc", 0},
        {"", 0},      {"-5", std::nullopt}, {"960", std::nullopt}, {"99999999999", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bundleid);
        // A new harness for each row, so a key found in the store can only come from this row's
        // text.
        bmtest::Harness h;
        h.game();
        testing::internal::CaptureStderr();
        h.game().host.CPPNativeCallHandler(banner(c.bundleid));
        const std::string log = testing::internal::GetCapturedStderr();
        if (c.stored) {
            // The default of -1 tells a height stored as 0, as for "abc", from a key that was
            // never written.
            EXPECT_EQ(h.store().getInt("adData", -1), *c.stored);
            EXPECT_TRUE(h.store().getBool("scaleY"));
            EXPECT_EQ(h.hostMessages(), std::vector<std::string>{kHideAd});
            EXPECT_NE(log.find("device scene height 960\n"), std::string::npos) << log;
            EXPECT_NE(log.find("breaked here\n"), std::string::npos) << log;
        } else {
            EXPECT_FALSE(h.store().has("adData"));
            EXPECT_FALSE(h.store().has("scaleY"));
            EXPECT_TRUE(h.hostMessages().empty());
            // rfind with position 0 matches only at the very start, so this asks whether the log
            // begins with the prefix.
            EXPECT_EQ(log.rfind("HOST: ", 0), 0u) << log;
        }
    }
}

TEST(HostBridge, TextsThatAreNotABannerReportChangeNothing) {
    // Only a text that fails to parse, or whose root is a bare string, earns an error line, and
    // the line number counts newlines in the text: the second row breaks after its first newline.
    // Well-formed objects and arrays of the wrong shape are dropped silently, including a height
    // given as a number instead of a string.
    const struct {
        std::string text;
        std::string errorLine;  // the one stderr line; empty: silent
    } cases[] = {
        {"not json", "error: on line 1: "},
        {"{\n\"calling_method_name\": }", "error: on line 2: "},
        {"\"returnFromBanner\"", "error: on line 1: "},
        {R"({"calling_method_name":"returnFromBanner","calling_method_params":{"bundleid":120}})",
         ""},
        {R"({"calling_method_name":"returnFromBanner","calling_method_params":{}})", ""},
        {R"({"calling_method_name":"returnFromBanner"})", ""},
        {R"({"calling_method_name":"returnFromBanner","calling_method_params":"120"})", ""},
        {R"({"calling_method_name":"showAd","calling_method_params":{"bundleid":"120"}})", ""},
        {R"({"calling_method_name":7,"calling_method_params":{"bundleid":"120"}})", ""},
        {R"({"calling_method_params":{"bundleid":"120"}})", ""},
        {R"([{"calling_method_name":"returnFromBanner"}])", ""},
    };
    bmtest::Harness h;
    h.game();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Store writes and host messages both leave trace records, so an unchanged count rules out
        // both at once.
        const size_t before = h.trace().records().size();
        testing::internal::CaptureStderr();
        h.game().host.CPPNativeCallHandler(c.text);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(h.trace().records().size(), before);  // no store write, no host message
        if (c.errorLine.empty()) {
            EXPECT_EQ(log, "");
        } else {
            EXPECT_EQ(log.rfind(c.errorLine, 0), 0u) << log;
            // The first newline must also be the last character. On an empty log both sides would
            // be npos and agree, so it is the prefix check above that catches a missing error.
            EXPECT_EQ(log.find('\n'), log.size() - 1) << log;      // one line
            EXPECT_GT(log.size(), c.errorLine.size() + 1) << log;  // with the parser's message
        }
    }
}

TEST(HostBridge, SceneEntryShowsTheBannerAndShrinksOnceItsHeightIsKnown) {
    // The first showAd goes out in every row. What follows depends on the height: once it is known
    // a second showAd is sent whether or not banners are allowed, and while it is unknown the
    // banner is requested only if allowed.
    const struct {
        bool heightKnown;
        bool bannerAllowed;
        int adData;
        std::vector<std::string> sent;
        float scaleY;
    } cases[] = {
        {false, false, 0, {kShowAd}, 1.0f},
        {false, true, 0, {kShowAd, kBannerWithReport}, 1.0f},
        {true, false, 120, {kShowAd, kShowAd}, 0.9f},
        {true, true, 120, {kShowAd, kShowAd}, 0.9f},
        {true, false, 0, {kShowAd, kShowAd}, 1.0f},  // a height of 0 does not shrink
    };
    for (const auto& c : cases) {
        // The banner height is measured against these view pixels, not the 960 units of the
        // design: 120 of 1200 leaves 0.9, where 120 of 960 would leave 0.875.
        bmtest::Harness h({.viewPixels = 1200});
        bmtest::TestScreen& screen = h.startTestScreen();
        // The three values must be in the store before setSceneScale runs, since they decide what
        // it sends and how far it shrinks.
        h.store().setBool("scaleY", c.heightKnown);
        h.store().setBool("bannerAllowed", c.bannerAllowed);
        h.store().setInt("adData", c.adData);
        testing::internal::CaptureStderr();
        screen.setSceneScale(screen);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(h.hostMessages(), c.sent);
        EXPECT_FLOAT_EQ(screen.scaleY(), c.scaleY);
        EXPECT_FLOAT_EQ(screen.scaleX(), 1.0f);
        // The anchor is expected at the origin even for a known height of 0, where the scale stays
        // 1.
        if (c.heightKnown) {
            EXPECT_EQ(screen.anchorPoint(), (Vec2{0, 0}));
        }
    }
}

TEST(HostBridge, ABannerReportedDuringTheLaunchShrinksTheLoadingScreen) {
    bmtest::Harness h({.viewPixels = 1200});
    h.launch();
    h.advance(0.1);
    testing::internal::CaptureStderr();
    h.game().host.CPPNativeCallHandler(banner("120"));
    EXPECT_EQ(h.hostMessages().back(), kHideAd);
    // Counted after the report, so the hideAd it caused stays out of the messages compared below.
    const size_t sentBefore = h.hostMessages().size();
    h.advance(0.3);  // Splash is built and entered
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("scale of scene 0.900000\n"), std::string::npos) << log;
    const std::vector<std::string> sent = h.hostMessages();
    // Entering Splash sends the same pair as the rows with a known height in the test above. The
    // cast gives the iterator arithmetic a signed offset.
    EXPECT_EQ(std::vector<std::string>(sent.begin() + static_cast<long>(sentBefore), sent.end()),
              (std::vector<std::string>{kShowAd, kShowAd}));
    Node* splash = h.find("Splash");
    ASSERT_NE(splash, nullptr);
    EXPECT_FLOAT_EQ(splash->scaleY(), 0.9f);
    EXPECT_EQ(splash->anchorPoint(), (Vec2{0, 0}));
}

TEST(ExitMenu, ScalesItsLayerOnceMoreAndReopensTheGate) {
    bmtest::Harness h({.viewPixels = 1200});
    bmtest::TestScreen& screen = h.startTestScreen();
    h.store().setBool("scaleY", true);
    h.store().setInt("adData", 240);
    // The gate is closed first, so finding it open later proves that creating the menu opened it.
    // It also happens before the trace is counted, which keeps any write of its own out of the
    // list.
    screen.disableSceneTouch();
    const size_t before = h.trace().records().size();
    testing::internal::CaptureStderr();
    auto exit = bm::exitMenu::createExitMenu(h.game(), nullptr, screen);
    testing::internal::GetCapturedStderr();
    ASSERT_NE(exit, nullptr);
    exit->setGlobalZOrder(10);
    screen.addChild(exit, 30);
    EXPECT_EQ(h.hostMessages(), (std::vector<std::string>{kShowAd, kShowAd}));
    // The scale lands on the screen passed in, not on the menu: 240 of 1200 pixels leaves 0.8.
    EXPECT_FLOAT_EQ(screen.scaleY(), 0.8f);
    EXPECT_TRUE(screen.isSceneTouchEnable());
    // Exactly one write is allowed, so the stored height and its flag must be left as they were.
    EXPECT_EQ(storeWritesSince(h.trace(), before), std::vector<std::string>{"touchState"});
    EXPECT_TRUE(exit->children().empty());
}
