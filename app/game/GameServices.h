#pragma once
// Chooses the services at start-up: fakes with their script handlers for headless
// runs; the local stand-ins (embedded backend, data-folder cloud and device,
// desktop store) for the window, or a vantorel-server for the backend, remote
// values and analytics when one is configured.

#include <functional>
#include <memory>
#include <string>

namespace engine {
class ServerConnection;
}

class GameServices {
public:
    // VANTOREL_SERVER, else the "server" entry of settings.json in the data
    // folder (an http:// or https:// address); empty: none.
    static std::string ConfiguredServer();
    // Installs the HTTP backend client and cloud service for that server;
    // nullptr (logged) when the address is not one.
    static std::shared_ptr<engine::ServerConnection> ConnectToServer(const std::string& url);
    // Quitting: ends every server request in flight and sends no more, so the
    // process ends at once however stuck a server is.
    static void CancelNetwork();
    static void InstallHeadless();
    // notice shows a short message in the window.
    static void InstallWindow(std::function<void(const std::string&)> notice);
};
