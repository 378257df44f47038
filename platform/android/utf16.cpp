// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "utf16.h"

#include "utf8.h"

namespace bm {

namespace {

// Converts text strictly between UTF-16 and UTF-8, giving up with nullopt at the first malformed
// sequence, so a caller gets the whole text or nothing. Both directions go through code points and
// keep no state between calls; the UTF-16 reader uses two small range tests to pair up surrogates.
bool isHigh(uint32_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool isLow(uint32_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

}  // namespace

std::optional<std::string> utf16ToUtf8(std::span<const uint16_t> units) {
    std::string out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        uint32_t cp = units[i];
        if (isHigh(cp)) {
            if (i + 1 >= units.size() || !isLow(units[i + 1])) return std::nullopt;
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
            // ++i consumes the low half, which the next round would otherwise refuse as unpaired.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (units[++i] - 0xDC00u);
        } else if (isLow(cp)) {
            return std::nullopt;
        }
        // The shared encoder writes nul as U+FFFD; here it must stay itself.
        if (cp == 0)
            out += '\0';
        else
            eng::appendUtf8(out, cp);
    }
    return out;
}

std::optional<std::vector<uint16_t>> utf8ToUtf16(std::string_view text) {
    std::vector<uint16_t> out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t length = 1;
        uint32_t cp = lead;
        uint32_t least = 0;  // the smallest code point this length may carry
        if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            cp = lead & 0x07u;
            least = 0x10000;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            cp = lead & 0x0Fu;
            least = 0x800;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            cp = lead & 0x1Fu;
            least = 0x80;
        } else if (lead >= 0x80) {
            return std::nullopt;  // a continuation byte, or a lead that is always overlong
        }
        // Checked before the continuation bytes are read, so text[i + k] stays inside the view.
        if (text.size() - i < length) return std::nullopt;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0u) != 0x80u) return std::nullopt;
            cp = (cp << 6) | (next & 0x3Fu);
        }
        // E0 80 80 decodes to 0, below the least 0x800 of three bytes, and is refused as overlong;
        // F4 90 80 80 gives 0x110000, past the last code point.
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
        if (cp >= 0x10000) {
            // 0x1F600 less 0x10000 is 0xF600: its upper bits, 0x3D, make D83D and its low ten
            // bits, 0x200, make DE00.
            out.push_back(static_cast<uint16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(static_cast<uint16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<uint16_t>(cp));
        }
        i += length;
    }
    return out;
}

}  // namespace bm
