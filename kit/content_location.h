// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Where the program finds its content: the installed `share/brindlemoor` beside its `bin/`, a
// `content` folder beside it, or the build's own content for the program in the build tree. Depends
// on the standard library and log.h. It never looks at the working folder or at fixed prefixes.
#pragma once

#include <optional>
#include <string>

namespace bm {

// The content folder for a program file at `program`, checked in the order above;
// `buildProgramDir` and `buildContent` name the build tree's program folder and content (the
// last choice, only for a program in that very folder). Nothing found: nullopt.
std::optional<std::string> contentDirFor(const std::string& program,
                                         const std::string& buildProgramDir,
                                         const std::string& buildContent);

// The running program's content folder (its file found through /proc/self/exe, else argv[0]).
// Nothing found: one "LAUNCH:" line and the installed place it should have been.
std::string defaultContentDir(const char* argv0);

}  // namespace bm
