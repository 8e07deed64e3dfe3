#include "platform/services/SdlShareSheet.h"

#include <SDL.h>

#include <utility>

#include "platform/Log.h"

namespace engine {

SdlShareSheet::SdlShareSheet(NoticeFunction notice, CopyFunction copy)
    : mNotice(std::move(notice)), mCopy(std::move(copy)) {}

void SdlShareSheet::Share(const std::string& subject, const std::string& title, const std::string& text) {
    // Subject and title are what a phone's sheet shows around the text; a paste
    // carries the text alone, which already holds the link.
    (void)subject;
    (void)title;
    std::string error;
    const bool copied = mCopy && mCopy(text, error);
    if (copied) {
        Log::Info("Share: invitation copied to the clipboard");
        if (mNotice) mNotice(kCopiedNotice);
    } else {
        Log::Warning("Share: could not copy the invitation to the clipboard: " + error);
        if (mNotice) mNotice(kFailedNotice);
    }
}

bool SdlShareSheet::CopyToClipboard(const std::string& text, std::string& error) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        error = "no window";
        return false;
    }
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        error = SDL_GetError();
        return false;
    }
    return true;
}

}  // namespace engine
