/*
 * Answers device queries from settings that Configure fills in, and writes link openings and quits
 * into a call log instead of acting on them.
 */
#include "platform/fakes/FakeDevice.h"

#include <stdexcept>

namespace engine {

FakeDevice::FakeDevice() : mScript({}, "device") {}

void FakeDevice::Configure(const std::string& key, const std::string& value) {
    if (key == "id") {
        Identifier = value;
    } else if (key == "serial") {
        if (value == "none") {
            Serial.reset();
        } else {
            Serial = value;
        }
    } else if (key == "platform") {
        Platform = value;
    } else if (key == "clear" && value == "calls") {
        // Empties the log that OpenedUrls reads, while mQuit stays set, so QuitRequested still
        // answers true after a clear.
        mScript.ClearCalls();
    } else {
        throw std::invalid_argument("the device service has no setting \"" + key +
                                    "\" (known: id, serial, platform, clear=calls)");
    }
}

std::vector<std::string> FakeDevice::OpenedUrls() const {
    std::vector<std::string> urls;
    for (const auto& c : mScript.Calls())
        if (c.Operation == "open_url") urls.push_back(c.Field("url"));
    return urls;
}

std::optional<std::string> FakeDevice::AndroidStaticStringField(const std::string& className,
                                                                const std::string& fieldName) {
    // An unset Serial gives the same nullopt as any other class or field, so a caller cannot tell
    // the two apart.
    if (className == "android.os.Build" && fieldName == "SERIAL") return Serial;
    return std::nullopt;
}

void FakeDevice::OpenURL(const std::string& url) { mScript.Record("open_url", {{"url", url}}); }

void FakeDevice::Quit() {
    mScript.Record("quit");
    mQuit = true;
}

}  // namespace engine
