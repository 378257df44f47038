// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Text between UTF-8 and Java's UTF-16: exact both ways (nul, characters beyond the basic plane),
// and broken text refused rather than repaired.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "utf16.h"
#include "utf8.h"

using Units = std::vector<uint16_t>;

TEST(Utf16, ConvertsBothWaysExactly) {
    const struct {
        Units utf16;
        std::string utf8;
    } cases[] = {
        {{}, ""},
        {{'a', 'b', 'c'}, "abc"},
        {{'a', 0, 'b'}, std::string("a\0b", 3)},  // nul is one byte, not Java's C0 80
        {{0xE9}, "\xC3\xA9"},
        {{0x20AC}, "\xE2\x82\xAC"},
        {{0xFFFF}, "\xEF\xBF\xBF"},
        {{0xD83D, 0xDE8C}, "\xF0\x9F\x9A\x8C"},  // a bus: four bytes, not two surrogates
        {{0xD800, 0xDC00}, "\xF0\x90\x80\x80"},
        {{0xDBFF, 0xDFFF}, "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(bm::utf16ToUtf8(c.utf16), c.utf8);
        EXPECT_EQ(bm::utf8ToUtf16(c.utf8), c.utf16);
    }
}

TEST(Utf16, RefusesUnpairedSurrogates) {
    const Units cases[] = {
        {0xD83D}, {0xDE8C}, {'a', 0xD83D, 'b'}, {0xDE8C, 0xD83D}, {0xD83D, 0xD83D, 0xDE8C},
    };
    for (const Units& c : cases) EXPECT_EQ(bm::utf16ToUtf8(c), std::nullopt) << c.size();
}

TEST(Utf16, RefusesBytesThatAreNotUtf8) {
    const char* cases[] = {
        "\xFF",                      // never a UTF-8 byte
        "\x80",                      // a continuation without a lead
        "\xC0\x80",                  // Java's modified nul: overlong
        "\xE0\x80\xAF",              // overlong '/'
        "\xED\xA0\xBD\xED\xBA\x8C",  // the bus as two encoded surrogates (CESU-8)
        "\xF4\x90\x80\x80",          // past U+10FFFF
        "\xE2\x82",                  // cut short
        "ok\xC3",                    // cut short at the end
        "\xC3(",                     // a lead followed by no continuation
    };
    for (const char* c : cases) EXPECT_EQ(bm::utf8ToUtf16(c), std::nullopt) << c;
}

TEST(Utf16, EveryCharacterSurvivesTheRoundTrip) {
    for (uint32_t cp = 1; cp <= 0x10FFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        std::string utf8;
        eng::appendUtf8(utf8, cp);
        const std::optional<Units> utf16 = bm::utf8ToUtf16(utf8);
        ASSERT_TRUE(utf16) << cp;
        ASSERT_EQ(utf16->size(), cp < 0x10000 ? 1u : 2u) << cp;
        ASSERT_EQ(bm::utf16ToUtf8(*utf16), utf8) << cp;
    }
}
