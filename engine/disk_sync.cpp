// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "disk_sync.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace eng {

#ifdef __EMSCRIPTEN__

// The browser's files live in memory, where a flush does nothing but costs milliseconds of a
// frame; the page's copy to IndexedDB after each write is what keeps them.
bool syncFile(int, int&) {
    return true;
}

bool syncFolder(const std::string&, int&) {
    return true;
}

#else

bool syncFile(int fd, int& err) {
    if (::fsync(fd) == 0) return true;
    err = errno;
    return false;
}

bool syncFolder(const std::string& folder, int& err) {
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return false;
    }
    const bool ok = syncFile(fd, err);
    ::close(fd);
    return ok;
}

#endif

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace eng
