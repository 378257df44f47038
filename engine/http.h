// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Web requests: GETs over http and https on a worker thread, completions on the main thread.
// Depends on libcurl, task_queue.h and log.h. It sends no bodies, keeps no cookies or cache,
// never turns TLS verification off and fetches no other scheme (file, ftp, ...).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "task_queue.h"

namespace eng {

struct HttpRequest {
    std::string url = {};       // (the "= {}" lets designated initialisers skip a field quietly)
    std::string tag = {};       // handed back in the response
    double connectTimeout = 0;  // seconds; 0 = the client's default
    size_t maxBody = 4 << 20;   // bytes; a longer body fails the request
    double totalTimeout = 0;    // seconds for the whole transfer; 0 = the client's default
    bool logFailure = true;     // false: the caller reports a failure its own way
};

struct HttpResponse {
    bool ok = false;    // only for a complete 2xx body
    long status = 0;    // the last HTTP status, 0 when no answer came
    std::string body;   // the 2xx body (empty for a streamed request or a failure)
    std::string error;  // why it failed, empty when ok
    std::string tag;
};

// Where a streamed body goes. Its calls run on the client's worker thread (only a request
// refused at once gets its finish() inside stream()), so a sink touches only what it owns or
// what is safe to share across threads.
class HttpSink {
public:
    virtual ~HttpSink() = default;
    // Takes the next piece of a 2xx body (transient: do not keep); false fails the request.
    virtual bool write(std::string_view piece) = 0;
    // Bytes handed to write() so far and the announced length (0 when unknown).
    virtual void progress(int64_t received, int64_t total) {
        (void)received;
        (void)total;
    }
    // The last call, also on failure and when the client is going away; may turn ok into a
    // failure (clear ok, set error) before the completion is posted.
    virtual void finish(HttpResponse& response) = 0;
};

class HttpClient {
public:
    // Completions are posted to mainThread, which must outlive the client.
    explicit HttpClient(TaskQueue& mainThread);
    // Aborts the transfers in flight and joins the worker; no completion runs after this.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts a GET; done runs once on the main thread (from runPending), never inside get().
    // Up to eight transfers run at once; later ones wait their turn.
    void get(HttpRequest req, std::function<void(const HttpResponse&)> done);
    // Like get(), but the body goes to sink (owned by the request until its finish()).
    void stream(HttpRequest req, std::unique_ptr<HttpSink> sink,
                std::function<void(const HttpResponse&)> done);
    // Default connect timeout for later requests, seconds (4 at first).
    void setConnectTimeout(double seconds);
    // Default limit on a whole transfer for later requests, seconds (30 at first).
    void setTotalTimeout(double seconds);

private:
    class Worker;
    // Hands a checked request (an allowed scheme, its time limits set) to this build's transport:
    // curl on its worker thread on the desktop, the browser's fetch on the web.
    void start(HttpRequest req, std::unique_ptr<HttpSink> sink,
               std::function<void(const HttpResponse&)> done);

    TaskQueue& queue_;
    std::shared_ptr<int> alive_;  // completions hold a weak copy and stay silent once it is gone
    std::unique_ptr<Worker> worker_;
    std::thread::id owner_;
    double connectTimeout_ = 4;
    double totalTimeout_ = 30;
};

}  // namespace eng
