// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Numbers from text: the strtod reading the browser build uses gives what std::from_chars gives
// (value, where it stopped, and the error) for every kind of text a file or script may hold.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>

#include "number_text.h"

namespace {

template <typename Real>
void expectSameAsFromChars(const std::string& text) {
    SCOPED_TRACE("'" + text + "'");
    Real expected = 7, got = 7;  // left as they are on failure
    const char* first = text.data();
    const char* last = first + text.size();
    const auto want = std::from_chars(first, last, expected);
    const auto have = eng::fromCharsByStrtod(first, last, got);
    EXPECT_EQ(have.ec, want.ec);
    EXPECT_EQ(have.ptr - first, want.ptr - first);
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(got));
    else
        EXPECT_EQ(got, expected);
}

const char* const kTexts[] = {
    "0",      "2",
    "0.25",   "-3.5",
    "1e3",    "1E-2",
    ".5",     "5.",
    "12abc",  "1e",
    "1e+",    "  1",
    "+1",     "-",
    "",       ".",
    "abc",    "0x10",
    "-0x1p3", "nan",
    "-inf",   "infinity",
    "1e400",  "-1e400",
    "3.4e39", "123456789012345678901234567890",
    "0.1 2",  "1,5",
};

TEST(NumberText, StrtodReadingMatchesFromCharsForDoubles) {
    for (const char* t : kTexts) expectSameAsFromChars<double>(t);
}

TEST(NumberText, StrtodReadingMatchesFromCharsForFloats) {
    for (const char* t : kTexts) expectSameAsFromChars<float>(t);
}

}  // namespace
