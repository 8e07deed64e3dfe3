#include "screens/PreferencesLayout.h"

#include "platform/EventSystem.h"
#include "platform/Layout.h"
#include "screens/PreferencesController.h"
#include "screens/RadioButton.h"
#include "screens/Theme.h"

namespace {
using engine::Color;

// One row of the panel: a caption with a line of help, and the switch on the right.
RadioButton& AddSwitch(engine::Layout& panel, const std::string& name, const std::string& caption,
                       const std::string& help, float y) {
    panel.AddText(name + "Label", {56, y + 4, 480, 46}, caption,
                  {.fontSize = 36, .color = Color::White(), .alignment = engine::TextAlign::Left, .bold = true});
    panel.AddText(name + "Help", {56, y + 50, 480, 30}, help,
                  {.fontSize = 20, .color = Theme::Muted, .alignment = engine::TextAlign::Left});
    engine::ButtonStyle style;
    style.background = Color::White();
    engine::Button& button = panel.AddButton(name, {564, y, 180, 84}, "", {}, style);
    auto& radio = button.gameObject().AddComponent<RadioButton>();
    radio.OnImage = Theme::Picture("SwitchOn", "menu/switch_on_180x84.png", Color::RGB(52, 168, 84));
    radio.OffImage = Theme::Picture("SwitchOff", "menu/switch_off_180x84.png", Color::RGB(96, 100, 108));
    button.onClick.AddListener(engine::Bind(&radio, &RadioButton::Taggle));
    return radio;
}
}  // namespace

void BuildPreferencesLayout(engine::GameObject& canvas) {
    engine::Layout ui(canvas);
    auto& controller = canvas.AddComponent<PreferencesController>();
    ui.AddImage("Background", {0, 0, 1280, 720}, Theme::FeltMenu);
    engine::Layout top = ui.AddPanel("TopBar", {0, 0, 1280, 84}, Theme::FeltDarkMenu);
    controller.mBackButton =
        &top.AddButton("BackButton", {24, 14, 150, 56}, "Back",
                       engine::Bind(static_cast<SceneController*>(&controller), &SceneController::OnBackClicked),
                       Theme::LightButton("menu/light_150x56.png", 24));
    top.AddText("TitleText", {340, 0, 600, 84}, "PREFERENCES",
                {.fontSize = 44, .color = Theme::GoldMenu, .alignment = engine::TextAlign::Center, .bold = true});

    engine::Layout panel =
        engine::Layout(ui.AddImage("Panel", {240, 120, 800, 476},
                                   Theme::Picture("Panel", "menu/panel_800x476.png", Color::RGB(22, 96, 70)))
                           .gameObject());
    controller.mSoundFXButton = &AddSwitch(panel, "SoundFXButton", "Sound Effects", "Card flips, wins and coins", 50);
    panel.AddImage("Divider", {40, 164, 720, 2}, Color::RGB(30, 110, 80));
    controller.mShowTipButton =
        &AddSwitch(panel, "ShowTipButton", "Trainer Tips", "Advice when a hold is not the best one", 196);
    panel.AddImage("Divider2", {40, 310, 720, 2}, Color::RGB(30, 110, 80));
    controller.mCoachButton =
        &AddSwitch(panel, "CoachButton", "Coach: exact values", "On: the tip shows for any hold worth less", 342);
    ui.AddText("SavedHint", {240, 610, 800, 30}, "Changes are saved at once",
               {.fontSize = 18, .color = Theme::Muted, .alignment = engine::TextAlign::Center});
    // In TV mode the screen opens on the first switch.
    if (auto* events = engine::EventSystem::Current())
        events->SetFirstSelectedGameObject(&controller.mSoundFXButton->gameObject());
}
