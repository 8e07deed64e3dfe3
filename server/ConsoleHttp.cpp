/*
 * Hands the console's HTTP requests to ConsoleService and writes its answers back. Each request is
 * copied into a ConsoleRequest, so the service needs nothing from httplib. The handler holds the
 * console by reference, so the console must outlive the server's routes.
 */
#include "server/ConsoleHttp.h"

#include <httplib.h>

#include <cctype>

#include "server/ConsoleService.h"

namespace server {
namespace {

ConsoleRequest FromHttp(const httplib::Request& in, bool tls) {
    ConsoleRequest out;
    out.Method = in.method;
    out.Path = in.path;
    for (const auto& [k, v] : in.params) out.Query.emplace(k, v);
    for (const auto& [k, v] : in.headers) {
        std::string name = k;
        // ConsoleService looks headers up in lower case, such as x-csrf-token; the cast keeps
        // bytes above 127 valid for tolower.
        for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        out.Headers.emplace(std::move(name), v);
    }
    out.Body = in.body;
    out.RemoteAddress = in.remote_addr;
    out.Tls = tls;
    return out;
}

}  // namespace

void MountConsole(httplib::Server& http, ConsoleService& console, bool tls) {
    const auto handler = [&console, tls](const httplib::Request& in, httplib::Response& out) {
        const ConsoleResponse answer = console.Handle(FromHttp(in, tls));
        out.status = answer.Status;
        for (const auto& [k, v] : answer.Headers) out.set_header(k, v);
        if (!answer.Body.empty() || answer.Status != 204) out.set_content(answer.Body, answer.ContentType);
    };
    for (const char* pattern : {"/console", "/console/.*", "/v1/console/.*"}) {
        http.Get(pattern, handler);
        http.Post(pattern, handler);
        http.Put(pattern, handler);
        http.Delete(pattern, handler);
    }
}

}  // namespace server
