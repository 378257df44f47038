// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Web requests against a server on 127.0.0.1: bodies and statuses, each way a transfer fails,
// refused schemes, an untrusted certificate, completions only from runPending on the main
// thread, and no completion once its client is gone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "http.h"
#include "test_http_server.h"

// Sends requests through an HttpClient to a scripted server on the loopback address and checks
// what comes back. A test first tells the server how to answer a path, then calls get(). The
// transfer proceeds on its own, and its completion is posted to the TaskQueue that the client
// shares with the test. Nothing is delivered until the queue is run, either by pumpUntil or by an
// explicit runPending, while waitUntil only watches and leaves the queue alone. The certificate
// test talks to a child openssl process instead of the scripted server.
extern char** environ;

using namespace eng;
using testnet::answer;
using testnet::pumpUntil;
using testnet::waitUntil;

namespace {

// A body that is not text: every byte value, NUL included.
std::string binaryBody(size_t size) {
    // 7 shares no factor with 256, so each run of 256 bytes holds every value once: index 0 gives
    // 0, 1 gives 7, 37 gives 259 % 256 = 3. Sizes below 256 would not cover all the values.
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>(i * 7 % 256);
    return s;
}

// Members are destroyed in reverse order, so the client goes first, while the server it may still
// be talking to and the queue it was built on still exist. Keep it declared last.
class HttpTest : public testing::Test {
protected:
    void SetUp() override {
        // Comes before the client is built, so that no request can be made with proxy settings
        // still in force.
        testnet::bypassProxies();
        client = std::make_unique<HttpClient>(queue);
    }

    // Sends one request and runs the queue until its completion came.
    std::optional<HttpResponse> fetch(HttpRequest req) {
        std::optional<HttpResponse> got;
        client->get(std::move(req), [&](const HttpResponse& r) { got = r; });
        // The result is not checked here. If the wait gives up, the optional comes back empty, and
        // the caller's ASSERT_TRUE on it reports the missing completion.
        pumpUntil(queue, [&] { return got.has_value(); });
        return got;
    }

    TaskQueue queue;
    testnet::Server server;
    std::unique_ptr<HttpClient> client;
};

TEST_F(HttpTest, AnswersCarryTheBodyAndTheStatus) {
    // The very first byte is NUL, so any step that treated the body as a C string would lose all
    // of it.
    const std::string bin = binaryBody(100000);
    server.reply("/hello", answer(200, "hello"));
    server.reply("/empty", answer(200, ""));
    server.reply("/binary", answer(201, bin));
    server.reply("/moved", answer(302, "", "Location: /hello\r\n"));
    // No length: the body ends when the server hangs up.
    server.reply("/unsized", "HTTP/1.0 200 OK\r\n\r\nuntil the end");
    struct Case {
        std::string url;
        long status;
        std::string body;
    };
    // The moved case expects the answer at the end of the redirect, 200 with "hello", not the 302
    // itself. The last case writes the scheme in capitals, which must count as http all the same.
    const Case cases[] = {
        {server.url("/hello"), 200, "hello"},
        {server.url("/empty"), 200, ""},
        {server.url("/binary"), 201, bin},
        {server.url("/moved"), 200, "hello"},
        {server.url("/unsized"), 200, "until the end"},
        {"HTTP://127.0.0.1:" + std::to_string(server.port()) + "/hello", 200, "hello"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // The tag differs from case to case, so a response carrying another request's tag would be
        // noticed.
        auto r = fetch({.url = c.url, .tag = "t:" + c.url});
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->ok) << r->error;
        EXPECT_EQ(r->status, c.status);
        EXPECT_EQ(r->body, c.body);
        EXPECT_EQ(r->error, "");
        EXPECT_EQ(r->tag, "t:" + c.url);
    }
}

TEST_F(HttpTest, EveryBrokenTransferFailsCleanlyWithOneLogLine) {
    server.reply("/missing", answer(404, "not here"));
    // Announces 1000 bytes but supplies 10, leaving the body 990 short.
    server.reply("/cut", "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n0123456789");
    server.reply("/big", answer(200, binaryBody(64000)));
    // With no Content-Length the size cannot be known beforehand, so the limit has to be applied
    // to the bytes as they arrive.
    server.reply("/big-unsized", "HTTP/1.0 200 OK\r\n\r\n" + binaryBody(64000));
    server.reply("/loop", answer(302, "", "Location: /loop\r\n"));
    // The first hop is plain http and acceptable; only the target is not. The scheme check must
    // therefore hold for redirects as well as for the URL given to get().
    server.reply("/to-file", answer(302, "", "Location: file:///etc/passwd\r\n"));
    server.stall("/silent");
    // A bound port that does not listen refuses every connection.
    const int closed = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // sin_port is still 0 from the initialiser, so the system picks a free port; getsockname below
    // reads back which one.
    ASSERT_EQ(bind(closed, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    getsockname(closed, reinterpret_cast<sockaddr*>(&addr), &len);
    const std::string refused = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/";

    struct Case {
        std::string url;
        long status;
        std::string error;  // a part of the message
        size_t maxBody = 4 << 20;
        double totalTimeout = 0;
    };
    // The status is the last one the server sent before the failure: 200 for a body that broke off
    // or grew too large, 302 for a refused redirect, and 0 when no answer came at all.
    const Case cases[] = {
        {server.url("/missing"), 404, "HTTP status 404"},
        {server.url("/cut"), 200, "cut short"},
        {server.url("/big"), 200, "larger than 1000 bytes", 1000},
        {server.url("/big-unsized"), 200, "larger than 1000 bytes", 1000},
        {server.url("/loop"), 302, "too many redirects"},
        {server.url("/to-file"), 302, "scheme not allowed"},
        {server.url("/silent"), 0, "timed out", 4 << 20, 0.5},
        {refused, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        testing::internal::CaptureStderr();
        auto r =
            fetch({.url = c.url, .tag = "x", .maxBody = c.maxBody, .totalTimeout = c.totalTimeout});
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(r);
        EXPECT_FALSE(r->ok);
        EXPECT_EQ(r->status, c.status);
        EXPECT_NE(r->error, "");
        // An empty expected text is found in any message, so for the refused connection only the
        // check above, that there is some message, has an effect.
        EXPECT_NE(r->error.find(c.error), std::string::npos) << r->error;
        // What did arrive is dropped on failure: neither the ten bytes of the cut answer nor the
        // text of the 404 page is handed over.
        EXPECT_EQ(r->body, "");
        EXPECT_EQ(r->tag, "x");
        // rfind with position 0 can match only at the start, so this asks whether the log begins
        // with the method and URL.
        EXPECT_EQ(log.rfind("HTTP: GET " + c.url, 0), 0u) << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    }
    // Kept open until all cases have run, so that no other program can take the port and start
    // accepting connections on it.
    close(closed);
}

TEST_F(HttpTest, OtherSchemesAreRefusedWithoutTouchingTheNetwork) {
    const std::string port = std::to_string(server.port());
    const std::string urls[] = {
        "file:///etc/passwd",
        "ftp://127.0.0.1:" + port + "/hello",
        "gopher://127.0.0.1:" + port + "/hello",
        "127.0.0.1:" + port + "/hello",  // curl alone would guess http here
        "",
    };
    for (const std::string& url : urls) {
        SCOPED_TRACE(url);
        testing::internal::CaptureStderr();
        std::optional<HttpResponse> got;
        client->get({.url = url}, [&](const HttpResponse& r) { got = r; });
        // Even a refusal that is known at once goes through the queue, so a caller never has its
        // completion run before get() has returned.
        EXPECT_FALSE(got) << "ran inside get()";
        queue.runPending();  // already queued: no worker was involved
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(got);
        EXPECT_FALSE(got->ok);
        EXPECT_EQ(got->status, 0);
        EXPECT_NE(got->error.find("scheme not allowed"), std::string::npos) << got->error;
        EXPECT_EQ(log.rfind("HTTP:", 0), 0u) << log;
    }
    // The URL without a scheme names this very path on the live server, so guessing http for it
    // would show up as a hit.
    EXPECT_EQ(server.hits("/hello"), 0);
}

TEST_F(HttpTest, CompletionsRunOnlyInsideRunPendingOnItsThread) {
    server.reply("/hello", answer(200, "hello"));
    std::thread::id ranOn;
    int calls = 0;
    client->get({.url = server.url("/hello")}, [&](const HttpResponse& r) {
        EXPECT_TRUE(r.ok) << r.error;
        ranOn = std::this_thread::get_id();
        ++calls;
    });
    ASSERT_TRUE(waitUntil([&] { return queue.pending() > 0; }));
    // The completion is already waiting in the queue at this point, so a zero here shows that
    // finishing a transfer does not run it.
    EXPECT_EQ(calls, 0);
    queue.runPending();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(HttpTest, MoreRequestsThanRunAtOnceAllComplete) {
    constexpr int kCount = 20;
    for (int i = 0; i < kCount; ++i) {
        server.reply("/n/" + std::to_string(i), answer(200, "body " + std::to_string(i)));
    }
    server.stall("/slow");  // holds one slot the whole time
    client->get({.url = server.url("/slow"), .totalTimeout = 5}, [](const HttpResponse&) {});
    // Sized up front and filled by the number in each tag, so the completions may come in any
    // order.
    std::vector<std::string> bodies(kCount);
    int done = 0;
    for (int i = 0; i < kCount; ++i) {
        client->get({.url = server.url("/n/" + std::to_string(i)), .tag = std::to_string(i)},
                    [&](const HttpResponse& r) {
                        EXPECT_TRUE(r.ok) << r.error;
                        bodies[std::stoi(r.tag)] = r.body;
                        ++done;
                    });
    }
    ASSERT_TRUE(pumpUntil(queue, [&] { return done == kCount; }));
    for (int i = 0; i < kCount; ++i) EXPECT_EQ(bodies[i], "body " + std::to_string(i));
}

TEST_F(HttpTest, NoCompletionArrivesOnceTheClientIsGone) {
    server.reply("/hello", answer(200, "hello"));
    server.stall("/silent");
    int calls = 0;
    auto count = [&](const HttpResponse&) { ++calls; };

    // In flight: the server holds the request.
    client->get({.url = server.url("/silent")}, count);
    // A hit proves that the request has reached the server, so this transfer really is under way
    // when the client is destroyed.
    ASSERT_TRUE(waitUntil([&] { return server.hits("/silent") == 1; }));
    // Done on the worker and queued, not yet run.
    client->get({.url = server.url("/hello")}, count);
    // The stalled request cannot have finished, so the one pending entry must be the completion
    // for /hello.
    ASSERT_TRUE(waitUntil([&] { return queue.pending() == 1; }));
    // Just sent: anywhere on its way.
    client->get({.url = server.url("/hello")}, count);

    client.reset();
    // Running the queue after the client is gone is the real check: a completion queued earlier
    // must have been withdrawn or do nothing when its turn comes.
    queue.runPending();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(queue.pending(), 0u);
}

TEST_F(HttpTest, ACompletionMayDestroyTheClient) {
    server.reply("/hello", answer(200, "hello"));
    int calls = 0;
    auto destroy = [&](const HttpResponse&) {
        ++calls;
        client.reset();
    };
    client->get({.url = server.url("/hello")}, destroy);
    client->get({.url = server.url("/hello")}, destroy);
    // Both completions must be queued before the first runs. That one destroys the client from
    // inside its own callback, and the second, still waiting in the same queue, must then stay
    // silent.
    ASSERT_TRUE(waitUntil([&] { return queue.pending() == 2; }));
    queue.runPending();
    EXPECT_EQ(calls, 1);
}

// Runs `openssl s_server` with a self-signed certificate for 127.0.0.1; ends it on destruction.
class SelfSignedServer {
public:
    // Makes a key and certificate in the given folder, picks a port and starts openssl on it. If a
    // step fails, pid_ stays 0 and ready() reports false, so the constructor itself signals
    // nothing.
    explicit SelfSignedServer(const std::string& dir) {
        const std::string key = dir + "/key.pem", cert = dir + "/cert.pem";
        const std::string make =
            "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 "
            "-nodes -days 1 -subj /CN=127.0.0.1 "
            "-addext subjectAltName=IP:127.0.0.1 -keyout " +
            key + " -out " + cert + " >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0) return;
        port_ = freePort();
        const std::string accept = "127.0.0.1:" + std::to_string(port_);
        const char* argv[] = {"openssl", "s_server",     "-quiet", "-www",
                              "-accept", accept.c_str(), "-cert",  cert.c_str(),
                              "-key",    key.c_str(),    nullptr};
        posix_spawn_file_actions_t io;
        posix_spawn_file_actions_init(&io);
        posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&io, 2, "/dev/null", O_WRONLY, 0);
        // posix_spawnp returns an error number instead of setting errno, and on failure the pid it
        // stored is unspecified, hence the reset to 0.
        if (posix_spawnp(&pid_, "openssl", &io, nullptr, const_cast<char**>(argv), environ) != 0)
            pid_ = 0;
        posix_spawn_file_actions_destroy(&io);
    }
    ~SelfSignedServer() {
        // Without this guard a pid of 0 would make kill() signal the test's own process group.
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        // Reaps the child, so that no zombie is left and its files are no longer in use when the
        // folder is removed.
        waitpid(pid_, nullptr, 0);
    }
    // Whether it accepts connections (waits a few seconds at most).
    bool ready() const {
        return pid_ > 0 && waitUntil([this] { return connects(); });
    }
    std::string url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    static sockaddr_in loopback(int port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port));
        return a;
    }
    // Binds to port 0 so that the system chooses a port, reads the number back and closes the
    // socket, leaving the port for openssl to bind.
    static int freePort() {
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = loopback(0);
        bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
        close(s);
        return ntohs(a.sin_port);
    }
    // Probes with a bare TCP connection and no TLS handshake, which is enough to tell that the
    // server is listening.
    bool connects() const {
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = loopback(port_);
        const bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        close(s);
        return ok;
    }

    pid_t pid_ = 0;
    int port_ = 0;
};

TEST_F(HttpTest, AnUntrustedCertificateIsRefused) {
    if (std::system("command -v openssl >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "needs the openssl command";
    }
    // mkdtemp replaces the X characters in place, so from here on the string holds the real folder
    // name.
    std::string dir = testing::TempDir() + "http-tls-XXXXXX";
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    {
        // The inner scope ends the server before the folder with its key and certificate is
        // deleted.
        SelfSignedServer tls(dir);
        ASSERT_TRUE(tls.ready());
        testing::internal::CaptureStderr();
        auto r = fetch({.url = tls.url()});
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(r);
        EXPECT_FALSE(r->ok);
        // The handshake fails before any HTTP is exchanged, so there is no status to report.
        EXPECT_EQ(r->status, 0);
        EXPECT_EQ(r->error.rfind("certificate not trusted", 0), 0u) << r->error;
        EXPECT_EQ(log.rfind("HTTP:", 0), 0u) << log;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
