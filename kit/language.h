// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The language a grown-up reads: chosen once at start from --lang or the desktop's locale
// variables, and the message catalogue of that language (a GNU .mo file the build compiles from
// po/). Depends on files.h. The choice is never stored; an unknown language is English, quietly.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace eng {
class Files;
}

namespace bm {

// The shipped languages, English (the source language) first.
inline constexpr std::array<std::string_view, 10> kLanguages = {"en",    "de", "fr", "es", "it",
                                                                "pt_BR", "nl", "pl", "tr", "ru"};

// Marks a message for the catalogue's extractor; the English text itself.
constexpr const char* N_(const char* text) {
    return text;
}
// Marks a message with a context for the catalogue's extractor; the English text itself.
constexpr const char* NC_(const char*, const char* text) {
    return text;
}

// The shipped language a locale name means ("de_DE.UTF-8", "pt", "pt-BR", "ru_RU@x"), or
// nullopt ("C", "POSIX", empty, a language not shipped).
std::optional<std::string> shippedLanguage(std::string_view locale);

// The language to use: `flag` (--lang) when it names a shipped one; else the first shipped one
// in LANGUAGE (a colon-separated list of preferences); else the first of LC_ALL, LC_MESSAGES
// and LANG that is set and not empty decides, English when it names no shipped language.
// `env` reads a variable (nullptr when unset).
std::string chooseLanguage(std::string_view flag,
                           const std::function<const char*(const char*)>& env);

// Makes the engine find the language's copy of a content file (pictures, pages, the catalogue
// below lang/<code>/) before the file itself. English needs no copies.
void useLanguage(eng::Files& files, std::string_view language);

// The messages of the language in use, read from the content's "messages.mo" (found through
// the language's folder; English has none). A missing or broken file is English with one
// "LANGUAGE:" line.
class Catalogue {
public:
    // An empty catalogue: every message is its English text.
    Catalogue() = default;
    // The language's catalogue as found through `files`.
    explicit Catalogue(const eng::Files& files);
    // Parses .mo bytes; false (and nothing kept) when they are not a well-formed catalogue.
    bool parse(std::string_view bytes);
    // The translation of `text` in `context` (empty: none), or `text` itself.
    std::string_view get(std::string_view context, std::string_view text) const;
    // How many messages it holds.
    size_t size() const { return messages_.size(); }

private:
    std::unordered_map<std::string, std::string> messages_;  // "context\4msgid" -> msgstr
};

}  // namespace bm
