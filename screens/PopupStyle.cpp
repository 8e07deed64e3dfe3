/*
 * Builds the parts a popup is put together from: a dark panel over the whole screen, a box panel
 * inside it, and the text and button looks to fill the box with. The shade comes first, because
 * the box is added to the layout that AddShade returns.
 */
#include "screens/PopupStyle.h"

#include "platform/Image.h"
#include "screens/MenuStyle.h"

using engine::Color;

namespace {
constexpr Color kBoxFill = Color::RGB(26, 54, 98);
}  // namespace

engine::Layout PopupStyle::AddShade(engine::Layout& parent, const std::string& name) {
    return parent.AddPanel(name, {0, 0, 1280, 720}, Color::RGB(0, 0, 0, 170));
}

// A rect of 800 by 500 asks for "menu/popup_800x500.png". The casts cut fractions, so 500.9 also
// gives 500.
engine::Layout PopupStyle::AddBox(engine::Layout& shade, const engine::Rect& rect) {
    engine::Layout box = shade.AddPanel("Box", rect, Color::White());
    // Plain navy where no picture of that size was drawn.
    const std::string file = "menu/popup_" + std::to_string(static_cast<int>(rect.w)) + "x" +
                             std::to_string(static_cast<int>(rect.h)) + ".png";
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->name = "PopupBox";
    sprite->path = file;
    sprite->fill = kBoxFill;
    // The Image is used without a check, so AddPanel's object must carry one.
    box.Object().GetComponent<engine::Image>()->sprite = std::move(sprite);
    return box;
}

engine::TextStyle PopupStyle::TitleStyle() {
    return {.fontSize = 40, .color = MenuStyle::Gold, .alignment = engine::TextAlign::Center, .bold = true};
}

engine::TextStyle PopupStyle::MessageStyle() {
    return {.fontSize = 30, .color = Color::White(), .alignment = engine::TextAlign::Center, .bold = false};
}

engine::ButtonStyle PopupStyle::PrimaryButton(const char* file) { return MenuStyle::GoldButton(file, 30); }

engine::ButtonStyle PopupStyle::SecondaryButton(const char* file) { return MenuStyle::LightButton(file, 30); }
