#pragma once
// Puts the browser game's site (WebSite) on the HTTP server at /play/.

#include "server/http/WebSite.h"

namespace httplib {
class Server;
}

namespace server::http {

void MountWebSite(httplib::Server& http, const WebSite& site);

}  // namespace server::http
