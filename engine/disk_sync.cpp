// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "disk_sync.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace eng {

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

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace eng
