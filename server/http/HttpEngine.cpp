/*
 * Serves HTTP/1.1 over plain TCP or TLS. Bind opens the listening socket, Run creates the worker
 * pool and turns the I/O loop, and Stop lets that loop run dry. An accepted socket passes Admit
 * and becomes a Session, which loops from WaitForRequest through ReadHead, ReadBody, Dispatch and
 * Write until it closes. The session keeps itself alive through the handlers of its pending
 * operations, and its destructor gives the connection's place back through Release. Sessions share
 * one Impl, whose connection tables are guarded by Mutex.
 */
#include "server/http/HttpEngine.h"

#include <openssl/ssl.h>

#include <algorithm>
#include <array>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

namespace server::http {

namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
using tcp = net::ip::tcp;
using boost::system::error_code;

// The comparison is exact, so `name` must be in lower case, as Head() stores the names. The
// pointer leads into Headers and is good only while that vector is unchanged.
const std::string* HttpRequest::Header(std::string_view name) const {
    for (const auto& [k, v] : Headers)
        if (k == name) return &v;
    return nullptr;
}

// Keeps the order of arrival and answers an empty vector when the header is absent. The pointers
// have the same lifetime as the one from Header().
std::vector<const std::string*> HttpRequest::HeaderAll(std::string_view name) const {
    std::vector<const std::string*> values;
    for (const auto& [k, v] : Headers)
        if (k == name) values.push_back(&v);
    return values;
}

// Works in one pass, so decoded text is not decoded again: "%2541" becomes "%41". A '%' without
// two hex digits after it is kept as it stands.
std::string DecodeUrl(std::string_view text, bool plusIsSpace) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Both digits must lie inside the text: "%4" at the end fails this test and is copied
        // literally.
        if (c == '%' && i + 2 < text.size()) {
            const int hi = hex(text[i + 1]), lo = hex(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                // For "%2F", hi is 2 and lo is 15, so 2 * 16 + 15 = 47, which is '/'. An encoded
                // plus, "%2B", leaves through this branch and so stays a plus even when
                // plusIsSpace is set.
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += plusIsSpace && c == '+' ? ' ' : c;
    }
    return out;
}

// Splits before decoding, so an encoded '&' or '=' stays inside its name or value. "a=1&&b&c=x=y"
// gives (a, 1), (b, empty) and (c, x=y): empty pieces are skipped, a missing '=' means an empty
// value, and only the first '=' divides.
std::vector<std::pair<std::string, std::string>> ParseQuery(std::string_view query) {
    std::vector<std::pair<std::string, std::string>> params;
    while (!query.empty()) {
        const auto amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (pair.empty()) continue;
        const auto eq = pair.find('=');
        params.emplace_back(DecodeUrl(pair.substr(0, eq), true),
                            eq == std::string_view::npos ? std::string() : DecodeUrl(pair.substr(eq + 1), true));
    }
    return params;
}


namespace {

// Runs the handlers, which may wait on the database, away from the I/O threads.
// The queue holds at most one request per open connection (a connection sends
// its next request only after its answer), so it is bounded by the connections.
class WorkerPool {
public:
    explicit WorkerPool(int count) {
        for (int i = 0; i < count; ++i) mThreads.emplace_back([this] { Loop(); });
    }
    ~WorkerPool() {
        {
            std::lock_guard lock(mMutex);
            // Set under the mutex so that a worker between testing its condition and falling
            // asleep cannot miss the wake-up.
            mStopping = true;
        }
        mReady.notify_all();
        for (auto& t : mThreads) t.join();
    }
    std::size_t Queued() {
        std::lock_guard lock(mMutex);
        return mTasks.size();
    }
    void Post(std::function<void()> task) {
        {
            std::lock_guard lock(mMutex);
            mTasks.push_back(std::move(task));
        }
        mReady.notify_one();
    }

private:
    // Takes tasks in the order they were posted. The lock is released before a task runs, so the
    // workers run in parallel and Post is not held up by a slow handler.
    void Loop() {
        for (;;) {
            std::unique_lock lock(mMutex);
            mReady.wait(lock, [this] { return mStopping || !mTasks.empty(); });
            // Reached with an empty queue only when stopping, so tasks already queued are still
            // run before the destructor's join returns.
            if (mTasks.empty()) return;
            auto task = std::move(mTasks.front());
            mTasks.pop_front();
            lock.unlock();
            task();
        }
    }
    std::mutex mMutex;
    std::condition_variable mReady;
    std::deque<std::function<void()>> mTasks;
    bool mStopping = false;
    std::vector<std::thread> mThreads;
};

// An IPv4 client that arrives on an IPv6 socket is written as plain IPv4. It therefore shares one
// count in PerAddress with its IPv4 connections and matches an IPv4 entry in UnlimitedPeers.
std::string PeerText(const tcp::endpoint& endpoint) {
    auto address = endpoint.address();
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        address = net::ip::make_address_v4(net::ip::v4_mapped, address.to_v6());
    return address.to_string();
}

// True for malformed HTTP, which deserves a 400. The two excluded codes belong to the same
// category but mean that the peer stopped sending, so the callers close without an answer.
bool IsParseError(const error_code& ec) {
    return ec.category() == bhttp::make_error_code(bhttp::error::bad_method).category() &&
           ec != bhttp::error::end_of_stream && ec != bhttp::error::partial_message;
}

// TLS 1.2 with forward secrecy and authenticated encryption only, and TLS 1.3.
constexpr const char* kTls12Ciphers =
    "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:ECDHE-ECDSA-AES256-GCM-SHA384:"
    "ECDHE-RSA-AES256-GCM-SHA384:ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305";

}  // namespace

// Lets one table in Impl hold plain and TLS sessions alike, since they are different instances of
// a template.
class SessionBase {
public:
    virtual ~SessionBase() = default;
    // Ends the connection unless a request of it is being served.
    virtual void StopIdle() = 0;
};

struct HttpEngine::Impl {
    Impl(EngineSettings s, Handler h, Refusal r, EngineHooks k, Quick q)
        : Settings(std::move(s)),
          Serve(std::move(h)),
          Refuse(std::move(r)),
          Hooks(std::move(k)),
          ServeQuick(std::move(q)),
          Io(std::max(1, Settings.IoThreads)),
          Acceptor(Io),
          AcceptPause(Io) {}

    void Accept();
    void OnAccept(const error_code& ec, tcp::socket socket);
    bool Admit(const std::string& peer);
    void Register(SessionBase* session, std::weak_ptr<SessionBase> weak);
    void Release(SessionBase* session, const std::string& peer);

    EngineSettings Settings;
    Handler Serve;
    Refusal Refuse;
    EngineHooks Hooks;
    Quick ServeQuick;
    // Sized from Settings, which must therefore stay declared before it. Acceptor and AcceptPause
    // are built on it and must stay declared after it.
    net::io_context Io;
    tcp::acceptor Acceptor;
    net::steady_timer AcceptPause;
    // The TLS context new connections take. A reload swaps it; the ones before
    // are kept (their connections' SSL objects hold them anyway).
    std::shared_ptr<ssl::context> Tls;
    std::vector<std::shared_ptr<ssl::context>> OldTls;
    std::mutex TlsMutex;
    std::unique_ptr<WorkerPool> Workers;
    // Goes from false to true once and is not set back, so a stopped engine cannot be run again.
    std::atomic<bool> Stopping{false};
    // Connections between Admit and Release. It changes under Mutex but is atomic, so
    // OpenConnections can read it without the lock.
    std::atomic<int> Open{0};
    std::mutex Mutex;  // guards the two tables
    // Holds an entry only for an address with open connections; Admit and Release erase an entry
    // whose count is zero, so the table does not grow with past visitors.
    std::unordered_map<std::string, int> PerAddress;
    // Weak pointers, so the table does not keep a finished connection alive. The raw pointer is
    // the key because Release runs in the destructor, when the weak pointer has already expired.
    std::unordered_map<SessionBase*, std::weak_ptr<SessionBase>> Sessions;
};

namespace {

using PlainStream = beast::tcp_stream;
using TlsStream = beast::ssl_stream<beast::tcp_stream>;

// One connection. The handlers of its reads and writes run on the strand its socket was accepted
// with, so its members need no lock. A worker thread uses only the request and the engine, and
// posts the answer back to the strand.
template <class Stream>
class Session : public SessionBase, public std::enable_shared_from_this<Session<Stream>> {
    static constexpr bool kTls = std::is_same_v<Stream, TlsStream>;

public:
    Session(HttpEngine::Impl& engine, Stream stream, std::string peer)
        : mEngine(engine), mStream(std::move(stream)), mBuffer(kBufferMax), mPeer(std::move(peer)) {}
    ~Session() override { mEngine.Release(this, mPeer); }

    // Separate from the constructor because shared_from_this works only once a shared_ptr owns the
    // session.
    void Start() {
        mEngine.Register(this, this->shared_from_this());
        if (mEngine.Hooks.Connections) mEngine.Hooks.Connections(+1);
        // The handshake and the first request share the head's deadline.
        Lowest().expires_after(std::chrono::seconds(mEngine.Settings.HeadSeconds));
        if constexpr (kTls) {
            mState = State::Reading;
            mStream.async_handshake(ssl::stream_base::server, [self = this->shared_from_this()](error_code ec) {
                if (ec) return self->Close();
                self->ReadHead();
            });
        } else {
            ReadHead();
        }
    }

    // Called from outside the strand, so the state is examined in a posted handler. A request
    // still arriving, head or body, is dropped; one in Busy or Writing goes on, and Write then
    // closes the connection because Stopping is set.
    void StopIdle() override {
        net::post(mStream.get_executor(), [self = this->shared_from_this()] {
            if (self->mState == State::Idle || self->mState == State::Reading) self->Close();
        });
    }

private:
    // Reading covers the TLS handshake, the head and the body; Busy lasts from Dispatch until
    // Write. Idle is the wait between requests and also the final Shutdown, so StopIdle may cut
    // both short. Closed is final.
    enum class State { Idle, Reading, Busy, Writing, Closed };
    // Limits the bytes waiting in mBuffer, not the body: the parser moves body bytes into the
    // message as they come in, so a body may be larger than this.
    static constexpr std::size_t kBufferMax = 64 * 1024;

    beast::tcp_stream& Lowest() { return beast::get_lowest_layer(mStream); }

    // With the defaults, 256 KiB at 16 KiB a second gives 10 + 16 = 26 seconds. The division
    // rounds down, and the minimum rate of 1 avoids dividing by zero.
    std::chrono::seconds TimeFor(std::size_t bytes) const {
        const auto& s = mEngine.Settings;
        return std::chrono::seconds(s.HeadSeconds) +
               std::chrono::seconds(bytes / std::max<std::size_t>(1, s.SlowestBytesPerSecond));
    }

    // Between requests: an idle connection is closed after the keep-alive time;
    // once the next request begins, its head has the head's deadline.
    void WaitForRequest() {
        // Stop may come while the last answer is being written, when StopIdle leaves the session
        // alone; this test then ends it.
        if (mEngine.Stopping) return Close();
        if (mBuffer.size() > 0) {  // the next request was sent with the last one
            Lowest().expires_after(std::chrono::seconds(mEngine.Settings.HeadSeconds));
            return ReadHead();
        }
        mState = State::Idle;
        // The buffer is empty here, so this frees what the last request made it grow to, and an
        // idle connection holds only the small block prepared below.
        mBuffer.shrink_to_fit();
        Lowest().expires_after(std::chrono::seconds(mEngine.Settings.KeepAliveSeconds));
        // Waits with a short raw read instead of a header read, so that the first byte can switch
        // from the keep-alive deadline to the head's. The bytes stay in mBuffer, where ReadHead's
        // parser finds them.
        mStream.async_read_some(mBuffer.prepare(512), [self = this->shared_from_this()](error_code ec, std::size_t n) {
            self->mBuffer.commit(n);
            if (ec || self->mEngine.Stopping) return self->Close();
            self->Lowest().expires_after(std::chrono::seconds(self->mEngine.Settings.HeadSeconds));
            self->ReadHead();
        });
    }

    void ReadHead() {
        mState = State::Reading;
        mStarted = std::chrono::steady_clock::now();
        // A Beast parser reads a single message, so a new one is needed for the next request.
        mParser.emplace();
        mParser->header_limit(static_cast<std::uint32_t>(mEngine.Settings.MaxHeadBytes));
        mParser->body_limit(mEngine.Settings.MaxBodyBytes);
        bhttp::async_read_header(mStream, mBuffer, *mParser,
                                 [self = this->shared_from_this()](error_code ec, std::size_t) { self->OnHead(ec); });
    }

    // The two limit errors are tested first because IsParseError would also accept them and turn
    // them into a 400. What remains, such as a timeout or a lost peer, is closed without an
    // answer.
    void OnHead(error_code ec) {
        if (ec == bhttp::error::header_limit) return Refuse(TargetTooLong() ? 414 : 431);
        if (ec == bhttp::error::body_limit) return Refuse(413);
        if (IsParseError(ec)) return Refuse(400);
        if (ec) return Close();
        const auto& head = mParser->get();
        // Needed besides the head's limit: with the defaults a 5000-byte URL in a 6000-byte head
        // passes 16 KiB but not 4096.
        if (head.target().size() > mEngine.Settings.MaxTargetBytes) return Refuse(414);
        // A body's length must be known: a transfer coding other than a final
        // "chunked" cannot be read safely.
        if (head.count(bhttp::field::transfer_encoding) > 0 && !mParser->chunked()) return Refuse(400);
        if (mParser->is_done()) return Dispatch();
        const auto length = mParser->content_length();
        // A chunked body declares no length, so it is given the time of the largest body allowed.
        Lowest().expires_after(TimeFor(length ? *length : mEngine.Settings.MaxBodyBytes));
        const auto expect = head[bhttp::field::expect];
        // Such a client holds its body back until it sees the interim answer, so reading at once
        // could leave both sides waiting until the deadline. The text is static because the buffer
        // must outlive the asynchronous write.
        if (beast::iequals(expect, "100-continue")) {
            static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
            net::async_write(mStream, net::buffer(kContinue),
                             [self = this->shared_from_this()](error_code e, std::size_t) {
                                 if (e) return self->Close();
                                 self->ReadBody();
                             });
            return;
        }
        ReadBody();
    }

    // Goes on with the parser that read the head. A declared length over the limit was already
    // refused in OnHead; the limit is met here by a chunked body, whose size shows only as it
    // arrives.
    void ReadBody() {
        bhttp::async_read(mStream, mBuffer, *mParser, [self = this->shared_from_this()](error_code ec, std::size_t) {
            if (ec == bhttp::error::body_limit) return self->Refuse(413);
            if (IsParseError(ec)) return self->Refuse(400);
            if (ec) return self->Close();
            self->Dispatch();
        });
    }

    // The URL alone passes its limit (the head's limit was reached before its end).
    bool TargetTooLong() const {
        // Without a line end in the buffer, the whole buffered text counts as the line.
        const auto data = mBuffer.data();
        const std::string_view text(static_cast<const char*>(data.data()), data.size());
        const auto lineEnd = text.find('\n');
        const auto line = text.substr(0, lineEnd);
        return line.size() > mEngine.Settings.MaxTargetBytes;
    }

    // Copies what the parser knows of the head and leaves the body to Dispatch. Refuse may call it
    // before the head is complete; then only the peer, the TLS flag and the time are filled in.
    HttpRequest Head() {
        HttpRequest request;
        request.Peer = mPeer;
        request.Tls = kTls;
        request.Received = std::chrono::steady_clock::now();
        if (!mParser || !mParser->is_header_done()) return request;
        auto& message = mParser->get();
        request.Method = std::string(message.method_string());
        request.Target = std::string(message.target());
        const auto question = request.Target.find('?');
        // The target is cut at '?' before decoding, so "/a%3Fb?x=1" gives the path "/a?b" and the
        // query "x=1". A plus in a path stays a plus.
        request.Path = DecodeUrl(std::string_view(request.Target).substr(0, question), false);
        if (question != std::string::npos) request.Query = request.Target.substr(question + 1);
        request.Headers.reserve(8);
        for (const auto& field : message) {
            std::string name(field.name_string());
            for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            request.Headers.emplace_back(std::move(name), std::string(field.value()));
        }
        return request;
    }

    void Dispatch() {
        mState = State::Busy;
        // No read or write is pending while the request is served, so the handler has no deadline
        // here; Write sets a new one.
        Lowest().expires_never();
        // Head() and the fields read below need the parser, so they come before mParser.reset().
        // The request is shared because the worker's task may outlive this call.
        auto request = std::make_shared<HttpRequest>(Head());
        auto& message = mParser->get();
        request->Body = std::move(message.body());
        mKeepAlive = message.keep_alive();
        mVersion = message.version();
        mHeadOnly = message.method() == bhttp::verb::head;
        // A HEAD request is served as a GET; mHeadOnly makes Write drop the body later.
        if (mHeadOnly) request->Method = "GET";
        mParser.reset();
        if (mEngine.ServeQuick) {
            std::optional<HttpResponse> answer;
            try {
                answer = mEngine.ServeQuick(*request);
            } catch (...) {
                answer.reset();  // the worker serves it, and reports what fails
            }
            if (answer) return Write(std::move(*answer));
        }
        // While a worker has the request, this connection has no I/O pending. The guard counts as
        // work for Io, so Run does not return before the answer has been posted.
        auto guard = std::make_shared<net::executor_work_guard<net::io_context::executor_type>>(
            mEngine.Io.get_executor());
        mEngine.Workers->Post([self = this->shared_from_this(), request, guard] {
            HttpResponse response;
            try {
                response = self->mEngine.Serve(*request);
            } catch (...) {
                // An exception leaving the task would end the process, because the worker's loop
                // does not catch it.
                response = HttpResponse{500, "text/plain", "internal error", {}, true};
            }
            net::post(self->mStream.get_executor(),
                      [self, response = std::move(response)]() mutable { self->Write(std::move(response)); });
        });
    }

    void Refuse(int status) {
        // Taken before the parser is reset, so that the callback sees the part of the head that
        // was read.
        HttpRequest partial = Head();
        // A refused request's time runs from its first byte, as any request's log shows it.
        partial.Received = mStarted;
        mParser.reset();
        mKeepAlive = false;
        // The request's own version and method may not have been read, so the answer goes out as
        // HTTP/1.1 with its body.
        mVersion = 11;
        mHeadOnly = false;
        // The rest of the request may still be on its way; this makes Shutdown drain it.
        mUnread = true;
        HttpResponse response = mEngine.Refuse(status, partial);
        response.Close = true;
        Write(std::move(response));
    }

    // The order matters: keep_alive adjusts the Connection header according to the version, and
    // prepare_payload takes the length from the body, so version and body are set before them.
    void Write(HttpResponse answer) {
        mState = State::Writing;
        mResponse = {};
        mResponse.version(mVersion);
        mResponse.result(static_cast<unsigned>(answer.Status));
        if (!answer.Body.empty() || answer.Status != 204)
            mResponse.set(bhttp::field::content_type, answer.ContentType);
        // insert, not set, so that a repeated name such as Set-Cookie keeps its separate lines.
        for (auto& [k, v] : answer.Headers) mResponse.insert(k, v);
        mResponse.body() = std::move(answer.Body);
        mResponse.keep_alive(mKeepAlive && !answer.Close && !mEngine.Stopping);
        mResponse.prepare_payload();
        // For a body of "{}" the head still says a length of 2 while no body bytes follow.
        // Clearing it before prepare_payload would announce 0.
        if (mHeadOnly) mResponse.body().clear();  // the length stays the GET's
        Lowest().expires_after(TimeFor(mResponse.body().size()));
        // The message is a member because Beast refers to it until the write completes.
        bhttp::async_write(mStream, mResponse, [self = this->shared_from_this()](error_code ec, std::size_t) {
            if (ec) return self->Close();
            if (!self->mResponse.keep_alive()) return self->Shutdown();
            self->mResponse = {};
            self->WaitForRequest();
        });
    }

    // Ends the connection after its last answer. On plain TCP what the peer is
    // still sending is read and dropped for a moment, so that the answer is not
    // lost to a reset; over TLS the session is closed properly.
    void Shutdown() {
        mState = State::Idle;
        // One deadline for the whole ending: Drain does not renew it, so a peer that keeps sending
        // is cut off after two seconds.
        Lowest().expires_after(std::chrono::seconds(2));
        if constexpr (kTls) {
            mStream.async_shutdown([self = this->shared_from_this()](error_code) { self->Close(); });
        } else {
            error_code ignored;
            // Closes only the sending side, so the peer sees the end of the answer while its
            // remaining bytes can still be read.
            mStream.socket().shutdown(tcp::socket::shutdown_send, ignored);
            if (!mUnread && mBuffer.size() == 0) return Close();
            mDrained = 0;
            Drain();
        }
    }

    // Reads into the same small buffer again and again, discarding the content, until the peer
    // closes, the deadline passes or more than kDrainMax bytes have come.
    void Drain() {
        mStream.async_read_some(net::buffer(mDrainBuffer), [self = this->shared_from_this()](error_code ec, std::size_t n) {
            self->mDrained += n;
            if (ec || self->mDrained > kDrainMax) return self->Close();
            self->Drain();
        });
    }

    // May be called repeatedly. Closing the socket cancels pending operations, and their handlers
    // come back here with an error and find the state already Closed. The session is destroyed
    // when the last of them lets go of it.
    void Close() {
        if (mState == State::Closed) return;
        mState = State::Closed;
        error_code ignored;
        Lowest().socket().shutdown(tcp::socket::shutdown_both, ignored);
        Lowest().close();
    }

    static constexpr std::size_t kDrainMax = 4 * 1024 * 1024;

    HttpEngine::Impl& mEngine;
    Stream mStream;
    beast::flat_buffer mBuffer;
    std::optional<bhttp::request_parser<bhttp::string_body>> mParser;
    bhttp::response<bhttp::string_body> mResponse;
    std::string mPeer;
    std::chrono::steady_clock::time_point mStarted = std::chrono::steady_clock::now();
    State mState = State::Reading;
    bool mKeepAlive = true;
    bool mHeadOnly = false;
    bool mUnread = false;
    unsigned mVersion = 11;
    std::size_t mDrained = 0;
    std::array<char, 1024> mDrainBuffer{};
};

}  // namespace

// One accept is pending at a time, and OnAccept must start the next one on each path that is not a
// stop, or the server would take no more connections. The new strand belongs to the accepted
// socket.
void HttpEngine::Impl::Accept() {
    Acceptor.async_accept(net::make_strand(Io),
                          [this](error_code ec, tcp::socket socket) { OnAccept(ec, std::move(socket)); });
}

void HttpEngine::Impl::OnAccept(const error_code& ec, tcp::socket socket) {
    if (Stopping || ec == net::error::operation_aborted) return;
    if (ec) {
        // Out of descriptors or a passing fault: pause instead of spinning.
        AcceptPause.expires_after(std::chrono::milliseconds(50));
        AcceptPause.async_wait([this](error_code e) {
            if (!e && !Stopping) Accept();
        });
        return;
    }
    error_code e;
    const auto endpoint = socket.remote_endpoint(e);
    // The peer can be gone before its address is read; the socket is dropped and accepting goes
    // on.
    if (e) return Accept();
    const std::string peer = PeerText(endpoint);
    // Tested before a TLS handshake, so a refused connection costs little. Once admitted, the
    // connection must become a Session, whose destructor gives its place back.
    if (!Admit(peer)) {
        socket.close(e);
        if (Hooks.Refused) Hooks.Refused(peer);
        return Accept();
    }
    socket.set_option(tcp::no_delay(true), e);
    std::shared_ptr<ssl::context> tls;
    {
        std::lock_guard lock(TlsMutex);
        // Copied under the lock so that a reload on another thread cannot swap it midway. Null
        // means that the engine serves plain HTTP.
        tls = Tls;
    }
    if (tls)
        std::make_shared<Session<TlsStream>>(*this, TlsStream(std::move(socket), *tls), peer)->Start();
    else
        std::make_shared<Session<PlainStream>>(*this, PlainStream(std::move(socket)), peer)->Start();
    Accept();
}

// Tests and counts under one lock. With a limit of 256, an address that has 256 open is refused
// its next one. Exempt peers skip that test but are still counted, and the total limit holds for
// them too.
bool HttpEngine::Impl::Admit(const std::string& peer) {
    std::lock_guard lock(Mutex);
    if (Open >= Settings.MaxConnections) return false;
    int& mine = PerAddress[peer];
    const auto& exempt = Settings.UnlimitedPeers;
    if (mine >= Settings.MaxConnectionsPerAddress && std::find(exempt.begin(), exempt.end(), peer) == exempt.end()) {
        // The lookup above creates an entry of zero for a new address; it is removed again when a
        // limit of zero or less refuses it.
        if (mine == 0) PerAddress.erase(peer);
        return false;
    }
    ++mine;
    ++Open;
    return true;
}

void HttpEngine::Impl::Register(SessionBase* session, std::weak_ptr<SessionBase> weak) {
    std::lock_guard lock(Mutex);
    Sessions.emplace(session, std::move(weak));
}

void HttpEngine::Impl::Release(SessionBase* session, const std::string& peer) {
    {
        std::lock_guard lock(Mutex);
        Sessions.erase(session);
        const auto it = PerAddress.find(peer);
        if (it != PerAddress.end() && --it->second <= 0) PerAddress.erase(it);
        --Open;
    }
    // Called after the lock is released, so the callback does not hold up Admit.
    if (Hooks.Connections) Hooks.Connections(-1);
}

HttpEngine::HttpEngine(EngineSettings settings, Handler handler, Refusal refusal, EngineHooks hooks, Quick quick)
    : mImpl(std::make_unique<Impl>(std::move(settings), std::move(handler), std::move(refusal), std::move(hooks),
                                   std::move(quick))) {}

// Run must have returned before this. The workers are joined while the rest of Impl still exists,
// because tasks left in the queue use the handler and the sessions' tables.
HttpEngine::~HttpEngine() {
    Stop();
    mImpl->Workers.reset();
}

namespace {

Outcome<std::shared_ptr<ssl::context>> MakeTlsContext(const std::string& certFile, const std::string& keyFile) {
    try {
        auto context = std::make_shared<ssl::context>(ssl::context::tls_server);
        context->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                             ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 | ssl::context::single_dh_use);
        SSL_CTX_set_min_proto_version(context->native_handle(), TLS1_2_VERSION);
        // This list governs TLS 1.2; OpenSSL keeps the TLS 1.3 suites in a separate setting.
        // OpenSSL's own functions report by return value and do not throw, hence the explicit
        // test.
        if (SSL_CTX_set_cipher_list(context->native_handle(), kTls12Ciphers) != 1)
            return Fail(ErrorCode::NotConfigured, "The TLS ciphers cannot be set");
        // An idle connection keeps no TLS buffers.
        SSL_CTX_set_mode(context->native_handle(), SSL_MODE_RELEASE_BUFFERS);
        context->use_certificate_chain_file(certFile);
        // Loaded after the certificate, so OpenSSL compares the two and a key that does not match
        // fails here, not at the first handshake.
        context->use_private_key_file(keyFile, ssl::context::pem);
        return context;
    } catch (const std::exception&) {
        return Fail(ErrorCode::NotConfigured, "The TLS certificate or key cannot be used");
    }
}

}  // namespace

Outcome<Empty> HttpEngine::ReloadTls(const std::string& certFile, const std::string& keyFile) {
    if (!mImpl->Tls) return Fail(ErrorCode::NotConfigured, "This server serves plain HTTP; TLS needs a restart");
    // The files are read before the lock is taken, so accepting is not held up, and a failure
    // leaves the current context in place.
    auto context = MakeTlsContext(certFile, keyFile);
    if (!context) return context.Error();
    std::lock_guard lock(mImpl->TlsMutex);
    mImpl->OldTls.push_back(std::move(mImpl->Tls));
    mImpl->Tls = std::move(context.Value());
    return Empty{};
}

Outcome<int> HttpEngine::Bind() {
    auto& s = mImpl->Settings;
    if (!s.TlsCertFile.empty()) {
        auto context = MakeTlsContext(s.TlsCertFile, s.TlsKeyFile);
        if (!context) return context.Error();
        mImpl->Tls = std::move(context.Value());
    }
    error_code ec;
    // make_address takes only a literal address; another name goes to the resolver below, of whose
    // results the first is used. "localhost" is fixed to IPv4 without asking the resolver.
    auto address = net::ip::make_address(s.Host == "localhost" ? "127.0.0.1" : s.Host, ec);
    if (ec) {
        tcp::resolver resolver(mImpl->Io);
        auto found = resolver.resolve(s.Host, "", ec);
        if (ec || found.empty()) return Fail(ErrorCode::NotConfigured, "Cannot listen on " + s.Host);
        address = found.begin()->endpoint().address();
    }
    const tcp::endpoint endpoint(address, static_cast<unsigned short>(s.Port));
    auto& acceptor = mImpl->Acceptor;
    acceptor.open(endpoint.protocol(), ec);
    // Each step runs only if the ones before succeeded, so `ec` keeps the first error. Reusing the
    // address lets a restarted server bind while old connections are still winding down.
    if (!ec) acceptor.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(net::socket_base::max_listen_connections, ec);
    if (ec) {
        error_code ignored;
        acceptor.close(ignored);
        return Fail(ErrorCode::NotConfigured, "Cannot listen on " + s.Host + ":" + std::to_string(s.Port) +
                                                  " (in use, or not allowed)");
    }
    // Read back from the socket, because with port 0 the system picks a free one.
    return static_cast<int>(acceptor.local_endpoint(ec).port());
}

void HttpEngine::Run() {
    Impl& impl = *mImpl;
    if (!impl.Workers) impl.Workers = std::make_unique<WorkerPool>(std::max(1, impl.Settings.Workers));
    // Not posted when Stop came first; Run then finishes the work Stop posted and returns.
    if (!impl.Stopping) net::post(impl.Io, [&impl] { impl.Accept(); });
    std::vector<std::thread> threads;
    // Starts at 1 because the caller's thread is the first: with IoThreads at 2, one more thread
    // is made. io_context::run returns once no work is left, which is when the acceptor and the
    // connections have ended.
    for (int i = 1; i < impl.Settings.IoThreads; ++i) threads.emplace_back([&impl] { impl.Io.run(); });
    impl.Io.run();
    for (auto& t : threads) t.join();
}

void HttpEngine::Stop() {
    Impl& impl = *mImpl;
    if (impl.Stopping.exchange(true)) return;
    // Posted because the acceptor and its timer are used by the I/O threads. A call before Run
    // stays queued until Run turns the loop.
    net::post(impl.Io, [&impl] {
        error_code ignored;
        impl.Acceptor.close(ignored);
        impl.AcceptPause.cancel();
        // Gathered under the lock but used after it. Dropping the last pointer to a session runs
        // Release, which locks the same mutex and would deadlock inside the block.
        std::vector<std::shared_ptr<SessionBase>> live;
        {
            std::lock_guard lock(impl.Mutex);
            for (auto& [raw, weak] : impl.Sessions)
                if (auto s = weak.lock()) live.push_back(std::move(s));
        }
        for (auto& s : live) s->StopIdle();
    });
}

// The pool is created in Run, so before that the answer is 0. A request already taken by a worker
// is not counted.
std::size_t HttpEngine::QueuedRequests() const { return mImpl->Workers ? mImpl->Workers->Queued() : 0; }

int HttpEngine::OpenConnections() const { return mImpl->Open; }

}  // namespace server::http
