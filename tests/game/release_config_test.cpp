// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The release settings: read from the content, from another file, and safely when broken.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "files.h"
#include "harness.h"
#include "release_config.h"

// Loads release settings through the engine's file access and checks both the values that come
// back and what is written to stderr. The first test reads the settings in the content; the
// table-driven ones write a small JSON file into the harness's data folder, load it by full path
// and compare the result with the row. Stderr capture has to start before the load and be
// collected right after it, so that a row sees only its own messages.
TEST(ReleaseConfig, TheContentCarriesEveryAddress) {
    bmtest::Harness h;
    const bm::ReleaseConfig c = bm::loadReleaseConfig(h.engine().files(), "release.json");
    EXPECT_EQ(c.publisherAppsUrl.rfind("https://", 0), 0u);
    EXPECT_EQ(c.storePageUrl.rfind("https://", 0), 0u);
    // Only presence is checked, because the policy may be a page name inside the content instead
    // of a web address.
    EXPECT_FALSE(c.privacyPolicyUrl.empty());
    EXPECT_TRUE(c.promotionServer.empty());  // the example build asks no server
}

TEST(ReleaseConfig, BrokenSettingsGiveOneLineAndEmptyValues) {
    bmtest::Harness h;
    const std::string dir = h.dataDir();
    const struct {
        const char* name;
        const char* text;  // nullptr: no file
        const char* line;
        const char* promotion;
    } cases[] = {
        {"missing.json", nullptr, "CONFIG: release settings '", ""},
        {"broken.json", "{\"promotionServer\": ", "CONFIG: ", ""},
        {"array.json", "[1, 2]", "the settings must be one JSON object", ""},
        {"typed.json", "{\"promotionServer\": 7, \"storePageUrl\": \"https://a.example/\"}",
         "'promotionServer' is not a text", ""},
        {"good.json", "{\"promotionServer\": \"http://127.0.0.1:8765/\", \"extra\": 1}", nullptr,
         "http://127.0.0.1:8765/"},
    };
    for (const auto& c : cases) {
        const std::string path = dir + "/" + c.name;
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the load. A null text writes nothing, and the row's own file name keeps it absent.
        if (c.text) std::ofstream(path) << c.text;
        testing::internal::CaptureStderr();
        const bm::ReleaseConfig config = bm::loadReleaseConfig(h.engine().files(), path);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(config.promotionServer, c.promotion) << c.name;
        if (c.line) {
            EXPECT_NE(err.find(c.line), std::string::npos) << c.name << ": " << err;
            // One newline means one complete line per broken file, however the loading failed.
            // good.json goes the other way: its unknown key "extra" must log nothing.
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.name << ": " << err;
        } else {
            EXPECT_EQ(err, "") << c.name;
        }
    }
}

TEST(ReleaseConfig, TheGrownUpsGateIsOnUnlessSetFalse) {
    bmtest::Harness h;
    EXPECT_TRUE(bm::loadReleaseConfig(h.engine().files(), "release.json").parentalGate);
    const struct {
        const char* text;
        bool gate;
        bool logged;
    } cases[] = {
        {"{}", true, false},
        {"{\"parentalGate\": false}", false, false},
        {"{\"parentalGate\": true}", true, false},
        {"{\"parentalGate\": \"false\"}", true, true},  // a text is not a switch: the gate stays
        {"{\"parentalGate\": 0}", true, true},
    };
    for (const auto& c : cases) {
        const std::string path = h.dataDir() + "/gate.json";
        // Each row reuses gate.json; opening it for output truncates it, so nothing of a longer
        // earlier text remains.
        std::ofstream(path) << c.text;
        testing::internal::CaptureStderr();
        const bm::ReleaseConfig config = bm::loadReleaseConfig(h.engine().files(), path);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(config.parentalGate, c.gate) << c.text;
        // Both the prefix and the key name must appear to count as logged, so 0 gives true and {}
        // gives false.
        EXPECT_EQ(err.find("CONFIG: ") != std::string::npos &&
                      err.find("'parentalGate'") != std::string::npos,
                  c.logged)
            << c.text << ": " << err;
    }
}

TEST(ReleaseConfig, APrivacyPageNameThatLeavesTheContentIsRefused) {
    bmtest::Harness h;
    // A ".." counts only as a whole path segment: "a..b.html" stays, while "privacy/.." is refused
    // although it climbs no higher than its starting folder.
    const struct {
        const char* page;
        bool kept;
    } cases[] = {
        {"privacy/privacy-policy.html", true},
        {"privacy/a..b.html", true},  // dots inside a name are fine
        {"..privacy.html", true},
        {"https://example.com/../privacy.html", true},  // a web address is the server's business
        {"../../../../etc/hostname", false},
        {"privacy/../../secret.html", false},
        {"privacy/..", false},
        {"..", false},
        {"/etc/hostname", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        const std::string path = h.dataDir() + "/privacy.json";
        std::ofstream(path) << "{\"privacyPolicyUrl\": \"" << c.page << "\"}";
        testing::internal::CaptureStderr();
        const bm::ReleaseConfig config = bm::loadReleaseConfig(h.engine().files(), path);
        const std::string err = testing::internal::GetCapturedStderr();
        // A refused page leaves an empty string, not a shortened or corrected path.
        EXPECT_EQ(config.privacyPolicyUrl, c.kept ? c.page : "");
        EXPECT_EQ(err.find("CONFIG: ") != std::string::npos &&
                      err.find("outside the content") != std::string::npos,
                  !c.kept)
            << err;
    }
}
