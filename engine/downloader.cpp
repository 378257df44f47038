// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "downloader.h"

#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

namespace eng {

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
// At most about 20 reports a second for each file, however small the pieces arrive.
constexpr auto kProgressEvery = std::chrono::milliseconds(50);

// Writes one file on the client's worker thread: to its temporary name first, then moved over
// the destination once the whole body is in; on any failure the temporary file goes.
class FileSink : public HttpSink {
public:
    using Report = std::function<void(int64_t received, int64_t total)>;

    FileSink(std::string destination, std::string temporary, Report report)
        : destination_(std::move(destination)),
          temporary_(std::move(temporary)),
          report_(std::move(report)) {}

    // Closes the file only where finish() did not: finish() nulls the handle after its own fclose,
    // so it is never closed twice.
    ~FileSink() override {
        if (file_) std::fclose(file_);
    }

    bool write(std::string_view piece) override {
        // The file is opened at the first piece, so a transfer that fails before any body arrives
        // creates neither file nor folder.
        if (!file_ && !open()) return false;
        if (std::fwrite(piece.data(), 1, piece.size(), file_) != piece.size()) {
            fail("cannot write " + temporary_);
            return false;
        }
        return true;
    }

    void progress(int64_t received, int64_t total) override {
        const auto now = Clock::now();
        // The report where received equals total passes whatever the time since the last, so the
        // throttle cannot swallow the end.
        if (received != total && now - lastReport_ < kProgressEvery) return;
        lastReport_ = now;
        reported_ = received;
        report_(received, total);
    }

    void finish(HttpResponse& response) override {
        if (response.ok && !file_ && error_.empty()) open();  // an empty file still gets made
        if (file_) {
            // The data must reach the disk before the rename below, or a power cut could leave the
            // destination name on an incomplete file. The close is a separate step so that it runs
            // even when the flush failed.
            const bool flushed = std::fflush(file_) == 0 && fsync(fileno(file_)) == 0;
            const bool closed = std::fclose(file_) == 0;
            file_ = nullptr;
            if (!flushed || !closed) fail("cannot write " + temporary_);
        }
        // A failure of the file itself is the cause: the transfer was stopped because of it.
        if (!error_.empty()) {
            response.ok = false;
            response.error = error_;
        }
        if (response.ok) {
            std::error_code ec;
            // The temporary name is the destination plus a suffix, so both lie in one folder and
            // the rename replaces an older file in one step.
            fs::rename(temporary_, destination_, ec);
            if (ec) {
                response.ok = false;
                response.error =
                    "cannot move " + temporary_ + " to " + destination_ + ": " + ec.message();
            }
        }
        if (!response.ok) {
            // Only a file this sink created is removed; when open() failed because the name was
            // taken, that file belongs to something else.
            if (opened_) {
                std::error_code ec;
                fs::remove(temporary_, ec);
            }
            return;
        }
        std::error_code ec;
        const auto size = static_cast<int64_t>(fs::file_size(destination_, ec));
        // Makes up for a throttled last report: if 900 was the last count told and the file holds
        // 1000 bytes, this sends (1000, 1000). An empty file differs from the initial -1 and so
        // reports (0, 0).
        if (!ec && size != reported_) report_(size, size);
    }

private:
    bool open() {
        const fs::path parent = fs::path(destination_).parent_path();
        std::error_code ec;
        if (!parent.empty()) fs::create_directories(parent, ec);
        if (ec) return fail("cannot create " + parent.string() + ": " + ec.message());
        // The "x" makes fopen fail if the name exists, so two downloads never write into the same
        // temporary file.
        file_ = std::fopen(temporary_.c_str(), "wbx");
        if (!file_) return fail("cannot create " + temporary_ + ": " + std::strerror(errno));
        opened_ = true;
        return true;
    }

    bool fail(std::string why) {
        // The first failure is kept, as later ones tend to follow from it.
        if (error_.empty()) error_ = std::move(why);
        return false;
    }

    std::string destination_;
    std::string temporary_;
    Report report_;
    std::FILE* file_ = nullptr;
    bool opened_ = false;
    std::string error_;
    int64_t reported_ = -1;
    Clock::time_point lastReport_{};
};

}  // namespace

// Shared by the completion callbacks of one startBatch call, which count it down.
struct Downloader::Batch {
    std::string id;
    size_t left = 0;
    bool failed = false;
};

Downloader::Downloader(TaskQueue& mainThread)
    : queue_(mainThread),
      alive_(std::make_shared<int>(0)),
      random_(std::random_device{}()),
      client_(mainThread) {
    client_.setTotalTimeout(300);
}

Downloader::~Downloader() {
    // Expires the token before any member is destroyed, so progress tasks still queued return
    // without touching this object.
    alive_.reset();
}

void Downloader::setConnectTimeout(double seconds) {
    client_.setConnectTimeout(seconds);
}

void Downloader::setTotalTimeout(double seconds) {
    client_.setTotalTimeout(seconds);
}

void Downloader::setMaxFileSize(size_t bytes) {
    // Copied into each request by startBatch, so a change affects later batches only.
    maxFileSize_ = bytes;
}

void Downloader::startBatch(std::vector<DownloadUnit> units, std::string batchId) {
    auto batch = std::make_shared<Batch>();
    batch->id = std::move(batchId);
    batch->left = units.size();
    if (units.empty()) {
        queue_.post([this, alive = std::weak_ptr<int>(alive_), batch] {
            if (alive.expired()) return;
            // Handlers are called through a copy, so one that replaces itself or destroys the
            // downloader does not free the function being run.
            auto notify = onSuccess;
            if (notify) notify("", "", batch->id);
        });
        return;
    }
    for (auto& unit : units) {
        assert(!unit.destinationPath.empty());
        // Progress comes from the worker thread; it reaches this object only on the main one.
        auto report = [this, &queue = queue_, alive = std::weak_ptr<int>(alive_), unit](
                          int64_t received, int64_t total) {
            queue.post([this, alive, unit, received, total] {
                if (!alive.expired()) progressed(unit, received, total);
            });
        };
        auto sink = std::make_unique<FileSink>(unit.destinationPath,
                                               temporaryName(unit.destinationPath), report);
        HttpRequest req{.url = unit.sourceUrl,
                        .tag = unit.customId,
                        .maxBody = maxFileSize_,
                        .logFailure = logFailures_};
        // The client stays silent once it is gone, and it goes with this object.
        client_.stream(std::move(req), std::move(sink),
                       [this, batch, unit](const HttpResponse& r) { finished(*batch, unit, r); });
    }
}

void Downloader::finished(Batch& batch, const DownloadUnit& unit, const HttpResponse& response) {
    // Taken before any handler runs, since afterwards alive_ itself may be gone.
    const std::weak_ptr<int> alive = alive_;
    --batch.left;
    if (response.ok) {
        auto notify = onSuccess;
        if (notify) notify(unit.sourceUrl, unit.destinationPath, unit.customId);
    } else {
        batch.failed = true;
        const long status = response.status;
        // Only an HTTP status outside 200 to 299 is passed on: 404 gives 404, while a disk failure
        // after a 200 gives 0.
        const int code =
            status > 0 && (status < 200 || status >= 300) ? static_cast<int>(status) : 0;
        auto notify = onError;
        if (notify) notify(unit, code, response.error);
    }
    if (alive.expired()) return;  // a notification destroyed this downloader
    if (batch.left == 0 && !batch.failed) {
        auto notify = onSuccess;
        if (notify) notify("", "", batch.id);
    }
}

void Downloader::progressed(const DownloadUnit& unit, int64_t received, int64_t total) {
    auto notify = onProgress;
    if (notify) notify(unit, received, total);
}

std::string Downloader::temporaryName(const std::string& destination) {
    char suffix[24];
    // The low 32 bits as eight hex digits: 255 gives ".part-000000ff", 14 characters and a
    // terminator, within the 24 bytes.
    std::snprintf(suffix, sizeof suffix, ".part-%08llx",
                  static_cast<unsigned long long>(random_() & 0xffffffffULL));
    return destination + suffix;
}

}  // namespace eng
