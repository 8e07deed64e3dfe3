#pragma once
// Puts the operator console on the API server: its pages and its API go to
// ConsoleService, everything else stays with the server's own routes.

namespace server {

class ConsoleService;
namespace http {
class ApiServer;
}

void MountConsole(http::ApiServer& server, ConsoleService& console);

}  // namespace server
