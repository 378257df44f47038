// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "http.h"

#include <curl/curl.h>
#include <signal.h>

#include <algorithm>
#include <cassert>
#include <cctype>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <utility>
#include <vector>

#include "log.h"

namespace eng {

namespace {

// Declared long because curl_easy_setopt is variadic and reads this option as a long; an int here
// could be misread.
constexpr long kMaxRedirects = 5;
constexpr size_t kMaxActive = 8;  // transfers in flight at once; the rest wait their turn

#ifdef CURL_WRITEFUNC_ERROR
constexpr size_t kWriteAbort = CURL_WRITEFUNC_ERROR;
#else
// Curl treats any return other than the piece's length as a failed write, so 0 aborts on a
// non-empty piece.
constexpr size_t kWriteAbort = 0;
#endif

// Several clients may be constructed in one process; call_once makes the global set-up run a
// single time and holds other threads back until it is done.
void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool is2xx(long status) {
    return status >= 200 && status < 300;
}

// Curl gives a time limit of 0 a meaning of its own (no total limit, or its built-in connect
// limit), so tiny values are raised to 1: 0.0004 s truncates to 0 and becomes 1 ms, while 2.5 s
// gives 2500.
long toMillis(double seconds) {
    return std::max(1L, static_cast<long>(seconds * 1000.0));
}

// Clamps before the cast, so a huge size_t cannot turn into a negative limit.
int64_t toLimit(size_t bytes) {
    constexpr auto most = static_cast<size_t>(std::numeric_limits<int64_t>::max());
    return static_cast<int64_t>(std::min(bytes, most));
}

// One request from add() to complete(). Curl keeps raw pointers to this object and to errorText,
// so it must stay at one address while the handle lives; the lists therefore move unique_ptrs, not
// Transfers.
struct Transfer {
    HttpRequest req;
    std::unique_ptr<HttpSink> sink;
    std::function<void(const HttpResponse&)> done;
    // Weak copy of the client's alive_, tested on the main thread just before done would run.
    std::weak_ptr<int> alive;
    CURL* easy = nullptr;
    int64_t limit = 0;     // req.maxBody as a byte count curl understands
    int64_t received = 0;  // bytes of the 2xx body handed to the sink
    int64_t skipped = 0;   // bytes of a non-2xx body, read and dropped
    bool tooLarge = false;
    bool refused = false;
    char errorText[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        // Runs before the members are destroyed, so errorText still exists during the clean-up.
        // The handle must already be out of the multi handle by then.
        if (easy) curl_easy_cleanup(easy);
    }
};

// Curl's write callback, run on the worker thread inside curl_multi_perform. Returning len accepts
// the piece; kWriteAbort ends the transfer, and the flags set here tell judge() the reason.
size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const size_t len = size * count;
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    if (!is2xx(status)) {
        // An error page: drop it, but never read more of it than of a real body.
        t.skipped += static_cast<int64_t>(len);
        return t.skipped > t.limit ? kWriteAbort : len;
    }
    // Subtracting cannot overflow, since received stays at or below limit. With limit 10 and
    // received 8, a piece of 3 exceeds the remaining 2 and is rejected whole, so the sink gets
    // none of it.
    if (static_cast<int64_t>(len) > t.limit - t.received) {
        t.tooLarge = true;
        return kWriteAbort;
    }
    if (!t.sink->write(std::string_view(data, len))) {
        t.refused = true;
        return kWriteAbort;
    }
    t.received += static_cast<int64_t>(len);
    // Stays -1 when the server announced no length; the sink is then told 0.
    curl_off_t length = -1;
    curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    t.sink->progress(t.received, length > 0 ? length : 0);
    return len;
}

std::string describe(CURLcode rc, const char* detail) {
    // The error buffer holds the more specific text but may be empty, in which case curl's general
    // text for the code is used.
    std::string text = *detail ? detail : curl_easy_strerror(rc);
    switch (rc) {
        case CURLE_OPERATION_TIMEDOUT:
            return "timed out: " + text;
        case CURLE_TOO_MANY_REDIRECTS:
            return "too many redirects: " + text;
        case CURLE_PARTIAL_FILE:
            return "body cut short: " + text;
        case CURLE_UNSUPPORTED_PROTOCOL:
            return "scheme not allowed: " + text;
        case CURLE_PEER_FAILED_VERIFICATION:
            return "certificate not trusted: " + text;
        case CURLE_SSL_CACERT_BADFILE:
            return "certificate not trusted (no CA store): " + text;
        default:
            return text;
    }
}

// The outcome of a finished transfer, before the sink has its say.
HttpResponse judge(const Transfer& t, CURLcode rc) {
    HttpResponse r;
    r.tag = t.req.tag;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.status);
    curl_off_t length = -1;
    curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    // The order of these tests decides the message. A redirect failure can leave a 3xx status
    // behind, so it is tested before the status. The status precedes the write flags and rc, so an
    // error page cut off by onBody still reads as, say, "HTTP status 404" rather than a write
    // error. tooLarge and refused precede rc because curl itself only knows that the write failed.
    if (rc == CURLE_TOO_MANY_REDIRECTS || rc == CURLE_UNSUPPORTED_PROTOCOL) {
        r.error = describe(rc, t.errorText);
    } else if (r.status != 0 && !is2xx(r.status)) {
        r.error = "HTTP status " + std::to_string(r.status);
    } else if (t.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
        r.error = "body larger than " + std::to_string(t.req.maxBody) + " bytes";
    } else if (t.refused) {
        r.error = "body refused by its receiver";
    } else if (rc != CURLE_OK) {
        r.error = describe(rc, t.errorText);
    } else if (length >= 0 && length != t.received) {
        r.error = "body cut short: " + std::to_string(t.received) + " of " +
                  std::to_string(length) + " bytes";
    } else {
        r.ok = true;
    }
    return r;
}

}  // namespace

// Runs every transfer of one client on one thread through a curl multi handle.
class HttpClient::Worker {
public:
    explicit Worker(TaskQueue& queue) : queue_(queue), multi_(curl_multi_init()) {
        // Started in the body, after every member is initialised, because run() uses them at once.
        thread_ = std::thread([this] { run(); });
    }

    ~Worker() {
        {
            std::lock_guard lock(mutex_);
            // Set under the mutex so the worker cannot miss it between testing its condition and
            // going to sleep.
            stopping_ = true;
        }
        wake();
        thread_.join();
        // Only after the join, as run() uses the multi handle until it returns.
        if (multi_) curl_multi_cleanup(multi_);
    }

    void add(std::unique_ptr<Transfer> t) {
        {
            std::lock_guard lock(mutex_);
            inbox_.push_back(std::move(t));
        }
        wake();
    }

private:
    void run() {
        // A peer that hangs up mid-write must not raise SIGPIPE and end the program.
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &blocked, nullptr);

        std::vector<std::unique_ptr<Transfer>> waiting, active;
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                // Without a multi handle every request fails at once; sleep until the next.
                if (!multi_) cv_.wait(lock, [this] { return stopping_ || !inbox_.empty(); });
                // Leaves before emptying the inbox; the clean-up after the loop collects what is
                // still there.
                if (stopping_) break;
                for (auto& t : inbox_) waiting.push_back(std::move(t));
                inbox_.clear();
            }
            // Oldest first. A transfer that fails to start takes no slot, so the loop goes on to
            // the next one.
            while (active.size() < kMaxActive && !waiting.empty()) {
                auto t = std::move(waiting.front());
                waiting.erase(waiting.begin());
                if (start(*t)) {
                    active.push_back(std::move(t));
                } else {
                    complete(*t, CURLE_FAILED_INIT);
                }
            }
            if (!multi_) continue;
            int running = 0;
            curl_multi_perform(multi_, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                // Both values are copied out now because msg is no longer valid once the handle is
                // removed below.
                CURL* easy = msg->easy_handle;
                const CURLcode rc = msg->data.result;
                auto it = std::find_if(active.begin(), active.end(),
                                       [easy](const auto& t) { return t->easy == easy; });
                assert(it != active.end());
                auto t = std::move(*it);
                active.erase(it);
                curl_multi_remove_handle(multi_, easy);
                complete(*t, rc);
            }
            // A completion has just freed a slot: go round again to fill it instead of sleeping in
            // the poll.
            if (!waiting.empty() && active.size() < kMaxActive) continue;
            // Sleeps until there is socket activity, a curl timer, wake() or one second. A wake-up
            // sent before the poll begins makes it return at once, so a request added in between
            // is not delayed.
            curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
        }
        // Going away: nothing more is posted; sinks still get their last call.
        for (auto& t : active) curl_multi_remove_handle(multi_, t->easy);
        {
            std::lock_guard lock(mutex_);
            for (auto& t : inbox_) waiting.push_back(std::move(t));
            inbox_.clear();
        }
        for (auto* list : {&active, &waiting}) {
            for (auto& t : *list) {
                HttpResponse r;
                r.tag = t->req.tag;
                r.error = "cancelled";
                t->sink->finish(r);
            }
        }
    }

    // Covers both ways run() can sleep: in the poll with a multi handle, on cv_ without one.
    void wake() {
        if (multi_) curl_multi_wakeup(multi_);
        cv_.notify_one();
    }

    // Sets up the handle and joins it to the multi handle. On false the caller passes the transfer
    // to complete(), which copes with easy being null or set.
    bool start(Transfer& t) {
        if (!multi_) return false;
        t.easy = curl_easy_init();
        if (!t.easy) return false;
        CURL* e = t.easy;
        t.limit = toLimit(t.req.maxBody);
        curl_easy_setopt(e, CURLOPT_URL, t.req.url.c_str());
#if LIBCURL_VERSION_NUM >= 0x075500
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
        curl_easy_setopt(e, CURLOPT_PROTOCOLS, CURLPROTO_HTTP | CURLPROTO_HTTPS);
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS, CURLPROTO_HTTP | CURLPROTO_HTTPS);
#endif
        // Keeps curl from using signals for its timeouts, which is unsuitable in a threaded
        // program.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, toMillis(t.req.connectTimeout));
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, toMillis(t.req.totalTimeout));
        // Lets curl refuse an announced length over the limit before any body arrives; onBody
        // enforces the limit for bodies of unknown length.
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.limit));
        curl_easy_setopt(e, CURLOPT_USERAGENT, "Brindlemoor");
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorText);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
        return curl_multi_add_handle(multi_, e) == CURLM_OK;
    }

    void complete(Transfer& t, CURLcode rc) {
        HttpResponse r;
        if (t.easy) {
            r = judge(t, rc);
        } else {
            r.tag = t.req.tag;
            r.error = "could not start the transfer";
        }
        // Before the log and the post, because the sink may still turn success into failure and
        // both must report the final outcome.
        t.sink->finish(r);
        if (!r.ok && t.req.logFailure) logLine("HTTP: GET " + t.req.url + " failed: " + r.error);
        queue_.post([alive = t.alive, done = std::move(t.done), r = std::move(r)] {
            if (!alive.expired()) done(r);
        });
    }

    TaskQueue& queue_;
    CURLM* multi_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool stopping_ = false;
    std::vector<std::unique_ptr<Transfer>> inbox_;
    // Must not touch other members after they are gone; the destructor joins it before any is
    // destroyed.
    std::thread thread_;
};

HttpClient::HttpClient(TaskQueue& mainThread)
    : queue_(mainThread), alive_(std::make_shared<int>(0)), owner_(std::this_thread::get_id()) {
    initCurlOnce();
    worker_ = std::make_unique<Worker>(queue_);
}

HttpClient::~HttpClient() {
    assert(std::this_thread::get_id() == owner_);
    // Must come before the worker's reset: transfers finishing during the join can still post
    // completions, and these must find the token expired.
    alive_.reset();   // completions already queued now stay silent
    worker_.reset();  // aborts what is in flight and joins
}

void HttpClient::start(HttpRequest req, std::unique_ptr<HttpSink> sink,
                       std::function<void(const HttpResponse&)> done) {
    auto t = std::make_unique<Transfer>();
    t->req = std::move(req);
    t->sink = std::move(sink);
    t->done = std::move(done);
    // Stored as a weak_ptr, so pending transfers do not keep the token alive.
    t->alive = alive_;
    worker_->add(std::move(t));
}

}  // namespace eng
