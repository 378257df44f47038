// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The main thread's task queue: other threads post completions, the frame loop runs them.
// Depends on the standard library only. It never runs a task on the posting thread.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace eng {

class TaskQueue {
public:
    // Queues a task to run on the main thread at the start of the next frame. Thread-safe.
    void post(std::function<void()> task);
    // Runs the tasks queued so far, in order (main thread). Tasks they post wait for next time.
    void runPending();
    size_t pending() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> tasks_;
};

}  // namespace eng
