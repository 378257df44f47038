// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "content_location.h"

#include <filesystem>
#include <system_error>

#include "log.h"

namespace bm {

namespace fs = std::filesystem;

namespace {

// share/brindlemoor beside bin/: the same relative place under any prefix.
fs::path installedContent(const fs::path& programDir) {
    return programDir.parent_path() / "share" / "brindlemoor";
}

// The error_code overloads keep a failed lookup from throwing. A null argv0 becomes an empty path,
// and an empty result tells the caller that the program file could not be resolved.
fs::path runningProgram(const char* argv0) {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && exe.is_absolute()) return exe;
    exe = fs::weakly_canonical(fs::path(argv0 ? argv0 : ""), ec);
    return ec ? fs::path() : exe;
}

}  // namespace

std::optional<std::string> contentDirFor(const std::string& program,
                                         const std::string& buildProgramDir,
                                         const std::string& buildContent) {
    std::error_code ec;
    // Resolving links first makes the search start from the real file: /usr/bin/game gives
    // /usr/share/brindlemoor, then /usr/bin/content.
    const fs::path dir = fs::weakly_canonical(fs::path(program), ec).parent_path();
    if (ec || dir.empty()) return std::nullopt;
    for (const fs::path& candidate : {installedContent(dir), dir / "content"}) {
        if (fs::is_directory(candidate, ec)) return candidate.string();
    }
    // equivalent compares the folders themselves, not their spelling, and reports a failed
    // comparison through ec as no match. A copy of the program in another folder therefore never
    // gets the build tree's content.
    if (!buildProgramDir.empty() && fs::equivalent(dir, fs::path(buildProgramDir), ec) &&
        fs::is_directory(buildContent, ec))
        return buildContent;
    return std::nullopt;
}

std::string defaultContentDir(const char* argv0) {
    const fs::path program = runningProgram(argv0);
    if (auto dir = contentDirFor(program.string(), BM_PROGRAM_DIR, BM_CONTENT_DIR)) return *dir;
    const fs::path expected = installedContent(program.parent_path());
    eng::logLine("LAUNCH: no content found for " + program.string() + " (expected " +
                 expected.string() + "; --content DIR names another)");
    // This folder was not found by the search, so the caller still has to cope with missing
    // content.
    return expected.string();
}

}  // namespace bm
