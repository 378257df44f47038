// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Batch downloads: files fetched over HttpClient, each written to a temporary file beside its
// destination and moved over it only once complete. Depends on http.h. It does not resume,
// retry, check hashes or limit disk use; a failed unit never leaves a half file behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "http.h"
#include "task_queue.h"

namespace eng {

struct DownloadUnit {
    std::string sourceUrl;
    std::string destinationPath;  // its folder is created when missing
    std::string customId;         // handed back in the notifications
};

class Downloader {
public:
    // Notifications are posted to mainThread, which must outlive the downloader.
    explicit Downloader(TaskQueue& mainThread);
    // Aborts the downloads in flight (their temporary files are removed); nothing is notified
    // after this.
    ~Downloader();
    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;

    // Connect timeout for later units, seconds (4 at first).
    void setConnectTimeout(double seconds);
    // Limit on one whole file transfer for later units, seconds (300 at first).
    void setTotalTimeout(double seconds);
    // Largest file accepted for later units, bytes (256 MiB at first); a longer one fails.
    void setMaxFileSize(size_t bytes);
    // Whether the client logs the failures of later units (yes at first); without, onError is
    // the only word of one.
    void setLogFailures(bool log) { logFailures_ = log; }
    // Starts every unit (side by side, as the client's limit allows). Each success gives
    // onSuccess(source, destination, customId); once all have succeeded, onSuccess("", "", batchId)
    // follows. A failed unit gives onError and the batch then never reports success. An empty batch
    // just succeeds.
    void startBatch(std::vector<DownloadUnit> units, std::string batchId);

    // The notifications, all on the main thread (from runPending). code is the HTTP status of
    // a non-2xx answer, else 0 (no answer, timeout, cut short, too large, disk error).
    std::function<void(const DownloadUnit&, int code, const std::string& message)> onError;
    // Bytes written so far and the announced size (0 when unknown); throttled, and the last
    // report before a unit's success has received == total.
    std::function<void(const DownloadUnit&, int64_t received, int64_t total)> onProgress;
    std::function<void(const std::string& sourceUrl, const std::string& destinationPath,
                       const std::string& customId)>
        onSuccess;

private:
    struct Batch;

    void finished(Batch& batch, const DownloadUnit& unit, const HttpResponse& response);
    void progressed(const DownloadUnit& unit, int64_t received, int64_t total);
    std::string temporaryName(const std::string& destination);

    TaskQueue& queue_;
    std::shared_ptr<int> alive_;  // notifications hold a weak copy and stay silent once it is gone
    size_t maxFileSize_ = size_t{256} << 20;
    bool logFailures_ = true;
    std::mt19937_64 random_;
    HttpClient client_;  // last member, so its worker is joined before the rest goes
};

}  // namespace eng
