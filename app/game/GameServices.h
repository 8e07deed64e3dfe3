#pragma once
// Chooses the services at start-up: fakes with their script handlers for headless
// runs; the local stand-ins (embedded backend, data-folder cloud and device,
// desktop store) for the window.

#include <functional>
#include <string>

class GameServices {
public:
    static void InstallHeadless();
    // notice shows a short message in the window.
    static void InstallWindow(std::function<void(const std::string&)> notice);
};
