/*
 * Builds colours, button and label styles and popup boxes from static functions, with no state of
 * its own. Frame gives a sprite its name, and that name is the key by which UsePictures later
 * finds the matching picture file. UsePictures reads the size of each image, so it has to run
 * after the layout under its root is built.
 */
#pragma once
// The look shared by the table and the store: casino felt, gold trim, ivory
// popups.

#include <memory>
#include <string>

#include "platform/GameObject.h"
#include "platform/Image.h"
#include "platform/Layout.h"

class TableStyle {
public:
    static constexpr engine::Color Felt = engine::Color::RGB(14, 86, 54);
    static constexpr engine::Color FeltDark = engine::Color::RGB(8, 46, 30);
    static constexpr engine::Color Gold = engine::Color::RGB(238, 192, 74);
    static constexpr engine::Color Ivory = engine::Color::RGB(250, 247, 236);
    static constexpr engine::Color Ink = engine::Color::RGB(30, 26, 20);
    static constexpr engine::Color BoardBlue = engine::Color::RGB(14, 24, 96);
    static constexpr engine::Color Dimmer = engine::Color::RGB(0, 0, 0, 150);
    static constexpr engine::Color Red = engine::Color::RGB(190, 30, 36);

    // A framed panel picture.
    static engine::SpritePtr Frame(const std::string& name, engine::Color fill, engine::Color border) {
        return engine::MakeSprite(name, fill, "", engine::Color::Black(), border);
    }

    // The three button builders differ in sprite, label colour and default font size, 34 here
    // against 24 for the others. The style is returned by value, so a caller may change its fields
    // without touching other buttons.
    static engine::ButtonStyle Primary(int fontSize = 34) {
        engine::ButtonStyle s;
        s.background = engine::Color::White();
        // The sprite name must match an entry in kLooks; renamed here alone, the button would keep
        // its plain frame.
        s.sprite = Frame("ButtonGold", Gold, engine::Color::RGB(120, 80, 10));
        s.label = {.fontSize = fontSize, .color = Ink, .alignment = engine::TextAlign::Center, .bold = true};
        return s;
    }
    static engine::ButtonStyle Secondary(int fontSize = 24) {
        engine::ButtonStyle s;
        s.background = engine::Color::White();
        s.sprite = Frame("ButtonGreen", engine::Color::RGB(34, 120, 78), Gold);
        s.label = {.fontSize = fontSize,
                   .color = engine::Color::White(),
                   .alignment = engine::TextAlign::Center,
                   .bold = true};
        return s;
    }
    static engine::ButtonStyle Quiet(int fontSize = 24) {
        engine::ButtonStyle s;
        s.background = engine::Color::White();
        s.sprite = Frame("ButtonGrey", engine::Color::RGB(220, 214, 200), engine::Color::RGB(120, 110, 90));
        s.label = {.fontSize = fontSize, .color = Ink, .alignment = engine::TextAlign::Center, .bold = true};
        return s;
    }

    static engine::TextStyle Label(int fontSize, engine::Color color,
                                   engine::TextAlign align = engine::TextAlign::Center, bool bold = false) {
        return {.fontSize = fontSize, .color = color, .alignment = align, .bold = bold};
    }

    // Gives the framed buttons and boxes under `root` their drawn pictures, one
    // file per look and size ("table/gold_250x68.png", by scripts/make_table_art.py).
    // The picture names stay; where a file is missing the plain frame shows.
    static void UsePictures(engine::GameObject& root) {
        struct Look {
            const char* name;
            const char* file;
        };
        // The first text is the sprite name to match exactly, the second the start of the
        // picture's file name.
        static constexpr Look kLooks[] = {
            {"ButtonGold", "gold"},     {"ButtonGreen", "green"}, {"ButtonGrey", "grey"},
            {"PopupBox", "ivory"},      {"PackageCard", "navy"},  {"StoreFrame", "dark"},
            {"CooldownCover", "cover"}, {"TipFrame", "tip"},      {"BoardFrame", "board"}};
        for (engine::Image* image : root.GetComponentsInChildren<engine::Image>(true)) {
            // A sprite that already has a path keeps it, so a second call on the same root leaves
            // the first call's pictures alone.
            if (!image->sprite || !image->sprite->path.empty()) continue;
            for (const Look& look : kLooks) {
                if (image->sprite->name != look.name) continue;
                const engine::Rect& r = image->gameObject().GetRect();
                // Works on a copy because sprites are held by shared pointer: another image of a
                // different size may use the same one and needs a different file.
                auto picture = std::make_shared<engine::Sprite>(*image->sprite);
                // Sizes are cut to whole numbers, not rounded, so a gold button 250.8 wide and 68
                // high asks for table/gold_250x68.png.
                picture->path = std::string("table/") + look.file + "_" + std::to_string(static_cast<int>(r.w)) + "x" +
                                std::to_string(static_cast<int>(r.h)) + ".png";
                image->sprite = std::move(picture);
                break;
            }
        }
    }

    // A hidden popup: a full-canvas dimmer that blocks the table, holding a
    // framed box; returns the box's layout. The popup object is the dimmer.
    static engine::Layout Popup(engine::Layout& parent, const std::string& name, const engine::Rect& box) {
        // The box is a child of the dimmer, so switching the dimmer's object on or off shows or
        // hides both.
        engine::Layout dim = parent.AddPanel(name, {0, 0, engine::kCanvasWidth, engine::kCanvasHeight}, Dimmer);
        engine::Layout inner = dim.AddPanel("Box", box, engine::Color::White());
        // Relies on AddPanel having put an Image on the box. The name PopupBox lets UsePictures
        // find it later.
        inner.Object().GetComponent<engine::Image>()->sprite =
            Frame("PopupBox", Ivory, engine::Color::RGB(150, 110, 40));
        dim.Object().SetActive(false);
        return inner;
    }
};
