// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The grown-ups' language: which one the locale variables and --lang choose, the message
// catalogue read from the built content (and a broken one), and the gate in every language:
// its words, passed with them, failed with a wrong key, and laid out inside its card.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine.h"
#include "files.h"
#include "harness.h"
#include "language.h"
#include "main_menu_fixture.h"
#include "menus/rss_apps_policy.h"
#include "promo/parental_gate.h"
#include "sprite.h"
#include "web_view.h"

namespace {

using bm::ParentalGate;
using bmtest::Harness;

// Checks the language from three sides: the chooser is called directly with a lambda in place of
// the environment, catalogues are parsed from bytes and from files, and the game runs under the
// harness or as a child process. In the harness runs useLanguage sets the language on the engine's
// files before the screen is started, and a Catalogue built from those same files supplies the
// expected words. kNumberWords joins the two, its entries being message keys and its indexes the
// digits. One gate test goes from shown words back to digits, the program test from digits to
// words.
const char* kNumberWords[] = {"zero", "one", "two",   "three", "four",
                              "five", "six", "seven", "eight", "nine"};

// The whole file's bytes ("" when missing).
std::string slurp(const std::string& path) {
    // A file that can't be opened hands over no characters, so missing and empty files look alike
    // to the caller. Binary mode keeps the catalogue's bytes unchanged.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Language, ChosenFromTheFlagThenTheLocaleVariables) {
    using Env = std::map<std::string, std::string>;
    struct Case {
        const char* flag;
        Env env;
        const char* chosen;
    };
    // LANGUAGE outranks LC_ALL, which outranks LC_MESSAGES, then LANG. With LC_ALL=fr_FR and
    // LANGUAGE=xx:nl_BE:de the list is walked from the left: xx is not shipped, nl_BE shortens to
    // nl, and neither de nor the French locale is reached.
    const Case cases[] = {
        {"", {}, "en"},
        {"", {{"LANG", "de_DE.UTF-8"}}, "de"},
        {"", {{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "pl_PL.UTF-8"}}, "pl"},
        {"", {{"LC_MESSAGES", "pl_PL"}, {"LC_ALL", "ru_RU.UTF-8"}}, "ru"},
        {"", {{"LC_ALL", "fr_FR"}, {"LANGUAGE", "xx:nl_BE:de"}}, "nl"},     // first shipped one
        {"", {{"LANGUAGE", "xx"}, {"LANG", "tr_TR.UTF-8@x"}}, "tr"},        // none shipped there
        {"", {{"LANGUAGE", ""}, {"LC_ALL", ""}, {"LANG", "es_MX"}}, "es"},  // empty is unset
        {"", {{"LANG", "pt_PT.UTF-8"}}, "pt_BR"},                           // the one Portuguese
        {"", {{"LANG", "C"}, {"LC_MESSAGES", "it_IT"}}, "it"},
        {"", {{"LC_ALL", "C.UTF-8"}, {"LANG", "de_DE"}}, "en"},  // LC_ALL decides: C is English
        {"", {{"LANG", "ja_JP.UTF-8"}}, "en"},
        {"ru", {{"LANG", "de_DE.UTF-8"}}, "ru"},
        {"pt-BR", {}, "pt_BR"},
        {"klingon", {{"LANG", "fr_CA.UTF-8"}}, "fr"},  // an unknown flag leaves the locale
    };
    for (const Case& c : cases) {
        std::string shown = std::string("--lang '") + c.flag + "'";
        for (const auto& [k, v] : c.env) shown += " " + k + "=" + v;
        SCOPED_TRACE(shown);
        testing::internal::CaptureStderr();
        // Answers from the row alone, as getenv would: nullptr for an unset variable, and an empty
        // string for one set to nothing. The pointers lead into the row's own map, which outlives
        // the call.
        const std::string chosen = bm::chooseLanguage(c.flag, [&](const char* name) {
            auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        });
        EXPECT_EQ(chosen, c.chosen);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "no error line";
    }
}

TEST(Language, ABrokenCatalogueIsRefusedWhole) {
    const std::string good = slurp(std::string(BM_CONTENT_DIR) + "/lang/de/messages.mo");
    // The header of a .mo file is seven 32-bit words, 28 bytes, so this also guarantees that the
    // edits below fall inside the buffer.
    ASSERT_GT(good.size(), 28u);
    bm::Catalogue whole;
    ASSERT_TRUE(whole.parse(good));
    EXPECT_EQ(whole.get("gate number", "nine"), "neun");
    // A message that the catalogue lacks comes back as it was asked for, which is how English
    // shows through everywhere.
    EXPECT_EQ(whole.get("", "not a message"), "not a message");

    std::string wrongMagic = good;
    wrongMagic[0] = 'x';
    std::string hugeCount = good;
    // Bytes 8 to 11 hold the number of strings, low byte first, so this claims 0x7fffffff of them.
    // At 8 bytes per table entry that is about 16 GiB, and the parser has to compare the count
    // with the real size before it follows any offset.
    hugeCount.replace(8, 4, "\xff\xff\xff\x7f", 4);
    for (const std::string& bad : {std::string(), std::string("\xde\x12\x04\x95", 4),
                                   good.substr(0, good.size() / 2), wrongMagic, hugeCount}) {
        SCOPED_TRACE(bad.size());
        bm::Catalogue c;
        EXPECT_FALSE(c.parse(bad));
        // A refusal leaves no entries behind, not even those that could be read before the damage,
        // so lookups fall back to the English message.
        EXPECT_EQ(c.size(), 0u);
        EXPECT_EQ(c.get("gate number", "nine"), "nine");
    }
}

TEST(Language, ABrokenCatalogueFileIsEnglishWithOneLine) {
    std::string dir = testing::TempDir() + "lang-XXXXXX";
    // mkdtemp writes the real name over the X's in place, so dir must be a writable string and is
    // only usable from here on.
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    std::filesystem::create_directories(dir + "/lang/de");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // catalogue is read.
    std::ofstream(dir + "/lang/de/messages.mo") << "not a catalogue";
    eng::Files files(dir, dir + "/data");
    bm::useLanguage(files, "de");
    testing::internal::CaptureStderr();
    const bm::Catalogue catalogue(files);
    const std::string log = testing::internal::GetCapturedStderr();
    // rfind with position 0 can only match at the start, so this is a "begins with" test.
    EXPECT_EQ(log.rfind("LANGUAGE: ", 0), 0u) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
    EXPECT_EQ(catalogue.get("gate number", "nine"), "nine");
    std::filesystem::remove_all(dir);
}

// The gate opened over a bare screen in `language`.
struct GateRun {
    Harness h;
    ParentalGate* gate = nullptr;
    bool passed = false;
    explicit GateRun(std::string_view language) {
        // The language comes before the screen and the gate, so that both are built in it.
        bm::useLanguage(h.engine().files(), language);
        bmtest::TestScreen& screen = h.startTestScreen();
        h.frames(1);
        // The callback holds this, so a GateRun must stay where it was constructed.
        ParentalGate::open(h.game(), screen, "test", [this] { passed = true; });
        gate = ParentalGate::shownIn(screen);
    }
    std::string outcome() {
        const auto records = h.trace().find("gate");
        // The newest gate record counts, and a run without one gives "".
        return records.empty() ? "" : records.back()->fields.at("outcome");
    }
};

TEST(Language, EveryLanguagesGatePassesWithItsOwnWordsAndFailsWithAWrongKey) {
    for (std::string_view language : bm::kLanguages) {
        SCOPED_TRACE(std::string(language));
        GateRun run(language);
        ASSERT_NE(run.gate, nullptr);
        const bm::Catalogue catalogue(run.h.engine().files());
        // English needs no catalogue, since its words are the message keys themselves.
        if (language != "en") {
            EXPECT_GT(catalogue.size(), 0u) << "the language's catalogue";
        }
        EXPECT_EQ(run.h.trace().find("gate").back()->fields.at("words"),
                  run.gate->words()[0] + " " + run.gate->words()[1] + " " + run.gate->words()[2]);

        // The digits read back from the words alone, through the language's catalogue.
        std::vector<int> read;
        // The catalogue only maps English to the language, so the reverse is found by trying all
        // ten digits: in German "neun" matches the entry for "nine" and gives 9. No match leaves
        // -1. The number words of a language must differ from each other, or the later digit would
        // win.
        for (const std::string& word : run.gate->words()) {
            int found = -1;
            for (int d = 0; d < 10; ++d)
                if (catalogue.get("gate number", kNumberWords[d]) == word) found = d;
            ASSERT_GE(found, 0) << word;
            read.push_back(found);
        }
        if (language != "en") {
            EXPECT_NE(run.gate->words()[0], kNumberWords[read[0]]) << "not the English word";
        }

        // The words' pictures are the language's own, in a row inside the card's sky band.
        const eng::Rect card = run.gate->card()->boundingBox();
        // The y axis points up, so the band starts 20 below the card's top edge and reaches down
        // to 190 below it.
        const float bandTop = card.origin.y + card.size.height - 20;
        for (int i = 0; i < ParentalGate::kDigits; ++i) {
            const std::string picture = "gate/word" + std::to_string(read[i]) + ".png";
            const auto path = run.h.engine().files().fullPath(picture);
            ASSERT_TRUE(path);
            // A translated picture is found under /lang/, the English one outside it, and the file
            // lookup chooses between them for the same name.
            EXPECT_EQ(path->find("/lang/") != std::string::npos, language != "en") << *path;
            const eng::Rect word =
                run.gate->getChildByName("word" + std::to_string(i))->boundingBox();
            EXPECT_GE(word.origin.x, card.origin.x + 20);
            EXPECT_LE(word.origin.x + word.size.width, card.origin.x + card.size.width - 20);
            EXPECT_LE(word.origin.y + word.size.height, bandTop);
            EXPECT_GE(word.origin.y, bandTop - 170);
        }

        // Taps only what was read from the words, never question(), so the words alone must be
        // enough to pass.
        for (int d : read) run.h.tap(run.h.centreOf(*run.gate->key(d)));
        EXPECT_TRUE(run.passed);
        EXPECT_EQ(run.outcome(), "passed");

        // The first gate has been answered, so the failure needs a fresh run.
        GateRun wrong(language);
        ASSERT_NE(wrong.gate, nullptr);
        const int first = wrong.gate->question()[0];
        // The neighbouring key is wrong for any first digit, and the modulo wraps the last key
        // round to key 0. One wrong key already fails the gate.
        wrong.h.tap(wrong.h.centreOf(*wrong.gate->key((first + 1) % ParentalGate::kKeys)));
        EXPECT_FALSE(wrong.passed);
        EXPECT_EQ(wrong.outcome(), "failed");
    }
}

TEST(Language, ThePrivacyPageIsInEveryLanguage) {
    // Headings and a paragraph of the page, as its English source says them.
    const char* said[] = {"Privacy policy", "What the game keeps",
                          "There is no tracking, no analytics and no advertising identifier."};
    for (std::string_view language : bm::kLanguages) {
        SCOPED_TRACE(std::string(language));
        bmtest::MenuRun r;
        bm::useLanguage(r.h.engine().files(), language);
        r.start();
        r.h.advance(2.5);
        r.h.tap({560, 56});  // the privacy button
        ASSERT_NE(r.menu->privacyPopup(), nullptr);
        const eng::WebView* page = r.menu->privacyPopup()->pageView();
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(page->state(), eng::WebView::State::Shown);
        const bm::Catalogue catalogue(r.h.engine().files());
        for (const char* english : said) {
            const std::string_view shown = catalogue.get("", english);
            EXPECT_NE(page->text().find(shown), std::string::npos) << shown;
            // An untranslated message comes back in English, so the search above would still find
            // it on an English page. Requiring the English to be absent catches that.
            if (language != "en") {
                EXPECT_EQ(page->text().find(english), std::string::npos) << english;
            }
        }
    }
}

TEST(Language, APageThatCannotBeLoadedSaysSoInTheLanguage) {
    for (std::string_view language : {"en", "pl"}) {
        SCOPED_TRACE(std::string(language));
        // A privacy page named in the release settings that the content lacks: it fails at once.
        bmtest::MenuRun r({.releaseJson = bmtest::releaseSettings(true, "privacy/nowhere.html")});
        bm::useLanguage(r.h.engine().files(), language);
        r.start();
        r.h.advance(2.5);
        // Capturing starts just before the tap, so the line found must come from opening the page.
        testing::internal::CaptureStderr();
        r.h.tap({560, 56});
        EXPECT_NE(testing::internal::GetCapturedStderr().find("WEBVIEW: "), std::string::npos);
        ASSERT_NE(r.menu->privacyPopup(), nullptr);
        const eng::WebView* page = r.menu->privacyPopup()->pageView();
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(page->state(), eng::WebView::State::Failed);
        const bm::Catalogue catalogue(r.h.engine().files());
        EXPECT_EQ(page->text(), catalogue.get("", eng::WebView::kFailedText));
        // Works both ways: in English the text must equal the built-in one, in Polish it must
        // differ, so a missing translation fails here.
        EXPECT_EQ(page->text() == eng::WebView::kFailedText, language == "en");
    }
}

// A string field of a trace line (the gate's fields hold no quote or backslash).
std::string stringField(const std::string& line, const std::string& key) {
    // Matches the trace's exact spacing, one blank after the colon. From "question": "407" the
    // result is 407, and an absent key gives "".
    const std::string open = "\"" + key + "\": \"";
    const size_t at = line.find(open);
    if (at == std::string::npos) return "";
    const size_t from = at + open.size();
    return line.substr(from, line.find('"', from) - from);
}

// The program started as from a desktop in a language: the first gate speaks it, no line is
// logged about the language, and the store keeps nothing about it (the same settings in each).
TEST(Language, TheDesktopLocaleDecidesFromTheFirstScreen) {
    std::string dir = testing::TempDir() + "lang-cli-XXXXXX";
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    std::ofstream(dir + "/gate.txt") << "9.0 tap 150 100\n";  // the main menu's more-apps button
    struct Case {
        const char* env;
        const char* language;
    };
    std::vector<std::string> settings;
    int run = 0;
    for (const Case& c : {Case{"LANG=de_DE.UTF-8", "de"}, Case{"LANG=ja_JP.UTF-8", "en"},
                          Case{"LANG=de_DE.UTF-8 LC_ALL=ru_RU.UTF-8", "ru"}}) {
        SCOPED_TRACE(c.env);
        // Each run gets its own data directory, so no settings carry over and the files can be
        // compared. The trace and error files are reused.
        const std::string data = dir + "/data" + std::to_string(run++);
        const std::string trace = dir + "/trace.txt", err = dir + "/err.txt";
        // Clears the inherited variables that would outrank LANG, which each case sets itself. The
        // shell splits c.env at the blank, so one string can set two variables.
        const std::string command = std::string("env -u LANGUAGE -u LC_ALL -u LC_MESSAGES ") +
                                    c.env + " " BM_PROGRAM " --headless --data-dir " + data +
                                    " --script " + dir + "/gate.txt --trace " + trace +
                                    " --quit-after 9.5 2>" + err;
        ASSERT_EQ(std::system(command.c_str()), 0);
        std::ifstream in(trace);
        std::string line, words, question;
        while (std::getline(in, line)) {
            if (line.find("\"event\": \"gate\"") == std::string::npos) continue;
            words = stringField(line, "words");
            question = stringField(line, "question");
        }
        // Also stops a run whose trace has no gate line, where question is still empty.
        ASSERT_EQ(question.size(), 3u);
        eng::Files files(BM_CONTENT_DIR, data);
        bm::useLanguage(files, c.language);
        const bm::Catalogue catalogue(files);
        std::string expected;
        // Rebuilds the sentence from the digits in the trace: 407 in English gives "four zero
        // seven", joined by single blanks as the gate records its words.
        for (char d : question)
            expected += (expected.empty() ? "" : " ") +
                        std::string(catalogue.get("gate number", kNumberWords[d - '0']));
        EXPECT_EQ(words, expected);
        EXPECT_EQ(slurp(err).find("LANGUAGE"), std::string::npos) << slurp(err);
        settings.push_back(slurp(data + "/settings.json"));
        EXPECT_NE(settings.back(), "");
        // Every run is compared with the first, so a language written to the store would show up
        // as a difference.
        EXPECT_EQ(settings.back(), settings.front());
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
