#pragma once
// One background thread that runs queued jobs in order: the worker of a service
// client whose calls must not block the main thread. The destructor runs the
// jobs still queued, then joins.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/MainThread.h"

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

// The requests of real services that have been made and whose answer has not yet
// reached the game on the main thread, by name: what a script's `settle` waits
// for. Thread-safe.
class InFlight {
public:
    // Starts a request; its answer's delivery ends it with the returned token.
    static std::uint64_t Begin(std::string name);
    static void End(std::uint64_t token);
    // The names of the requests still waiting, oldest first.
    static std::vector<std::string> Names();
    static void ResetForTests();
};

// The one asynchronous step of the game's service clients: where a call runs
// and how its answer reaches the main thread. By default a worker of its own
// runs the calls in order and their answers are posted, each request shown in
// flight (InFlight) until its answer runs; a source that answers at once in
// memory runs on the caller's thread instead, its answers brought by a delivery
// of its own (the next frame, or a script's delay).
class ServiceCalls {
public:
    // Brings an answer (of the call named `name`) to the main thread on a later frame.
    using Delivery = std::function<void(const char* name, std::function<void()> answer)>;

    ServiceCalls() : mWorker(std::make_unique<ServiceWorker>()) {}
    explicit ServiceCalls(Delivery deliver) : mDeliver(std::move(deliver)) {}

    // Runs `call(answer)`, where `answer(reply)` brings the reply of the call
    // named `name` (shown in flight as `shown`) to the main thread.
    template <class Call>
    void Run(const char* name, const std::string& shown, Call call) {
        if (!mWorker) return call([this, name](std::function<void()> reply) { mDeliver(name, std::move(reply)); });
        const std::uint64_t request = InFlight::Begin(shown);
        mWorker->Post([request, call = std::move(call)]() mutable {
            call([request](std::function<void()> reply) {
                MainThread::Post([request, reply = std::move(reply)] {
                    InFlight::End(request);
                    reply();
                });
            });
        });
    }
    // Brings the reply of a call answered at once, on the caller's thread.
    void Answer(const char* name, std::function<void()> reply) {
        if (mWorker)
            MainThread::Post(std::move(reply));
        else
            mDeliver(name, std::move(reply));
    }
    // Runs the calls still queued, then stops the worker.
    void Stop() { mWorker.reset(); }

private:
    Delivery mDeliver;
    std::unique_ptr<ServiceWorker> mWorker;
};

}  // namespace engine
