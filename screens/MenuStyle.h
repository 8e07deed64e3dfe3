#pragma once
// The look shared by the main menu, the leaderboard and the wheel screen: card
// table felt, gold titles, light buttons.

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
    static constexpr engine::Color Facebook = engine::Color::RGB(59, 89, 152);
    static constexpr engine::Color Crimson = engine::Color::RGB(176, 36, 52);

    // A filled card with a border, for buttons and panels.
    static engine::SpritePtr Card(const char* name, engine::Color fill, engine::Color border) {
        return engine::MakeSprite(name, fill, "", engine::Color::Black(), border);
    }

    static engine::ButtonStyle GoldButton(int fontSize = 34) {
        engine::ButtonStyle s;
        s.background = engine::Color::White();
        s.sprite = Card("GoldButton", Gold, GoldDark);
        s.label = {.fontSize = fontSize, .color = Ink, .alignment = engine::TextAlign::Center, .bold = true};
        return s;
    }

    static engine::ButtonStyle LightButton(int fontSize = 28) {
        engine::ButtonStyle s;
        s.background = engine::Color::White();
        s.sprite = Card("LightButton", Cream, engine::Color::RGB(190, 170, 120));
        s.label = {.fontSize = fontSize, .color = FeltDark, .alignment = engine::TextAlign::Center, .bold = true};
        return s;
    }

    static engine::ButtonStyle ColouredButton(const char* name, engine::Color fill, int fontSize = 28) {
        engine::ButtonStyle s;
        s.background = engine::Color::White();
        s.sprite = Card(name, fill, engine::Color::RGB(20, 20, 20, 120));
        s.label = {.fontSize = fontSize, .color = engine::Color::White(), .alignment = engine::TextAlign::Center,
                   .bold = true};
        return s;
    }
};
