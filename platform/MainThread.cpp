#include "platform/MainThread.h"

#include <deque>
#include <mutex>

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
        batch.swap(gQueue);
    }
    for (auto& work : batch) work();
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
