// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// A file that holds only a PNG header of the given size: enough for the texture cache, which
// reads sizes from the header and decodes pixels only when drawing. For tests and benchmarks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace enginetest {

inline void writePngHeader(const std::filesystem::path& path, uint32_t w, uint32_t h) {
    std::filesystem::create_directories(path.parent_path());
    std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += static_cast<char>((v >> shift) & 0xff);
    bytes += std::string(9, '\0');
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace enginetest
