// The browser's channel: its fetch, waited for on the calling worker thread
// (never the main thread: the clients send from their own workers).

#include <emscripten/fetch.h>

#include <cstring>
#include <vector>

#include "platform/services/ServerConnection.h"

namespace engine {
namespace {

// Turns one Exchange call into one blocking browser request and sorts the outcome into two cases.
// Any status other than 0 counts as an answer, so an HTTP error such as 500 still fills Status and
// Body; otherwise only Problem is set. The object keeps just the base address and the time limit,
// so one exchange leaves nothing behind for the next.
class FetchChannel : public HttpChannel {
public:
    FetchChannel(std::string url, std::chrono::seconds read) : mUrl(std::move(url)), mRead(read) {}

    Reply Exchange(const std::string& method, const std::string& path, const std::string& authorization,
                   const std::string& text) override {
        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        // The init call has zeroed attr, so copying at most one byte less than the field holds
        // leaves the text terminated.
        std::strncpy(attr.requestMethod, method.c_str(), sizeof attr.requestMethod - 1);
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_SYNCHRONOUS | EMSCRIPTEN_FETCH_REPLACE;
        attr.timeoutMSecs = static_cast<unsigned long>(mRead.count() * 1000);
        // A flat list of name, value, name, value, closed by a null pointer. It holds bare
        // pointers into authorization, which stay valid because the synchronous call returns
        // before either goes away.
        std::vector<const char*> headers = {"Content-Type", "application/json"};
        if (!authorization.empty()) {
            headers.push_back("Authorization");
            headers.push_back(authorization.c_str());
        }
        headers.push_back(nullptr);
        attr.requestHeaders = headers.data();
        if (method != "GET") {
            attr.requestData = text.data();
            attr.requestDataSize = text.size();
        }
        const std::string target = mUrl + path;
        emscripten_fetch_t* fetch = emscripten_fetch(&attr, target.c_str());
        Reply reply;
        if (fetch == nullptr) {
            reply.Problem = "The game server cannot be reached (the request could not start)";
            return reply;
        }
        // Status 0: no answer at all (offline, refused, timed out).
        if (fetch->status == 0) {
            reply.Problem = "The game server cannot be reached (no answer)";
        } else {
            reply.Answered = true;
            reply.Status = fetch->status;
            reply.Body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
        }
        // Frees fetch->data too, so the body has to be copied into the reply before this.
        emscripten_fetch_close(fetch);
        return reply;
    }

private:
    std::string mUrl;
    std::chrono::seconds mRead;
};

}  // namespace

// The first duration is unnamed and unused: the request has a single time limit, taken from
// readTimeout.
std::unique_ptr<HttpChannel> MakeHttpChannel(const std::string& url, std::chrono::seconds,
                                             std::chrono::seconds readTimeout) {
    return std::make_unique<FetchChannel>(url, readTimeout);
}

}  // namespace engine
