#pragma once
// The HTTP/1.1 transport of vantorel-server (Boost.Beast on Boost.Asio). A fixed
// pool of I/O threads accepts, reads and writes every connection without ever
// waiting on the database; a whole request that can be answered from memory is
// answered there (Quick), any other is handed to a pool of worker threads, and
// its answer goes back to the connection's strand. Requests sent
// back to back on one connection are answered one at a time, in order.
//
// Every wait has a deadline: a request head must arrive whole within
// HeadSeconds, a body within a time that grows with its declared size, an idle
// keep-alive connection is closed after KeepAliveSeconds, and a TLS handshake
// shares the head's deadline. What passes a limit (head size, URL length, body
// size however it is framed, conflicting framing) is refused at once and the
// connection closed; nothing beyond the limit is kept.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "contract/BackendTypes.h"
#include "contract/Outcome.h"

namespace server::http {

struct HttpRequest {
    std::string Method;
    std::string Target;  // as sent
    std::string Path;    // URL-decoded, without the query
    std::string Query;   // raw, without the '?'
    std::vector<std::pair<std::string, std::string>> Headers;  // names in lower case
    std::string Body;
    std::string Peer;  // the peer's IP address
    bool Tls = false;
    std::chrono::steady_clock::time_point Received;  // when the whole request had arrived

    // The first value of a header (lower-case name), or nullptr.
    const std::string* Header(std::string_view name) const;
    std::vector<const std::string*> HeaderAll(std::string_view name) const;
};

struct HttpResponse {
    int Status = 200;
    std::string ContentType = "application/json";
    std::string Body;
    std::vector<std::pair<std::string, std::string>> Headers;
    bool Close = false;  // close the connection after this answer
};

struct EngineSettings {
    std::string Host = "127.0.0.1";
    int Port = 0;
    std::string TlsCertFile, TlsKeyFile;  // both or neither
    int IoThreads = 2;
    int Workers = 16;
    std::size_t MaxBodyBytes = 256 * 1024;
    std::size_t MaxHeadBytes = 16 * 1024;  // request line and headers together (431)
    std::size_t MaxTargetBytes = 4096;     // the URL (414)
    int HeadSeconds = 10;
    int KeepAliveSeconds = 5;
    // A body or an answer may take HeadSeconds plus its size at this rate.
    std::size_t SlowestBytesPerSecond = 16 * 1024;
    int MaxConnections = 20000;
    int MaxConnectionsPerAddress = 256;
    // Peers exempt from the per-address connection limit (trusted proxies).
    std::vector<std::string> UnlimitedPeers;
};

// What the engine reports, for logs and figures. Every member may be empty; they
// are called on I/O threads and must not block.
struct EngineHooks {
    // A connection opened (+1) or closed (-1).
    std::function<void(int delta)> Connections;
    // A connection refused at accept by a connection limit (the peer's address).
    std::function<void(const std::string& peer)> Refused;
};

class HttpEngine {
public:
    // Runs on a worker thread; may block on storage.
    using Handler = std::function<HttpResponse(HttpRequest&)>;
    // The answer for a request the engine refuses itself (400, 408, 413, 414,
    // 431); `request` has what had been read of the head (maybe nothing). Runs on
    // an I/O thread: it must not block.
    using Refusal = std::function<HttpResponse(int status, const HttpRequest& request)>;
    // Tried first for each whole request, on its I/O thread: the answer when it
    // can be given from memory without waiting, else nullopt and the request
    // goes to a worker and Handler. Must not block.
    using Quick = std::function<std::optional<HttpResponse>(HttpRequest&)>;

    HttpEngine(EngineSettings settings, Handler handler, Refusal refusal, EngineHooks hooks = {}, Quick quick = {});
    ~HttpEngine();
    HttpEngine(const HttpEngine&) = delete;
    HttpEngine& operator=(const HttpEngine&) = delete;

    // Loads the certificate and binds; answers the port.
    Outcome<int> Bind();
    // New connections use this certificate and key from now on; open ones keep
    // theirs. Fails (and keeps the old pair) when they cannot be used.
    Outcome<Empty> ReloadTls(const std::string& certFile, const std::string& keyFile);
    // Serves on the I/O threads (the caller's is one of them) until Stop() and
    // until the requests in flight are answered.
    void Run();
    // Stops accepting, closes idle connections and lets the requests in flight
    // finish; safe from any thread, also before Run().
    void Stop();
    int OpenConnections() const;
    // Whole requests waiting for a worker thread.
    std::size_t QueuedRequests() const;

    struct Impl;  // the engine's state, shared with its connections (HttpEngine.cpp)

private:
    std::unique_ptr<Impl> mImpl;
};

// Percent-decoding of a URL's part; `plusIsSpace` for a query.
std::string DecodeUrl(std::string_view text, bool plusIsSpace);
// The pairs of a query ("a=1&b=x+y"), decoded, in their order.
std::vector<std::pair<std::string, std::string>> ParseQuery(std::string_view query);

}  // namespace server::http
