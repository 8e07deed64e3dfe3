/*
 * Hands work from any thread to the thread that calls Drain, through one queue guarded by a mutex.
 * Post appends and Drain takes the whole queue at once and runs it in order.
 */
#include "platform/MainThread.h"

#include <deque>
#include <exception>
#include <mutex>
#include <string>

#include "platform/Log.h"

namespace engine {
namespace {
std::mutex gMutex;
std::deque<std::function<void()>> gQueue;
}  // namespace

void MainThread::Post(std::function<void()> work) {
    std::lock_guard lock(gMutex);
    gQueue.push_back(std::move(work));
}

int MainThread::Drain() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(gMutex);
        // The lock covers only the swap. The mutex is not recursive, so running work under it
        // would deadlock as soon as an item called Post.
        batch.swap(gQueue);
    }
    // One failing answer handler must not cost the others queued behind it, nor the frame.
    for (auto& work : batch) {
        try {
            work();
        } catch (const std::exception& e) {
            Log::Error(std::string("Exception in a service answer: ") + e.what());
        } catch (...) {
            Log::Error("Exception in a service answer");
        }
    }
    // Items that threw are counted too.
    return static_cast<int>(batch.size());
}

int MainThread::Pending() {
    std::lock_guard lock(gMutex);
    return static_cast<int>(gQueue.size());
}

void MainThread::Reset() {
    std::lock_guard lock(gMutex);
    gQueue.clear();
}

}  // namespace engine
