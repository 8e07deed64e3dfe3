#pragma once
// A scriptable device for tests and headless runs.
//
// Configure(key, value) keys:
//   id=TEXT         the device unique identifier (default "fake-device-0001")
//   serial=TEXT     what android.os.Build.SERIAL reads; serial=none (default): no
//                   Android bridge, the field read answers nullopt
//   platform=TEXT   the platform name (default "Headless")
//   clear=calls     forget the recorded calls (open_url, quit)

#include <optional>
#include <string>
#include <vector>

#include "platform/Device.h"
#include "platform/script/ScriptedCalls.h"

namespace engine {

class FakeDevice : public Device {
public:
    FakeDevice();
    void Configure(const std::string& key, const std::string& value);
    const std::vector<CallRecord>& Calls() const { return mScript.Calls(); }
    std::vector<std::string> OpenedUrls() const;

    std::string Identifier = "fake-device-0001";
    std::optional<std::string> Serial;
    std::string Platform = "Headless";

    std::string DeviceUniqueIdentifier() override { return Identifier; }
    std::optional<std::string> AndroidStaticStringField(const std::string& className,
                                                        const std::string& fieldName) override;
    void OpenURL(const std::string& url) override;
    void Quit() override;
    bool QuitRequested() const override { return mQuit; }
    std::string PlatformName() const override { return Platform; }

private:
    ScriptedCalls mScript;
    bool mQuit = false;
};

}  // namespace engine
