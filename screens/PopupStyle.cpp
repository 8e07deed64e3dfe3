#include "screens/PopupStyle.h"

using engine::Color;

engine::Layout PopupStyle::AddShade(engine::Layout& parent, const std::string& name) {
    return parent.AddPanel(name, {0, 0, 1280, 720}, Color::RGB(0, 0, 0, 170));
}

engine::Layout PopupStyle::AddBox(engine::Layout& shade, const engine::Rect& rect) {
    return shade.AddPanel("Box", rect, Color::RGB(24, 52, 92));
}

engine::TextStyle PopupStyle::TitleStyle() {
    return {.fontSize = 40, .color = Color::RGB(255, 214, 90), .alignment = engine::TextAlign::Center, .bold = true};
}

engine::TextStyle PopupStyle::MessageStyle() {
    return {.fontSize = 30, .color = Color::White(), .alignment = engine::TextAlign::Center, .bold = false};
}

engine::ButtonStyle PopupStyle::PrimaryButton() {
    return {.background = Color::RGB(250, 190, 40), .sprite = nullptr,
            .label = {.fontSize = 30, .color = Color::RGB(30, 30, 30), .alignment = engine::TextAlign::Center, .bold = true}};
}

engine::ButtonStyle PopupStyle::SecondaryButton() {
    return {.background = Color::RGB(200, 210, 225), .sprite = nullptr,
            .label = {.fontSize = 30, .color = Color::RGB(30, 30, 30), .alignment = engine::TextAlign::Center, .bold = true}};
}
