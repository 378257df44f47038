// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Batch downloads against a server on 127.0.0.1: files land whole under their names with the
// batch reported last, broken transfers leave no file and no temporary behind, and nothing is
// reported once the downloader is gone.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "downloader.h"
#include "test_http_server.h"

using namespace eng;
namespace fs = std::filesystem;
using testnet::answer;
using testnet::pumpUntil;
using testnet::waitUntil;

namespace {

// A file that is missing reads as an empty string, just like an empty one, so tests that care
// about the difference also look at filesLeft or fs::exists.
std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Makes missing parent folders and replaces what the file held. The stream is closed when the
// statement ends, so the text is on disk on return.
void writeFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// The bytes repeat only every 251, so a block lost, doubled or moved shows up in a comparison
// unless it is shifted by a multiple of that. Byte 20, for example, is 260 % 251 = 9.
std::string patterned(size_t size) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>(i * 13 % 251);
    return s;
}

// One notification as the test saw it.
struct Note {
    std::string kind;  // "success", "error" or "progress"
    // success: source, destination, id; the others: the unit's url, destination and id
    std::string a = {}, b = {}, c = {};
    int code = 0;
    std::string message = {};
    int64_t received = 0, total = 0;
};

// The downloader puts its notices on queue and the callbacks run when a test works the queue off,
// so notes is filled on the test's own thread and in the order of delivery.
class DownloaderTest : public testing::Test {
protected:
    void SetUp() override {
        testnet::bypassProxies();
        std::string pattern = testing::TempDir() + "downloader-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        downloader = make();
    }
    void TearDown() override {
        // The downloader goes first, so that no transfer is still writing into the folder being
        // removed.
        downloader.reset();
        fs::remove_all(dir);
    }

    // Builds a downloader whose three callbacks write to the one list of notes, which keeps the
    // order across kinds. They capture the fixture, so the downloader must not outlive it.
    std::unique_ptr<Downloader> make() {
        auto d = std::make_unique<Downloader>(queue);
        d->onSuccess = [this](const std::string& a, const std::string& b, const std::string& c) {
            notes.push_back({.kind = "success", .a = a, .b = b, .c = c});
        };
        d->onError = [this](const DownloadUnit& u, int code, const std::string& message) {
            notes.push_back({"error", u.sourceUrl, u.destinationPath, u.customId, code, message});
        };
        d->onProgress = [this](const DownloadUnit& u, int64_t received, int64_t total) {
            notes.push_back(
                {"progress", u.sourceUrl, u.destinationPath, u.customId, 0, "", received, total});
        };
        return d;
    }

    // Returns copies, so a result stays valid when notes is cleared or grows later.
    std::vector<Note> only(const std::string& kind) const {
        std::vector<Note> out;
        for (const Note& n : notes) {
            if (n.kind == kind) out.push_back(n);
        }
        return out;
    }

    // Every file left under dir, relative to it.
    std::set<std::string> filesLeft() const {
        std::set<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(dir)) {
            // Folders are left out: one created for a failed download does not count as left
            // behind.
            if (e.is_regular_file()) out.insert(fs::relative(e.path(), dir).string());
        }
        return out;
    }

    // The queue is declared first and the downloader last, so the downloader is destroyed before
    // the queue it was built on.
    TaskQueue queue;
    testnet::Server server;
    fs::path dir;
    std::vector<Note> notes;
    std::unique_ptr<Downloader> downloader;
};

TEST_F(DownloaderTest, ABatchWritesEveryFileThenReportsTheBatchLast) {
    // The explicit length of 3 keeps the zero byte in the text; without it the string would end
    // after "a".
    const std::string small = std::string("a\0b", 3), large = patterned(300000);
    server.reply("/small", answer(200, small));
    server.reply("/empty", answer(200, ""));
    server.reply("/large", answer(200, large));
    // An older file already sits at this destination, and the download has to replace it whole.
    writeFile(dir / "large.bin", "an older copy");
    const std::vector<DownloadUnit> units = {
        {server.url("/small"), (dir / "new/deeper/small.bin").string(), "s"},
        {server.url("/empty"), (dir / "empty.bin").string(), "e"},
        {server.url("/large"), (dir / "large.bin").string(), "l"},
    };
    downloader->startBatch(units, "batch-7");
    // Starting a batch reports nothing by itself; the notices wait until the queue is run.
    EXPECT_TRUE(notes.empty());
    // Three units and the batch itself make four successes.
    ASSERT_TRUE(pumpUntil(queue, [&] { return only("success").size() == 4; }));
    // Runs whatever is still queued, so that a notice coming after the batch's would be seen by
    // the check on notes.back().
    queue.runPending();

    const auto successes = only("success");
    std::set<std::vector<std::string>> seen;
    // The units may finish in any order, so the first three are compared as a set; only the
    // batch's place at the end is fixed.
    for (size_t i = 0; i < 3; ++i) seen.insert({successes[i].a, successes[i].b, successes[i].c});
    std::set<std::vector<std::string>> expected;
    for (const auto& u : units) expected.insert({u.sourceUrl, u.destinationPath, u.customId});
    EXPECT_EQ(seen, expected);
    // The batch's own notice has no source or destination and carries the batch id where a unit's
    // has the unit's id.
    EXPECT_EQ(successes[3].a, "");
    EXPECT_EQ(successes[3].b, "");
    EXPECT_EQ(successes[3].c, "batch-7");
    EXPECT_EQ(notes.back().kind, "success");
    EXPECT_EQ(notes.back().c, "batch-7");
    EXPECT_TRUE(only("error").empty());

    EXPECT_EQ(readFile(dir / "new/deeper/small.bin"), small);
    EXPECT_EQ(readFile(dir / "empty.bin"), "");
    EXPECT_EQ(readFile(dir / "large.bin"), large);
    EXPECT_EQ(filesLeft(),
              (std::set<std::string>{"new/deeper/small.bin", "empty.bin", "large.bin"}));

    // The large file's progress only grows and ends at its full size before its success.
    int64_t last = -1;
    bool doneSeen = false;
    for (const Note& n : notes) {
        if (n.kind == "success" && n.c == "l") doneSeen = true;
        if (n.kind != "progress" || n.c != "l") continue;
        EXPECT_FALSE(doneSeen) << "progress after success";
        // Equal values are allowed, so the same count may be reported twice, but it may not fall
        // back.
        EXPECT_GE(n.received, last);
        EXPECT_EQ(n.total, static_cast<int64_t>(large.size()));
        last = n.received;
    }
    // last starts at -1, so this also fails when no progress was reported at all.
    EXPECT_EQ(last, static_cast<int64_t>(large.size()));
}

TEST_F(DownloaderTest, ABrokenTransferLeavesNoFileAndFailsTheBatch) {
    struct Case {
        std::string name;
        std::string raw;
        bool hold;  // keep the connection open after raw
        int code;
        std::string message;  // a part of it
    };
    // Announces 1000 bytes, of which the cases below send only 10.
    const std::string head1000 = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n";
    // The code is the HTTP status when the server answered with an error and 0 for the other
    // failures. The oversized body has 5000 bytes against the limit of 4000 set below.
    const Case cases[] = {
        {"cut", head1000 + "0123456789", false, 0, "cut short"},
        {"missing", answer(404, "not here"), false, 404, "HTTP status 404"},
        {"oversized", answer(200, patterned(5000)), false, 0, "larger than 4000 bytes"},
        {"stalled", head1000 + "0123456789", true, 0, "timed out"},
    };
    server.reply("/good", answer(200, "good"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path here = dir / c.name;
        // The failing unit has an older file at its destination, which has to survive: new bytes
        // may replace it only once they are complete.
        writeFile(here / "old.bin", "an older complete file");
        if (c.hold) {
            server.stall("/" + c.name, c.raw);
        } else {
            server.reply("/" + c.name, c.raw);
        }
        notes.clear();
        // The assignment destroys the downloader of the case before, so none of its late notices
        // can get among the notes just cleared.
        downloader = make();
        downloader->setMaxFileSize(4000);
        // Ends the stalled transfer, whose connection stays open and would otherwise deliver
        // neither data nor an end.
        downloader->setTotalTimeout(0.5);
        const std::string url = server.url("/" + c.name);
        testing::internal::CaptureStderr();
        // One good unit beside two that fail: one over an existing file and one in a folder that
        // does not exist yet.
        downloader->startBatch({{server.url("/good"), (here / "good.bin").string(), "good"},
                                {url, (here / "old.bin").string(), "old"},
                                {url, (here / "sub/fresh.bin").string(), "fresh"}},
                               "batch-" + c.name);
        // Waits for the three units only, since a batch with a failed unit gets no notice of its
        // own.
        const bool allIn =
            pumpUntil(queue, [&] { return only("error").size() + only("success").size() >= 3; });
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(allIn);

        const auto errors = only("error");
        ASSERT_EQ(errors.size(), 2u);
        std::set<std::string> failed;
        for (const Note& e : errors) {
            failed.insert(e.c);
            EXPECT_EQ(e.a, url);
            // Both failing units share one URL, and each gets its own error with the same cause.
            EXPECT_EQ(e.code, c.code);
            EXPECT_NE(e.message.find(c.message), std::string::npos) << e.message;
        }
        EXPECT_EQ(failed, (std::set<std::string>{"old", "fresh"}));
        const auto successes = only("success");
        ASSERT_EQ(successes.size(), 1u);  // the good unit, never the batch
        EXPECT_EQ(successes[0].c, "good");
        EXPECT_NE(log.find("HTTP:"), std::string::npos);

        EXPECT_EQ(readFile(here / "old.bin"), "an older complete file");
        EXPECT_EQ(readFile(here / "good.bin"), "good");
        std::set<std::string> expected = {c.name + "/old.bin", c.name + "/good.bin"};
        for (const auto& other : filesLeft()) {
            // The folders of the earlier cases are still there, so only paths that begin with this
            // case's name are looked at.
            if (other.rfind(c.name + "/", 0) != 0) continue;
            // Catches a temporary as well as a partial fresh.bin. That the two expected files
            // exist is shown by the reads above.
            EXPECT_TRUE(expected.count(other)) << "left behind: " << other;
        }
    }
}

TEST_F(DownloaderTest, AFileThatCannotBeWrittenNamesTheCause) {
    server.reply("/pic", answer(200, "picture bytes"));
    // A regular file stands where the destination needs a folder, so creating that folder must
    // fail.
    writeFile(dir / "blocker", "a file where a folder should be");
    struct Case {
        fs::path destination;
        std::string says;
    };
    std::vector<Case> cases = {
        {dir / "blocker/pic.png", "cannot create " + (dir / "blocker").string() + ": "},
    };
    if (geteuid() != 0) {  // root writes into a read-only folder all the same
        fs::create_directories(dir / "locked");
        // Without write permission no file can be created inside. The execute bit stays, so paths
        // in the folder can still be looked up by the fs::exists below.
        fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
        cases.push_back({dir / "locked/pic.png", "Permission denied"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.destination.string());
        notes.clear();
        testing::internal::CaptureStderr();
        downloader->startBatch({{server.url("/pic"), c.destination.string(), "pic"}}, "b");
        const bool done = pumpUntil(queue, [&] { return !only("error").empty(); });
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(done);
        const Note error = only("error").front();
        EXPECT_NE(error.message.find(c.says), std::string::npos) << error.message;
        EXPECT_EQ(error.message.find("refused"), std::string::npos) << error.message;
        // The cause has to reach the log as well as the callback.
        EXPECT_NE(log.find(c.says), std::string::npos) << log;
        // A path that leads through a regular file simply counts as not existing, so this is false
        // for the blocker and does not throw.
        EXPECT_FALSE(fs::exists(c.destination));
    }
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
    // Gives the owner full access again, so that TearDown can remove the folder.
    if (fs::exists(dir / "locked")) fs::permissions(dir / "locked", fs::perms::owner_all);
}

TEST_F(DownloaderTest, NothingIsReportedOnceTheDownloaderIsGone) {
    server.reply("/done", answer(200, "done"));
    // Sends 10 of 1000 bytes and then keeps the connection open, which leaves this transfer under
    // way for as long as the test needs.
    server.stall("/half", "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n0123456789");
    downloader->startBatch({{server.url("/done"), (dir / "done.bin").string(), "done"},
                            {server.url("/half"), (dir / "half.bin").string(), "half"}},
                           "batch");
    // One file finished (its notice queued, not run), the other half written to its temporary.
    auto partial = [&] {
        for (const auto& f : filesLeft()) {
            // Only the start of the temporary's name is fixed here; whatever follows ".part" is
            // left open.
            if (f.rfind("half.bin.part", 0) == 0) return true;
        }
        return false;
    };
    // Waits without running the queue. Pumping it would deliver the first file's notice, and the
    // test needs that one still queued when the downloader goes.
    ASSERT_TRUE(waitUntil([&] { return fs::exists(dir / "done.bin") && partial(); }));

    downloader.reset();
    // The notice queued earlier may still run as a task, but it must find its downloader gone and
    // do nothing.
    queue.runPending();
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(queue.pending(), 0u);
    // Destroying the downloader removed the temporary of the open transfer and left the finished
    // file alone.
    EXPECT_EQ(filesLeft(), (std::set<std::string>{"done.bin"}));
    EXPECT_EQ(readFile(dir / "done.bin"), "done");
}

TEST_F(DownloaderTest, ANotificationMayDestroyTheDownloader) {
    server.reply("/a", answer(200, "a"));
    server.reply("/b", answer(200, "b"));
    int calls = 0;
    downloader->onSuccess = [&](const std::string&, const std::string&, const std::string&) {
        // Counted before the reset, because the running function belongs to the downloader and may
        // be destroyed along with it.
        ++calls;
        downloader.reset();
    };
    downloader->startBatch({{server.url("/a"), (dir / "a.bin").string(), "a"},
                            {server.url("/b"), (dir / "b.bin").string(), "b"}},
                           "batch");
    ASSERT_TRUE(pumpUntil(queue, [&] { return calls > 0; }));
    queue.runPending();
    // The other file's notice and the batch's must be dropped, even if they were already queued
    // when the first one ran.
    EXPECT_EQ(calls, 1);
}

TEST_F(DownloaderTest, AnEmptyBatchJustSucceeds) {
    downloader->startBatch({}, "nothing");
    // With nothing to fetch the success could be known at once, yet it still goes through the
    // queue, so callers never get a callback from inside startBatch.
    EXPECT_TRUE(notes.empty());
    queue.runPending();
    // Stops the test before notes[0] is read from an empty list.
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].kind, "success");
    EXPECT_EQ(notes[0].a, "");
    EXPECT_EQ(notes[0].b, "");
    EXPECT_EQ(notes[0].c, "nothing");
}

}  // namespace
