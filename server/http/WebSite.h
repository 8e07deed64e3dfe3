#pragma once
// The browser game's files under /play/, from a site folder (scripts/web.sh).
// Independent of the HTTP library: a request's path and Accept-Encoding give
// the file to send and its headers. Every answer carries the headers that make
// the page cross-origin isolated (its threads need that); a content-hashed name
// is cached for good, anything else is checked again each time; a brotli or
// gzip copy made at build time is sent to a browser that takes it.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace server::http {

class WebSite {
public:
    static constexpr std::string_view kPrefix = "/play/";

    struct Answer {
        int Status = 404;
        std::filesystem::path File;  // what to send (Status 200)
        std::string Text;            // or this body (errors, redirects)
        std::vector<std::pair<std::string, std::string>> Headers;
    };

    // Null (and why) when `root` is not a folder with an index.html.
    static std::optional<WebSite> Open(const std::filesystem::path& root, std::string& error);

    // `path`: the request's path without its query, starting with /play.
    Answer Get(std::string_view path, std::string_view acceptEncoding) const;

    const std::filesystem::path& Root() const { return mRoot; }

    // Whether the Accept-Encoding header admits `coding` (a q of 0 refuses it).
    static bool Accepts(std::string_view acceptEncoding, std::string_view coding);

private:
    explicit WebSite(std::filesystem::path root) : mRoot(std::move(root)) {}
    std::filesystem::path mRoot;
};

}  // namespace server::http
