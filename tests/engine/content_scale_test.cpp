// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The content says how many pixels a design unit its pictures have: the desktop's are drawn at
// 2, the browser's at 1, and a picture's design size is the same either way.
#include <gtest/gtest.h>

#include <fstream>

#include "engine.h"
#include "headless_engine.h"
#include "png_header.h"
#include "texture.h"

using enginetest::TempDir;

TEST(ContentScaleTest, ThePictureScaleComesFromTheContentAndABadOneCountsAsTwo) {
    const struct {
        const char* json;  // nullptr: no content.json
        int pixelWidth;    // of the picture, 40 design units wide
        float scale;
        bool logged;
    } cases[] = {{nullptr, 80, 2, false},
                 {R"({"pictureScale": 2})", 80, 2, false},
                 {R"({"pictureScale": 1})", 40, 1, false},
                 {R"({"pictureScale": 1.5})", 60, 1.5f, false},
                 {R"({"pictureScale": 0})", 80, 2, true},
                 {R"({"pictureScale": "1"})", 80, 2, true},
                 {R"({"scale": 1})", 80, 2, true},
                 {R"([1])", 80, 2, true},
                 {R"({"pictureScale": 1)", 80, 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json ? c.json : "no content.json");
        TempDir dir;
        if (c.json) std::ofstream(dir.path + "/content.json") << c.json;
        enginetest::writePngHeader(dir.path + "/card.png", c.pixelWidth, 20);
        testing::internal::CaptureStderr();
        auto engine = enginetest::makeHeadlessEngine(dir.path);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FLOAT_EQ(engine->textures().contentScale(), c.scale);
        EXPECT_FLOAT_EQ(engine->textures().get("card.png")->designSize().width,
                        c.pixelWidth / c.scale);
        EXPECT_EQ(err.find("CONTENT: content.json") != std::string::npos, c.logged) << err;
    }
}
