#include "store/FreeWheelLayout.h"

#include "platform/FortuneWheel.h"
#include "platform/EventSystem.h"
#include "platform/GameObject.h"
#include "platform/Layout.h"
#include "screens/GenericAlert.h"
#include "screens/MenuStyle.h"
#include "store/FreeWheelController.h"

using engine::Bind;
using engine::Color;
using engine::Layout;
using engine::TextAlign;

void BuildFreeWheelLayout(engine::GameObject& canvas) {
    Layout ui(canvas);
    auto& screen = canvas.AddComponent<FreeWheelController>();

    ui.AddImage("Background", {0, 0, 1280, 720}, MenuStyle::Felt);
    Layout top = ui.AddPanel("TopBar", {0, 0, 1280, 84}, MenuStyle::FeltDark);
    screen.mBackButton = &top.AddButton("BackButton", {24, 14, 150, 56}, "Back",
                                        [&screen] { screen.OnBackClicked(); }, MenuStyle::LightButton(24));
    top.AddText("Title", {340, 0, 600, 84}, "FREE SPIN",
                {.fontSize = 44, .color = MenuStyle::Gold, .alignment = TextAlign::Center, .bold = true});

    ui.AddText("Hint", {40, 280, 300, 120}, "Spin the wheel\nfor free coins!",
               {.fontSize = 30, .color = Color::White(), .alignment = TextAlign::Center, .bold = true});

    // The prizes are the wheel's sectors.
    auto& wheelObject = ui.AddChild("WheelController", {380, 96, 520, 520});
    auto& wheel = wheelObject.AddComponent<engine::FortuneWheel>();
    const Color red = Color::RGB(196, 38, 56), blue = Color::RGB(34, 84, 168), green = Color::RGB(24, 140, 90),
                purple = Color::RGB(120, 52, 160);
    wheel.sectors = {{100, false, red, ""},   {250, false, blue, ""},  {50, false, green, ""},
                     {500, false, purple, ""}, {150, false, red, ""},  {1000, true, blue, ""},
                     {75, false, green, ""},   {200, false, purple, ""}};
    wheel.onSpinEnd.AddListener(Bind(&screen, &FreeWheelController::WheelFinished));
    screen.WheelController = &wheel;

    screen.mSpinButton = &ui.AddButton("SpinButton", {490, 630, 300, 72}, "SPIN",
                                       [&wheel] { wheel.Spin(); }, MenuStyle::GoldButton(36));

    // In TV mode the screen opens on the spin button, and closing the win alert
    // gives focus to the way out, since the spin button is gone by then.
    if (auto* events = engine::EventSystem::Current())
        events->SetFirstSelectedGameObject(&screen.mSpinButton->gameObject());
    screen.FinishAlert = &GenericAlert::AddTo(ui, "FinishAlert");
    screen.FinishAlert->mFocusBackTo = screen.mBackButton;
}
