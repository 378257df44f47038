// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Fuzzes the settings file as the store loads it at start: any bytes leave a store that answers
// every typed read with a value or its default, and a broken file is put aside, never lost.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::Scratch scratch("settings");
    scratch.clear();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string path = scratch.write("settings.json", bytes);
    {
        const eng::Store store(path);
        // Keys the game reads, under each type: a missing or other-typed one gives the default.
        for (const char* key : {"soundState", "adData", "scaleY", "touchState",
                                "rulesloadBiggerBannerResponce", "BiggBannerlinkget1", ""}) {
            (void)store.getBool(key, true);
            (void)store.getInt(key, 7);
            (void)store.getFloat(key, 0.5f);
            (void)store.getString(key, "d");
            (void)store.has(key);
        }
    }
    // Whatever the store made of the file, its bytes are still on disk: in place or put aside.
    bool kept = false;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path(), ec)) {
        if (std::filesystem::file_size(entry.path(), ec) == size) kept = true;
    }
    if (!kept) fuzz::broken("the settings file is kept whole, in place or beside it");
    return 0;
}
