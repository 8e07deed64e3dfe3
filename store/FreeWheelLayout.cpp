#include "store/FreeWheelLayout.h"

#include <memory>

#include "platform/EventSystem.h"
#include "platform/FortuneWheel.h"
#include "platform/GameObject.h"
#include "platform/Image.h"
#include "platform/Layout.h"
#include "screens/GenericAlert.h"
#include "screens/Theme.h"
#include "store/FreeWheelController.h"

using engine::Bind;
using engine::Color;
using engine::Layout;
using engine::TextAlign;

void BuildFreeWheelLayout(engine::GameObject& canvas) {
    Layout ui(canvas);
    auto& screen = canvas.AddComponent<FreeWheelController>();

    // Upright: the hint over the wheel, the spin button and the rule under it.
    const bool tall = ui.Portrait();
    screen.mBackButton = &Theme::MenuFrame(ui, "Title", "FREE SPIN", [&screen] { screen.OnBackClicked(); }).back;

    ui.AddText("Hint", ui.Pick({870, 200, 360, 120}, {60, 104, 600, 110}), "Spin the wheel\nfor free coins!",
               {.fontSize = 34, .color = Color::White(), .alignment = TextAlign::Center, .bold = true});
    ui.AddText("HintMore", ui.Pick({870, 500, 360, 70}, {60, 1010, 600, 80}),
               "One spin per visit.\nCome back later to spin again.",
               {.fontSize = tall ? 24 : 20, .color = Theme::Muted, .alignment = TextAlign::Center});

    // The prizes are the wheel's sectors.
    auto& wheelObject = ui.AddChild("WheelController", ui.Pick({290, 128, 520, 520}, {100, 270, 520, 520}));
    auto& wheel = wheelObject.AddComponent<engine::FortuneWheel>();
    const Color red = Color::RGB(196, 38, 56), blue = Color::RGB(34, 84, 168), green = Color::RGB(24, 140, 90),
                purple = Color::RGB(120, 52, 160);
    wheel.sectors = {{100, false, red, ""}, {250, false, blue, ""}, {50, false, green, ""}, {500, false, purple, ""},
                     {150, false, red, ""}, {1000, true, blue, ""}, {75, false, green, ""}, {200, false, purple, ""}};
    wheel.onSpinEnd.AddListener(Bind(&screen, &FreeWheelController::WheelFinished));
    screen.WheelController = &wheel;
    // Drawn over the turning sectors: the rim with its bulbs, the hub and the pointer.
    Layout decor(wheelObject);
    auto picture = [](const char* name, const char* path) { return Theme::Picture(name, path, Color::Clear()); };
    decor.AddImage("Rim", {-20, -20, 560, 560}, picture("WheelRim", "wheel/rim.png")).raycastTarget = false;
    decor.AddImage("Hub", {222, 222, 76, 76}, picture("WheelHub", "wheel/hub.png")).raycastTarget = false;
    decor.AddImage("Pointer", {224, -40, 72, 72}, picture("WheelPointer", "wheel/pointer.png")).raycastTarget = false;

    screen.mSpinButton = &ui.AddButton(
        "SpinButton", ui.Pick({890, 360, 320, 110}, {200, 870, 320, 110}), "SPIN", [&wheel] { wheel.Spin(); },
        Theme::GoldButton("menu/gold_320x110.png", 48));

    // In TV mode the screen opens on the spin button, and closing the win alert
    // gives focus to the way out, since the spin button is gone by then.
    if (auto* events = engine::EventSystem::Current())
        events->SetFirstSelectedGameObject(&screen.mSpinButton->gameObject());
    screen.FinishAlert = &GenericAlert::AddTo(ui, "FinishAlert");
    screen.FinishAlert->mFocusBackTo = screen.mBackButton;
}
