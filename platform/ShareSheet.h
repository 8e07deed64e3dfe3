#pragma once
// The system share sheet.

#include <string>

namespace engine {

class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    virtual void Share(const std::string& subject, const std::string& title, const std::string& text) = 0;
};

}  // namespace engine
