#pragma once
// Share sheet for tests and scripts: records every share.
//   service share calls     prints the shares so far, one a line

#include <string>
#include <vector>

#include "platform/ShareSheet.h"

namespace engine {

class FakeShareSheet : public ShareSheet {
public:
    struct Shared {
        std::string subject, title, text;
    };
    void Share(const std::string& subject, const std::string& title, const std::string& text) override {
        mShared.push_back({subject, title, text});
    }
    const std::vector<Shared>& Calls() const { return mShared; }

    // Registers `service share` for this instance.
    void RegisterScriptHandler();

private:
    std::vector<Shared> mShared;
};

}  // namespace engine
