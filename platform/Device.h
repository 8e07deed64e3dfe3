#pragma once
// What the game asks of the device: a stable identifier, the bridge to the
// Android platform's classes, opening links, quitting, the platform's name.

#include <optional>
#include <string>

namespace engine {

class Device {
public:
    virtual ~Device() = default;

    // Stable per installation; never written to the log.
    virtual std::string DeviceUniqueIdentifier() = 0;
    // Reads a static text field of an Android class. nullopt: there is no such
    // class here (no bridge), so callers fall back.
    virtual std::optional<std::string> AndroidStaticStringField(const std::string& className,
                                                                const std::string& fieldName) = 0;
    virtual void OpenURL(const std::string& url) = 0;
    virtual void Quit() = 0;
    virtual bool QuitRequested() const = 0;
    // False where the program cannot end itself (a browser tab): Quit is then not offered.
    virtual bool CanQuit() const { return true; }
    virtual std::string PlatformName() const = 0;
};

}  // namespace engine
