// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// What the HttpClient of http.h does the same over every transport: the scheme check, the default
// time limits, get() as a stream into memory and the limits' setters. The transport's start()
// lives in http.cpp (curl) or http_fetch.cpp (the browser's fetch).
#include <cassert>
#include <cctype>
#include <string>
#include <thread>
#include <utility>

#include "http.h"
#include "log.h"

namespace eng {

namespace {

bool allowedScheme(std::string_view url) {
    std::string head;
    for (char c : url.substr(0, 8))
        head += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return head.starts_with("http://") || head.starts_with("https://");
}

// Collects a body in memory for get().
class BodySink : public HttpSink {
public:
    bool write(std::string_view piece) override {
        body_.append(piece);
        return true;
    }
    void finish(HttpResponse& response) override {
        if (response.ok) response.body = std::move(body_);
    }

private:
    std::string body_;
};

}  // namespace

void HttpClient::get(HttpRequest req, std::function<void(const HttpResponse&)> done) {
    stream(std::move(req), std::make_unique<BodySink>(), std::move(done));
}

void HttpClient::stream(HttpRequest req, std::unique_ptr<HttpSink> sink,
                        std::function<void(const HttpResponse&)> done) {
    assert(std::this_thread::get_id() == owner_);
    assert(sink && done);
    if (!allowedScheme(req.url)) {
        HttpResponse r;
        r.tag = req.tag;
        r.error = "scheme not allowed (only http and https)";
        sink->finish(r);
        if (req.logFailure) logLine("HTTP: GET " + req.url + " failed: " + r.error);
        queue_.post([alive = std::weak_ptr<int>(alive_), done = std::move(done), r = std::move(r)] {
            if (!alive.expired()) done(r);
        });
        return;
    }
    if (req.connectTimeout <= 0) req.connectTimeout = connectTimeout_;
    if (req.totalTimeout <= 0) req.totalTimeout = totalTimeout_;
    start(std::move(req), std::move(sink), std::move(done));
}

void HttpClient::setConnectTimeout(double seconds) {
    assert(seconds > 0);
    connectTimeout_ = seconds;
}

void HttpClient::setTotalTimeout(double seconds) {
    assert(seconds > 0);
    totalTimeout_ = seconds;
}

}  // namespace eng
