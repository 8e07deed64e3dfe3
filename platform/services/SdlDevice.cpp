/*
 * Adds desktop behaviour around a wrapped device: identifier and Android lookups are forwarded to
 * it, while links and quitting are handled here. Quit sets a flag that QuitRequested reports and,
 * when SDL events are running, also posts a quit event.
 */
#include "platform/services/SdlDevice.h"

#include <SDL.h>

#include <utility>

#include "platform/LocalStorage.h"
#include "platform/Log.h"

namespace engine {

SdlDevice::SdlDevice(std::shared_ptr<Device> inner, OpenFunction open)
    : mInner(std::move(inner)), mOpen(std::move(open)) {}

// The wrapped device is optional; without one the identifier is empty and the Android lookup finds
// nothing.
std::string SdlDevice::DeviceUniqueIdentifier() { return mInner ? mInner->DeviceUniqueIdentifier() : std::string(); }

std::optional<std::string> SdlDevice::AndroidStaticStringField(const std::string& className,
                                                               const std::string& fieldName) {
    if (!mInner) return std::nullopt;
    return mInner->AndroidStaticStringField(className, fieldName);
}

void SdlDevice::OpenURL(const std::string& url) {
    if (url.empty()) {
        Log::Warning("Device: no link to open");
        return;
    }
    std::string error;
    // Calling an empty std::function would throw, so a missing opener counts as a failure, logged
    // with an empty reason.
    if (mOpen && mOpen(url, error)) {
        Log::Info("Device: opened " + url);
    } else {
        Log::Warning("Device: could not open " + url + ": " + error);
    }
}

void SdlDevice::Quit() {
    // Repeated calls do nothing, so storage is flushed and the event posted at most once.
    if (mQuitRequested) return;
    mQuitRequested = true;
    Log::Info("Device: quitting");
    // Everything the player earned must be on disk before the process ends.
    LocalStorage::Current().Flush();
    // Without the SDL event system there is no queue to post to, and the flag alone carries the
    // request.
    if (SDL_WasInit(SDL_INIT_EVENTS) != 0) {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
}

bool SdlDevice::QuitRequested() const { return mQuitRequested; }

std::string SdlDevice::PlatformName() const { return SDL_GetPlatform(); }

bool SdlDevice::OpenWithBrowser(const std::string& url, std::string& error) {
    if (SDL_OpenURL(url.c_str()) != 0) {
        error = SDL_GetError();
        return false;
    }
    return true;
}

}  // namespace engine
