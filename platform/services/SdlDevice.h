#pragma once
// The window build's device: links open in the system browser, quitting flushes
// local storage and ends the frame loop. The identifier and the Android bridge
// come from the device it wraps.

#include <functional>
#include <memory>
#include <string>

#include "platform/Device.h"

namespace engine {

class SdlDevice : public Device {
public:
    using OpenFunction = std::function<bool(const std::string& url, std::string& error)>;

    explicit SdlDevice(std::shared_ptr<Device> inner, OpenFunction open = OpenWithBrowser);

    std::string DeviceUniqueIdentifier() override;
    std::optional<std::string> AndroidStaticStringField(const std::string& className,
                                                        const std::string& fieldName) override;
    void OpenURL(const std::string& url) override;
    void Quit() override;
    bool QuitRequested() const override;
    std::string PlatformName() const override;

    static bool OpenWithBrowser(const std::string& url, std::string& error);

private:
    std::shared_ptr<Device> mInner;
    OpenFunction mOpen;
    bool mQuitRequested = false;
};

}  // namespace engine
