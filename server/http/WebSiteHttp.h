#pragma once
// Puts the browser game's site (WebSite) on the API server at /play/.

#include "server/http/WebSite.h"

namespace server::http {

class ApiServer;

void MountWebSite(ApiServer& server, const WebSite& site);

}  // namespace server::http
