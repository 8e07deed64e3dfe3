#pragma once
// The look shared by the main menu, the leaderboard and the wheel screen: card
// table felt, gold titles, rounded buttons. The pictures are drawn at the size of
// their controls by scripts/make_menu_art.py.

#include <memory>

#include "platform/Geometry.h"
#include "platform/Layout.h"
#include "platform/Sprite.h"

struct MenuStyle {
    static constexpr engine::Color Felt = engine::Color::RGB(14, 78, 56);
    static constexpr engine::Color FeltDark = engine::Color::RGB(8, 50, 36);
    static constexpr engine::Color Gold = engine::Color::RGB(246, 200, 60);
    static constexpr engine::Color GoldDark = engine::Color::RGB(150, 104, 12);
    static constexpr engine::Color Ink = engine::Color::RGB(34, 28, 20);
    static constexpr engine::Color Cream = engine::Color::RGB(250, 246, 234);
    static constexpr engine::Color Muted = engine::Color::RGB(200, 222, 210);

    // A picture of the assets folder; `fill` is what it looks like without one.
    static engine::SpritePtr Picture(const char* name, const char* file, engine::Color fill) {
        auto sprite = std::make_shared<engine::Sprite>();
        sprite->name = name;
        sprite->path = file;
        sprite->fill = fill;
        return sprite;
    }

    static engine::ButtonStyle Button(engine::SpritePtr picture, int fontSize, engine::Color label) {
        engine::ButtonStyle s;
        s.background = engine::Color::White();
        s.sprite = std::move(picture);
        s.label = {.fontSize = fontSize, .color = label, .alignment = engine::TextAlign::Center, .bold = true};
        return s;
    }

    static engine::ButtonStyle GoldButton(const char* file = "menu/gold_400x84.png", int fontSize = 34) {
        return Button(Picture("GoldButton", file, Gold), fontSize, Ink);
    }
    static engine::ButtonStyle LightButton(const char* file = "menu/light_260x84.png", int fontSize = 28) {
        return Button(Picture("LightButton", file, Cream), fontSize, FeltDark);
    }
    static engine::ButtonStyle ColouredButton(const char* name, const char* file, engine::Color fill,
                                              int fontSize = 28) {
        return Button(Picture(name, file, fill), fontSize, engine::Color::White());
    }
};
