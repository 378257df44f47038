// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// What the fuzz targets share: a scratch folder that lives for the fuzzing process, and a way to
// stop on a broken promise. Depends on the standard library only. Not for the test suite.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace fuzz {

// A fresh folder under the system's temporary folder, removed when the process ends normally.
class Scratch {
public:
    explicit Scratch(std::string_view name) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / ("bm-fuzz-" + std::string(name) + "-XXXXXX"))
                .string();
        if (!mkdtemp(pattern.data())) std::abort();
        path_ = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes (replaces) a file in the folder and gives its full path.
    std::string write(const std::string& name, std::string_view bytes) const {
        const auto file = path_ / name;
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return file.string();
    }
    // Removes every file the previous input left, keeping the folder.
    void clear() const {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(path_, ec))
            std::filesystem::remove_all(entry.path(), ec);
    }

private:
    std::filesystem::path path_;
};

// A promise of the code under test did not hold: say which, and stop so libFuzzer keeps the input.
[[noreturn]] inline void broken(const char* what) {
    std::fprintf(stdout, "broken promise: %s\n", what);
    std::fflush(stdout);
    std::abort();
}

}  // namespace fuzz
