#pragma once
// The one look of every screen and popup: colours, text styles, pictures and
// button looks. The menu screens and their popups use drawn pictures at the size
// of each control (scripts/make_menu_art.py, assets/menu/); the table and the
// store use framed looks that UsePictures swaps for drawn ones
// (scripts/make_table_art.py, assets/table/). The two families keep slightly
// different greens, golds and inks, named for the screens that show them.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/GameObject.h"
#include "platform/Geometry.h"
#include "platform/Image.h"
#include "platform/Layout.h"
#include "platform/Sprite.h"

class Theme {
public:
    // The menu, the leaderboard, the wheel, the preferences and their popups.
    static constexpr engine::Color FeltMenu = engine::Color::RGB(14, 78, 56);
    static constexpr engine::Color FeltDarkMenu = engine::Color::RGB(8, 50, 36);
    static constexpr engine::Color GoldMenu = engine::Color::RGB(246, 200, 60);
    static constexpr engine::Color GoldDark = engine::Color::RGB(150, 104, 12);
    static constexpr engine::Color InkMenu = engine::Color::RGB(34, 28, 20);
    static constexpr engine::Color Cream = engine::Color::RGB(250, 246, 234);
    static constexpr engine::Color Muted = engine::Color::RGB(200, 222, 210);
    static constexpr engine::Color PanelMenu = engine::Color::RGB(22, 96, 70);

    // The table and the store.
    static constexpr engine::Color FeltTable = engine::Color::RGB(14, 86, 54);
    static constexpr engine::Color FeltDarkTable = engine::Color::RGB(8, 46, 30);
    static constexpr engine::Color GoldTable = engine::Color::RGB(238, 192, 74);
    static constexpr engine::Color InkTable = engine::Color::RGB(30, 26, 20);
    static constexpr engine::Color Ivory = engine::Color::RGB(250, 247, 236);
    static constexpr engine::Color BoardBlue = engine::Color::RGB(14, 24, 96);
    static constexpr engine::Color Dimmer = engine::Color::RGB(0, 0, 0, 150);
    static constexpr engine::Color Red = engine::Color::RGB(190, 30, 36);
    static constexpr engine::Color MutedInk = engine::Color::RGB(110, 100, 90);  // small print on ivory

    // A card drawn without a deck's picture (the table's cards, the deck preview).
    static constexpr engine::Color CardFace = engine::Color::RGB(252, 250, 243);
    static constexpr engine::Color CardInk = engine::Color::RGB(22, 22, 30);
    static constexpr engine::Color CardEdge = engine::Color::RGB(70, 70, 78);
    // The strategy charts' panel and rows, and the review's chart with its two figures.
    static constexpr engine::Color ChartPanel = engine::Color::RGB(6, 40, 28);
    static constexpr engine::Color ChartRow = engine::Color::RGB(10, 60, 42);
    static constexpr engine::Color Accuracy = engine::Color::RGB(110, 200, 255);
    static constexpr engine::Color Lost = engine::Color::RGB(255, 120, 90);

    static engine::TextStyle Label(int fontSize, engine::Color color,
                                   engine::TextAlign align = engine::TextAlign::Center, bool bold = false) {
        return {.fontSize = fontSize, .color = color, .alignment = align, .bold = bold};
    }

    // A picture of the assets folder; `fill` is what it looks like without one.
    static engine::SpritePtr Picture(const char* name, const char* file, engine::Color fill);
    // A framed panel picture (no file until UsePictures gives it one).
    static engine::SpritePtr Frame(const std::string& name, engine::Color fill, engine::Color border);

    // Drawn buttons of the menu screens.
    static engine::ButtonStyle Button(engine::SpritePtr picture, int fontSize, engine::Color label);
    static engine::ButtonStyle GoldButton(const char* file = "menu/gold_400x72.png", int fontSize = 34);
    static engine::ButtonStyle LightButton(const char* file = "menu/light_260x72.png", int fontSize = 28);
    static engine::ButtonStyle ColouredButton(const char* name, const char* file, engine::Color fill,
                                              int fontSize = 28);

    // Framed buttons of the table and the store.
    static engine::ButtonStyle FramedGoldButton(int fontSize = 34);
    static engine::ButtonStyle FramedGreenButton(int fontSize = 24);
    static engine::ButtonStyle FramedGreyButton(int fontSize = 24);

    // The frame of the menu screens: the felt, the dark bar along the top, "Back"
    // at its left and the screen's title in gold in its middle. Returns the bar,
    // for anything else it holds, and the back button.
    struct MenuBar {
        engine::Layout bar;
        engine::Button& back;
    };
    static MenuBar MenuFrame(engine::Layout& ui, const std::string& titleName, const std::string& title,
                             std::function<void()> onBack, const engine::Rect& portraitTitle = {180, 0, 380, 84});

    // Gives the framed buttons and boxes under `root` their drawn pictures, one
    // file per look and size ("table/gold_250x68.png"). The picture names stay;
    // where a file is missing the plain frame shows.
    static void UsePictures(engine::GameObject& root);

    // The menu screens' popups: a shade over the whole screen, marked as a popup
    // (it also blocks clicks to the screen beneath), and a rounded navy box in it, its picture
    // named after its size ("menu/popup_800x500.png").
    // Popup boxes are given for the wide canvas, and for the upright one where
    // they differ; without one there a box keeps its size and its place relative
    // to the middle (boxes up to 720 wide fit).
    static engine::Rect Upright(const engine::Layout& layout, const engine::Rect& box,
                                const std::optional<engine::Rect>& portrait = std::nullopt);
    static engine::Layout PopupShade(engine::Layout& parent, const std::string& name);
    static engine::Layout PopupBox(engine::Layout& shade, const engine::Rect& rect,
                                   const std::optional<engine::Rect>& portrait = std::nullopt);
    static engine::TextStyle PopupTitle();
    static engine::TextStyle PopupMessage();
    // The picture files are named after the button's size (the default is 220 x 80).
    static engine::ButtonStyle PopupGoldButton(const char* file = "menu/gold_220x80.png");
    static engine::ButtonStyle PopupLightButton(const char* file = "menu/light_220x80.png");

    // The table's and the store's popups: a full-canvas dimmer that blocks the
    // screen, marked as a popup (shown, so the caller builds into it first).
    static engine::Layout PopupDimmer(engine::Layout& parent, const std::string& name);
    // A hidden dimmer holding a framed ivory box; returns the box's layout. The
    // popup object is the dimmer.
    static engine::Layout FramedPopup(engine::Layout& parent, const std::string& name, const engine::Rect& box,
                                      const std::optional<engine::Rect>& portrait = std::nullopt);
};
