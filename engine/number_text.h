// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Decimal numbers read from text as std::from_chars reads them (no leading '+' or spaces, no
// hex, the C locale whatever the process has set). Depends on the standard library only. The
// browser build's C++ library has no floating-point from_chars: there strtod reads a copy.
#pragma once

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

namespace eng {

// What fromChars is in the browser build, here on every build so that tests hold it to
// std::from_chars.
inline std::from_chars_result fromCharsByStrtod(const char* first, const char* last,
                                                double& value) {
    const char* p = first;
    if (p != last && *p == '-') ++p;
    if (p == last || !(std::isdigit(static_cast<unsigned char>(*p)) || *p == '.' ||
                       std::isalpha(static_cast<unsigned char>(*p))))
        return {first, std::errc::invalid_argument};
    std::string copy(first, last);
    // strtod would read "0x1p3" as hex; from_chars stops after the "0".
    const size_t at = static_cast<size_t>(p - first);
    if (copy.size() > at + 1 && copy[at] == '0' && (copy[at + 1] == 'x' || copy[at + 1] == 'X'))
        copy.resize(at + 1);
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(copy.c_str(), &end);
    if (end == copy.c_str()) return {first, std::errc::invalid_argument};
    const char* stop = first + (end - copy.c_str());
    if (errno == ERANGE) return {stop, std::errc::result_out_of_range};
    value = v;
    return {stop, std::errc()};
}

inline std::from_chars_result fromCharsByStrtod(const char* first, const char* last, float& value) {
    double v = 0;
    auto r = fromCharsByStrtod(first, last, v);
    if (r.ec != std::errc()) return r;
    if (std::isfinite(v) && std::fabs(v) > 3.4028234663852886e38)
        return {r.ptr, std::errc::result_out_of_range};
    value = static_cast<float>(v);
    return r;
}

template <typename Real>
std::from_chars_result fromChars(const char* first, const char* last, Real& value) {
#if defined(__EMSCRIPTEN__)
    return fromCharsByStrtod(first, last, value);
#else
    return std::from_chars(first, last, value);
#endif
}

}  // namespace eng
