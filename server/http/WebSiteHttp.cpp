/*
 * Copies what WebSite::Get decides into the server's own response type and reads the chosen file
 * whole into the body.
 */
#include "server/http/WebSiteHttp.h"

#include <fstream>
#include <iterator>

#include "server/http/ApiServer.h"

namespace server::http {

void MountWebSite(ApiServer& server, const WebSite& site) {
    // The handler holds only a reference, so site must outlive every use of these routes.
    const auto handler = [&site](const HttpRequest& in, const std::string&) {
        const std::string* accept = in.Header("accept-encoding");
        const WebSite::Answer answer = site.Get(in.Path, accept ? *accept : std::string());
        HttpResponse out;
        out.Status = answer.Status;
        out.ContentType = "text/plain; charset=utf-8";
        for (const auto& [name, value] : answer.Headers) {
            if (name == "Content-Type")
                out.ContentType = value;
            else
                out.Headers.emplace_back(name, value);
        }
        if (answer.Status != 200) {
            out.Body = answer.Text;
            return out;
        }
        std::ifstream file(answer.File, std::ios::binary);
        out.Body.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        // Get found the file a moment ago, but it may be gone or closed to this process by now;
        // that answers 500.
        if (file.bad() || !file.is_open()) {
            out.Status = 500;
            out.ContentType = "text/plain; charset=utf-8";
            out.Body = "The file cannot be read\n";
        }
        return out;
    };
    // The pattern below needs the slash, so the bare /play takes its own route to reach the
    // redirect.
    server.RouteRaw("GET", "/play", handler);
    server.RouteRaw("GET", "/play/.*", handler);
}

}  // namespace server::http
