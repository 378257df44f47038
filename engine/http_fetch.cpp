// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Web requests in the browser: the HttpClient of http.h over emscripten's fetch (the page's
// XMLHttpRequest), picked by CMake in http.cpp's place. Everything runs on the main thread: the
// browser calls back between frames and completions still go through the task queue, so a
// caller sees the same order as on the desktop. The browser follows redirects itself, sends no
// cookies of ours (same-origin rules apply) and keeps no body past the request.
#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <thread>

#include "http.h"
#include "log.h"

namespace eng {

namespace {

constexpr size_t kMaxActive = 8;      // transfers in flight at once; the rest wait their turn
constexpr size_t kPiece = 64 * 1024;  // a finished body reaches a sink in pieces this long

bool is2xx(long status) {
    return status >= 200 && status < 300;
}

struct Transfer {
    HttpRequest req;
    std::unique_ptr<HttpSink> sink;
    std::function<void(const HttpResponse&)> done;
    std::weak_ptr<int> alive;
    emscripten_fetch_t* fetch = nullptr;
    double startedMs = 0;
    bool tooLarge = false;
};

}  // namespace

// The transfers: waiting ones in order, running ones by fetch id.
class HttpClient::Worker {
public:
    explicit Worker(TaskQueue& queue) : queue_(queue) {}

    ~Worker() {
        // Closing a running fetch aborts it without a callback; every sink still hears finish().
        for (auto& [id, t] : running_) {
            emscripten_fetch_close(t->fetch);
            cancel(*t);
        }
        for (auto& t : waiting_) cancel(*t);
    }

    void add(std::unique_ptr<Transfer> t) {
        waiting_.push_back(std::move(t));
        startWaiting();
    }

private:
    static void cancel(Transfer& t) {
        HttpResponse r;
        r.tag = t.req.tag;
        r.error = "cancelled";
        t.sink->finish(r);
    }

    void startWaiting() {
        while (running_.size() < kMaxActive && !waiting_.empty()) {
            std::unique_ptr<Transfer> t = std::move(waiting_.front());
            waiting_.pop_front();
            emscripten_fetch_attr_t attr;
            emscripten_fetch_attr_init(&attr);
            std::strcpy(attr.requestMethod, "GET");
            attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
            attr.timeoutMSecs =
                static_cast<unsigned long>(std::max(1.0, t->req.totalTimeout * 1000));
            attr.userData = this;
            attr.onsuccess = [](emscripten_fetch_t* f) { self(f).finished(f); };
            attr.onerror = [](emscripten_fetch_t* f) { self(f).finished(f); };
            attr.onprogress = [](emscripten_fetch_t* f) { self(f).progressed(f); };
            t->startedMs = emscripten_get_now();
            emscripten_fetch_t* f = emscripten_fetch(&attr, t->req.url.c_str());
            if (!f) {
                complete(*t, "could not start the transfer", 0);
                continue;
            }
            t->fetch = f;
            running_[f->id] = std::move(t);
        }
    }

    static Worker& self(emscripten_fetch_t* f) { return *static_cast<Worker*>(f->userData); }

    void progressed(emscripten_fetch_t* f) {
        auto it = running_.find(f->id);
        if (it == running_.end()) return;
        Transfer& t = *it->second;
        const uint64_t seen = std::max<uint64_t>(f->dataOffset + f->numBytes, f->totalBytes);
        if (is2xx(f->status) && seen > t.req.maxBody) {
            // Closing aborts the request; no other callback comes for it.
            t.tooLarge = true;
            std::unique_ptr<Transfer> owned = std::move(it->second);
            running_.erase(it);
            emscripten_fetch_close(f);
            complete(*owned, "body larger than " + std::to_string(owned->req.maxBody) + " bytes",
                     200);
            startWaiting();
            return;
        }
        if (is2xx(f->status)) t.sink->progress(0, static_cast<int64_t>(f->totalBytes));
    }

    void finished(emscripten_fetch_t* f) {
        auto it = running_.find(f->id);
        if (it == running_.end()) return;
        std::unique_ptr<Transfer> t = std::move(it->second);
        running_.erase(it);
        const long status = f->status;
        std::string error;
        if (status == 0) {
            const double spent = emscripten_get_now() - t->startedMs;
            error = spent + 50 >= t->req.totalTimeout * 1000 ? "timed out: no answer in time"
                                                             : "could not connect";
        } else if (!is2xx(status)) {
            error = "HTTP status " + std::to_string(status);
        } else if (f->numBytes > t->req.maxBody) {
            error = "body larger than " + std::to_string(t->req.maxBody) + " bytes";
        } else if (f->totalBytes > 0 && f->numBytes != f->totalBytes) {
            error = "body cut short: " + std::to_string(f->numBytes) + " of " +
                    std::to_string(f->totalBytes) + " bytes";
        } else {
            // The body arrived whole; the sink takes it in pieces, as from a stream.
            const std::string_view body(f->data, static_cast<size_t>(f->numBytes));
            for (size_t at = 0; at < body.size() && error.empty(); at += kPiece) {
                if (!t->sink->write(body.substr(at, kPiece)))
                    error = "body refused by its receiver";
                else
                    t->sink->progress(static_cast<int64_t>(std::min(body.size(), at + kPiece)),
                                      static_cast<int64_t>(body.size()));
            }
        }
        emscripten_fetch_close(f);
        complete(*t, error, status);
        startWaiting();
    }

    void complete(Transfer& t, const std::string& error, long status) {
        HttpResponse r;
        r.tag = t.req.tag;
        r.status = status;
        r.ok = error.empty();
        r.error = error;
        t.sink->finish(r);
        if (!r.ok) logLine("HTTP: GET " + t.req.url + " failed: " + r.error);
        queue_.post([alive = t.alive, done = std::move(t.done), r = std::move(r)] {
            if (!alive.expired()) done(r);
        });
    }

    TaskQueue& queue_;
    std::deque<std::unique_ptr<Transfer>> waiting_;
    std::map<unsigned, std::unique_ptr<Transfer>> running_;
};

HttpClient::HttpClient(TaskQueue& mainThread)
    : queue_(mainThread), alive_(std::make_shared<int>(0)), owner_(std::this_thread::get_id()) {
    worker_ = std::make_unique<Worker>(queue_);
}

HttpClient::~HttpClient() {
    alive_.reset();   // completions already queued now stay silent
    worker_.reset();  // aborts what is in flight
}

void HttpClient::start(HttpRequest req, std::unique_ptr<HttpSink> sink,
                       std::function<void(const HttpResponse&)> done) {
    // The browser has no connect time-out of its own: the whole request has the longer limit.
    auto t = std::make_unique<Transfer>();
    t->req = std::move(req);
    t->sink = std::move(sink);
    t->done = std::move(done);
    t->alive = alive_;
    worker_->add(std::move(t));
}

}  // namespace eng
