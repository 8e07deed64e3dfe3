/*
 * Turns a request path into a file of the site folder and the headers to send with it. Open
 * resolves and checks the folder once; Get then handles each request: it redirects the bare /play,
 * checks each part of the path, takes type and caching from the file's name and swaps in a packed
 * copy when Accepts allows its coding. Files are only looked up here, so the caller reads the path
 * it gets back.
 */
#include "server/http/WebSite.h"

#include <cctype>
#include <cstdlib>
#include <system_error>

namespace server::http {
namespace fs = std::filesystem;

namespace {
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Compares the end of the name, case included. The table's order doesn't matter: x.json does not
// end in .js.
std::string ContentType(const std::string& name) {
    static const std::pair<const char*, const char*> kTypes[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".data", "application/octet-stream"},
        {".webmanifest", "application/manifest+json"},
        {".json", "application/json"},
        {".png", "image/png"},
        {".svg", "image/svg+xml"},
        {".css", "text/css; charset=utf-8"},
        {".desktop", "text/plain; charset=utf-8"},
    };
    for (const auto& [ext, type] : kTypes) {
        const std::string_view e(ext);
        if (name.size() >= e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0) return type;
    }
    return "text/plain; charset=utf-8";  // the decks' licence files
}

// A name the build gave a content hash: NAME.<12 hex digits>.EXT.
bool IsHashed(const std::string& name) {
    const auto last = name.rfind('.');
    // In app.0123456789ab.js the last dot is at 16, so the other must be at 16 - 13 = 3, with the
    // twelve digits between them. A last dot below 13 would make the unsigned subtraction wrap.
    if (last == std::string::npos || last < 13) return false;
    const auto dot = last - 13;
    if (name[dot] != '.') return false;
    for (std::size_t i = dot + 1; i < last; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(name[i])) || std::isupper(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

bool Compressible(const std::string& type) {
    return type.rfind("text/", 0) == 0 || type == "application/wasm" || type == "application/octet-stream" ||
           type == "application/manifest+json" || type == "application/json";
}

void Isolation(WebSite::Answer& a) {
    a.Headers.emplace_back("Cross-Origin-Opener-Policy", "same-origin");
    a.Headers.emplace_back("Cross-Origin-Embedder-Policy", "require-corp");
    a.Headers.emplace_back("Cross-Origin-Resource-Policy", "same-origin");
    a.Headers.emplace_back("X-Content-Type-Options", "nosniff");
}

WebSite::Answer NotFound() {
    WebSite::Answer a;
    a.Status = 404;
    a.Text = "Not found\n";
    Isolation(a);
    a.Headers.emplace_back("Content-Type", "text/plain; charset=utf-8");
    a.Headers.emplace_back("Cache-Control", "no-cache");
    return a;
}
}  // namespace

std::optional<WebSite> WebSite::Open(const fs::path& root, std::string& error) {
    std::error_code ec;
    // canonical fails on a missing path and otherwise gives an absolute one, so later requests
    // don't depend on the working directory.
    const fs::path canonical = fs::canonical(root, ec);
    if (ec || !fs::is_directory(canonical, ec)) {
        error = "the web root " + root.string() + " is not a folder";
        return std::nullopt;
    }
    if (!fs::is_regular_file(canonical / "index.html", ec)) {
        error = "the web root " + root.string() + " has no index.html (build the site with scripts/web.sh)";
        return std::nullopt;
    }
    return WebSite(canonical);
}

bool WebSite::Accepts(std::string_view header, std::string_view coding) {
    const std::string text = Lower(header);
    std::size_t at = 0;
    // The first entry that names the coding decides. With "br;q=0, gzip", br is refused for its
    // zero weight and gzip, which has no weight, is accepted. An empty header gives one pass with
    // an empty name, then false.
    while (at <= text.size()) {
        const auto end = std::min(text.find(',', at), text.size());
        std::string item = text.substr(at, end - at);
        at = end + 1;
        const auto semi = item.find(';');
        std::string name = item.substr(0, semi);
        while (!name.empty() && name.front() == ' ') name.erase(0, 1);
        while (!name.empty() && name.back() == ' ') name.pop_back();
        if (name != coding) continue;
        if (semi == std::string::npos) return true;
        const auto q = item.find("q=", semi);
        if (q == std::string::npos) return true;
        return std::strtod(item.c_str() + q + 2, nullptr) > 0;  // q=0 refuses it
    }
    return false;
}

WebSite::Answer WebSite::Get(std::string_view path, std::string_view acceptEncoding) const {
    // Without the closing slash a browser would resolve the page's relative links against the
    // server's root instead of /play/.
    if (path == "/play") {
        Answer a;
        a.Status = 301;
        a.Text = "Moved\n";
        Isolation(a);
        a.Headers.emplace_back("Location", std::string(kPrefix));
        return a;
    }
    if (path.substr(0, kPrefix.size()) != kPrefix) return NotFound();
    std::string rel(path.substr(kPrefix.size()));
    if (rel.empty()) rel = "index.html";
    // Plain names only: no way out of the folder, no hidden files, no odd bytes.
    std::size_t start = 0;
    // Going on while start equals the size gives a trailing slash one last, empty part, so a/ is
    // refused just as a//b is.
    while (start <= rel.size()) {
        const auto end = std::min(rel.find('/', start), rel.size());
        const std::string_view part(rel.data() + start, end - start);
        if (part.empty() || part.front() == '.') return NotFound();
        for (char c : part)
            if (static_cast<unsigned char>(c) < 0x20 || c == '\\' || c == 0x7f) return NotFound();
        start = end + 1;
    }
    // rel can't begin with a slash here, as its first part would have been empty; joining an
    // absolute path would replace mRoot altogether.
    const fs::path file = mRoot / rel;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return NotFound();
    const std::string name = file.filename().string();
    const std::string type = ContentType(name);

    Answer a;
    a.Status = 200;
    a.File = file;
    Isolation(a);
    a.Headers.emplace_back("Content-Type", type);
    a.Headers.emplace_back("Cache-Control", IsHashed(name) ? "public, max-age=31536000, immutable" : "no-cache");
    // Vary is sent even with the plain file, or a shared cache could give one browser's packed
    // copy to another that can't unpack it. br is tried before gzip whatever their weights, and
    // Content-Type stays that of the unpacked name.
    if (Compressible(type)) {
        a.Headers.emplace_back("Vary", "Accept-Encoding");
        for (const auto& [coding, ext] : {std::pair{"br", ".br"}, std::pair{"gzip", ".gz"}}) {
            const fs::path packed = file.string() + ext;
            if (Accepts(acceptEncoding, coding) && fs::is_regular_file(packed, ec)) {
                a.File = packed;
                a.Headers.emplace_back("Content-Encoding", coding);
                break;
            }
        }
    }
    return a;
}

}  // namespace server::http
