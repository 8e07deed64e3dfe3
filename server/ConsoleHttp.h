#pragma once
// Puts the operator console on an HTTP server: its pages and its API go to
// ConsoleService, everything else stays with the server's own routes.

namespace httplib {
class Server;
}

namespace server {

class ConsoleService;

// `tls`: the server answers over TLS (the session cookie is then Secure).
void MountConsole(httplib::Server& http, ConsoleService& console, bool tls);

}  // namespace server
