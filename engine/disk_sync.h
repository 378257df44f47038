// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Flushing to the disk what a program wrote, so that it outlives a power cut: a file's data
// before it is renamed or linked into place, and the folder's entries after. Depends on POSIX
// only. It retries nothing and logs nothing: callers report a failure their own way.
#pragma once

#include <string>

namespace eng {

// Flushes an open file's data and size; false with `err` set to the errno value on failure.
bool syncFile(int fd, int& err);

// Flushes a folder's entries (a name just renamed, linked or removed in it); an empty name means
// the working folder. False with `err` set to the errno value on failure.
bool syncFolder(const std::string& folder, int& err);

// The folder holding a path ("" for a bare name).
std::string folderOf(const std::string& path);

}  // namespace eng
