#pragma once
// One background thread that runs queued jobs in order: the worker of a service
// client whose calls must not block the main thread. The destructor runs the
// jobs still queued, then joins.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace engine {

class ServiceWorker {
public:
    ServiceWorker() : mThread([this] { Run(); }) {}
    ~ServiceWorker() {
        {
            std::lock_guard lock(mMutex);
            mStopping = true;
        }
        mWake.notify_all();
        mThread.join();
    }
    ServiceWorker(const ServiceWorker&) = delete;
    ServiceWorker& operator=(const ServiceWorker&) = delete;

    void Post(std::function<void()> job) {
        {
            std::lock_guard lock(mMutex);
            mJobs.push_back(std::move(job));
        }
        mWake.notify_one();
    }

private:
    void Run() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mMutex);
                mWake.wait(lock, [this] { return mStopping || !mJobs.empty(); });
                if (mJobs.empty()) return;  // stopping, and every queued job has run
                job = std::move(mJobs.front());
                mJobs.pop_front();
            }
            job();
        }
    }

    std::mutex mMutex;
    std::condition_variable mWake;
    std::deque<std::function<void()>> mJobs;
    bool mStopping = false;
    std::thread mThread;  // last: starts once the rest is ready
};

}  // namespace engine
