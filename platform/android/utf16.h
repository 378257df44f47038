// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Text between the game's UTF-8 and Java's UTF-16 strings, both ways, exactly: U+0000 stays one
// nul byte and characters beyond the basic plane stay four bytes (not Java's "modified UTF-8").
// Depends on the standard library only. It never repairs bad text: it refuses it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bm {

// The UTF-8 form of UTF-16 code units; nullopt when a surrogate is unpaired.
std::optional<std::string> utf16ToUtf8(std::span<const uint16_t> units);
// The UTF-16 form of UTF-8 text; nullopt when the bytes are not UTF-8 (truncated or overlong
// sequences, surrogates, values past U+10FFFF).
std::optional<std::vector<uint16_t>> utf8ToUtf16(std::string_view text);

}  // namespace bm
