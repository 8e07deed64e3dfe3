/*
 * Checks how a folder of built web files is served under /play. The first tests ask WebSite::Get
 * directly with a path and an Accept-Encoding value and look at the status, the chosen file and
 * the headers; the last one mounts a site on a running HTTP server and compares the bytes that
 * arrive. Both work on small folders whose file contents name the variant, such as BR-PAGE, so a
 * body tells which file was sent. The files have to be on disk before WebSite::Open is called,
 * since it refuses a folder without index.html.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "HttpFixture.h"
#include "contract/Wire.h"
#include "server/http/WebSite.h"
#include "server/http/WebSiteHttp.h"

namespace route = server::route;

namespace fs = std::filesystem;
using server::http::WebSite;

namespace {

class WebSiteTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep test processes that run side by side out of each
        // other's folder.
        mRoot = fs::temp_directory_path() / ("vantorel-site-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(mRoot);
        // The cases lean on which compressed copies exist: the wasm has br and gz, the script only
        // gz, the page only br. The PNG has a .br copy that must not be picked.
        for (const auto& [name, text] : std::map<std::string, std::string>{
                 {"index.html", "<html>page</html>"},
                 {"index.html.br", "BR-PAGE"},
                 {"vantorel.0123456789ab.wasm", "WASM"},
                 {"vantorel.0123456789ab.wasm.br", "BR-WASM"},
                 {"vantorel.0123456789ab.wasm.gz", "GZ-WASM"},
                 {"vantorel.abcdefabcdef.js", "JS"},
                 {"vantorel.abcdefabcdef.js.gz", "GZ-JS"},
                 {"sw.js", "SW"},
                 {"manifest.webmanifest", "{}"},
                 {"icons/vantorel-64.png", "PNG"},
                 {"icons/vantorel-64.png.br", "NOT-FOR-PNG"},
                 {"decks/svg-a/COPYRIGHT", "licence"},
                 {".hidden", "secret"},
             }) {
            // An ofstream does not create folders, so icons/ and decks/svg-a/ must exist before
            // their files are written.
            fs::create_directories((mRoot / name).parent_path());
            std::ofstream(mRoot / name) << text;
        }
        // A real folder beside the root, so that the paths that climb out of the site name
        // something that exists.
        fs::create_directories(mRoot.parent_path() / "outside");
        std::string error;
        auto site = WebSite::Open(mRoot, error);
        // A fatal failure in SetUp makes gtest skip the test body, so no test uses an empty mSite.
        ASSERT_TRUE(site) << error;
        mSite.emplace(std::move(*site));
    }
    void TearDown() override { fs::remove_all(mRoot); }

    // Gives the first value whose name matches exactly, case included. A missing header comes back
    // as "-", which lets the table state "no Content-Encoding" as an ordinary expected string.
    static std::string Header(const WebSite::Answer& a, const std::string& name) {
        for (const auto& [n, v] : a.Headers)
            if (n == name) return v;
        return "-";
    }

    fs::path mRoot;
    std::optional<WebSite> mSite;
};

TEST_F(WebSiteTest, EachFileComesWithItsTypeCachingAndTheBestCodingTheBrowserTakes) {
    // With "br;q=0, gzip;q=0.5" the br copy exists but is ruled out by its zero weight, so the .gz
    // is expected; "identity" gets the plain file. Names carrying twelve hex digits may be cached
    // for 31536000 seconds (365 days), while fixed names such as sw.js must be asked for again.
    const struct {
        const char* path;
        const char* accept;
        const char* file;  // relative to the root
        const char* type;
        const char* coding;
        const char* cache;
    } cases[] = {
        {"/play/", "gzip, deflate, br", "index.html.br", "text/html; charset=utf-8", "br", "no-cache"},
        {"/play/index.html", "", "index.html", "text/html; charset=utf-8", "-", "no-cache"},
        {"/play/vantorel.0123456789ab.wasm", "gzip, br", "vantorel.0123456789ab.wasm.br", "application/wasm", "br",
         "public, max-age=31536000, immutable"},
        {"/play/vantorel.0123456789ab.wasm", "gzip", "vantorel.0123456789ab.wasm.gz", "application/wasm", "gzip",
         "public, max-age=31536000, immutable"},
        {"/play/vantorel.0123456789ab.wasm", "br;q=0, gzip;q=0.5", "vantorel.0123456789ab.wasm.gz",
         "application/wasm", "gzip", "public, max-age=31536000, immutable"},
        {"/play/vantorel.0123456789ab.wasm", "identity", "vantorel.0123456789ab.wasm", "application/wasm", "-",
         "public, max-age=31536000, immutable"},
        {"/play/vantorel.abcdefabcdef.js", "br, gzip", "vantorel.abcdefabcdef.js.gz",
         "text/javascript; charset=utf-8", "gzip", "public, max-age=31536000, immutable"},
        {"/play/sw.js", "br", "sw.js", "text/javascript; charset=utf-8", "-", "no-cache"},
        {"/play/manifest.webmanifest", "", "manifest.webmanifest", "application/manifest+json", "-", "no-cache"},
        {"/play/icons/vantorel-64.png", "br", "icons/vantorel-64.png", "image/png", "-", "no-cache"},
        {"/play/decks/svg-a/COPYRIGHT", "", "decks/svg-a/COPYRIGHT", "text/plain; charset=utf-8", "-", "no-cache"},
    };
    for (const auto& c : cases) {
        const auto a = mSite->Get(c.path, c.accept);
        ASSERT_EQ(a.Status, 200) << c.path;
        EXPECT_EQ(a.File, mRoot / c.file) << c.path << " " << c.accept;
        EXPECT_EQ(Header(a, "Content-Type"), c.type) << c.path;
        EXPECT_EQ(Header(a, "Content-Encoding"), c.coding) << c.path << " " << c.accept;
        EXPECT_EQ(Header(a, "Cache-Control"), c.cache) << c.path;
        // Browsers give a page cross-origin isolation, which SharedArrayBuffer needs, only when
        // the opener and embedder policies are both sent.
        EXPECT_EQ(Header(a, "Cross-Origin-Opener-Policy"), "same-origin") << c.path;
        EXPECT_EQ(Header(a, "Cross-Origin-Embedder-Policy"), "require-corp") << c.path;
        EXPECT_EQ(Header(a, "Cross-Origin-Resource-Policy"), "same-origin") << c.path;
    }
}

TEST_F(WebSiteTest, NothingOutsideTheSiteOrHiddenIsServed) {
    // Besides climbing out, these cover a hidden file, a folder with and without its slash, a
    // doubled slash, a backslash as separator, and /playground, which merely begins with the same
    // letters as /play.
    for (const char* path : {"/play/../outside", "/play/icons/../../outside", "/play/.hidden", "/play/icons/",
                             "/play/missing.js", "/play//index.html", "/play/icons\\vantorel-64.png", route::Health.c_str(),
                             "/playground", "/play/icons"}) {
        const auto a = mSite->Get(path, "br");
        EXPECT_EQ(a.Status, 404) << path;
        EXPECT_TRUE(a.File.empty()) << path;
    }
    // The slash matters to the page: a relative link to sw.js resolves to /sw.js from /play, but
    // to /play/sw.js from /play/.
    EXPECT_EQ(mSite->Get("/play", "").Status, 301);
    EXPECT_EQ(Header(mSite->Get("/play", ""), "Location"), "/play/");
}

TEST_F(WebSiteTest, AFolderWithoutAPageIsRefused) {
    std::string error;
    // This folder exists and holds files, so the refusal is about the page, and the message must
    // name it.
    EXPECT_FALSE(WebSite::Open(mRoot / "icons", error));
    EXPECT_NE(error.find("index.html"), std::string::npos) << error;
    EXPECT_FALSE(WebSite::Open(mRoot / "nothing-here", error));
}

// Through the real server: the file's bytes as they were compressed at build time.
class WebSiteServerTest : public HttpFixture {};

TEST_F(WebSiteServerTest, TheServerSendsTheChosenFileWithItsHeaders) {
    const fs::path root = mTemp.Folder() / "site";
    fs::create_directories(root);
    std::ofstream(root / "index.html") << "<html>page</html>";
    std::ofstream(root / "index.html.br") << "BR-PAGE";
    std::ofstream(root / "vantorel.0123456789ab.wasm.gz") << "GZ-WASM";
    std::ofstream(root / "vantorel.0123456789ab.wasm") << "WASM";
    std::string error;
    auto site = WebSite::Open(root, error);
    ASSERT_TRUE(site) << error;
    mMount = [&](server::http::ApiServer& server) { server::http::MountWebSite(server, *site); };
    Start();
    httplib::Client client("127.0.0.1", mPort);
    // The bodies are plain words, not real br or gzip data, so the client must hand them over
    // undecoded.
    client.set_decompress(false);
    auto page = client.Get("/play/", {{"Accept-Encoding", "gzip, br"}});
    // An httplib result is false only when no response came at all; a 404 still counts as a
    // response.
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->body, "BR-PAGE");
    // A second Content-Encoding would tell the browser to decode the body twice.
    EXPECT_EQ(page->get_header_value_count("Content-Encoding"), 1u);
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
    auto wasm = client.Get("/play/vantorel.0123456789ab.wasm", {{"Accept-Encoding", "gzip"}});
    ASSERT_TRUE(wasm);
    EXPECT_EQ(wasm->body, "GZ-WASM");
    EXPECT_EQ(wasm->get_header_value("Content-Encoding"), "gzip");
    EXPECT_EQ(wasm->get_header_value("Content-Type"), "application/wasm");
    EXPECT_EQ(wasm->get_header_value("Cross-Origin-Embedder-Policy"), "require-corp");
    EXPECT_EQ(wasm->get_header_value("Cache-Control"), "public, max-age=31536000, immutable");
    // %2e%2e is ".." in percent-encoding, which brings the climbing path to the server in its
    // encoded form. The refusal must still carry the opener policy.
    auto missing = client.Get("/play/%2e%2e/%2e%2e/etc/passwd");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    EXPECT_EQ(missing->get_header_value("Cross-Origin-Opener-Policy"), "same-origin");
    // The game's own routes are untouched.
    auto health = client.Get(route::Health);
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    fs::remove_all(root);
}

}  // namespace
