// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The promotion downloader against a server on 127.0.0.1: when it asks for the feed, what a feed
// leaves in the store and the writable folder (short feeds, shared addresses, broken pictures),
// how errors are counted, that the game plays on whatever the server does, and that a run's
// downloader never reaches into an engine that has gone. Network waits run the harness's frames,
// whose task queue delivers the completions, and are bounded in wall time.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../engine/test_http_server.h"
#include "banner_scene.h"
#include "events.h"
#include "files.h"
#include "game_app.h"
#include "harness.h"
#include "promo/big_banner_promotion.h"
#include "promo/promotion.h"
#include "sprite.h"
#include "store.h"
#include "texture.h"

using testnet::answer;
namespace fs = std::filesystem;

namespace {

// Where the requests for the feed arrive on the test server, below the address set as
// promotionServer. The tests count its hits here to tell whether the downloader asked at all.
const std::string kFeedPath = "/PromoApps/FullScreenAds.xml";
// In the order the downloader fills them: first portrait, first landscape, second portrait, second
// landscape. Even indexes are therefore portraits and odd ones landscapes, which is what the `i %
// 2` and the expected lists below rest on.
const std::vector<std::string> kFiles = {"gameName0.png", "gameName1.png", "gameName2.png",
                                         "gameName3.png"};

// A file that cannot be opened gives an empty string, not an error, so comparing with a picture's
// bytes also fails when the picture was never written.
std::string slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A PNG of one colour (0xRRGGBB), as its bytes.
std::string solidPng(uint32_t rgb, int width, int height) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, rgb >> 16, (rgb >> 8) & 0xff, rgb & 0xff, 255));
    // The memory stream below cannot grow, so the buffer is sized beforehand from the raw pixels
    // plus room for the PNG's own chunks: 8 x 8 gives 8 * 8 * 4 + 4096 = 4352 bytes.
    std::string bytes(size_t(width) * size_t(height) * 4 + 4096, '\0');  // more than it can need
    SDL_RWops* out = SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 0 leaves the stream open after saving, because its position is still needed to learn how
    // long the PNG came out.
    IMG_SavePNG_RW(s, out, 0);
    bytes.resize(static_cast<size_t>(SDL_RWtell(out)));
    SDL_RWclose(out);
    SDL_FreeSurface(s);
    return bytes;
}

// Keeps a screenshot for a person to look at when BM_SHOT_DIR names a folder.
void keepShot(const std::string& shot, const std::string& name) {
    // The folder must already exist: copy_file makes none, and this overload throws on failure,
    // which fails the test that asked for the shot.
    if (const char* dir = std::getenv("BM_SHOT_DIR"))
        fs::copy_file(shot, fs::path(dir) / name, fs::copy_options::overwrite_existing);
}

// Builds a feed with the elements grouped by kind, each kind in the order given. The addresses go
// in unescaped, and an empty list leaves its element out altogether, which is how the tests make a
// feed that lacks a kind.
std::string feed(const std::vector<std::string>& portraits,
                 const std::vector<std::string>& landscapes,
                 const std::vector<std::string>& links) {
    std::string text = "<?xml version=\"1.0\"?>\n<FullScreenAds>\n";
    for (const auto& p : portraits) text += "  <portrait>" + p + "</portrait>\n";
    for (const auto& l : landscapes) text += "  <landscape>" + l + "</landscape>\n";
    for (const auto& k : links) text += "  <link>" + k + "</link>\n";
    return text + "</FullScreenAds>\n";
}

// Runs one downloader, one engine and one local server per test. A test sets the server's answers,
// calls fetch() and then looks at the store, the files and the server's hit counts. The
// constructor and some tests write `release` after `game` was built from it, so they count on the
// game seeing this very object and not a copy.
class PromotionTest : public testing::Test {
protected:
    PromotionTest() { release.promotionServer = server.url("/"); }
    void SetUp() override { testnet::bypassProxies(); }
    // Runs before the members are destroyed, so the downloader goes while the game, the engine and
    // the server it may still be talking to are all alive.
    void TearDown() override { bm::Promotion::release(game); }

    // Looked up on every call and not kept, since several tests release the downloader midway and
    // must then reach the new one.
    bm::Promotion& promotion() { return bm::Promotion::getInstance(game); }
    eng::Store& store() { return h.store(); }
    fs::path written(const std::string& file) const { return fs::path(h.dataDir()) / file; }

    // Runs frames until done() holds, for at most `seconds` of wall time.
    bool runUntil(const std::function<bool()>& done, double seconds = 10) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // The condition is tested before the clock and before a frame, so one that already holds
        // runs no frame and succeeds even with no time left.
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            h.frames(1);
            // The transfers need real time, not only frames; the pause lets them move on instead
            // of spinning through frames while nothing can have arrived.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Asks for the feed and waits until every request and picture has been answered.
    bool fetch() {
        // Relies on the request being counted before callForLinks() returns, and on the pictures
        // being counted before the feed's own request stops being so; a moment at zero in between
        // would end the wait early. True means only that nothing is outstanding: it is also the
        // result when every transfer failed or nothing was asked, so callers check the outcome
        // themselves.
        promotion().callForLinks();
        return runUntil([&] { return promotion().transfersInFlight() == 0; });
    }
    // Serves picture `name` with these bytes and gives its address.
    std::string picture(const std::string& name, std::string bytes) {
        // The answer claims to be a PNG whatever the bytes are, so a broken picture can be told
        // only by its contents. Calling again with the same name replaces the earlier answer,
        // which lets a loop over cases reuse one address.
        server.reply("/pictures/" + name, answer(200, bytes, "Content-Type: image/png\r\n"));
        return server.url("/pictures/" + name);
    }

    // The order of these members matters. The game is built from the engine and the configuration,
    // so it comes after both, and as members are destroyed in reverse, it goes before the engine
    // and the server goes last.
    testnet::Server server;
    bmtest::Harness h;
    bm::ReleaseConfig release;
    bm::Game game{h.engine(), h.app().bridge(), release};
};

using bmtest::BannerScene;

BannerScene& startBannerScene(bmtest::Harness& h, bm::Game& game) {
    auto scene = bm::makeScreenScene<BannerScene>("Banner", game);
    // Found before the scene is moved into the harness, as `scene` is empty afterwards. The
    // reference returned is good only while the harness keeps that scene.
    auto* layer = dynamic_cast<BannerScene*>(scene->getChildByName("Banner"));
    h.start(std::move(scene));
    layer->openBanner();
    return *layer;
}

}  // namespace

// The cases fix a plain text scan, not XML parsing. An element opens at "<link" whatever follows
// up to the '>', and closes at the next "</link", whatever nests inside. So
// "<link><link>x</link></link>" gives "<link>x", and the second closing mark, with no opening
// before it, gives nothing. An element that never closes is dropped, but those found before it are
// kept.
TEST(PromotionFeed, GetDataTakesEachElementAsWritten) {
    const struct {
        const char* text;
        const char* tag;
        std::vector<std::string> found;
    } cases[] = {
        {"<a><link>x</link><link>y</link></a>", "link", {"x", "y"}},
        {"<link rel=\"store\">x</link>", "link", {"x"}},       // attributes skipped
        {"<link>a&amp;b</link>", "link", {"a&amp;b"}},         // no entity decoding
        {"<link><link>x</link></link>", "link", {"<link>x"}},  // no nesting
        {"<links>a</links>", "link", {"a"}},                   // a longer name starts the same
        {" <link> x </link>", "link", {" x "}},                // nothing trimmed
        {"<portrait>p</portrait><landscape>l</landscape>", "landscape", {"l"}},
        {"<link>x</link><link>never closed", "link", {"x"}},
        {"<link never ends", "link", {}},
        {"", "link", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(bm::Promotion::getData(c.text, c.tag), c.found);
    }
}

TEST_F(PromotionTest, AsksForTheFeedOnlyWhenThePicturesAreMissingAndAServerIsSet) {
    server.reply(kFeedPath, answer(404, "none"));
    // Either condition alone must be enough to keep the downloader silent, so each case breaks
    // just one of them and leaves the other as a real request would need it.
    const struct {
        const char* what;
        bool downloaded;
        std::string server;
    } quiet[] = {
        {"pictures already here", true, server.url("/")},
        {"no promotion server", false, ""},
    };
    for (const auto& c : quiet) {
        SCOPED_TRACE(c.what);
        store().setBool("downloadBigBanner", c.downloaded);
        release.promotionServer = c.server;
        promotion().callForLinks();
        EXPECT_EQ(promotion().transfersInFlight(), 0);
    }
    // A count of zero in flight would miss a request made a little later, so time is run on before
    // the server's own hits are checked.
    h.advance(0.5);
    EXPECT_EQ(server.hits(kFeedPath), 0);

    store().setBool("downloadBigBanner", false);
    release.promotionServer = server.url("");  // no '/' at the end: one is put in
    testing::internal::CaptureStderr();
    // Goes through the same downloader as the quiet calls, so it also shows that those began no
    // back-off: one would have refused this question. The 404 makes it a failure, hence the
    // captured stderr.
    EXPECT_TRUE(fetch());
    testing::internal::GetCapturedStderr();
    // One hit in all, for the last question alone: the hits are never reset, so a late request
    // from the quiet cases would show here too.
    EXPECT_EQ(server.hits(kFeedPath), 1);
}

TEST_F(PromotionTest, TwoOfEachGiveFourFilesTheFlagAndTheNextPopupShowsTheSecondPortrait) {
    // Every picture has its own colour and size, so any two that were swapped would differ in
    // bytes. The order is that of kFiles, with portraits at 0 and 2; the third, the second
    // portrait, is the one the popup must show.
    const std::vector<std::string> bytes = {solidPng(0xff0000, 40, 60), solidPng(0x00ff00, 60, 40),
                                            solidPng(0x0000ff, 520, 740),
                                            solidPng(0xffff00, 90, 30)};
    const std::string p0 = picture("p0.png", bytes[0]), l0 = picture("l0.png", bytes[1]);
    const std::string p1 = picture("p1.png", bytes[2]), l1 = picture("l1.png", bytes[3]);
    const std::string text =
        feed({p0, p1}, {l0, l1}, {"https://store.example.com/a", "https://store.example.com/b"});
    server.reply(kFeedPath, answer(200, text));

    ASSERT_TRUE(fetch());
    EXPECT_TRUE(store().getBool("downloadBigBanner"));
    EXPECT_EQ(store().getString("rulesloadBiggerBannerResponce"), text);
    EXPECT_EQ(store().getString("BiggBannerlinkget0"), "https://store.example.com/a");
    EXPECT_EQ(store().getString("BiggBannerlinkget1"), "https://store.example.com/b");
    EXPECT_EQ(promotion().portraitList(), (std::vector<std::string>{p0, p1}));
    EXPECT_EQ(promotion().landscapeList(), (std::vector<std::string>{l0, l1}));
    for (size_t i = 0; i < kFiles.size(); ++i) {
        SCOPED_TRACE(kFiles[i]);
        // The store holds the full path of each picture under "ImagePath" plus the file name, for
        // example "ImagePathgameName2.png".
        EXPECT_EQ(store().getString("ImagePath" + kFiles[i]), written(kFiles[i]).string());
        EXPECT_EQ(slurp(written(kFiles[i])), bytes[i]);
    }
    EXPECT_EQ(promotion().callbackCount(), 5);  // four pictures, then the batch

    // The next popup asks for nothing and shows the second portrait, fitted to its card.
    BannerScene& scene = startBannerScene(h, game);
    EXPECT_EQ(promotion().transfersInFlight(), 0);
    eng::Sprite* white = scene.popup->white();
    ASSERT_NE(white, nullptr);
    EXPECT_TRUE(scene.popup->showsDownloadedCard());
    EXPECT_EQ(white->texture()->name(), written("gameName2.png").string());
    // 520 x 740 pixels are 260 x 370 design units, stretched over the card's 520 x 740.
    EXPECT_EQ(white->contentSize(), (eng::Size{520, 740}));
    h.advance(0.7);
    const std::string shot = h.screenshot("big-banner-downloaded.png");
    keepShot(shot, "big-banner-downloaded.png");
    // Pure blue is the second portrait's only colour. The first portrait in its place would read
    // 0xff0000 here.
    EXPECT_EQ(bmtest::pixelAt(shot, 320, 566), 0x0000ffu);
}

TEST_F(PromotionTest, PicturesSharingAnAddressAreStillEveryOneWritten) {
    const std::string portrait = solidPng(0xff0000, 20, 30), landscape = solidPng(0x00ff00, 30, 20);
    const std::string p = picture("p.png", portrait), l = picture("l.png", landscape);
    server.reply(kFeedPath,
                 answer(200, feed({p, p}, {l, l}, {"https://a.example/", "https://b.example/"})));

    ASSERT_TRUE(fetch());
    EXPECT_TRUE(store().getBool("downloadBigBanner"));
    // Two addresses make four requests: each of the four files is fetched for itself, even when
    // another has the same address.
    EXPECT_EQ(server.hits("/pictures/p.png"), 2);
    EXPECT_EQ(server.hits("/pictures/l.png"), 2);
    for (size_t i = 0; i < kFiles.size(); ++i)
        EXPECT_EQ(slurp(written(kFiles[i])), i % 2 == 0 ? portrait : landscape) << kFiles[i];
}

TEST_F(PromotionTest, AShortFeedLetsTheFirstOfAKindStandInForTheSecond) {
    const std::string a = solidPng(0x111111, 8, 8), b = solidPng(0x222222, 8, 8);
    const std::string c = solidPng(0x333333, 8, 8), d = solidPng(0x444444, 8, 8);
    const std::string pa = picture("a.png", a), pb = picture("b.png", b);
    const std::string lc = picture("c.png", c), ld = picture("d.png", d);
    // What is missing is filled from the first of its own kind. With one portrait, pa serves both
    // gameName0 and gameName2, so the files read {a, c, a, d}; with one link, BiggBannerlinkget1
    // repeats BiggBannerlinkget0.
    const struct {
        const char* what;
        std::vector<std::string> portraits, landscapes, links;
        std::vector<std::string> files;  // gameName0 ... gameName3
        const char* secondLink;
    } cases[] = {
        {"one portrait", {pa}, {lc, ld}, {"https://1/", "https://2/"}, {a, c, a, d}, "https://2/"},
        {"one landscape", {pa, pb}, {lc}, {"https://1/", "https://2/"}, {a, c, b, c}, "https://2/"},
        {"one link", {pa, pb}, {lc, ld}, {"https://1/"}, {a, c, b, d}, "https://1/"},
        {"one of each", {pa}, {lc}, {"https://1/"}, {a, c, a, c}, "https://1/"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        bm::Promotion::release(game);  // each case is a launch of its own
        // The case before ended with the flag set, and with it set callForLinks() would ask
        // nothing.
        store().setBool("downloadBigBanner", false);
        server.reply(kFeedPath, answer(200, feed(k.portraits, k.landscapes, k.links)));
        ASSERT_TRUE(fetch());
        EXPECT_TRUE(store().getBool("downloadBigBanner"));
        for (size_t i = 0; i < kFiles.size(); ++i)
            EXPECT_EQ(slurp(written(kFiles[i])), k.files[i]) << kFiles[i];
        EXPECT_EQ(store().getString("BiggBannerlinkget0"), "https://1/");
        EXPECT_EQ(store().getString("BiggBannerlinkget1"), k.secondLink);
    }
}

TEST_F(PromotionTest, AFeedLackingAKindStoresOnlyItsTextAndDownloadsNothing) {
    const std::string p = picture("p.png", solidPng(0xff0000, 8, 8));
    const std::string l = picture("l.png", solidPng(0x00ff00, 8, 8));
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"no link", feed({p, p}, {l, l}, {})},
        {"no portrait", feed({}, {l, l}, {"https://1/", "https://2/"})},
        {"no landscape", feed({p, p}, {}, {"https://1/", "https://2/"})},
        {"not a feed", "<html><body>Service Unavailable</body></html>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bm::Promotion::release(game);  // each case is a launch of its own
        server.reply(kFeedPath, answer(200, c.text));
        // The trace keeps growing over all the cases, so only the records from this mark on belong
        // to the present one.
        const size_t mark = h.trace().records().size();
        testing::internal::CaptureStderr();
        ASSERT_TRUE(fetch());
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("PROMO: the promotion feed lacks"), std::string::npos);
        std::vector<std::string> keys;
        const auto& records = h.trace().records();
        for (size_t i = mark; i < records.size(); ++i)
            if (records[i].event == "store") keys.push_back(records[i].fields.at("key"));
        // Compares the whole list of keys, so any further write, of a link, an image path or the
        // flag, fails the test, as does writing the text twice.
        EXPECT_EQ(keys, std::vector<std::string>{"rulesloadBiggerBannerResponce"});
        EXPECT_EQ(store().getString("rulesloadBiggerBannerResponce"), c.text);
    }
    EXPECT_EQ(server.hits("/pictures/p.png") + server.hits("/pictures/l.png"), 0);
    for (const std::string& file : kFiles) EXPECT_FALSE(fs::exists(written(file))) << file;
    // Receiving a feed is not itself a notification; only pictures and finished batches count.
    EXPECT_EQ(promotion().callbackCount(), 0);
}

TEST_F(PromotionTest, OnlyAnErrorThatIsTheRunsFirstNotificationForgetsTheFeed) {
    const std::string missing = server.url("/pictures/missing.png");  // 404
    // Two portraits and two landscapes give four requests, all answered 404; the single link is
    // enough, since it stands in for the second.
    const std::string first = feed({missing, missing}, {missing, missing}, {"https://1/"});
    server.reply(kFeedPath, answer(200, first));
    testing::internal::CaptureStderr();
    ASSERT_TRUE(fetch());
    // One notification for each failed picture and none for the batch, which adds its fifth only
    // when all four pictures arrived. The first of them replaces the stored feed with the text
    // "NULL".
    EXPECT_EQ(promotion().callbackCount(), 4);
    EXPECT_EQ(store().getString("rulesloadBiggerBannerResponce"), "NULL");
    EXPECT_FALSE(store().getBool("downloadBigBanner"));
    for (const std::string& file : kFiles) EXPECT_FALSE(fs::exists(written(file))) << file;

    // Later errors only count: the feed stays, and a failed batch never sets the flag.
    const std::string good = picture("good.png", solidPng(0x00ff00, 8, 8));
    const std::string second = feed({good, good}, {good, missing}, {"https://1/"});
    server.reply(kFeedPath, answer(200, second));
    // The downloader is kept, not released, because a new one would count from zero and the next
    // error could again be the first notification. Keeping it means its back-off has to be waited
    // out.
    h.advance(bm::Promotion::kFirstRetry);  // asked again once the back-off has passed
    ASSERT_TRUE(fetch());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("PROMO: cannot download a promotion picture: HTTP status 404"),
              std::string::npos)
        << log;
    // Three pictures and one error add four to the earlier four. The error is at best the fifth
    // notification, so the feed text just stored is left alone.
    EXPECT_EQ(promotion().callbackCount(), 8);
    EXPECT_EQ(store().getString("rulesloadBiggerBannerResponce"), second);
    EXPECT_FALSE(store().getBool("downloadBigBanner"));
    // A picture that arrived whole stays on disk although its batch failed; the missing one here
    // is the second landscape, gameName3.png.
    EXPECT_TRUE(fs::exists(written("gameName2.png")));
}

TEST_F(PromotionTest, APictureThatDoesNotDecodeIsDiscardedAndThePopupKeepsOurCard) {
    std::string truncated = solidPng(0x123456, 300, 300);
    truncated.resize(truncated.size() / 2);
    std::string huge = solidPng(0x123456, 8, 8);
    // A PNG opens with 8 signature bytes, then the first chunk's 4-byte length and 4-byte type, so
    // offset 16 is the highest byte of the big-endian width. The width 0x00000008 becomes
    // 0x7f000008, which is 2130706440.
    huge[16] = 0x7f;  // the header claims a width of about two billion pixels
    // The header, then a text chunk announced far longer than the file (the decoder, reading
    // past the end, would loop for ever).
    const std::string endsInAChunk =
        solidPng(0x123456, 8, 8).substr(0, 33) + std::string("\0\0\x03\xe8tEXtComment\0abc", 19);
    // In the last case the first 33 bytes are the signature (8) and the whole header chunk (4 + 4
    // + 13 + 4). The chunk after it announces 0x3e8 = 1000 bytes, but only 11 follow. The explicit
    // length 19 is needed because the literal holds zero bytes, where a plain C string would end.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"not a picture", "<html>Moved</html>"},
        {"cut short", truncated},
        {"too large", huge},
        {"ends inside a chunk", endsInAChunk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bm::Promotion::release(game);  // each case is a launch of its own
        store().setBool("downloadBigBanner", false);
        const std::string ok = picture("ok.png", solidPng(0x00ff00, 8, 8));
        const std::string bad = picture("bad.png", c.bytes);
        // The bad picture is the second portrait and so belongs to gameName2.png; the other three
        // files get the good one.
        server.reply(kFeedPath, answer(200, feed({ok, bad}, {ok, ok}, {"https://1/"})));
        testing::internal::CaptureStderr();
        ASSERT_TRUE(fetch());
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("PROMO: " + bad + " is not a picture we can show"), std::string::npos);
        EXPECT_FALSE(store().getBool("downloadBigBanner"));
        // The refused picture must leave no file behind, while the good ones of the same batch
        // stay. Without the flag the popup will not use them.
        EXPECT_FALSE(fs::exists(written("gameName2.png")));
        EXPECT_TRUE(fs::exists(written("gameName0.png")));
    }
    BannerScene& scene = startBannerScene(h, game);
    EXPECT_FALSE(scene.popup->showsDownloadedCard());
    EXPECT_EQ(scene.popup->white()->texture()->name(), "promotion/BigBanner/card.png");
}

TEST_F(PromotionTest, AfterAFailureTheFeedIsAskedAgainOnlyAfterABackOffAndLoggedOnce) {
    server.reply(kFeedPath, answer(404, "none"));
    testing::internal::CaptureStderr();
    int asked = 0;
    // Each failure doubles the wait before the next question, up to ten minutes.
    for (const double wait : {30.0, 60.0, 120.0, 240.0, 480.0, 600.0, 600.0}) {
        SCOPED_TRACE("then a wait of " + std::to_string(wait) + " s");
        ASSERT_TRUE(fetch());
        EXPECT_EQ(server.hits(kFeedPath), ++asked);
        // Stops just short of the end of the wait, so that the call below falls inside it and the
        // fetch of the next round falls after it. That fetch also shows that a refused question
        // does not lengthen the wait.
        h.advance(wait - 0.2);
        promotion().callForLinks();  // a scene entry before the wait is over asks nothing
        EXPECT_EQ(promotion().transfersInFlight(), 0);
        h.advance(0.2);
    }
    startBannerScene(h, game);  // the popup asks: the last wait is over
    EXPECT_EQ(promotion().transfersInFlight(), 1);
    ASSERT_TRUE(runUntil([&] { return promotion().transfersInFlight() == 0; }));
    EXPECT_EQ(server.hits(kFeedPath), asked + 1);
    const std::string log = testing::internal::GetCapturedStderr();
    // Counts the lines of the whole log: eight failures, seven in the loop and one from the popup,
    // leave a single message.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;  // one kind, logged once
    EXPECT_NE(log.find("PROMO: cannot get the promotion feed " + server.url(kFeedPath)),
              std::string::npos)
        << log;
}

TEST(PromotionStart, PicturesLeftUncheckedByAnEarlierRunAreCheckedBeforeUse) {
    bmtest::Harness h;
    const fs::path data = h.dataDir();
    const std::string good = solidPng(0x00ff00, 8, 8);
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete on disk before the downloader starts. Between them they are a good picture, a text,
    // half a picture, an unfinished download and a file whose name is not one of the four.
    std::ofstream(data / "gameName0.png", std::ios::binary) << good;
    std::ofstream(data / "gameName1.png", std::ios::binary) << "<html>Moved</html>";
    std::ofstream(data / "gameName2.png", std::ios::binary) << good.substr(0, good.size() / 2);
    std::ofstream(data / "gameName3.png.part-0badf00d", std::ios::binary) << good.substr(0, 9);
    std::ofstream(data / "gameName9.png", std::ios::binary) << "not ours";
    bm::ReleaseConfig release;
    bm::Game game{h.engine(), h.app().bridge(), release};
    testing::internal::CaptureStderr();
    // Getting the downloader is enough to run the check: no feed is asked for and no server is
    // set.
    bm::Promotion::getInstance(game);
    const std::string log = testing::internal::GetCapturedStderr();
    bm::Promotion::release(game);
    EXPECT_EQ(slurp(data / "gameName0.png"), good);
    for (const char* gone : {"gameName1.png", "gameName2.png", "gameName3.png.part-0badf00d"}) {
        EXPECT_FALSE(fs::exists(data / gone)) << gone;
        EXPECT_NE(log.find("PROMO: " + (data / gone).string() + " left by an earlier run"),
                  std::string::npos)
            << log;
    }
    EXPECT_TRUE(fs::exists(data / "gameName9.png"));
    size_t lines = 0;
    // Starts one character past the last hit, or find() would return the same one for ever.
    for (size_t at = log.find("PROMO:"); at != std::string::npos; at = log.find("PROMO:", at + 1))
        ++lines;
    EXPECT_EQ(lines, 3u) << log;  // one each, nothing for the good picture or a stranger
}

TEST(PromotionRun, TheGameStaysPlayableWhateverTheServerDoes) {
    testnet::bypassProxies();
    testnet::Server server;
    bm::ReleaseConfig release;
    release.promotionServer = server.url("/");
    server.reply("/ok.png", answer(200, solidPng(0x00ff00, 8, 8)));
    server.reply("/broken.png", answer(200, "GIF89a not really"));
    const std::string ok = server.url("/ok.png"), broken = server.url("/broken.png");
    const struct {
        const char* what;
        std::function<void()> serve;
        int inFlight;  // still unanswered while the child plays
    } cases[] = {
        // The popup asks nothing while the launch's question waits.
        {"never answers", [&] { server.stall(kFeedPath); }, 1},
        {"answers 404", [&] { server.reply(kFeedPath, answer(404, "gone")); }, 0},
        {"sends a broken picture",
         [&] {
             server.reply(kFeedPath, answer(200, feed({ok, broken}, {ok, ok}, {"https://1/"})));
         },
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bmtest::Harness run;
        bm::Game runGame{run.engine(), run.app().bridge(), release};
        // The answer has to be in place before the launch's question below. It also takes over
        // from the case before: the second replaces the first's stall on the same path.
        c.serve();
        testing::internal::CaptureStderr();
        bm::Promotion::getInstance(runGame).callForLinks();  // as at launch
        BannerScene& scene = startBannerScene(run, runGame);
        run.advance(0.7);
        run.tap({320, 480});  // on the card: refused by the scene
        EXPECT_EQ(scene.admitted, 0);
        // Closing the popup is what lets taps through again: the tap repeated below at the same
        // point is admitted, where the first was refused.
        run.tap({600, 130});  // the cross
        run.advance(2.0);
        EXPECT_FALSE(scene.wait.waiting());
        run.tap({320, 480});
        EXPECT_EQ(scene.admitted, 1);
        const auto settle = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Waits for the count to fall to what the case expects, not to zero: the stalled request
        // never ends, so that case leaves the loop at once. Running out of time is not reported
        // here but by the check of the count that follows.
        while (bm::Promotion::getInstance(runGame).transfersInFlight() > c.inFlight &&
               std::chrono::steady_clock::now() < settle) {
            run.frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The text is thrown away: the capture only keeps the expected messages out of the test's
        // output.
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(bm::Promotion::getInstance(runGame).transfersInFlight(), c.inFlight);
        EXPECT_FALSE(run.store().getBool("downloadBigBanner"));
        EXPECT_FALSE(scene.popup->showsDownloadedCard());
        bm::Promotion::release(runGame);  // drops what still waits
    }
}

TEST(PromotionRun, TheLaunchAsksForTheFeedOnce) {
    testnet::bypassProxies();
    testnet::Server server;
    server.reply(kFeedPath, answer(404, "none"));
    // Declared before the harness so that it is destroyed after it, and filled later, since
    // building the app needs the engine and the settings file.
    std::unique_ptr<bm::GameApp> app;  // destroyed after the engine, as the program does
    bmtest::Harness h;
    const fs::path settings = fs::path(h.dataDir()) / "release.json";
    std::ofstream(settings) << R"({"promotionServer": ")" << server.url("/") << R"("})";
    app =
        std::make_unique<bm::GameApp>(h.engine(), bm::GameConfig{.releaseFile = settings.string()});
    testing::internal::CaptureStderr();
    app->applicationDidFinishLaunching();
    ASSERT_NE(bm::Promotion::current(), nullptr);
    // Runs no frames, so the request has to leave during the launch itself.
    EXPECT_TRUE(testnet::waitUntil([&] { return server.hits(kFeedPath) == 1; }));
    // Gives the 404 time to be delivered and anything started after the launch time to ask again;
    // the count must still be one.
    h.advance(1.0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(server.hits(kFeedPath), 1);
    // Done by hand while the app, which owns the game, still exists.
    bm::Promotion::release(app->game());
    EXPECT_EQ(bm::Promotion::current(), nullptr);
}

TEST(PromotionRun, ANotificationArrivingAfterTheEngineHasGoneReachesNoEngine) {
    testnet::bypassProxies();
    auto server = std::make_unique<testnet::Server>();
    server->stall(kFeedPath);
    bm::ReleaseConfig release;
    release.promotionServer = server->url("/");
    auto first = std::make_unique<bmtest::Harness>();
    bm::Game firstGame{first->engine(), first->app().bridge(), release};
    bm::Promotion& promotion = bm::Promotion::getInstance(firstGame);
    promotion.callForLinks();
    // The request must have reached the server before the engine goes, or the test would not cover
    // an answer that is still due.
    ASSERT_TRUE(testnet::waitUntil([&] { return server->hits(kFeedPath) == 1; }));

    first.reset();  // the engine goes with the request still out
    testing::internal::CaptureStderr();
    server.reset();  // the server hangs up: the request fails now, with no engine to tell
    // The failure stays queued in the downloader, as the engine whose frames would have delivered
    // it no longer exists. The downloader itself must outlive that engine for this call to be
    // valid.
    EXPECT_TRUE(testnet::waitUntil([&] { return promotion.notificationsWaiting() > 0; }));
    testing::internal::GetCapturedStderr();

    // The next run gets a downloader of its own.
    bmtest::Harness second;
    bm::Game secondGame{second.engine(), second.app().bridge(), release};
    // A different game gets a different downloader, and current() now names the new one; the test
    // does not use `promotion` after this. The zero counts below show that the first run's
    // undelivered failure was not handed over.
    bm::Promotion& next = bm::Promotion::getInstance(secondGame);
    EXPECT_EQ(next.callbackCount(), 0);
    EXPECT_EQ(next.transfersInFlight(), 0);
    bm::Promotion::release(firstGame);  // not this run's: nothing happens
    EXPECT_EQ(bm::Promotion::current(), &next);
    bm::Promotion::release(secondGame);
    EXPECT_EQ(bm::Promotion::current(), nullptr);
}
