#pragma once
// A text label (UTF-8; '\n' breaks lines, long lines wrap in the window).

#include <string>
#include <string_view>

#include "platform/Component.h"
#include "platform/Geometry.h"

namespace engine {

enum class TextAlign { Left, Center, Right };

// The text cut (with an ellipsis) to no more code points than a box of that size
// could show at that type size, so that no label lays out more than it can hold
// (a ten-megabyte name from a server, say).
std::string BoundedText(std::string_view text, float width, float height, int fontSize);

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
