/*
 * Makes the shared look of the screens: button styles, the menu's top bar, and popups. Pictures
 * come in two ways. Menu controls name their file at once, while framed ones start as plain
 * coloured sprites without a path, which UsePictures later matches by name and size to a file.
 * Popups are a panel over the whole canvas marked with Popup, holding a box that Upright places
 * for the orientation.
 */
#include "screens/Theme.h"

#include <utility>

#include "screens/Popup.h"

using engine::Color;

namespace {
constexpr Color kPopupBoxFill = Color::RGB(26, 54, 98);

engine::ButtonStyle Framed(engine::SpritePtr frame, int fontSize, Color label) {
    engine::ButtonStyle s;
    s.background = Color::White();
    s.sprite = std::move(frame);
    s.label = {.fontSize = fontSize, .color = label, .alignment = engine::TextAlign::Center, .bold = true};
    return s;
}

// Fractions are cut off, so a 540 x 340 rectangle gives "540x340.png".
std::string SizeSuffix(const engine::Rect& r) {
    return std::to_string(static_cast<int>(r.w)) + "x" + std::to_string(static_cast<int>(r.h)) + ".png";
}
}  // namespace

engine::SpritePtr Theme::Picture(const char* name, const char* file, Color fill) {
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->name = name;
    sprite->path = file;
    sprite->fill = fill;
    return sprite;
}

// No path is set, which is how UsePictures recognises a frame it may replace. It looks up the
// name, so a renamed frame would stay plain.
engine::SpritePtr Theme::Frame(const std::string& name, Color fill, Color border) {
    return engine::MakeSprite(name, fill, "", Color::Black(), border);
}

engine::ButtonStyle Theme::Button(engine::SpritePtr picture, int fontSize, Color label) {
    return Framed(std::move(picture), fontSize, label);
}

engine::ButtonStyle Theme::GoldButton(const char* file, int fontSize) {
    return Button(Picture("GoldButton", file, GoldMenu), fontSize, InkMenu);
}

engine::ButtonStyle Theme::LightButton(const char* file, int fontSize) {
    return Button(Picture("LightButton", file, Cream), fontSize, FeltDarkMenu);
}

engine::ButtonStyle Theme::ColouredButton(const char* name, const char* file, Color fill, int fontSize) {
    return Button(Picture(name, file, fill), fontSize, Color::White());
}

engine::ButtonStyle Theme::FramedGoldButton(int fontSize) {
    return Framed(Frame("ButtonGold", GoldTable, Color::RGB(120, 80, 10)), fontSize, InkTable);
}

engine::ButtonStyle Theme::FramedGreenButton(int fontSize) {
    return Framed(Frame("ButtonGreen", Color::RGB(34, 120, 78), GoldTable), fontSize, Color::White());
}

engine::ButtonStyle Theme::FramedGreyButton(int fontSize) {
    return Framed(Frame("ButtonGrey", Color::RGB(220, 214, 200), Color::RGB(120, 110, 90)), fontSize, InkTable);
}

// The background is added before the bar so that it lies beneath it. The back button is returned
// for the caller to keep, as the preferences screen does in mBackButton. A portrait title
// rectangle is measured inside the bar, like the landscape one.
Theme::MenuBar Theme::MenuFrame(engine::Layout& ui, const std::string& titleName, const std::string& title,
                                std::function<void()> onBack, const engine::Rect& portraitTitle) {
    const engine::Vector2 canvas = ui.CanvasSize();
    ui.AddImage("Background", {0, 0, canvas.x, canvas.y}, FeltMenu);
    engine::Layout bar = ui.AddPanel("TopBar", {0, 0, canvas.x, 84}, FeltDarkMenu);
    engine::Button& back = bar.AddButton("BackButton", {24, 14, 150, 56}, "Back", std::move(onBack),
                                         LightButton("menu/light_150x56.png", 24));
    bar.AddText(titleName, ui.Pick({340, 0, 600, 84}, portraitTitle), title,
                Label(44, GoldMenu, engine::TextAlign::Center, true));
    return {bar, back};
}

// Run it after the controls under root are built and sized, because the file name is made from the
// size they have at that moment.
void Theme::UsePictures(engine::GameObject& root) {
    struct Look {
        const char* name;
        const char* file;
    };
    static constexpr Look kLooks[] = {{"ButtonGold", "gold"},     {"ButtonGreen", "green"}, {"ButtonGrey", "grey"},
                                      {"PopupBox", "ivory"},      {"PackageCard", "navy"},  {"StoreFrame", "dark"},
                                      {"CooldownCover", "cover"}, {"TipFrame", "tip"},      {"BoardFrame", "board"}};
    for (engine::Image* image : root.GetComponentsInChildren<engine::Image>(true)) {
        // Sprites that already have a path are left alone, so a second run does not change what
        // the first one replaced.
        if (!image->sprite || !image->sprite->path.empty()) continue;
        for (const Look& look : kLooks) {
            if (image->sprite->name != look.name) continue;
            // A copy is changed, not the sprite itself, because one sprite may be shared by
            // controls of different sizes, each needing its own file.
            auto picture = std::make_shared<engine::Sprite>(*image->sprite);
            // The rating popup's box, named "PopupBox" and 540 x 340, gets
            // "table/ivory_540x340.png".
            picture->path = std::string("table/") + look.file + "_" + SizeSuffix(image->gameObject().GetRect());
            image->sprite = std::move(picture);
            break;
        }
    }
}

// Landscape keeps the box as given, and upright an explicit portrait rectangle wins. Otherwise the
// box keeps its size and its offset from the canvas centre. Between canvases of 1280 x 720 and 720
// x 1280, for example, {370, 180, 540, 340} moves by -280 and +280 to {90, 460, 540, 340}. A box
// wider than the upright canvas would stick out on both sides, so it needs its own rectangle.
engine::Rect Theme::Upright(const engine::Layout& layout, const engine::Rect& box,
                            const std::optional<engine::Rect>& portrait) {
    if (!layout.Portrait()) return box;
    if (portrait) return *portrait;
    const engine::Vector2 wide = engine::CanvasSize(engine::Orientation::Landscape);
    const engine::Vector2 tall = layout.CanvasSize();
    return {box.x + (tall.x - wide.x) / 2, box.y + (tall.y - wide.y) / 2, box.w, box.h};
}

// Unlike FramedPopup, this does not hide the popup; that is left to the caller.
engine::Layout Theme::PopupShade(engine::Layout& parent, const std::string& name) {
    const engine::Vector2 canvas = parent.CanvasSize();
    engine::Layout shade = parent.AddPanel(name, {0, 0, canvas.x, canvas.y}, Color::RGB(0, 0, 0, 170));
    shade.Object().AddComponent<Popup>();
    return shade;
}

engine::Layout Theme::PopupBox(engine::Layout& shade, const engine::Rect& rect,
                               const std::optional<engine::Rect>& portrait) {
    // The file name is made from the placed rectangle, so a portrait box of another size looks for
    // a picture of its own.
    const engine::Rect at = Upright(shade, rect, portrait);
    engine::Layout box = shade.AddPanel("Box", at, Color::White());
    // Plain navy where no picture of that size was drawn.
    const std::string file = "menu/popup_" + SizeSuffix(at);
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->name = "PopupBox";
    // The path also keeps UsePictures from turning this box ivory, since FramedPopup's box has the
    // same name.
    sprite->path = file;
    sprite->fill = kPopupBoxFill;
    box.Object().GetComponent<engine::Image>()->sprite = std::move(sprite);
    return box;
}

engine::TextStyle Theme::PopupTitle() { return Label(40, GoldMenu, engine::TextAlign::Center, true); }

engine::TextStyle Theme::PopupMessage() { return Label(30, Color::White()); }

engine::ButtonStyle Theme::PopupGoldButton(const char* file) { return GoldButton(file, 30); }

engine::ButtonStyle Theme::PopupLightButton(const char* file) { return LightButton(file, 30); }

engine::Layout Theme::PopupDimmer(engine::Layout& parent, const std::string& name) {
    const engine::Vector2 canvas = parent.CanvasSize();
    engine::Layout dim = parent.AddPanel(name, {0, 0, canvas.x, canvas.y}, Dimmer);
    dim.Object().AddComponent<Popup>();
    return dim;
}

// The returned layout is the box, while showing and hiding belongs to its parent. A caller that
// wants to show the popup must activate Object().Parent(), as the box itself is never switched off
// here.
engine::Layout Theme::FramedPopup(engine::Layout& parent, const std::string& name, const engine::Rect& box,
                                  const std::optional<engine::Rect>& portrait) {
    engine::Layout dim = PopupDimmer(parent, name);
    engine::Layout inner = dim.AddPanel("Box", Upright(dim, box, portrait), Color::White());
    // This frame has no path, so it stays a plain ivory box until UsePictures finds it.
    inner.Object().GetComponent<engine::Image>()->sprite = Frame("PopupBox", Ivory, Color::RGB(150, 110, 40));
    // Hiding the dimmer hides the box with it, and the popup takes no touches until it is shown.
    dim.Object().SetActive(false);
    return inner;
}
