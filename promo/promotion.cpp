// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "promotion.h"

#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <utility>

#include "action_base.h"
#include "downloader.h"
#include "engine.h"
#include "files.h"
#include "log.h"
#include "release_config.h"
#include "store.h"

namespace bm {

namespace {

// Fetches a feed, pulls picture addresses and links out of it by plain text search, and downloads
// four pictures that count only once they decode. A round starts in callForLinks, goes through the
// feed handler to the download batch, and ends in successCallback or roundFailed. The clients'
// notifications wait in inbox_ until a pump posted to the engine's task queue runs them, so the
// counters and lists need no lock. The stored "downloadBigBanner" flag turns true only when all
// four destination files have passed the check.
constexpr const char* kFeedPath = "PromoApps/FullScreenAds.xml";
constexpr const char* kFeedTag = "Get Response";
constexpr const char* kBatchId = "portrait1";
constexpr double kConnectTimeout = 4;       // seconds
constexpr size_t kMaxFeed = 256 << 10;      // bytes: the feed is a few lines of text
constexpr size_t kMaxPicture = 8 << 20;     // bytes per picture
constexpr uint32_t kMaxPictureSide = 4096;  // pixels

// First portrait, first landscape, second portrait, second landscape.
constexpr std::array<std::string_view, 4> kFileNames = {
    "gameName0.png", "gameName1.png",   // not content
    "gameName2.png", "gameName3.png"};  // not content

// An empty server gives an empty address, which callForLinks takes as nothing to ask. A trailing
// slash on the server makes no difference to the result.
std::string feedAddress(const std::string& server) {
    if (server.empty()) return {};
    return server.back() == '/' ? server + kFeedPath : server + "/" + kFeedPath;
}

// Big-endian read: the bytes 00 00 00 0D give 13. The caller must have checked that at + 3 lies
// inside the view, since indexing does not. The casts keep a byte of 0x80 or more from turning
// negative where char is signed.
uint32_t be32(std::string_view bytes, size_t at) {
    return uint32_t{static_cast<unsigned char>(bytes[at])} << 24 |
           uint32_t{static_cast<unsigned char>(bytes[at + 1])} << 16 |
           uint32_t{static_cast<unsigned char>(bytes[at + 2])} << 8 |
           uint32_t{static_cast<unsigned char>(bytes[at + 3])};
}

// Whether the bytes are a PNG whose chunks, from the header to IEND, all lie inside the file,
// with the picture's width and height. The decoder is never let near a file that ends early:
// at the end of its input it reads on from stale bytes and can loop for ever.
bool wholePng(std::string_view bytes, uint32_t& width, uint32_t& height) {
    static constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
    // 25 is the size of the whole IHDR chunk: 4 bytes of length, 4 of type, 13 of data and 4 of
    // checksum. With that many present, the fixed offsets read below are all in range.
    if (!bytes.starts_with(kSignature) || bytes.size() < 8 + 25) return false;
    if (be32(bytes, 8) != 13 || bytes.substr(12, 4) != "IHDR") return false;
    width = be32(bytes, 16);
    height = be32(bytes, 20);
    // A chunk takes 12 bytes besides its data, so the first step goes from 8 to 8 + 12 + 13 = 33.
    // The length check keeps `at` from passing the end, so the unsigned subtractions cannot wrap.
    for (size_t at = 8; bytes.size() - at >= 12;) {
        const uint64_t length = be32(bytes, at);
        if (length > bytes.size() - at - 12) return false;  // runs past the end
        if (bytes.substr(at + 4, 4) == "IEND") return true;
        at += 12 + static_cast<size_t>(length);
    }
    return false;
}

}  // namespace

bool isShowablePicture(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    std::string bytes;
    char buffer[16384];
    size_t got;
    // The size is tested before each read, so an oversized file stops the loop at most one buffer
    // past the limit; the test after the loop then rejects it.
    while (bytes.size() <= kMaxPicture && (got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, got);
    const bool read = !std::ferror(file) && bytes.size() <= kMaxPicture;
    std::fclose(file);
    uint32_t width = 0, height = 0;
    if (!read || !wholePng(bytes, width, height)) return false;
    // The sizes come from the header, so a picture with huge dimensions is turned down before the
    // decoder allocates pixels for it.
    if (width == 0 || height == 0 || width > kMaxPictureSide || height > kMaxPictureSide)
        return false;
    // The stream reads straight from `bytes`, which must outlive the call. The size cap makes the
    // cast to int lossless, and the final 1 has SDL_image close the stream even when decoding
    // fails.
    SDL_Surface* pixels =
        IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
    if (!pixels) return false;
    SDL_FreeSurface(pixels);
    return true;
}

std::unique_ptr<Promotion> Promotion::s_instance;

Promotion& Promotion::getInstance(Game& game) {
    if (!s_instance || &s_instance->game_ != &game) {
        // Resetting with the new object alone would construct it first, and its sweep would run
        // while the old one's downloads could still be writing to the same folder.
        s_instance.reset();  // another run's: its transfers end before this run's start
        s_instance.reset(new Promotion(game));
    }
    return *s_instance;
}

void Promotion::release(const Game& game) {
    if (s_instance && &s_instance->game_ == &game) s_instance.reset();
}

Promotion* Promotion::current() {
    return s_instance.get();
}

Promotion::Promotion(Game& game) : game_(game) {
    sweepLeftovers();
}

void Promotion::sweepLeftovers() {
    // A run that ended between writing a picture and checking it leaves it unchecked, and one
    // killed mid-download leaves its temporary file; neither may reach a popup.
    namespace fs = std::filesystem;
    const fs::path folder = game_.engine.files().writablePath();
    std::error_code ec;
    // Names are gathered first and deleted after the walk, because removing entries during a
    // directory iteration leaves it unspecified what the iterator still sees. A folder that cannot
    // be opened sets ec and the loop does not run.
    std::vector<fs::path> doomed;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        for (std::string_view picture : kFileNames) {
            if (name == picture && !isShowablePicture(it->path().string()))
                doomed.push_back(it->path());
            if (name.starts_with(std::string(picture) + ".part-")) doomed.push_back(it->path());
        }
    }
    for (const fs::path& file : doomed) {
        fs::remove(file, ec);
        eng::logLine("PROMO: " + file.string() +
                     " left by an earlier run is no picture we can show; " +
                     (ec ? "cannot delete it: " + ec.message() : std::string("deleted")));
    }
}

Promotion::~Promotion() {
    // Goes first so that a pump still queued in the engine finds its weak pointer expired and does
    // not touch the dead object.
    alive_.reset();
    // The clients abort what is in flight and join their workers; what they queued dies unrun.
    downloader_.reset();
    http_.reset();
}

void Promotion::makeClients() {
    // http_ stands for both clients: they are made together, so a second call changes nothing.
    if (http_) return;
    http_ = std::make_unique<eng::HttpClient>(inbox_);
    downloader_ = std::make_unique<eng::Downloader>(inbox_);
    downloader_->setMaxFileSize(kMaxPicture);
    downloader_->onSuccess = [this](const std::string& url, const std::string& path,
                                    const std::string& id) {
        // The batch-done notification has an empty url and is no unit. Counting it would take four
        // finished pictures from 0 to -1 and spoil transfersInFlight.
        if (!url.empty()) --unitsInFlight_;
        successCallback(url, path, id);
    };
    downloader_->onError = [this](const eng::DownloadUnit&, int, const std::string& message) {
        --unitsInFlight_;
        errorCallback(message);
    };
}

void Promotion::schedulePump() {
    if (pumpScheduled_) return;
    pumpScheduled_ = true;
    game_.engine.tasks().post([this, alive = std::weak_ptr<char>(alive_)] {
        if (!alive.expired()) pump();
    });
}

void Promotion::pump() {
    // Cleared before the notifications run, so one that starts downloads can queue the next pump
    // itself; the call below then finds it queued and adds no second one.
    pumpScheduled_ = false;
    inbox_.runPending();
    if (transfersInFlight() > 0 || inbox_.pending() > 0) schedulePump();
}

std::vector<std::string> Promotion::destinationPaths() const {
    std::vector<std::string> paths;
    for (std::string_view name : kFileNames)
        paths.push_back(game_.engine.files().writablePath() + std::string(name));
    return paths;
}

void Promotion::callForLinks() {
    if (game_.engine.store().getBool("downloadBigBanner")) return;
    const std::string address = feedAddress(game_.release.promotionServer);
    if (address.empty()) return;  // no promotion server in this build
    if (roundDone_ || transfersInFlight() > 0) return;
    // The first round never waits. The epsilon lets a request made right at retryAt_ through
    // despite rounding in the clock.
    if (failedRounds_ > 0 && game_.engine.time() + eng::kTimeEpsilon < retryAt_) return;
    ++round_;
    makeClients();
    ++feedsInFlight_;
    http_->get({.url = address,
                .tag = kFeedTag,
                .connectTimeout = kConnectTimeout,
                .maxBody = kMaxFeed,
                .logFailure = false},
               [this](const eng::HttpResponse& response) {
                   // Lowered before the handler runs, so the feed no longer counts as in flight
                   // while its answer starts the picture batch.
                   --feedsInFlight_;
                   onHttpRequestCompletedBigBanner(response);
               });
    schedulePump();
}

void Promotion::onHttpRequestCompletedBigBanner(const eng::HttpResponse& response) {
    const std::string address = feedAddress(game_.release.promotionServer);
    if (!response.ok) {
        roundFailed("feed:" + response.error,
                    "PROMO: cannot get the promotion feed " + address + ": " + response.error);
        return;
    }
    if (response.body.empty()) {
        roundFailed("feed:empty", "PROMO: the promotion feed is empty");
        return;
    }
    eng::Store& store = game_.engine.store();
    store.setString("rulesloadBiggerBannerResponce", response.body);
    const std::string feed = store.getString("rulesloadBiggerBannerResponce");
    portraits_ = getData(feed, "portrait");
    landscapes_ = getData(feed, "landscape");
    links_ = getData(feed, "link");
    if (portraits_.empty() || landscapes_.empty() || links_.empty()) {
        roundFailed("feed:lacks",
                    "PROMO: the promotion feed lacks a portrait, landscape or link; ignored");
        return;
    }
    // A feed with one entry of a kind uses it for both.
    auto second = [](const std::vector<std::string>& list) {
        return list.size() > 1 ? list[1] : list[0];
    };
    store.setString("BiggBannerlinkget0", links_[0]);
    store.setString("BiggBannerlinkget1", second(links_));
    // The order must match kFileNames. One portrait P with landscapes A and B gives P, A, P, B.
    const std::vector<std::string> urls = {portraits_[0], landscapes_[0], second(portraits_),
                                           second(landscapes_)};
    store.setBool("downloadBigBanner", false);
    downloadImageFromUrlForNewClient(urls, {kFileNames.begin(), kFileNames.end()}, kBatchId);
}

void Promotion::downloadImageFromUrlForNewClient(const std::vector<std::string>& urls,
                                                 const std::vector<std::string>& fileNames,
                                                 const std::string& batchId) {
    assert(urls.size() == fileNames.size());
    eng::Store& store = game_.engine.store();
    const std::string& folder = game_.engine.files().writablePath();
    std::vector<eng::DownloadUnit> units;
    for (size_t i = 0; i < urls.size(); ++i) {
        const std::string path = folder + fileNames[i];
        store.setString("ImagePath" + std::string("gameName") + std::to_string(i) + ".png", path);
        // Keyed by its destination: two pictures from one address are still two files.
        units.push_back({.sourceUrl = urls[i], .destinationPath = path, .customId = fileNames[i]});
    }
    makeClients();
    downloader_->setConnectTimeout(kConnectTimeout);
    downloader_->setLogFailures(false);  // errorCallback reports them, once per kind
    // Raised before the batch starts, so every unit's answer has a count to take down.
    unitsInFlight_ += static_cast<int>(units.size());
    downloader_->startBatch(std::move(units), batchId);
    schedulePump();
}

void Promotion::successCallback(const std::string& url, const std::string& path,
                                const std::string& id) {
    ++callbacks_;
    if (!url.empty()) {
        if (isShowablePicture(path)) {
            showable_.insert(path);
        } else {
            // The path may have passed in an earlier round; its new content did not, so the old
            // verdict must go.
            showable_.erase(path);
            std::error_code ec;
            std::filesystem::remove(path, ec);
            roundFailed("picture:unshowable",
                        "PROMO: " + url + " is not a picture we can show; " + path + " discarded");
        }
    }
    if (id != kBatchId) return;
    // showable_ outlives a round and errorCallback leaves it alone, so a file that passed earlier
    // still counts when a later batch ends.
    for (const std::string& file : destinationPaths())
        if (!showable_.contains(file)) return;  // the popup keeps its own picture
    game_.engine.store().setBool("downloadBigBanner", true);
    roundDone_ = true;
}

void Promotion::roundFailed(const std::string& kind, const std::string& line) {
    if (loggedKinds_.insert(kind).second) eng::logLine(line);
    // Only a round's first failure moves the back-off, so four failed pictures cost one step.
    // Logging comes before this, so each new kind still gets its line.
    if (lastFailedRound_ == round_) return;
    lastFailedRound_ = round_;
    ++failedRounds_;
    double wait = kFirstRetry;
    // Successive failed rounds wait 30, 60, 120, 240 and 480 seconds; the sixth reaches 960 and is
    // cut to 600. The loop stops doubling there, however many rounds fail.
    for (int i = 1; i < failedRounds_ && wait < kLongestRetry; ++i) wait *= 2;
    retryAt_ = game_.engine.time() + std::min(wait, kLongestRetry);
}

void Promotion::errorCallback(const std::string& error) {
    roundFailed("picture:" + error, "PROMO: cannot download a promotion picture: " + error);
    // successCallback shares this counter, so once any notification has come in, later errors
    // leave the stored feed as it is.
    ++callbacks_;
    if (callbacks_ != 1) return;
    eng::Store& store = game_.engine.store();
    store.setString("rulesloadBiggerBannerResponce", "NULL");
    store.setBool("downloadBigBanner", false);
}

// In "<link>a</link><link>b</link>" the first pass takes "a" and resumes at offset 7, the closing
// tag. The slash there keeps it from matching "<link", so the next hit is at 14. An element left
// unclosed ends the scan but keeps the texts already found.
std::vector<std::string> Promotion::getData(std::string_view text, std::string_view tag) {
    const std::string open = "<" + std::string(tag);
    const std::string close = "</" + std::string(tag);
    std::vector<std::string> found;
    size_t from = 0;
    for (;;) {
        const size_t at = text.find(open, from);
        if (at == std::string_view::npos) break;
        const size_t gt = text.find('>', at + open.size());
        if (gt == std::string_view::npos) break;
        const size_t start = gt + 1;
        const size_t end = text.find(close, start);
        if (end == std::string_view::npos) break;
        found.emplace_back(text.substr(start, end - start));
        from = end;
    }
    return found;
}

}  // namespace bm
