// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "web_view.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cmath>

#include "engine.h"
#include "events.h"
#include "files.h"
#include "http.h"
#include "log.h"
#include "platform.h"
#include "renderer.h"
#include "utf8.h"

namespace eng {

namespace {

// Blocks are rendered one by one as they scroll into view, so a long page does not need one huge
// texture.
constexpr size_t kLinesPerBlock = 16;  // lines per cached texture
constexpr float kBorder = 2;           // frame line, design units
constexpr Color4B kPanel{255, 255, 255, 255};
constexpr Color4B kOutline{0x4a, 0x3b, 0x52, 255};
constexpr Color4B kInk{0x2e, 0x25, 0x33, 255};
// Glyphs are rendered at this multiple of their design size; measured widths and line heights are
// divided by it to get back to design units.
constexpr float kTextScale = 2;       // text pixels per design unit
constexpr float kGlideMinSpeed = 40;  // design units per second
constexpr double kGlideDecay = 4;     // per second: speed falls by e^-4 each second
constexpr double kStillAfter = 0.1;   // seconds without a move: the finger stopped

// Multiplies channel by channel with 255 standing for 1, so white changes nothing and 128 times
// 128 gives 64.
Color4B times(Color4B a, Color4B b) {
    return {static_cast<uint8_t>(a.r * b.r / 255), static_cast<uint8_t>(a.g * b.g / 255),
            static_cast<uint8_t>(a.b * b.b / 255), static_cast<uint8_t>(a.a * b.a / 255)};
}

// Changes ASCII letters only, whatever the locale, so the bytes of UTF-8 characters pass through
// untouched.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The no-break space is not in this set, so one decoded from an entity is kept as text and
// wrapText does not break a line at it.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Where `needle` (lower case) starts in `s` from `from`, ignoring case; npos if nowhere.
size_t findNoCase(std::string_view s, std::string_view needle, size_t from) {
    // The sum is compared instead of a difference of sizes, which would wrap around when s is
    // shorter than needle.
    for (size_t i = from; i + needle.size() <= s.size(); ++i) {
        size_t k = 0;
        while (k < needle.size() && lower(s[i + k]) == needle[k]) ++k;
        if (k == needle.size()) return i;
    }
    return std::string_view::npos;
}

// The text of the entity whose body (between '&' and ';') is `name`; empty if we do not know it.
std::string decodeEntity(std::string_view name) {
    static constexpr struct {
        std::string_view name, text;
    } named[] = {
        {"amp", "&"},
        {"lt", "<"},
        {"gt", ">"},
        {"quot", "\""},
        {"apos", "'"},
        {"nbsp", "\xC2\xA0"},
        {"ndash", "\xE2\x80\x93"},
        {"mdash", "\xE2\x80\x94"},
        {"lsquo", "\xE2\x80\x98"},
        {"rsquo", "\xE2\x80\x99"},
        {"ldquo", "\xE2\x80\x9C"},
        {"rdquo", "\xE2\x80\x9D"},
        {"hellip", "\xE2\x80\xA6"},
        {"bull", "\xE2\x80\xA2"},
        {"copy", "\xC2\xA9"},
        {"pound", "\xC2\xA3"},
        {"euro", "\xE2\x82\xAC"},
    };
    // Names match with exact case; an unknown name without '#' ends at the check below with an
    // empty result.
    for (const auto& n : named)
        if (n.name == name) return std::string(n.text);
    if (name.size() < 2 || name[0] != '#') return {};
    const bool hex = name[1] == 'x' || name[1] == 'X';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    // Eight digits are the most that surely fit 32 bits: ffffffff just fits and 99999999 is well
    // below the limit. "#8217" and "#x2019" give the same character.
    if (digits.empty() || digits.size() > 8) return {};
    uint32_t cp = 0;
    for (const char c : digits) {
        int d = -1;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (hex && lower(c) >= 'a' && lower(c) <= 'f')
            d = lower(c) - 'a' + 10;
        if (d < 0) return {};
        cp = cp * (hex ? 16 : 10) + static_cast<uint32_t>(d);
    }
    std::string out;
    // Zero and values outside Unicode come back as U+FFFD, so a well-formed number never gives the
    // empty string that means "not an entity".
    appendUtf8(out, cp);
    return out;
}

// Ordered from weak to strong; TextBuilder::lineBreak compares the values.
enum class Break { None, Line, Paragraph };

// htmlToText asks for opening and closing tags alike, so "</p><p>" requests a paragraph break
// twice and TextBuilder merges the two.
Break breakFor(std::string_view tag) {
    static constexpr std::string_view paragraphs[] = {
        "p",  "h1", "h2",  "h3",    "h4",         "h5",      "h6",      "ul",     "ol",
        "dl", "hr", "pre", "table", "blockquote", "section", "article", "header", "footer"};
    static constexpr std::string_view lines[] = {"br",     "div",        "li",      "tr",    "dt",
                                                 "dd",     "nav",        "main",    "aside", "form",
                                                 "figure", "figcaption", "address", "body"};
    for (auto t : paragraphs)
        if (t == tag) return Break::Paragraph;
    for (auto t : lines)
        if (t == tag) return Break::Line;
    return Break::None;
}

// Builds readable text: white space collapses, breaks collect until the next visible text.
class TextBuilder {
public:
    void space() { space_ = true; }
    void lineBreak(Break b) {
        // The strongest request wins and requests do not add up: a closing li, a closing ul and an
        // opening p together leave one blank line.
        if (b > pending_) pending_ = b;
    }
    void text(std::string_view s) {
        // Nothing is written before the first text, so the page cannot start with blank space, and
        // breaks still pending at the end are dropped. A break also replaces a collected space.
        if (!out_.empty()) {
            if (pending_ != Break::None) {
                out_ += pending_ == Break::Paragraph ? "\n\n" : "\n";
            } else if (space_ && out_.back() != ' ') {
                out_ += ' ';
            }
        }
        pending_ = Break::None;
        space_ = false;
        out_ += s;
    }
    std::string take() { return std::move(out_); }

private:
    std::string out_;
    Break pending_ = Break::None;
    bool space_ = false;
};

// The length of a tag starting at html[at] == '<' up to and including its '>', quotes honoured;
// 0 if it never closes.
size_t tagLength(std::string_view html, size_t at) {
    char quote = 0;
    for (size_t i = at + 1; i < html.size(); ++i) {
        const char c = html[i];
        // Inside quotes a '>' is plain text, as in title="a > b", and only the same kind of quote
        // ends the stretch. A quote left open runs to the end and gives 0.
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i - at + 1;
        }
    }
    return 0;
}

// Judges by the lead byte alone. A stray continuation byte counts as 1, so callers always move
// forward, but the result can reach past the end of a truncated text and must be bounded by them.
size_t utf8Length(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

}  // namespace

// One pass from left to right in which each branch either moves i forward or ends the loop. Tags
// and white space only leave requests in the builder; text carries them out.
std::string htmlToText(std::string_view html) {
    TextBuilder b;
    size_t i = 0;
    while (i < html.size()) {
        const char c = html[i];
        if (c == '<') {
            // Comments are tested before tagLength, because a '>' or a quote inside one has no
            // meaning. One that never closes swallows the rest of the page.
            if (html.substr(i, 4) == "<!--") {
                const size_t end = html.find("-->", i + 4);
                i = end == std::string_view::npos ? html.size() : end + 3;
                continue;
            }
            const size_t length = tagLength(html, i);
            const bool closing = i + 1 < html.size() && html[i + 1] == '/';
            const size_t nameStart = i + (closing ? 2 : 1);
            size_t nameEnd = nameStart;
            while (nameEnd < html.size() && std::isalnum(static_cast<unsigned char>(html[nameEnd])))
                ++nameEnd;
            // The length test must come first: a closed tag guarantees that html[nameStart]
            // exists. In "a < b > c" the '<' does find a '>', but a space follows it, so it stays
            // text.
            const bool markup = length > 0 && (nameEnd > nameStart || html[nameStart] == '!' ||
                                               html[nameStart] == '?');
            if (!markup) {  // a lone '<' in the text
                b.text("<");
                ++i;
                continue;
            }
            std::string name;
            for (size_t k = nameStart; k < nameEnd; ++k) name += lower(html[k]);
            i += length;
            if (!closing && (name == "script" || name == "style" || name == "head")) {
                // Their contents are not page text: skip to the closing tag.
                const size_t end = findNoCase(html, "</" + name, i);
                // Without a closing tag the rest of the page is dropped and the text gathered so
                // far is returned.
                if (end == std::string_view::npos) break;
                const size_t close = tagLength(html, end);
                i = close ? end + close : html.size();
                continue;
            }
            // Other tags leave no trace, not even a space, so "bo<b>ld</b>" reads "bold".
            const Break br = breakFor(name);
            if (br != Break::None) b.lineBreak(br);
            // Writing the bullet first flushes the line break just requested, so it starts a new
            // line.
            if (name == "li" && !closing) b.text("\xE2\x80\xA2 ");  // a bullet
            continue;
        }
        if (isSpace(c)) {
            b.space();
            ++i;
            continue;
        }
        if (c == '&') {
            const size_t semi = html.find(';', i + 1);
            // The limit allows up to 11 characters between '&' and ';', so a loose ampersand is
            // not paired with a semicolon far away. Anything not decoded falls through and is
            // copied as it stands.
            if (semi != std::string_view::npos && semi - i <= 12) {
                const std::string decoded = decodeEntity(html.substr(i + 1, semi - i - 1));
                if (!decoded.empty()) {
                    b.text(decoded);
                    i = semi + 1;
                    continue;
                }
            }
        }
        // Copy a run of ordinary bytes at once.
        size_t end = i + 1;
        while (end < html.size() && html[end] != '<' && html[end] != '&' && !isSpace(html[end]))
            ++end;
        b.text(html.substr(i, end - i));
        i = end;
    }
    return b.take();
}

// Fills lines greedily, one paragraph (text up to a newline) at a time. Runs of spaces shrink to
// one, and even an empty text gives one empty line.
std::vector<std::string> wrapText(std::string_view text, float width,
                                  const std::function<float(std::string_view)>& measure) {
    std::vector<std::string> lines;
    size_t start = 0;
    // With "<=", a text ending in a newline yields a last empty line; start is size + 1 after the
    // final paragraph, which ends the loop.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view paragraph = text.substr(start, end - start);
        std::string line;
        size_t w = 0;
        while (w < paragraph.size()) {
            if (paragraph[w] == ' ') {
                ++w;
                continue;
            }
            size_t wordEnd = paragraph.find(' ', w);
            if (wordEnd == std::string_view::npos) wordEnd = paragraph.size();
            std::string_view word = paragraph.substr(w, wordEnd - w);
            w = wordEnd;
            if (!line.empty()) {
                const std::string candidate = line + ' ' + std::string(word);
                if (measure(candidate) <= width) {
                    line = candidate;
                    continue;
                }
                lines.push_back(std::move(line));
                // A moved-from string has unspecified contents, so it is cleared before reuse.
                line.clear();
            }
            // The word starts a line; one too wide for any line is cut between characters.
            while (measure(word) > width) {
                // At least one whole character is taken even if it is too wide, so a width of 0
                // still ends. With a width of 5 and characters 2 wide, "abcdef" becomes "ab", "cd"
                // and "ef".
                size_t cut = utf8Length(static_cast<unsigned char>(word[0]));
                for (size_t next = cut; next < word.size();) {
                    next += utf8Length(static_cast<unsigned char>(word[next]));
                    if (measure(word.substr(0, std::min(next, word.size()))) > width) break;
                    cut = std::min(next, word.size());
                }
                // A single character wider than the line stays whole and becomes the line itself.
                if (cut >= word.size()) break;
                lines.emplace_back(word.substr(0, cut));
                word.remove_prefix(cut);
            }
            // The rest of a cut word stays open, so the next word can still join it.
            line = std::string(word);
        }
        // An empty paragraph adds an empty line, which is how the blank line between paragraphs
        // survives: "a\n\nb" gives three lines.
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// ------------------------------------------------------------------------------ the view

// Keeps a flicked page moving for a moment after the finger lets go.
class WebView::Glide final : public Component {
public:
    void update(Node& owner, double dt) override {
        // The cast holds because release() adds a Glide only to the view itself.
        auto& view = static_cast<WebView&>(owner);
        // stopGlide removes this component and drops the view's share of it, so nothing here may
        // use the component afterwards.
        if (!view.stepGlide(dt)) view.stopGlide();
    }
};

std::shared_ptr<WebView> WebView::create(Engine& engine, Size size, WebViewOptions options) {
    return std::make_shared<WebView>(engine, size, std::move(options));
}

WebView::WebView(Engine& engine, Size size, WebViewOptions options)
    : engine_(engine), options_(std::move(options)) {
    assert(options_.fontSize > 0);
    // Calls the base version, which skips the layout done by the override; there is no text yet.
    Node::setContentSize(size);
}

WebView::~WebView() {
    releaseTextures();
    // font_ is set only while the TTF_Init of openFont is still open, so the quit here balances
    // it. The font must be closed first.
    if (font_) {
        TTF_CloseFont(font_);
        TTF_Quit();
    }
}

void WebView::loadUrl(std::string_view url) {
    // Every call takes a new number, local pages and failures included, so a late reply to an
    // earlier address no longer matches and is dropped.
    const uint64_t ticket = ++loads_;
    // A missing character gives npos, the largest value: "mailto:x" has a scheme (6 < npos), while
    // "page.html" (npos < npos) and "a/b:c" (3 < 1) have none.
    const bool hasScheme = url.find(':') < url.find('/');
    if (isWebAddress(url)) {
        show({}, State::Loading);
        if (!http_) http_ = std::make_unique<HttpClient>(engine_.tasks());
        // The reply can arrive after the view is gone, so the callback holds it weakly and locks
        // it for as long as show() runs.
        std::weak_ptr<Node> weak = weak_from_this();
        assert(!weak.expired() && "a web view must be owned by a shared_ptr");
        http_->get(HttpRequest{.url = std::string(url)}, [weak, ticket](const HttpResponse& r) {
            auto node = weak.lock();
            auto* self = static_cast<WebView*>(node.get());
            if (!self || self->loads_ != ticket) return;
            // The client has logged a failure already.
            if (r.ok)
                self->show(htmlToText(r.body), State::Shown);
            else
                self->show(self->options_.failedText, State::Failed);
        });
        return;
    }
    // Other schemes, absolute paths and empty names end here; only relative names reach readFile.
    if (hasScheme || url.empty() || url.front() == '/') {
        fail(url, "neither a web address nor a content file name");
        return;
    }
    if (auto page = engine_.files().readFile(url))
        show(htmlToText(*page), State::Shown);
    else
        fail(url, "no such content file");
}

void WebView::fail(std::string_view url, std::string_view why) {
    // The address is cut to 200 bytes to keep the log line short.
    logLine("WEBVIEW: cannot load " + std::string(url.substr(0, 200)) + ": " + std::string(why));
    show(options_.failedText, State::Failed);
}

// Each outcome of a load passes through here. The page goes back to its top and any glide ends, so
// a flick on the old text cannot move the new one.
void WebView::show(std::string text, State state) {
    state_ = state;
    text_ = std::move(text);
    offset_ = 0;
    stopGlide();
    layout();
}

void WebView::setContentSize(Size size) {
    const bool changed = size != contentSize();
    Node::setContentSize(size);
    if (changed) {
        layout();
        // New line breaks change the scroll range, so the old offset is clamped again. The
        // distance is kept, not the line that was on top.
        setScrollOffset(offset_);
    }
}

bool WebView::openFont() {
    // One attempt per view: a failure is remembered, so later layouts neither retry nor log again.
    if (fontTried_) return font_ != nullptr;
    fontTried_ = true;
    if (TTF_Init() != 0) {
        logLine(std::string("WEBVIEW: no text: SDL_ttf will not start: ") + TTF_GetError());
        return false;
    }
    const int pixels = static_cast<int>(std::lround(options_.fontSize * kTextScale));
    font_ = TTF_OpenFont(options_.fontPath.c_str(), pixels);
    if (!font_) {
        logLine("WEBVIEW: no text: cannot open the font " + options_.fontPath + ": " +
                TTF_GetError());
        // Balances TTF_Init at once, since the destructor quits only when a font is open.
        TTF_Quit();
        return false;
    }
    // At least one pixel, so that lineHeight_ is positive and draw() can divide by the block
    // height.
    lineSkipPixels_ = std::max(1, TTF_FontLineSkip(font_));
    lineHeight_ = static_cast<float>(lineSkipPixels_) / kTextScale;
    return true;
}

void WebView::layout() {
    // Textures go first, because blocks_ holds the only pointers to them and is overwritten below.
    // An early return leaves lines_ empty, which keeps draw() away from the old slots.
    releaseTextures();
    lines_.clear();
    wrapWidth_ = std::max(0.0f, contentSize().width - 2 * options_.padding);
    if (text_.empty() || !openFont()) return;
    TTF_Font* font = font_;
    lines_ = wrapText(text_, wrapWidth_, [font](std::string_view s) {
        int w = 0, h = 0;
        // Text that cannot be measured counts as zero wide, so it stays on its line instead of
        // being cut.
        if (TTF_SizeUTF8(font, std::string(s).c_str(), &w, &h) != 0) return 0.0f;
        return static_cast<float>(w) / kTextScale;
    });
    // Rounds up: 33 lines give (33 + 15) / 16 = 3 blocks, the last with one line. The slots stay
    // null until blockTexture fills them.
    blocks_.assign((lines_.size() + kLinesPerBlock - 1) / kLinesPerBlock, nullptr);
}

// The slots remain, set to null, so the same lines can be rendered again without a new layout.
void WebView::releaseTextures() {
    for (SDL_Texture*& t : blocks_) {
        if (t) SDL_DestroyTexture(t);
        t = nullptr;
    }
    texturesFor_ = nullptr;
}

// For example, 50 lines of 20 units are 1000 high; a view 440 high with a padding of 20 shows 400
// of them, so the offset ends at 600. Text shorter than the view gives 0.
float WebView::maxScrollOffset() const {
    const float textHeight = static_cast<float>(lines_.size()) * lineHeight_;
    const float viewHeight = contentSize().height - 2 * options_.padding;
    return std::max(0.0f, textHeight - viewHeight);
}

void WebView::setScrollOffset(float offset) {
    // Scrolling by finger and by glide both come through this clamp; draw() relies on the offset
    // not being negative when it picks its first block.
    offset_ = std::clamp(offset, 0.0f, maxScrollOffset());
}

void WebView::onEnter() {
    Node::onEnter();
    listener_ = std::make_shared<TouchListener>();
    listener_->swallow = true;
    // The callbacks hold a plain this pointer, so onExit must remove the listener from the
    // dispatcher.
    listener_->onBegan = [this](const Touch& t) { return claims(t); };
    listener_->onMoved = [this](const Touch& t) { drag(t); };
    listener_->onEnded = [this](const Touch& t) {
        // The lift can carry a last movement, which has to enter the speed before release() judges
        // it.
        drag(t);
        release();
    };
    listener_->onCancelled = [this](const Touch&) { velocity_ = 0; };
    engine_.events().addWithSceneGraphPriority(listener_, *this);
}

void WebView::onExit() {
    if (listener_) engine_.events().remove(listener_.get());
    listener_.reset();
    stopGlide();
    // The lines are kept, so after the view enters again draw() only has to render the blocks it
    // needs.
    releaseTextures();
    Node::onExit();
}

bool WebView::claims(const Touch& touch) {
    // A hidden ancestor hides the view although its own flag is still set, so the whole chain is
    // checked.
    for (const Node* n = this; n; n = n->parent())
        if (!n->isVisible()) return false;
    const Vec2 local = convertToNodeSpace(touch.location);
    if (!Rect{{0, 0}, contentSize()}.contains(local)) return false;
    stopGlide();  // the finger catches a coasting page
    // The speed measurement starts afresh at this touch; stopGlide has already set the speed to 0,
    // so a tap without movement starts no glide.
    unmeasured_ = 0;
    lastMoveTime_ = engine_.time();
    return true;
}

void WebView::drag(const Touch& touch) {
    // Finger up moves the text up: the offset grows.
    const float dy =
        convertToNodeSpace(touch.location).y - convertToNodeSpace(touch.previousLocation).y;
    if (dy == 0) return;  // says nothing about speed (a lift where the finger last was)
    setScrollOffset(offset_ + dy);
    // Several moves can arrive at the same engine time, and dividing by zero time must not happen,
    // so distance collects until the clock advances. Moves of 3 and 5 at the time of the touch and
    // 4 more 0.02 seconds later give 12 / 0.02 = 600 units per second.
    unmeasured_ += dy;
    const double now = engine_.time();
    if (now > lastMoveTime_) {
        velocity_ = static_cast<float>(unmeasured_ / (now - lastMoveTime_));
        unmeasured_ = 0;
        lastMoveTime_ = now;
    }
}

void WebView::release() {
    // Velocity keeps its last value while the finger rests, so the time since the last move is
    // tested as well: a fast drag held still for 0.15 seconds does not coast.
    if (engine_.time() - lastMoveTime_ > kStillAfter || std::abs(velocity_) < kGlideMinSpeed) {
        velocity_ = 0;
        return;
    }
    if (!glide_) {
        glide_ = std::make_shared<Glide>();
        addComponent(glide_);
    }
}

void WebView::stopGlide() {
    // Cleared even when no glide runs, because a drag may have left a speed behind.
    velocity_ = 0;
    if (!glide_) return;
    removeComponent(glide_.get());
    glide_.reset();
}

bool WebView::stepGlide(double dt) {
    const float before = offset_;
    setScrollOffset(offset_ + velocity_ * static_cast<float>(dt));
    // The exponential makes the decay independent of the frame rate: two half steps slow the page
    // as much as one full step. At 400 units per second a step of 0.05 seconds moves 20 units and
    // leaves about 327.
    velocity_ *= static_cast<float>(std::exp(-kGlideDecay * dt));
    // An offset that did not change means the page has reached its end, so the glide stops there
    // even at high speed.
    return offset_ != before && std::abs(velocity_) >= kGlideMinSpeed;
}

SDL_Texture* WebView::blockTexture(SDL_Renderer* renderer, size_t block) {
    // A texture belongs to the renderer that made it, so a different renderer makes the whole
    // cache useless.
    if (texturesFor_ != renderer) {
        releaseTextures();
        texturesFor_ = renderer;
    }
    if (blocks_[block]) return blocks_[block];
    const size_t first = block * kLinesPerBlock;
    const size_t count = std::min(kLinesPerBlock, lines_.size() - first);
    // Rounded up so the last pixel column is not lost, and at least 1 because wrapWidth_ can be 0.
    const int width = std::max(1, static_cast<int>(std::ceil(wrapWidth_ * kTextScale)));
    const int height = static_cast<int>(count) * lineSkipPixels_;
    SDL_Surface* sheet =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!sheet) return nullptr;
    SDL_FillRect(sheet, nullptr, 0);
    // White text: the vertex colour gives it the ink colour and the node's opacity.
    for (size_t i = 0; i < count; ++i) {
        const std::string& line = lines_[first + i];
        // The row of an empty line stays transparent but still counts in the sheet's height.
        if (line.empty()) continue;
        SDL_Surface* s = TTF_RenderUTF8_Blended(font_, line.c_str(), SDL_Color{255, 255, 255, 255});
        if (!s) continue;
        // Copies the glyphs with their alpha unchanged. Blending onto the transparent black sheet
        // would darken their soft edges here, and drawing the texture would apply the alpha a
        // second time.
        SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
        SDL_Rect at{0, static_cast<int>(i) * lineSkipPixels_, s->w, s->h};
        SDL_BlitSurface(s, nullptr, sheet, &at);
        SDL_FreeSurface(s);
    }
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, sheet);
    SDL_FreeSurface(sheet);
    // The slot stays null after a failure, so the next draw tries again.
    if (!t) return nullptr;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    blocks_[block] = t;
    return t;
}

void WebView::draw(Renderer& renderer, const DrawItem& item) {
    const Size size = contentSize();
    if (size.width <= 0 || size.height <= 0) return;
    // The frame: a white panel with a thin outline, in design space.
    const Rect r = item.world.apply(Rect{{0, 0}, size});
    // The border scales with the node: 2 units on a view 200 wide drawn at 100 become 1. Half the
    // size is the limit, so opposite edges cannot overlap.
    const float bx = std::min(kBorder * r.size.width / size.width, r.size.width / 2);
    const float by = std::min(kBorder * r.size.height / size.height, r.size.height / 2);
    renderer.fillRect(r, times(kPanel, item.color));
    const Color4B line = times(kOutline, item.color);
    renderer.fillRect({r.origin, {r.size.width, by}}, line);
    renderer.fillRect({{r.minX(), r.maxY() - by}, {r.size.width, by}}, line);
    // The side bars fit between the top and bottom ones, so a translucent outline is not drawn
    // twice in the corners.
    renderer.fillRect({{r.minX(), r.minY() + by}, {bx, r.size.height - 2 * by}}, line);
    renderer.fillRect({{r.maxX() - bx, r.minY() + by}, {bx, r.size.height - 2 * by}}, line);

    // Textures are made only while the node is running, because onExit is what releases them.
    if (!isRunning() || lines_.empty()) return;
    // The visible part of each block of lines, cut to the text area so nothing spills over.
    const float top = size.height - options_.padding;
    const float viewHeight = size.height - 2 * options_.padding;
    if (viewHeight <= 0) return;
    const float blockHeight = static_cast<float>(kLinesPerBlock) * lineHeight_;
    const Color4B ink = times(kInk, item.color);
    const size_t firstBlock = static_cast<size_t>(offset_ / blockHeight);
    for (size_t b = firstBlock; b < blocks_.size(); ++b) {
        const float blockTop = static_cast<float>(b) * blockHeight;
        if (blockTop >= offset_ + viewHeight) break;
        const size_t count = std::min(kLinesPerBlock, lines_.size() - b * kLinesPerBlock);
        const float height = static_cast<float>(count) * lineHeight_;
        // y0 and y1 count downwards from the top of the text. With lines of 20 units a block is
        // 320 high; at offset 300 with 400 visible, block 0 shows 300 to 320, block 1 shows 320 to
        // 640 and a full block 2 shows 640 to 700.
        const float y0 = std::max(blockTop, offset_);
        const float y1 = std::min(blockTop + height, offset_ + viewHeight);
        if (y1 <= y0) continue;
        SDL_Texture* t = blockTexture(renderer.sdl(), b);
        if (!t) continue;
        int texW = 0, texH = 0;
        SDL_QueryTexture(t, nullptr, nullptr, &texW, &texH);
        // Texture coordinates count from the bottom here: block 2 of that example shows its top 60
        // of 320 units, so the part starts at 0.8125 and is 0.1875 high.
        const Rect uv{{0, 1 - (y1 - blockTop) / height}, {1, (y1 - y0) / height}};
        // Node space points up, so the quad hangs by its lower edge, y1 - offset_ below the top of
        // the text area; for y1 = 700 that is 400, the very bottom.
        const Affine at = item.world * Affine::translation(options_.padding, top - (y1 - offset_));
        // The width comes from the texture, which was rounded up to whole pixels; using wrapWidth_
        // would squeeze the text slightly.
        renderer.drawQuad(t, uv, {static_cast<float>(texW) / kTextScale, y1 - y0}, at, ink);
    }
}

}  // namespace eng
