// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The desktop web view: a framed panel that shows the text of a page (a web address or a content
// file), wrapped to its width and scrolled with the finger. Depends on SDL_ttf, http.h, files.h,
// events.h and the renderer. It shows text only: no pictures, links, styles, forms or scripts.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "geometry.h"
#include "node.h"
#include "touch.h"

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace eng {

class Engine;
class HttpClient;
class TouchListener;

// The page's text from its HTML: tags removed (script, style and head with their contents),
// block tags as line breaks (paragraphs and headings with a blank line between), list items
// with a bullet, runs of white space as one space; &amp; &lt; &gt; &quot; &apos; &nbsp; (as
// U+00A0), the common typographic entities (dashes, quotes, &hellip; &copy; ...) and numeric
// references (&#39; &#x41;) decoded, other entities left as written. UTF-8 in, UTF-8 out.
std::string htmlToText(std::string_view html);

// Breaks text into lines no wider than `width` as `measure` sees it: at spaces, each '\n' ends a
// line (an empty paragraph is an empty line), a word wider than a line is cut between
// characters. Units are whatever measure returns.
std::vector<std::string> wrapText(std::string_view text, float width,
                                  const std::function<float(std::string_view)>& measure);

// What a page that could not be loaded shows, unless the options say it in another language.
inline constexpr std::string_view kWebViewFailedText = "This page could not be loaded.";

struct WebViewOptions {
    std::string fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    float fontSize = 20;  // design units; drawn at twice that many pixels for crisp text
    float padding = 14;   // between the frame and the text, design units
    std::string failedText{kWebViewFailedText};  // shown for a page that could not be loaded
};

class WebView : public Node {
public:
    enum class State { Empty, Loading, Shown, Failed };

    // What a page that could not be loaded shows by default.
    static constexpr std::string_view kFailedText = kWebViewFailedText;

    // A view of this content size (the framed rectangle, design units). The engine must outlive
    // the view; the view must be owned by a shared_ptr (use create).
    static std::shared_ptr<WebView> create(Engine& engine, Size size, WebViewOptions options = {});
    WebView(Engine& engine, Size size, WebViewOptions options);
    ~WebView() override;

    // Shows a page: an http(s) address is fetched (the view owns the request; the text appears
    // on a later frame), any other name is read at once as a content file through Files. Other
    // schemes and absolute paths fail. A failure shows the options' failedText and logs one line
    // ("HTTP:" for a failed request, else "WEBVIEW:").
    void loadUrl(std::string_view url);
    // Desktop: no effect, the text is always wrapped to the view's width.
    void setScalesPageToFit(bool) {}

    // Empty until a load, Loading while a request is out, then Shown or Failed.
    State state() const { return state_; }
    // The text shown: the page's text, or the options' failedText.
    const std::string& text() const { return text_; }
    // The text as wrapped to the view; empty without a font.
    const std::vector<std::string>& lines() const { return lines_; }
    // The distance from one line to the next, design units (0 without a font).
    float lineHeight() const { return lineHeight_; }

    // How far the text is scrolled up, design units: 0 shows the top.
    float scrollOffset() const { return offset_; }
    // The largest offset: the last line at the bottom of the panel (0 if all fits).
    float maxScrollOffset() const;
    // Scrolls, clamped to [0, maxScrollOffset()].
    void setScrollOffset(float offset);

    // Resizes the framed rectangle; the text is wrapped again to the new width.
    void setContentSize(Size size) override;
    // On stage: starts hearing touches that begin inside the panel.
    void onEnter() override;
    // Off stage: stops hearing touches and coasting, and frees the text textures.
    void onExit() override;
    // The frame always; the visible lines only while on stage (their textures live until exit).
    void draw(Renderer& renderer, const DrawItem& item) override;

private:
    class Glide;
    friend class Glide;

    void show(std::string text, State state);
    void fail(std::string_view url, std::string_view why);
    bool openFont();
    void layout();
    void releaseTextures();
    SDL_Texture* blockTexture(SDL_Renderer* renderer, size_t block);
    bool claims(const Touch& touch);
    void drag(const Touch& touch);
    void release();
    void stopGlide();
    bool stepGlide(double dt);  // false once the glide is over

    Engine& engine_;
    WebViewOptions options_;
    State state_ = State::Empty;
    std::string text_;
    std::vector<std::string> lines_;
    float lineHeight_ = 0;
    float offset_ = 0;
    uint64_t loads_ = 0;  // a completion for an older load is ignored
    std::unique_ptr<HttpClient> http_;

    TTF_Font* font_ = nullptr;
    bool fontTried_ = false;
    int lineSkipPixels_ = 0;
    float wrapWidth_ = 0;  // design units the lines were wrapped to

    SDL_Renderer* texturesFor_ = nullptr;
    std::vector<SDL_Texture*> blocks_;  // kLinesPerBlock lines each, made when first drawn

    std::shared_ptr<TouchListener> listener_;
    std::shared_ptr<Glide> glide_;  // a component while the page coasts after a flick
    float velocity_ = 0;            // design units per second, up
    double lastMoveTime_ = 0;
    float unmeasured_ = 0;  // drag since the last move that took time
};

}  // namespace eng
