// The desktop's HTTP client (cpp-httplib, with OpenSSL and Brotli: a dozen
// libraries, and OpenSSL reading its configuration as it loads) is a private
// plugin opened on the first channel: linked, it cost every start about 2 ms
// before main, and most games never talk to a server.

#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "platform/services/ServerConnection.h"

namespace engine {
namespace {

using Factory = HttpChannel* (*)(const char* url, long long connectSeconds, long long readSeconds);

struct Plugin {
    Factory make = nullptr;
    std::string why;  // when it could not be opened
};

// Beside the program as installed, else where the build put it (development
// builds, tests) or the installed one (packages).
std::vector<std::filesystem::path> Places() {
    std::vector<std::filesystem::path> places;
    std::error_code ec;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) places.push_back((program.parent_path() / VANTOREL_HTTP_PLUGIN_FROM_PROGRAM).lexically_normal());
    places.emplace_back(VANTOREL_HTTP_PLUGIN_FALLBACK);
    return places;
}

Plugin Open() {
    Plugin plugin;
    for (const auto& place : Places()) {
        std::error_code ec;
        if (!std::filesystem::exists(place, ec)) continue;
        void* library = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            const char* error = dlerror();
            plugin.why = error != nullptr ? error : place.string();
            continue;
        }
        // Never closed: channels made by it may live until the process ends.
        plugin.make = reinterpret_cast<Factory>(dlsym(library, "vantorel_http_channel"));
        if (plugin.make != nullptr) return plugin;
        plugin.why = place.string() + " has no channel";
    }
    if (plugin.why.empty()) plugin.why = "its HTTP client, libvantorel-http.so, is not installed";
    return plugin;
}

// Where the plugin is missing every request fails with the reason.
class MissingChannel : public HttpChannel {
public:
    explicit MissingChannel(std::string why) : mWhy(std::move(why)) {}
    Reply Exchange(const std::string&, const std::string&, const std::string&, const std::string&) override {
        Reply reply;
        reply.Problem = "The game server cannot be reached (" + mWhy + ")";
        return reply;
    }

private:
    std::string mWhy;
};

}  // namespace

std::unique_ptr<HttpChannel> MakeHttpChannel(const std::string& url, std::chrono::seconds connectTimeout,
                                             std::chrono::seconds readTimeout) {
    static const Plugin plugin = Open();
    if (plugin.make == nullptr) return std::make_unique<MissingChannel>(plugin.why);
    return std::unique_ptr<HttpChannel>(plugin.make(url.c_str(), connectTimeout.count(), readTimeout.count()));
}

}  // namespace engine
