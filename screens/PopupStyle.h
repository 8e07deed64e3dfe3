#pragma once
// The common look of the popups: a shade over the whole screen (which also
// blocks clicks to the screen beneath) and a rounded box in it.

#include <string>

#include "platform/Layout.h"

class PopupStyle {
public:
    static engine::Layout AddShade(engine::Layout& parent, const std::string& name);
    static engine::Layout AddBox(engine::Layout& shade, const engine::Rect& rect);
    static engine::TextStyle TitleStyle();
    static engine::TextStyle MessageStyle();
    static engine::ButtonStyle PrimaryButton();
    static engine::ButtonStyle SecondaryButton();
};
