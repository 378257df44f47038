// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// A tiny HTTP server on 127.0.0.1 for the network tests: each path answers with raw bytes the
// test wrote (so it can lie about lengths or cut a body short), optionally then holding the
// connection open until the server stops. Plus bounded waits for the main-thread queue.
// Depends on POSIX sockets and task_queue.h. It reads request heads, never bodies, and answers
// once per connection.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "task_queue.h"

namespace testnet {

// Keeps curl from sending test traffic through a proxy named in the environment. Call it
// before any client exists.
inline void bypassProxies() {
    setenv("no_proxy", "*", 1);
    setenv("NO_PROXY", "*", 1);
}

// Polls until done() holds or the deadline passes, without running the queue.
inline bool waitUntil(const std::function<bool()>& done, double seconds = 5) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Runs the queue's tasks, as the frame loop would, until done() holds or the deadline passes.
inline bool pumpUntil(eng::TaskQueue& queue, const std::function<bool()>& done,
                      double seconds = 5) {
    return waitUntil(
        [&] {
            queue.runPending();
            return done();
        },
        seconds);
}

// A complete answer with the given status and body; extraHeaders end each line with "\r\n".
inline std::string answer(int status, const std::string& body,
                          const std::string& extraHeaders = {}) {
    return "HTTP/1.1 " + std::to_string(status) +
           " X\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n" +
           extraHeaders + "\r\n" + body;
}

// A test machine that cannot open a loopback socket cannot run these tests at all.
inline void require(bool ok, const char* what) {
    if (ok) return;
    std::perror(what);
    std::abort();
}

class Server {
public:
    Server() {
        listen_ = socket(AF_INET, SOCK_STREAM, 0);
        require(listen_ >= 0, "socket");
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;  // any free port
        require(bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0, "bind");
        require(::listen(listen_, 64) == 0, "listen");
        socklen_t len = sizeof addr;
        require(getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len) == 0, "getsockname");
        port_ = ntohs(addr.sin_port);
        require(pipe(stopPipe_) == 0, "pipe");
        acceptor_ = std::thread([this] { acceptLoop(); });
    }

    // Stops accepting, releases silent paths and joins every connection thread.
    ~Server() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        released_.notify_all();
        [[maybe_unused]] ssize_t n = write(stopPipe_[1], "x", 1);
        acceptor_.join();
        for (auto& t : connections_) t.join();
        close(listen_);
        close(stopPipe_[0]);
        close(stopPipe_[1]);
    }

    // GET path sends these bytes, then closes.
    void reply(const std::string& path, std::string raw) {
        std::lock_guard lock(mutex_);
        routes_[path] = Route{std::move(raw), false};
    }
    // GET path sends these bytes (maybe none), then holds the connection until the server stops.
    void stall(const std::string& path, std::string raw = {}) {
        std::lock_guard lock(mutex_);
        routes_[path] = Route{std::move(raw), true};
    }
    // How many requests for path have been read so far.
    int hits(const std::string& path) {
        std::lock_guard lock(mutex_);
        return hits_[path];
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    int port() const { return port_; }

private:
    struct Route {
        std::string raw;
        bool hold = false;
    };

    void acceptLoop() {
        for (;;) {
            pollfd fds[2] = {{listen_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
            if (poll(fds, 2, -1) < 0) continue;
            if (fds[1].revents) return;
            const int fd = accept(listen_, nullptr, nullptr);
            if (fd < 0) continue;
            timeval limit{5, 0};  // a client that stops reading cannot wedge the server
            setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
            connections_.emplace_back([this, fd] { serve(fd); });
        }
    }

    // Reads until the blank line that ends the head, or gives up when the peer goes or we stop.
    bool readHead(int fd, std::string& head) {
        char buf[4096];
        while (head.find("\r\n\r\n") == std::string::npos) {
            pollfd fds[2] = {{fd, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
            if (poll(fds, 2, -1) < 0 || fds[1].revents) return false;
            const ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0) return false;
            head.append(buf, static_cast<size_t>(n));
        }
        return true;
    }

    void serve(int fd) {
        std::string head;
        if (readHead(fd, head)) {
            // "GET /path HTTP/1.1"
            const size_t a = head.find(' ');
            const size_t b = head.find(' ', a + 1);
            const std::string path = head.substr(a + 1, b - a - 1);
            Route route{answer(404, "no such path"), false};
            {
                std::lock_guard lock(mutex_);
                if (auto it = routes_.find(path); it != routes_.end()) route = it->second;
            }
            size_t sent = 0;
            while (sent < route.raw.size()) {
                const ssize_t n =
                    send(fd, route.raw.data() + sent, route.raw.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<size_t>(n);
            }
            {
                // Counted once the answer is out, so a test that sees the hit sees the bytes too.
                std::unique_lock lock(mutex_);
                ++hits_[path];
                if (route.hold) released_.wait(lock, [this] { return stopping_; });
            }
            if (!route.hold) {
                // Let the client read everything and hang up first, so no reset eats the tail.
                shutdown(fd, SHUT_WR);
                char buf[256];
                for (;;) {
                    pollfd fds[2] = {{fd, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
                    if (poll(fds, 2, -1) < 0 || fds[1].revents) break;
                    if (recv(fd, buf, sizeof buf, 0) <= 0) break;
                }
            }
        }
        close(fd);
    }

    int listen_ = -1;
    int port_ = 0;
    int stopPipe_[2] = {-1, -1};
    std::mutex mutex_;
    std::condition_variable released_;
    bool stopping_ = false;
    std::map<std::string, Route> routes_;
    std::map<std::string, int> hits_;
    std::thread acceptor_;
    std::vector<std::thread> connections_;  // touched only by the accept thread until it ends
};

}  // namespace testnet
