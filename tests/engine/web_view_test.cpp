// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The web view: HTML to text, wrapping, loading pages (content files and http), the finger
// scrolling it, touches outside passing through, and what it draws.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <fstream>

#include "engine.h"
#include "events.h"
#include "headless_engine.h"
#include "renderer.h"
#include "test_http_server.h"
#include "web_view.h"

using namespace eng;
using enginetest::TempDir;
namespace fs = std::filesystem;

namespace {

// The drawing test looks for this file and skips itself when it is absent, since it counts the
// pixels of real glyphs.
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Counts newline characters, so a log message counts as one line when it ends with a newline, and
// an unfinished last line is not counted.
size_t lineCount(const std::string& s) {
    return static_cast<size_t>(std::count(s.begin(), s.end(), '\n'));
}

// A page far longer than the panel.
std::string longPage() {
    // The title repeats the heading on purpose: the shown text must start with a single "Privacy",
    // so a title leaking out of the head would be noticed.
    std::string html = "<html><head><title>Privacy</title></head><body><h1>Privacy</h1>";
    for (int i = 0; i < 40; ++i)
        html += "<p>Paragraph " + std::to_string(i) +
                ": we keep no names, no photos leave this tablet &amp; nothing is sold.</p>";
    return html + "</body></html>";
}

// A 400 x 300 view with its bottom left corner at (120, 330), on stage in a running scene.
struct WebViewTest : ::testing::Test {
    // Declared first and so destroyed last, after the engine that was set up with this directory.
    TempDir dir;
    std::unique_ptr<Engine> engine;
    ScenePtr scene;
    std::shared_ptr<WebView> view;

    void SetUp() override {
        engine = enginetest::makeHeadlessEngine(dir.path);
        // The temporary stream is closed at the end of this statement, so the page is complete on
        // disk before a test loads it by its bare name.
        std::ofstream(dir.path + "/privacy.html") << longPage();
        scene = Scene::create();
        engine->runWithScene(scene);
    }
    // The view was created with a reference to the engine, so the test's handles on the view and
    // the scene are let go before the engine is.
    void TearDown() override {
        view.reset();
        scene.reset();
        engine.reset();
    }
    // The panel covers x from 120 to 520 and y from 330 to 630, and the touch points and pixel
    // positions in the tests rely on that. Call this before using view, which is null until then.
    void makeView(WebViewOptions options = {}) {
        view = WebView::create(*engine, {400, 300}, std::move(options));
        view->setPosition(120, 330);
        scene->addChild(view);
    }
    // Coordinates are in design units with y growing upwards. A touch takes effect during the
    // call, so tests can read the scroll offset right after it without stepping a frame.
    void touch(TouchPhase phase, float x, float y) { engine->injectTouch(phase, {x, y}); }
};

}  // namespace

TEST(HtmlToText, StripsTagsBreaksBlocksAndDecodesEntities) {
    // Malformed or unknown input is kept as written: "&amp" without its semicolon, &eacute; and
    // &#xZZ; pass through, and a "<" followed by a space is plain text. &#0; turns into the
    // replacement character U+FFFD. A ">" inside a quoted attribute does not end the tag. A
    // non-breaking space stays the two bytes C2 A0.
    const struct {
        const char* html;
        // Some expected strings are split after a hex escape because such an escape swallows every
        // hex digit that follows: "\xA0" joined directly to "b" would be read as one longer
        // escape.
        const char* text;
    } cases[] = {
        {"<p>Hello <b>world</b></p><p>Second</p>", "Hello world\n\nSecond"},
        {"<h1>Title</h1>Body", "Title\n\nBody"},
        {"Line one<br>Line two<BR/>three", "Line one\nLine two\nthree"},
        {"<div>a</div><div>b</div>", "a\nb"},
        {"<ul><li>one</li><li> two </li></ul>", "\xE2\x80\xA2 one\n\xE2\x80\xA2 two"},
        {"Fish &amp; chips &lt;3 &gt; &quot;yes&quot; &#39;no&#39; a&nbsp;b",
         "Fish & chips <3 > \"yes\" 'no' a\xC2\xA0"
         "b"},
        {"&#x41;&#66; &ndash;&rsquo; &eacute; &amp no; &#xZZ; &#0;",
         "AB \xE2\x80\x93\xE2\x80\x99 &eacute; &amp no; &#xZZ; \xEF\xBF\xBD"},
        {"<head><title>T</title><style>p{color:red}</style></head>"
         "<body><script>if (a < b) x();</script>Text</body>",
         "Text"},
        {"  lots\n\n  of\tspace  ", "lots of space"},
        {"a < b and <!-- <p>hidden</p> --> c", "a < b and c"},
        {"<a href=\"x>y\" title='q>r'>link</a>", "link"},
        {"Gr\xC3\xBC\xC3\x9F"
         "e <i>aus</i> Bremen",
         "Gr\xC3\xBC\xC3\x9F"
         "e aus Bremen"},
    };
    for (const auto& c : cases) EXPECT_EQ(htmlToText(c.html), c.text) << c.html;
}

TEST(WrapText, BreaksAtSpacesKeepsParagraphsAndCutsLongWords) {
    // Ten units a byte: a multi-byte character is wider, and must never be cut in half.
    const auto measure = [](std::string_view s) { return 10.0f * static_cast<float>(s.size()); };
    // At width 100, "the quick" takes 90 units and adding " brown" would make 150, so the line
    // breaks there. At width 50 a long word is cut every five bytes. An é is two bytes, or 20
    // units: two fit in 50 and a third would need 60, so five of them split as 2, 2 and 1.
    const struct {
        const char* text;
        float width;
        std::vector<std::string> lines;
    } cases[] = {
        {"the quick brown fox jumps", 100, {"the quick", "brown fox", "jumps"}},
        {"abcdefghijklmnop", 50, {"abcde", "fghij", "klmno", "p"}},
        {"say abcdefgh now", 50, {"say", "abcde", "fgh", "now"}},
        {"one\n\ntwo", 100, {"one", "", "two"}},
        {"  spaced   out  ", 1000, {"spaced out"}},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
         50,
         {"\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9", "\xC3\xA9"}},
    };
    for (const auto& c : cases) EXPECT_EQ(wrapText(c.text, c.width, measure), c.lines) << c.text;
}

TEST_F(WebViewTest, AContentPageIsShownWrappedToTheViewWidth) {
    makeView();
    view->loadUrl("privacy.html");
    ASSERT_EQ(view->state(), WebView::State::Shown);
    EXPECT_EQ(view->text(), htmlToText(longPage()));
    EXPECT_EQ(view->text().rfind("Privacy\n\nParagraph 0: we keep no names", 0), 0u);
    // This makes 81: the heading and 40 paragraphs, plus 40 blank lines. More lines than that
    // means some paragraph was wrapped.
    const size_t paragraphs = 2 * 41 - 1;  // 41 blocks with blank lines between
    const size_t wide = view->lines().size();
    EXPECT_GT(wide, paragraphs);  // the paragraphs are longer than a line
    EXPECT_GT(view->lineHeight(), 0);

    // Changing the size wraps the loaded text again without another loadUrl, and a narrower panel
    // needs more lines.
    view->setContentSize({250, 300});
    EXPECT_GT(view->lines().size(), wide);
}

TEST_F(WebViewTest, ADragScrollsTheTextAndStopsAtBothEnds) {
    makeView();
    view->loadUrl("privacy.html");
    // The furthest offset depends on the font and the wrapping, so it is read from the view
    // instead of being written down here.
    const float end = view->maxScrollOffset();
    ASSERT_GT(end, 1000);  // the page is far taller than the panel

    touch(TouchPhase::Began, 300, 400);
    touch(TouchPhase::Moved, 300, 450);
    EXPECT_FLOAT_EQ(view->scrollOffset(), 50);  // finger up, text up
    // The offset follows the finger both ways: 50 units up, then 20 back, leaves 30.
    touch(TouchPhase::Moved, 300, 430);
    EXPECT_FLOAT_EQ(view->scrollOffset(), 30);
    // This asks for 30 + end + 500 and must be held at end.
    touch(TouchPhase::Moved, 300, 430 + end + 500);
    EXPECT_FLOAT_EQ(view->scrollOffset(), end);
    // The finger is now far outside the panel, but the view claimed the touch when it began and
    // still follows it, down to the lower limit of 0.
    touch(TouchPhase::Moved, 300, -5000);
    EXPECT_FLOAT_EQ(view->scrollOffset(), 0);
    touch(TouchPhase::Ended, 300, -5000);
    // The hard downward throw must not coast past the start of the page once the finger is up.
    engine->advance(1.0);
    EXPECT_FLOAT_EQ(view->scrollOffset(), 0);
}

TEST_F(WebViewTest, AFlickCoastsAWhileThenStopsWithinTheEnds) {
    makeView();
    view->loadUrl("privacy.html");
    touch(TouchPhase::Began, 300, 400);
    // Simulated time has to pass between the moves for the drag to have a speed: 30 units over a
    // frame here, and the same again below.
    engine->stepFrame();
    touch(TouchPhase::Moved, 300, 430);
    engine->stepFrame();
    touch(TouchPhase::Moved, 300, 460);
    touch(TouchPhase::Ended, 300, 460);
    // No frame has run since the finger lifted, so this is the drag alone, 30 + 30. What is gained
    // after this comes from coasting.
    EXPECT_FLOAT_EQ(view->scrollOffset(), 60);
    engine->advance(0.2);
    const float coasting = view->scrollOffset();
    EXPECT_GT(coasting, 100);
    engine->advance(3.0);
    const float stopped = view->scrollOffset();
    EXPECT_GT(stopped, coasting);
    EXPECT_LE(stopped, view->maxScrollOffset());
    // A further second checks that the text has really come to rest and is not still creeping.
    engine->advance(1.0);
    EXPECT_FLOAT_EQ(view->scrollOffset(), stopped);

    // A finger that stops before lifting does not flick.
    touch(TouchPhase::Began, 300, 400);
    engine->stepFrame();
    touch(TouchPhase::Moved, 300, 430);
    // Half a second without movement uses up the drag's speed, so lifting afterwards adds nothing
    // to the 30 units dragged.
    engine->advance(0.5);
    touch(TouchPhase::Ended, 300, 430);
    engine->advance(1.0);
    EXPECT_FLOAT_EQ(view->scrollOffset(), stopped + 30);
}

TEST_F(WebViewTest, TouchesBeginningOutsideThePanelPassThrough) {
    makeView();
    view->loadUrl("privacy.html");
    auto below = std::make_shared<TouchListener>();
    std::vector<Vec2> heard;
    // Returning true claims the touch. The listener has just this handler, so moves and lifts add
    // nothing to heard.
    below->onBegan = [&](const Touch& t) {
        heard.push_back(t.location);
        return true;
    };
    engine->events().addWithFixedPriority(below, 1);  // after every scene-graph listener

    touch(TouchPhase::Began, 60, 400);  // left of the panel
    touch(TouchPhase::Moved, 60, 480);
    touch(TouchPhase::Ended, 60, 480);
    touch(TouchPhase::Began, 300, 400);  // inside: the view keeps it
    touch(TouchPhase::Ended, 300, 400);
    // Only the first of the two touches gets here, and its 80 units of movement outside must not
    // have scrolled the page either.
    EXPECT_EQ(heard, (std::vector<Vec2>{{60, 400}}));
    EXPECT_FLOAT_EQ(view->scrollOffset(), 0);

    view->setVisible(false);  // a hidden panel claims nothing
    touch(TouchPhase::Began, 300, 400);
    touch(TouchPhase::Ended, 300, 400);
    EXPECT_EQ(heard.size(), 2u);
    // The handler refers to the local heard, while the engine lives on until TearDown, so the
    // listener has to go before this test returns.
    engine->events().remove(below.get());
}

TEST_F(WebViewTest, APageThatCannotBeLoadedSaysSo) {
    makeView();
    // A missing file, other schemes, an absolute path and a web address with one slash too few are
    // all refused in the same way, and at once: the state is Failed when loadUrl returns, with no
    // tasks pumped.
    const char* bad[] = {
        "missing.html", "file:///etc/passwd", "/etc/passwd", "javascript:alert(1)", "http:/x", ""};
    for (const char* url : bad) {
        SCOPED_TRACE(url);
        testing::internal::CaptureStderr();
        view->loadUrl(url);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(lineCount(log), 1u) << log;
        EXPECT_EQ(log.rfind("WEBVIEW: cannot load", 0), 0u) << log;
        EXPECT_EQ(view->state(), WebView::State::Failed);
        EXPECT_EQ(view->text(), WebView::kFailedText);
        // The failure text goes through the same wrapping as a page and fits on one line at this
        // width.
        EXPECT_EQ(view->lines(), (std::vector<std::string>{std::string(WebView::kFailedText)}));
    }
}

TEST_F(WebViewTest, WebPagesComeOverHttpAndAFailedOneSaysSo) {
    testnet::bypassProxies();
    testnet::Server server;
    server.reply("/privacy", testnet::answer(200, "<p>Over &amp; out</p>"));
    makeView();
    view->loadUrl(server.url("/privacy"));
    // A web page arrives later, through the engine's tasks, so loadUrl returns while the view is
    // still Loading.
    EXPECT_EQ(view->state(), WebView::State::Loading);
    ASSERT_TRUE(testnet::pumpUntil(engine->tasks(),
                                   [&] { return view->state() != WebView::State::Loading; }));
    EXPECT_EQ(view->state(), WebView::State::Shown);
    EXPECT_EQ(view->text(), "Over & out");

    testing::internal::CaptureStderr();
    view->loadUrl(server.url("/gone"));  // the server answers 404
    // The result is stored and asserted after the capture has ended. An ASSERT here would leave
    // the test at once with stderr still captured.
    const bool done = testnet::pumpUntil(engine->tasks(),
                                         [&] { return view->state() != WebView::State::Loading; });
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(done);
    EXPECT_EQ(view->state(), WebView::State::Failed);
    // The failure text replaces the earlier page instead of leaving it on show.
    EXPECT_EQ(view->text(), WebView::kFailedText);
    EXPECT_EQ(lineCount(log), 1u) << log;
    // The one line comes from the HTTP side, so the view must not add a "cannot load" line of its
    // own for a failed request.
    EXPECT_EQ(log.rfind("HTTP: GET " + server.url("/gone") + " failed", 0), 0u) << log;
}

TEST_F(WebViewTest, WithoutItsFontThePanelShowsNoTextAndSaysSoOnce) {
    testing::internal::CaptureStderr();
    // The font path points into the test's own empty corner of the directory, so opening it fails
    // on any machine.
    makeView({.fontPath = dir.path + "/no-such-font.ttf"});
    view->loadUrl("privacy.html");
    view->loadUrl("missing.html");
    // A frame is drawn as well, to show that drawing without a font neither breaks nor logs the
    // problem again.
    engine->requestDraw();
    engine->stepFrame();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lineCount(log), 2u) << log;  // the font once, the missing page once
    EXPECT_NE(log.find("WEBVIEW: no text: cannot open the font"), std::string::npos) << log;
    // Without a font nothing can be measured, so there are no lines to show and nothing to scroll,
    // although a page was loaded.
    EXPECT_TRUE(view->lines().empty());
    EXPECT_FLOAT_EQ(view->maxScrollOffset(), 0);
}

TEST_F(WebViewTest, DrawsAFramedPanelWithTextCutToTheTextArea) {
    if (!fs::exists(kFont)) GTEST_SKIP() << "no DejaVu Sans (fonts-dejavu-core)";
    makeView();
    view->loadUrl("privacy.html");
    // Half a line scrolled: a line straddles the top of the text area.
    view->setScrollOffset(view->lineHeight() * 10.5f);
    engine->requestDraw();
    engine->stepFrame();

    // The headless target is the design area, one pixel per unit, rows from the top.
    SDL_Renderer* sdl = engine->renderer().sdl();
    std::vector<uint8_t> px(640 * 960 * 4);
    // A null rectangle reads the whole target. RGBA32 means the bytes lie in the order R, G, B, A
    // on any machine, which the lookup below depends on.
    ASSERT_EQ(SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), 640 * 4), 0);
    // Turns a design y, counted from the bottom, into a row counted from the top: 629 becomes row
    // 960 - 1 - 629 = 330. Alpha is fixed at 255 so that comparisons look at the colour alone.
    const auto at = [&](int x, int designY) {
        const uint8_t* p = &px[(static_cast<size_t>(960 - 1 - designY) * 640 + x) * 4];
        return Color4B{p[0], p[1], p[2], 255};
    };
    // The panel's pixels run from 120 to 519 across and from 330 to 629 up, so x = 120 is its
    // leftmost column and y = 629 its top row.
    EXPECT_EQ(at(120, 480), (Color4B{0x4a, 0x3b, 0x52, 255}));  // left outline
    EXPECT_EQ(at(300, 629), (Color4B{0x4a, 0x3b, 0x52, 255}));  // top outline
    EXPECT_EQ(at(126, 480), (Color4B{255, 255, 255, 255}));     // padding
    EXPECT_EQ(at(300, 700), (Color4B{0, 0, 0, 255}));           // outside: untouched

    // The text area is the panel less 14 on each side: x from 134 to 505 and y from 344 to 615.
    // Ink counts its dark pixels. Spilled samples rows just below 344 and just above 615, where
    // the line cut by the half-line scroll would show if it were not clipped.
    int ink = 0, spilled = 0;
    for (int y = 330 + 14; y < 630 - 14; ++y)
        for (int x = 134; x < 520 - 14; ++x) ink += at(x, y).r < 128;
    // The bands between the outline and the text area stay white, however it is scrolled.
    for (int x = 124; x < 516; ++x)
        for (int y : {333, 334, 340, 620, 624, 626})
            spilled += at(x, y) != Color4B{255, 255, 255, 255};
    // Without this an empty panel would pass the spill check. The limit is far below the roughly
    // 101,000 pixels of the text area, so it does not depend on exact glyph shapes.
    EXPECT_GT(ink, 2000);
    EXPECT_EQ(spilled, 0);
}
