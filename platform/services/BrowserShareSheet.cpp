/*
 * Hands the invitation to the page's script and turns the outcome into a notice for the player.
 * Share returns before the outcome is known. The script later calls vantorel_share_finished, which
 * goes through Finished and sCurrent to the notice function of the sheet made last, if that one
 * still exists.
 */
#include "platform/services/BrowserShareSheet.h"

#include <emscripten/emscripten.h>

#include "platform/Log.h"

namespace engine {
namespace {
BrowserShareSheet* sCurrent = nullptr;
}

BrowserShareSheet::BrowserShareSheet(NoticeFunction notice) : mNotice(std::move(notice)) { sCurrent = this; }

BrowserShareSheet::~BrowserShareSheet() {
    // A sheet made later may have taken over sCurrent; destroying the older one must not clear it.
    if (sCurrent == this) sCurrent = nullptr;
}

void BrowserShareSheet::Share(const std::string& subject, const std::string& title, const std::string& text) {
    (void)subject;
    // The answer comes back on the main thread, through the exported function below.
    EM_ASM(
        {
            const title = UTF8ToString($0);
            const text = UTF8ToString($1);
            const done = (outcome) => Module._vantorel_share_finished(outcome);
            const copy = () => {
                if (!navigator.clipboard || !navigator.clipboard.writeText) return done(0);
                navigator.clipboard.writeText(text).then(() => done(2), () => done(0));
            };
            if (navigator.share) {
                // AbortError means the player dismissed the browser's sheet, so nothing is copied;
                // other refusals fall back to the clipboard.
                navigator.share({title : title, text : text})
                    .then(() => done(1), (e) => (e && e.name == "AbortError") ? done(3) : copy());
            } else {
                copy();
            }
        },
        title.c_str(), text.c_str());
}

void BrowserShareSheet::Finished(int outcome) {
    const char* notice = outcome == 1   ? kSharedNotice
                         : outcome == 2 ? kCopiedNotice
                         : outcome == 3 ? kCancelledNotice
                                        : kFailedNotice;
    if (outcome == 0)
        Log::Warning(std::string("Share: ") + notice);
    else
        Log::Info(std::string("Share: ") + notice);
    // The outcome can arrive after the sheet is gone; then it is just logged.
    if (sCurrent && sCurrent->mNotice) sCurrent->mNotice(notice);
}

}  // namespace engine

extern "C" EMSCRIPTEN_KEEPALIVE void vantorel_share_finished(int outcome) { engine::BrowserShareSheet::Finished(outcome); }
