#pragma once
// The common look of the popups: a shade over the whole screen (which also
// blocks clicks to the screen beneath) and a rounded box in it, drawn like the
// menu's pictures by scripts/make_menu_art.py.

#include <string>

#include "platform/Layout.h"

class PopupStyle {
public:
    static engine::Layout AddShade(engine::Layout& parent, const std::string& name);
    static engine::Layout AddBox(engine::Layout& shade, const engine::Rect& rect);
    static engine::TextStyle TitleStyle();
    static engine::TextStyle MessageStyle();
    // The picture files are named after the button's size (the default is 220 x 80).
    static engine::ButtonStyle PrimaryButton(const char* file = "menu/gold_220x80.png");
    static engine::ButtonStyle SecondaryButton(const char* file = "menu/light_220x80.png");
};
