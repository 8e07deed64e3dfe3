#pragma once
// The window build's device. Its unique identifier is made once per installation
// (128 random bits as hex) and kept in the file "device-id" of the data folder,
// outside the settings store, so clearing settings keeps the backend account.
// There is no bridge to Android classes: field reads answer nullopt.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/Device.h"

namespace engine {

class DataFolderDevice : public Device {
public:
    using UrlOpener = std::function<void(const std::string& url)>;

    // The identifier file defaults to Paths::DataFolder() / "device-id"; links open
    // with `opener` (the default starts xdg-open, without a shell, for http(s) links).
    explicit DataFolderDevice(std::filesystem::path idFile = {}, UrlOpener opener = {});

    std::string DeviceUniqueIdentifier() override;
    std::optional<std::string> AndroidStaticStringField(const std::string& className,
                                                        const std::string& fieldName) override;
    void OpenURL(const std::string& url) override;
    void Quit() override { mQuit = true; }
    bool QuitRequested() const override { return mQuit; }
    std::string PlatformName() const override { return "Linux"; }

private:
    std::filesystem::path mIdFile;
    UrlOpener mOpener;
    std::string mIdentifier;
    bool mQuit = false;
};

}  // namespace engine
