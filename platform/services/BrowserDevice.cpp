#include "platform/services/BrowserDevice.h"

#include <emscripten/emscripten.h>

#include "platform/LocalStorage.h"
#include "platform/Log.h"

namespace engine {

void BrowserDevice::OpenURL(const std::string& url) {
    if (url.empty()) {
        Log::Warning("Device: no link to open");
        return;
    }
    // A pop-up blocker may refuse a tab that no tap opened; then say so.
    const int opened = EM_ASM_INT({ return window.open(UTF8ToString($0), "_blank", "noopener") ? 1 : 0; }, url.c_str());
    if (opened)
        Log::Info("Device: opened " + url);
    else
        Log::Warning("Device: the browser did not open " + url);
}

void BrowserDevice::Quit() {
    Log::Info("Device: a page cannot close its tab; saved instead");
    LocalStorage::Current().Flush();
}

}  // namespace engine
