#include "server/http/WebSiteHttp.h"

#include <httplib.h>

#include <fstream>
#include <iterator>

namespace server::http {

void MountWebSite(httplib::Server& http, const WebSite& site) {
    auto serve = [&site](const httplib::Request& request, httplib::Response& response) {
        const WebSite::Answer answer = site.Get(request.path, request.get_header_value("Accept-Encoding"));
        // The files come compressed already: the library must not compress them
        // again, and it decides by the request's header once this returns. The
        // request is the library's own, not a const object.
        const_cast<httplib::Request&>(request).headers.erase("Accept-Encoding");
        response.status = answer.Status;
        std::string type = "text/plain; charset=utf-8";
        for (const auto& [name, value] : answer.Headers) {
            if (name == "Content-Type")
                type = value;
            else
                response.set_header(name, value);
        }
        if (answer.Status != 200) {
            response.set_content(answer.Text, type);
            return;
        }
        std::ifstream in(answer.File, std::ios::binary);
        std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in && !in.eof()) {
            response.status = 500;
            response.set_content("The file cannot be read\n", "text/plain; charset=utf-8");
            return;
        }
        response.set_content(std::move(body), type);
    };
    http.Get("/play", serve);
    http.Get(R"(/play/.*)", serve);
}

}  // namespace server::http
