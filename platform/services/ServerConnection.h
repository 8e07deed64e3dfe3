#pragma once
// The game's link to a vantorel-server: its address, and the session that the
// backend client's login opened, shared with the cloud service. Each caller
// thread makes its own channel with the connection's timeouts. Thread-safe.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>

#include "contract/BackendTypes.h"
#include "contract/Outcome.h"

namespace engine {

// One caller thread's way of sending requests to the server: a kept-alive HTTP
// client on the desktop, the browser's fetch in the browser build (a worker
// thread may wait for it there).
class HttpChannel {
public:
    struct Reply {
        bool Answered = false;  // false: Problem says why
        int Status = 0;
        std::string Body;
        std::string Problem;
    };
    virtual ~HttpChannel() = default;
    // authorization: the whole header value, or empty for none.
    virtual Reply Exchange(const std::string& method, const std::string& path, const std::string& authorization,
                           const std::string& jsonBody) = 0;
    // From another thread: ends the exchange in progress now (it answers unanswered).
    virtual void Stop() {}
};

// The build's channel to `url` (scheme://host[:port], or empty for the page's own origin in the browser).
std::unique_ptr<HttpChannel> MakeHttpChannel(const std::string& url, std::chrono::seconds connectTimeout,
                                             std::chrono::seconds readTimeout);

class ServerConnection {
public:
    // url: "http://host:port" or "https://host:port"; nullptr (and the reason)
    // when it is not one.
    static std::shared_ptr<ServerConnection> Create(const std::string& url, std::string& error);

    struct Answer {
        int Status = 0;       // 0: no answer
        nlohmann::json Body;  // the parsed body (null when not JSON)
        std::string Problem;  // why there was no answer, or the server's error message
        server::ErrorCode Code = server::ErrorCode::Internal;
        bool Ok() const { return Status >= 200 && Status < 300; }
    };

    // The code of a refusal with HTTP `status` whose body named `named` (Internal when it named none).
    static server::ErrorCode CodeOfStatus(int status, server::ErrorCode named);

    std::unique_ptr<HttpChannel> MakeClient() const;
    // One request; with the session ticket when `withTicket`. On 401 with a
    // remembered login, logs in again once and repeats the request (a server
    // restart ends every session).
    Answer Send(HttpChannel& client, const std::string& method, const std::string& path,
                const std::optional<nlohmann::json>& body, bool withTicket = true);

    // The login that the session comes from, kept to log in again.
    void SetSession(const server::LoginRequest& login, const std::string& ticket);
    bool HasSession() const;
    const std::string& Url() const { return mUrl; }

    std::chrono::seconds ConnectTimeout{3};
    std::chrono::seconds ReadTimeout{10};
    // A request's whole time, however slowly a server trickles its answer.
    std::chrono::milliseconds TotalTimeout{20000};

    // Quitting: every request in flight, and every later one, ends within
    // `grace` (time for a healthy server's answer to the last save); after it
    // nothing more is sent. Any thread.
    void CancelAll(std::chrono::milliseconds grace = std::chrono::milliseconds(500));
    bool Cancelled() const { return mCancelled.load(); }

    ~ServerConnection();

private:
    ServerConnection(std::string url) : mUrl(std::move(url)) {}
    // The watchdog's list of requests in flight, each with its deadline.
    void Track(HttpChannel* channel, std::chrono::steady_clock::time_point deadline);
    void Watch();
    Answer Once(HttpChannel& client, const std::string& method, const std::string& path,
                const std::optional<nlohmann::json>& body, const std::string& ticket);

    std::string mUrl;
    std::atomic<bool> mCancelled{false};
    std::mutex mFlightMutex;
    std::condition_variable mFlightWake;
    std::chrono::steady_clock::time_point mQuitBy = std::chrono::steady_clock::time_point::max();  // mFlightMutex
    std::map<HttpChannel*, std::chrono::steady_clock::time_point> mInFlight;
    std::map<HttpChannel*, bool> mTimedOut;
    std::thread mWatchdog;
    bool mStopWatch = false;
    mutable std::mutex mMutex;
    std::string mTicket;
    std::optional<server::LoginRequest> mLogin;
};

}  // namespace engine
