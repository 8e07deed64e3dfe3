#include "server/ConsoleHttp.h"

#include "server/ConsoleService.h"
#include "server/http/ApiServer.h"

namespace server {
namespace {

ConsoleRequest FromHttp(const http::HttpRequest& in, const std::string& address, bool tls) {
    ConsoleRequest out;
    out.Method = in.Method;
    out.Path = in.Path;
    for (auto& [k, v] : http::ParseQuery(in.Query)) out.Query.emplace(std::move(k), std::move(v));
    for (const auto& [k, v] : in.Headers) out.Headers.emplace(k, v);
    out.Body = in.Body;
    // The caller's own address (behind a trusted proxy, the forwarded one), so
    // that the sign-in lockout counts each client apart.
    out.RemoteAddress = address;
    out.Tls = tls;
    return out;
}

}  // namespace

void MountConsole(http::ApiServer& server, ConsoleService& console) {
    const auto handler = [&console, &server](const http::HttpRequest& in, const std::string& address) {
        // Behind a TLS proxy the cookie stays Secure.
        ConsoleResponse answer = console.Handle(FromHttp(in, address, in.Tls || server.ForwardedHttps(in)));
        http::HttpResponse out;
        out.Status = answer.Status;
        out.Headers = std::move(answer.Headers);
        out.ContentType = std::move(answer.ContentType);
        out.Body = std::move(answer.Body);
        return out;
    };
    for (const char* pattern : {"/console", "/console/.*", "/v1/console/.*"})
        for (const char* method : {"GET", "POST", "PUT", "DELETE"}) server.RouteRaw(method, pattern, handler);
}

}  // namespace server
