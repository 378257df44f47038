// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The promotion downloader: the run's one Promotion asks the release's promotion server for its
// feed ("PromoApps/FullScreenAds.xml"), keeps the feed's links and downloads its four pictures
// ("gameName0.png" ... "gameName3.png") into the writable folder for the big banner. Depends on
// the engine's HTTP client, downloader, store and task queue, and game.h. It shows nothing; with
// no server configured it asks for nothing, and a failed or odd answer leaves the game as it was.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "game.h"
#include "http.h"
#include "task_queue.h"

namespace eng {
class Downloader;
}

namespace bm {

// True when the file is a picture the game can show: a PNG of at most 8 MiB and 4096 x 4096
// pixels whose chunks all lie inside the file and whose pixels decode. Reads the whole file.
bool isShowablePicture(const std::string& path);

class Promotion {
public:
    // The run's downloader, made on first use; making it deletes leftover pictures of an earlier
    // run that are not showable. It is bound to one run (one Game context): asked
    // for with another run's context, it is rebuilt for that run. The reference stays valid until
    // release() or the next rebuild.
    static Promotion& getInstance(Game& game);
    // Ends the run's downloader if it belongs to this context: transfers in flight are dropped and
    // nothing is notified afterwards. It never touches the engine, so it may come after the
    // engine has gone (GameApp is destroyed after it).
    static void release(const Game& game);
    // The downloader while one is bound, else nullptr.
    static Promotion* current();

    ~Promotion();
    Promotion(const Promotion&) = delete;
    Promotion& operator=(const Promotion&) = delete;

    // Asks the server for the feed unless "downloadBigBanner" says the pictures are already here
    // (or no server is configured). Once per run: again only after a round that failed (the feed
    // or a picture), and then not before a back-off of 30 s, doubled at each failure up to
    // 10 minutes (engine clock). Connect timeout 4 s.
    void callForLinks();
    // The feed's answer: stores the text, extracts the portrait, landscape and link lists, stores
    // the links and starts the picture batch "portrait1". A failed or empty answer, or a feed
    // missing one of the three elements, changes nothing more.
    void onHttpRequestCompletedBigBanner(const eng::HttpResponse& response);
    // Starts one batch: file i comes from urls[i] into the writable folder as fileNames[i], its
    // full path stored under "ImagePathgameName<i>.png". Each destination is its own unit.
    void downloadImageFromUrlForNewClient(const std::vector<std::string>& urls,
                                          const std::vector<std::string>& fileNames,
                                          const std::string& batchId);
    // A unit written (url and path) or, with the batch id as `id` and empty url, the batch done.
    // A written file that is no showable picture is deleted; the batch then leaves
    // "downloadBigBanner" false.
    void successCallback(const std::string& url, const std::string& path, const std::string& id);
    // A unit failed. The run's first notification being an error forgets the stored feed.
    void errorCallback(const std::string& error);

    // Back-off after the first failed round and the longest one, seconds.
    static constexpr double kFirstRetry = 30;
    static constexpr double kLongestRetry = 600;

    // The texts of every element `tag` in `text`, in order: each runs from after the '>' that
    // follows "<tag" to the next "</tag". No entity decoding, no nesting, attributes skipped.
    static std::vector<std::string> getData(std::string_view text, std::string_view tag);

    // For tests: notifications counted so far, requests and picture units not yet answered, and
    // the clients' notifications queued for the main thread.
    int callbackCount() const { return callbacks_; }
    int transfersInFlight() const { return feedsInFlight_ + unitsInFlight_; }
    size_t notificationsWaiting() const { return inbox_.pending(); }
    const std::vector<std::string>& portraitList() const { return portraits_; }
    const std::vector<std::string>& landscapeList() const { return landscapes_; }
    const std::vector<std::string>& linkList() const { return links_; }

private:
    explicit Promotion(Game& game);

    // Deletes what an earlier run left unchecked in the writable folder: pictures that are not
    // showable and temporary download files.
    void sweepLeftovers();
    void makeClients();
    // Runs the clients' notifications on the main thread: once a frame while any is awaited.
    void schedulePump();
    void pump();
    std::vector<std::string> destinationPaths() const;
    // The round asked now failed: the next waits out the back-off. The line is logged once per
    // kind of failure in the run.
    void roundFailed(const std::string& kind, const std::string& line);

    static std::unique_ptr<Promotion> s_instance;

    Game& game_;
    // The clients post here, not to the engine's queue, so a client outliving the engine never
    // writes into a queue that is gone; the pump hands the notifications on.
    eng::TaskQueue inbox_;
    int callbacks_ = 0;
    int feedsInFlight_ = 0;
    int unitsInFlight_ = 0;
    bool pumpScheduled_ = false;
    int round_ = 0;           // rounds asked in this run
    bool roundDone_ = false;  // one succeeded: nothing more to ask
    int failedRounds_ = 0;
    int lastFailedRound_ = 0;  // a round's several failures count once
    double retryAt_ = 0;       // engine seconds
    std::set<std::string> loggedKinds_;
    std::vector<std::string> portraits_;
    std::vector<std::string> landscapes_;
    std::vector<std::string> links_;
    std::set<std::string> showable_;               // destination paths whose last download decoded
    std::unique_ptr<eng::HttpClient> http_;        // made on the first request
    std::unique_ptr<eng::Downloader> downloader_;  // joined before inbox_ goes
    // Queued pumps hold it weakly and stay silent once this object is gone.
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace bm
