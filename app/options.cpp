// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "options.h"

#include <charconv>
#include <string_view>

#include "script.h"

namespace bm {

namespace {

// The view is 960 pixels tall; a banner as tall or taller would leave no scene to play.
constexpr long long kMaxHostBanner = 959;

// Accepts a whole number from 0 to max with nothing around it. from_chars stops at the first
// character it cannot use, so for "12x" `end` falls short of the text's end and the answer is
// false, as it is for "" or a number too big for long long. `out` may change even then ("-5"
// leaves -5 in it), so read it only after true.
bool parseInt(std::string_view text, long long max, long long& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size() && out >= 0 &&
           out <= max;
}

}  // namespace

// The banner range and the language codes are typed out by hand here: if kMaxHostBanner changes,
// the "1 to 959" below has to change with it.
std::string usage() {
    return "Usage: brindlemoor [options]\n"
           "\n"
           "  --help                 show this text\n"
           "  --version              print the version and the licences\n"
           "  --headless             no window: software drawing at 640 x 960, silent audio,\n"
           "                         simulated clock (every frame is exactly 1/30 s)\n"
           "  --data-dir DIR         keep the settings, the last captured picture and the\n"
           "                         promotion pictures in DIR (photos are saved to the\n"
           "                         Pictures folder)\n"
           "  --content DIR          load the game's pictures and sounds from DIR\n"
           "  --config FILE          release settings (web addresses, promotion server)\n"
           "  --script FILE          play timed input from FILE (format in the README)\n"
           "  --trace FILE           write what happens, one JSON object per line\n"
           "  --screenshot T:FILE    write the screen at T seconds to FILE (repeatable)\n"
           "  --quit-after SECONDS   end after this many seconds\n"
           "  --seed N               seed for every random choice of the game (without it,\n"
           "                         a fresh one each launch; the trace's first line has it)\n"
           "  --verbose              also print the game's debug notes on standard error\n"
           "  --lang CODE            the grown-ups' language (en de fr es it pt_BR nl pl tr ru);\n"
           "                         default: from LANGUAGE, LC_ALL, LC_MESSAGES or LANG\n"
           "  --host-banner PX       pretend the host shows a banner PX pixels tall (1 to 959):\n"
           "                         each banner request is answered a second later and a\n"
           "                         plain strip stands where the banner would be\n";
}

std::string versionText(std::string_view version) {
    return "brindlemoor " + std::string(version) +
           "\n"
           "Copyright The Brindlemoor School Trip authors\n"
           "The program is under the MIT licence (SPDX: MIT); its pictures, sounds and other\n"
           "content are under Creative Commons Attribution 4.0 (SPDX: CC-BY-4.0).\n";
}

// Reads left to right and stops at the first bad argument, so `error` describes that one. An
// option given twice keeps its last value, except --screenshot, which adds an entry each time.
std::optional<Options> parseOptions(int argc, const char* const* argv, std::string& error) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Takes the option's value from the argument after it. `i` is captured by reference, so
        // the ++i here also makes the loop skip the value, which is taken as it stands even if it
        // starts with dashes.
        auto value = [&](std::string_view& out) {
            if (i + 1 >= argc) {
                error = std::string(arg) + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string_view v;
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on after this, so --help followed by an unknown option is still an
            // error.
            o.help = true;
        } else if (arg == "--version") {
            o.version = true;
        } else if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--verbose") {
            o.verbose = true;
        } else if (arg == "--data-dir" || arg == "--content" || arg == "--script" ||
                   arg == "--trace" || arg == "--config" || arg == "--lang") {
            if (!value(v)) return std::nullopt;
            // --trace is the last arm, with no test of its own: a name added to the condition
            // above but not here would land in tracePath.
            std::string& target = arg == "--data-dir"  ? o.dataDir
                                  : arg == "--content" ? o.contentDir
                                  : arg == "--script"  ? o.scriptPath
                                  : arg == "--config"  ? o.configPath
                                  : arg == "--lang"    ? o.lang
                                                       : o.tracePath;
            target = std::string(v);
        } else if (arg == "--screenshot") {
            if (!value(v)) return std::nullopt;
            // The first colon splits, so the path may hold colons itself: "2:a:b.png" gives the
            // time "2" and the file "a:b.png".
            const size_t colon = v.find(':');
            const auto t = colon == std::string_view::npos ? std::nullopt
                                                           : eng::parseSeconds(v.substr(0, colon));
            // Without a colon `t` is empty, so the test ends before npos is used. "2:" has its
            // colon at 1 and size 2, so the missing file name is caught here.
            if (!t || colon + 1 == v.size()) {
                error = "--screenshot wants TIME:FILE, got " + eng::shownToken(v);
                return std::nullopt;
            }
            o.screenshots.push_back({*t, std::string(v.substr(colon + 1))});
        } else if (arg == "--quit-after") {
            if (!value(v)) return std::nullopt;
            const auto t = eng::parseSeconds(v);
            if (!t) {
                error = "--quit-after wants seconds, got " + eng::shownToken(v);
                return std::nullopt;
            }
            o.quitAfter = *t;
        } else if (arg == "--seed") {
            if (!value(v)) return std::nullopt;
            long long n = 0;
            // The limit is the largest uint32_t, so the cast below loses nothing. 0 is a valid
            // seed; the optional keeps it apart from no seed.
            if (!parseInt(v, 0xffffffffLL, n)) {
                error = "--seed wants a whole number, got " + eng::shownToken(v);
                return std::nullopt;
            }
            o.seed = static_cast<uint32_t>(n);
        } else if (arg == "--host-banner") {
            if (!value(v)) return std::nullopt;
            long long n = 0;
            // parseInt lets 0 through, but in Options 0 stands for no banner, so it is refused
            // here.
            if (!parseInt(v, kMaxHostBanner, n) || n == 0) {
                error = "--host-banner wants a height from 1 to " + std::to_string(kMaxHostBanner) +
                        " pixels, got " + eng::shownToken(v);
                return std::nullopt;
            }
            o.hostBanner = static_cast<int>(n);
        } else {
            error = "unknown option " + eng::shownToken(arg) + " (see --help)";
            return std::nullopt;
        }
    }
    return o;
}

}  // namespace bm
