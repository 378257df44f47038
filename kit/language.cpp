// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "language.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "files.h"
#include "log.h"

namespace bm {

namespace {

constexpr std::string_view kCatalogueFile = "messages.mo";
constexpr uint32_t kMagic = 0x950412de;  // a .mo file in the writer's byte order
constexpr uint32_t kMagicSwapped = 0xde120495;

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    });
    return out;
}

}  // namespace

std::optional<std::string> shippedLanguage(std::string_view locale) {
    // language[_TERRITORY][.codeset][@modifier]; a browser's "pt-BR" is read the same way.
    const size_t end = locale.find_first_of(".@");
    const std::string name = lower(locale.substr(0, end));
    const std::string language = name.substr(0, name.find_first_of("_-"));
    if (language.empty()) return std::nullopt;
    for (std::string_view shipped : kLanguages) {
        // Brazilian Portuguese is the one Portuguese there is; other codes are language only.
        if (shipped == "pt_BR" && language == "pt") return std::string(shipped);
        if (shipped == language) return std::string(shipped);
    }
    return std::nullopt;
}

std::string chooseLanguage(std::string_view flag,
                           const std::function<const char*(const char*)>& env) {
    if (!flag.empty()) {
        if (auto shipped = shippedLanguage(flag)) return *shipped;
    }
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = env(name);
        if (!value || !*value) continue;
        std::string_view list(value);
        if (std::string_view(name) != "LANGUAGE") return shippedLanguage(list).value_or("en");
        // LANGUAGE is a list of preferences: the first shipped one wins.
        while (!list.empty()) {
            const size_t colon = list.find(':');
            if (auto shipped = shippedLanguage(list.substr(0, colon))) return *shipped;
            if (colon == std::string_view::npos) break;
            list.remove_prefix(colon + 1);
        }
    }
    return "en";
}

void useLanguage(eng::Files& files, std::string_view language) {
    files.setOverlay(language == "en" ? std::string() : "lang/" + std::string(language));
}

Catalogue::Catalogue(const eng::Files& files) {
    // English has no file (nor has a content without translations): the messages are English.
    const auto found = files.fullPath(kCatalogueFile);
    if (!found) return;
    const auto bytes = files.readFile(kCatalogueFile);
    if (!bytes || !parse(*bytes)) eng::logLine("LANGUAGE: broken message catalogue " + *found);
}

bool Catalogue::parse(std::string_view bytes) {
    auto word = [&](size_t at, bool swapped, uint32_t& out) {
        if (at > bytes.size() || bytes.size() - at < 4) return false;
        uint32_t v;
        std::memcpy(&v, bytes.data() + at, 4);
        if (swapped) v = __builtin_bswap32(v);
        out = v;
        return true;
    };
    uint32_t magic = 0;
    if (!word(0, false, magic) || (magic != kMagic && magic != kMagicSwapped)) return false;
    const bool swapped = magic == kMagicSwapped;
    uint32_t count = 0, originals = 0, translations = 0;
    if (!word(8, swapped, count) || !word(12, swapped, originals) ||
        !word(16, swapped, translations))
        return false;
    // Each table entry is 8 bytes; a count that cannot fit the file is broken, not a big alloc.
    if (count > bytes.size() / 8) return false;
    std::unordered_map<std::string, std::string> read;
    auto string = [&](uint32_t table, uint32_t i, std::string& out) {
        uint32_t length = 0, offset = 0;
        const size_t at = size_t{table} + size_t{i} * 8;
        if (!word(at, swapped, length) || !word(at + 4, swapped, offset)) return false;
        if (offset > bytes.size() || bytes.size() - offset < size_t{length} + 1) return false;
        out.assign(bytes.data() + offset, length);
        return true;
    };
    for (uint32_t i = 0; i < count; ++i) {
        std::string id, text;
        if (!string(originals, i, id) || !string(translations, i, text)) return false;
        if (id.empty()) continue;  // the header
        // A plural's forms are nul-separated: the game asks for none, the singular stands.
        id = id.substr(0, id.find('\0'));
        text = text.substr(0, text.find('\0'));
        read.emplace(std::move(id), std::move(text));
    }
    messages_ = std::move(read);
    return true;
}

std::string_view Catalogue::get(std::string_view context, std::string_view text) const {
    std::string key;
    if (!context.empty()) {
        key.assign(context);
        key += '\4';  // how gettext joins a context to its message
    }
    key += text;
    const auto it = messages_.find(key);
    if (it == messages_.end() || it->second.empty()) return text;
    return it->second;
}

}  // namespace bm
