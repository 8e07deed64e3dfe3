#pragma once
// A text label (UTF-8; '\n' breaks lines, long lines wrap in the window).

#include <string>

#include "platform/Component.h"
#include "platform/Geometry.h"

namespace engine {

enum class TextAlign { Left, Center, Right };

class Text : public Component {
public:
    const std::string& GetText() const { return mText; }
    void SetText(std::string text) { mText = std::move(text); }

    int fontSize = 28;  // canvas pixels
    Color color = Color::Black();
    TextAlign alignment = TextAlign::Center;
    bool bold = false;
    bool raycastTarget = false;

private:
    std::string mText;
};

}  // namespace engine
