#pragma once
// The window build's share sheet: a desktop has no system share sheet, so the
// invitation goes to the clipboard and the player is told so on screen.

#include <functional>
#include <string>

#include "platform/ShareSheet.h"

namespace engine {

class SdlShareSheet : public ShareSheet {
public:
    using CopyFunction = std::function<bool(const std::string& text, std::string& error)>;
    using NoticeFunction = std::function<void(const std::string& message)>;

    // notice shows a short message on screen; copy defaults to the SDL clipboard.
    explicit SdlShareSheet(NoticeFunction notice, CopyFunction copy = CopyToClipboard);

    void Share(const std::string& subject, const std::string& title, const std::string& text) override;

    static bool CopyToClipboard(const std::string& text, std::string& error);

    static constexpr const char* kCopiedNotice = "Invitation copied to the clipboard: paste it to share";
    static constexpr const char* kFailedNotice = "Could not copy the invitation to the clipboard";

private:
    NoticeFunction mNotice;
    CopyFunction mCopy;
};

}  // namespace engine
