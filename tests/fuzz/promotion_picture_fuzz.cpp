// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Fuzzes the check a downloaded promotion picture passes before any popup shows it, with the
// picture loader it calls: any bytes give a verdict, and a picture judged showable loads with
// both sides from 1 to 4096 pixels, as its header says.
#include <SDL_image.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "promo/promotion.h"

namespace {

uint32_t be32(std::string_view bytes, size_t at) {
    return uint32_t{static_cast<unsigned char>(bytes[at])} << 24 |
           uint32_t{static_cast<unsigned char>(bytes[at + 1])} << 16 |
           uint32_t{static_cast<unsigned char>(bytes[at + 2])} << 8 |
           uint32_t{static_cast<unsigned char>(bytes[at + 3])};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::Scratch scratch("promotion_picture");
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string path = scratch.write("gameName0.png", bytes);
    if (!bm::isShowablePicture(path)) return 0;
    if (size < 24) fuzz::broken("a showable picture has a whole PNG header");
    SDL_Surface* pixels = IMG_Load(path.c_str());
    if (!pixels) fuzz::broken("a showable picture loads");
    const bool sized = pixels->w >= 1 && pixels->h >= 1 && pixels->w <= 4096 && pixels->h <= 4096;
    const bool asSaid = static_cast<uint32_t>(pixels->w) == be32(bytes, 16) &&
                        static_cast<uint32_t>(pixels->h) == be32(bytes, 20);
    SDL_FreeSurface(pixels);
    if (!sized) fuzz::broken("a showable picture is 1 to 4096 pixels a side");
    if (!asSaid) fuzz::broken("a showable picture is as large as its header says");
    return 0;
}
