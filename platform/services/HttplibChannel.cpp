// The desktop's channel: a kept-alive cpp-httplib client, in a plugin of its
// own (HttpPlugin.cpp opens it).

#include <httplib.h>

#include "platform/services/ServerConnection.h"

namespace engine {
namespace {

// Turns each httplib result into a Reply: Answered is set whenever the server sent a response,
// whatever its status, and Problem only when none came.
class HttplibChannel : public HttpChannel {
public:
    HttplibChannel(const std::string& url, std::chrono::seconds connect, std::chrono::seconds read) : mClient(url) {
        mClient.set_connection_timeout(connect);
        mClient.set_read_timeout(read);
        // The read limit also bounds writing; there is no separate one.
        mClient.set_write_timeout(read);
        mClient.set_keep_alive(true);
        // A request's head and body go in separate writes: without this the body
        // waits for the server's delayed acknowledgement of the head (40 ms on Linux).
        mClient.set_tcp_nodelay(true);
    }

    Reply Exchange(const std::string& method, const std::string& path, const std::string& authorization,
                   const std::string& text) override {
        httplib::Headers headers;
        if (!authorization.empty()) headers.emplace("Authorization", authorization);
        // GET carries no text, and any method besides GET, PUT and PATCH goes out as a POST.
        httplib::Result result = method == "GET"     ? mClient.Get(path.c_str(), headers)
                                 : method == "PUT"   ? mClient.Put(path.c_str(), headers, text, "application/json")
                                 : method == "PATCH" ? mClient.Patch(path.c_str(), headers, text, "application/json")
                                                     : mClient.Post(path.c_str(), headers, text, "application/json");
        Reply reply;
        if (!result) {
            const auto error = result.error();
            // A connection that breaks while sending or receiving is told as a timeout as well,
            // since httplib reports both as Read or Write.
            reply.Problem = error == httplib::Error::Read || error == httplib::Error::Write
                                ? "The game server did not answer in time"
                                : "The game server cannot be reached (" + httplib::to_string(error) + ")";
            return reply;
        }
        reply.Answered = true;
        reply.Status = result->status;
        reply.Body = std::move(result->body);
        return reply;
    }

    void Stop() override { mClient.stop(); }

private:
    httplib::Client mClient;
};

}  // namespace

}  // namespace engine

// C linkage keeps the name plain, so that dlsym finds it, and the visibility exports it from the
// plugin. The parameters must match Factory in HttpPlugin.cpp, as the cast there checks nothing.
// The caller owns the new channel.
extern "C" __attribute__((visibility("default"))) engine::HttpChannel* vantorel_http_channel(const char* url,
                                                                                           long long connectSeconds,
                                                                                           long long readSeconds) {
    return new engine::HttplibChannel(url, std::chrono::seconds(connectSeconds), std::chrono::seconds(readSeconds));
}
