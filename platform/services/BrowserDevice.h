#pragma once
// The browser build's device: links open in a new tab, and a page cannot close
// its tab, so there is no quitting (the menu hides Quit; a request to quit
// only saves). The identifier comes from the device it wraps.

#include <memory>
#include <string>

#include "platform/Device.h"

namespace engine {

class BrowserDevice : public Device {
public:
    explicit BrowserDevice(std::shared_ptr<Device> inner) : mInner(std::move(inner)) {}
    std::string DeviceUniqueIdentifier() override { return mInner->DeviceUniqueIdentifier(); }
    std::optional<std::string> AndroidStaticStringField(const std::string& className,
                                                        const std::string& fieldName) override {
        return mInner->AndroidStaticStringField(className, fieldName);
    }
    void OpenURL(const std::string& url) override;
    void Quit() override;
    bool QuitRequested() const override { return false; }
    bool CanQuit() const override { return false; }
    std::string PlatformName() const override { return "Browser"; }

private:
    std::shared_ptr<Device> mInner;
};

}  // namespace engine
