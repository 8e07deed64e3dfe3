#pragma once
// The browser build's share sheet: the browser's own (navigator.share) where
// it has one, else the clipboard. Both answer later; the player is told what
// really happened once they have.

#include <functional>
#include <string>

#include "platform/ShareSheet.h"

namespace engine {

class BrowserShareSheet : public ShareSheet {
public:
    using NoticeFunction = std::function<void(const std::string& message)>;
    explicit BrowserShareSheet(NoticeFunction notice);
    ~BrowserShareSheet() override;
    void Share(const std::string& subject, const std::string& title, const std::string& text) override;

    static constexpr const char* kSharedNotice = "Invitation shared";
    static constexpr const char* kCopiedNotice = "Invitation copied to the clipboard: paste it to share";
    static constexpr const char* kCancelledNotice = "Sharing cancelled";
    static constexpr const char* kFailedNotice = "Could not share or copy the invitation";

    // Called by the page's script with how it went: 0 failed, 1 shared, 2 copied, 3 cancelled.
    static void Finished(int outcome);

private:
    NoticeFunction mNotice;
};

}  // namespace engine
