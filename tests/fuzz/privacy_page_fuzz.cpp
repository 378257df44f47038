// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Fuzzes the privacy page's reader: any HTML gives text (valid UTF-8 from valid UTF-8) that
// wraps into lines no wider than the view, each character counted as one unit.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "web_view.h"

namespace {

bool continuation(unsigned char c) {
    return (c & 0xc0) == 0x80;
}

// Whether the bytes are well-formed UTF-8 (no overlongs, surrogates or values past U+10FFFF).
bool validUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80           ? 1
                   : (c >> 5) == 0x6  ? 2
                   : (c >> 4) == 0xe  ? 3
                   : (c >> 3) == 0x1e ? 4
                                      : 0;
        if (n == 0 || i + n > s.size()) return false;
        uint32_t cp = n == 1 ? c : c & (0x7f >> n);
        for (size_t k = 1; k < n; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if (!continuation(d)) return false;
            cp = cp << 6 | (d & 0x3f);
        }
        const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < least[n] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
        i += n;
    }
    return true;
}

// Characters, not bytes: a wrapped line is measured as the view would see its glyphs.
float characters(std::string_view s) {
    float n = 0;
    for (char c : s) n += continuation(static_cast<unsigned char>(c)) ? 0 : 1;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view html(reinterpret_cast<const char*>(data), size);
    const std::string text = eng::htmlToText(html);
    if (validUtf8(html) && !validUtf8(text)) fuzz::broken("valid UTF-8 in, valid UTF-8 out");
    constexpr float kWidth = 24;
    for (const std::string& line : eng::wrapText(text, kWidth, characters)) {
        if (characters(line) > kWidth) fuzz::broken("no line is wider than the view");
        if (line.find('\n') != std::string::npos) fuzz::broken("a line holds no line break");
    }
    return 0;
}
