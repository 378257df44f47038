// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "task_queue.h"

namespace eng {

void TaskQueue::post(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
}

void TaskQueue::runPending() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        // The swap lets tasks run with the lock released, so one that calls post() does not
        // deadlock on mutex_.
        batch.swap(tasks_);
    }
    for (auto& t : batch) t();
}

size_t TaskQueue::pending() const {
    std::lock_guard lock(mutex_);
    // Tasks runPending() has already taken are not counted, even before they run.
    return tasks_.size();
}

}  // namespace eng
