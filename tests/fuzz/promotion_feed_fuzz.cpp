// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Fuzzes the promotion feed's element reader: any text gives, for each element, pieces that
// stand in the text in order, each right before its closing tag and never holding one, and no
// more of them than the text has openings.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "promo/promotion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (std::string_view tag : {"portrait", "landscape", "link"}) {
        const std::string open = "<" + std::string(tag), close = "</" + std::string(tag);
        const auto found = bm::Promotion::getData(text, tag);
        size_t openings = 0;
        for (size_t at = text.find(open); at != std::string_view::npos;
             at = text.find(open, at + 1))
            ++openings;
        if (found.size() > openings) fuzz::broken("no more elements than openings");
        size_t from = 0;
        for (const std::string& piece : found) {
            if (piece.find(close) != std::string::npos) fuzz::broken("an element holds no close");
            const size_t at = text.find(piece + close, from);
            if (at == std::string_view::npos) fuzz::broken("elements stand in order, closed");
            from = at + piece.size();
        }
    }
    return 0;
}
