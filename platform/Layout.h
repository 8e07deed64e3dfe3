#pragma once
// A small builder for screen layouts written in code. Each screen registers one
// builder; tests, scripts and the window all build the same objects.
//
//   void BuildMainMenu(engine::GameObject& canvas) {
//       using namespace engine;
//       Layout ui(canvas);
//       auto& menu = canvas.AddComponent<MainMenu>();          // the controller
//       ui.AddImage("Background", {0, 0, 1280, 720}, Color::RGB(10, 70, 40));
//       menu.mCreditText = &ui.AddText("CreditText", {40, 30, 400, 50}, "0.00");
//       ui.AddButton("LoadPracticeGame", {490, 300, 300, 80}, "PRACTICE", Bind(&menu, &MainMenu::LoadPracticeGame));
//       menu.mBackButton = &ui.AddButton("BackButton", {20, 640, 160, 60}, "BACK", Bind(&menu,
//       &MainMenu::OnBackClicked)); Layout popup = ui.AddPanel("RateUs", {340, 160, 600, 400}, Color::RGB(30, 30, 30,
//       230)); popup.AddText("Title", {0, 20, 600, 60}, "Rate us", {.fontSize = 36, .color = Color::White()});
//       popup.AddToggle("DontShowAgainToggle", {40, 300, 300, 50}, "Don't show again", false);
//       popup.Object().SetActive(false);                       // hidden until shown
//       SceneManager::Register("MainMenu", BuildMainMenu);     // once, at start-up
//   }
//
// Rectangles are local to the parent (top-left origin, canvas pixels). A button is
// an Image (its background) plus a Button, with a child Text named "Text" for its
// label; a toggle has children "Checkmark" and "Label".

#include <functional>
#include <string>

#include "platform/Button.h"
#include "platform/GameObject.h"
#include "platform/Image.h"
#include "platform/Text.h"
#include "platform/Toggle.h"

namespace engine {

struct TextStyle {
    int fontSize = 28;
    Color color = Color::Black();
    TextAlign alignment = TextAlign::Center;
    bool bold = false;
};

struct ButtonStyle {
    Color background = Color::RGB(240, 240, 240);
    SpritePtr sprite;  // optional picture
    TextStyle label{};
};

// Binds a controller's operation: Bind(&menu, &MainMenu::LoadPracticeGame).
template <class C, class... A>
std::function<void(A...)> Bind(C* target, void (C::*method)(A...)) {
    return [target, method](A... args) { (target->*method)(args...); };
}

class Layout {
public:
    explicit Layout(GameObject& parent) : mParent(&parent) {}

    GameObject& Object() const { return *mParent; }
    // Which canvas the layout builds for, and its size: a builder places its
    // objects for the one it is given, under the same names in both.
    bool Portrait() const;
    Vector2 CanvasSize() const;
    // The landscape or the portrait rectangle, by the canvas.
    Rect Pick(const Rect& landscape, const Rect& portrait) const { return Portrait() ? portrait : landscape; }

    GameObject& AddChild(const std::string& name, const Rect& rect);
    // A child with a background image, returned as a layout for its own children.
    Layout AddPanel(const std::string& name, const Rect& rect, Color background);
    Image& AddImage(const std::string& name, const Rect& rect, Color color);
    Image& AddImage(const std::string& name, const Rect& rect, SpritePtr sprite);
    Text& AddText(const std::string& name, const Rect& rect, const std::string& text, const TextStyle& style = {});
    Button& AddButton(const std::string& name, const Rect& rect, const std::string& label,
                      std::function<void()> onClick = {}, const ButtonStyle& style = {});
    Toggle& AddToggle(const std::string& name, const Rect& rect, const std::string& label, bool isOn,
                      std::function<void(bool)> onValueChanged = {}, const TextStyle& style = {});

private:
    GameObject* mParent;
};

}  // namespace engine
