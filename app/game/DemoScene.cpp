/*
 * Builds a single screen that puts the engine's widgets to work and registers it under the name
 * Demo. Build lays out the canvas, adds a DemoController to it, binds the widgets' callbacks to
 * that component and hands it pointers to the texts, card, wheel, sound and popup it changes
 * later. The controller uses those pointers unchecked, so Build has to fill them before the first
 * Update or click. After that, clicks and the wheel's end event go to the controller, which writes
 * the result back into the widgets.
 */
#include "app/game/DemoScene.h"

#include <string>

#include "platform/AudioSource.h"
#include "platform/EventSystem.h"
#include "platform/FortuneWheel.h"
#include "platform/Layout.h"
#include "platform/Log.h"
#include "platform/SceneManager.h"
#include "platform/Time.h"

namespace {
using namespace engine;

class DemoController : public Component {
public:
    Text* mCountText = nullptr;
    Text* mTimeText = nullptr;
    Text* mWinText = nullptr;
    GameObject* mPopup = nullptr;
    Image* mCard = nullptr;
    FortuneWheel* mWheel = nullptr;
    Button* mSpinButton = nullptr;
    AudioSource* mSound = nullptr;
    SpritePtr mFace;
    int mCount = 0;
    double mElapsed = 0;

    void Start() override { Log::Info("Demo: started"); }
    // Frame times add up in a double and are cut to whole seconds only for display, so fractions
    // carry over to later frames. Each part is padded to two digits: 75.9 s becomes 75, then 1 and
    // 15, shown as 01:15. Minutes never wrap into hours, so 6000 s reads 100:00.
    void Update() override {
        mElapsed += Time::DeltaTime();
        const int seconds = static_cast<int>(mElapsed);
        const std::string mm = std::to_string(seconds / 60), ss = std::to_string(seconds % 60);
        mTimeText->SetText((mm.size() < 2 ? "0" + mm : mm) + ":" + (ss.size() < 2 ? "0" + ss : ss));
    }
    void OnApplicationFocus(bool focus) override { Log::Info(focus ? "Demo: focus gained" : "Demo: focus lost"); }

    void CountUp() {
        ++mCount;
        mCountText->SetText("Clicks: " + std::to_string(mCount));
        mSound->Play();
    }
    // The override itself is the card's state: the first click sets the face, the next clears it
    // so that the back shows again.
    void FlipCard() { mCard->overrideSprite = mCard->overrideSprite ? nullptr : mFace; }
    void ShowPopup() { mPopup->SetActive(true); }
    void HidePopup() { mPopup->SetActive(false); }
    void Spin() {
        // The button is hidden only when the wheel accepts the spin; a refused one leaves it in
        // place.
        if (mWheel->Spin()) mSpinButton->gameObject().SetActive(false);
    }
    // Called through the wheel's onSpinEnd. Spin has hidden the button and nothing here shows it
    // again, so each build of the screen gives one spin.
    void WheelFinished() {
        mWinText->SetText("You won " + std::to_string(mWheel->GetWin().coins) + " coins");
        mWheel->SetCanSpin(false);
    }
    void SoundChanged(bool on) { Log::Info(on ? "Demo: sound on" : "Demo: sound off"); }
    void Back() { Log::Info("Demo: back"); }
};
}  // namespace

void DemoScene::Build(GameObject& canvas) {
    Layout ui(canvas);
    auto& demo = canvas.AddComponent<DemoController>();
    ui.AddImage("Background", {0, 0, ui.CanvasSize().x, ui.CanvasSize().y}, Color::RGB(12, 84, 48));
    ui.AddText("Title", {0, 20, ui.CanvasSize().x, 60}, "Vantorel engine demo", {.fontSize = 40, .color = Color::White()});
    demo.mTimeText = &ui.AddText("TimeText", ui.Pick({1080, 20, 180, 50}, {520, 90, 180, 50}), "00:00", {.color = Color::White()});
    demo.mCountText = &ui.AddText("CountText", ui.Pick({80, 110, 400, 50}, {60, 90, 400, 50}), "Clicks: 0",
                                  {.color = Color::White(), .alignment = TextAlign::Left});

    auto& count = ui.AddButton("CountUp", ui.Pick({80, 180, 300, 80}, {60, 160, 300, 80}), "CLICK ME", Bind(&demo, &DemoController::CountUp));
    ui.AddButton("FlipCard", ui.Pick({80, 290, 300, 80}, {60, 260, 300, 80}), "FLIP CARD", Bind(&demo, &DemoController::FlipCard));
    ui.AddButton("ShowPopup", ui.Pick({80, 400, 300, 80}, {60, 360, 300, 80}), "POPUP", Bind(&demo, &DemoController::ShowPopup));
    auto& off = ui.AddButton("Disabled", ui.Pick({80, 510, 300, 80}, {60, 460, 300, 80}), "DISABLED");
    off.SetInteractable(false);
    ui.AddToggle("SoundToggle", ui.Pick({420, 520, 320, 60}, {60, 560, 320, 60}), "Sound effects", true, Bind(&demo, &DemoController::SoundChanged),
                 {.color = Color::White()});
    ui.AddButton("BackButton", ui.Pick({20, 630, 160, 70}, {20, 1190, 160, 70}), "BACK", Bind(&demo, &DemoController::Back));

    demo.mFace = MakeSprite("AS", Color::White(), "A\n\u2660", Color::Black(), Color::RGB(40, 40, 40));
    demo.mCard = &ui.AddImage("Card", ui.Pick({440, 180, 150, 210}, {420, 160, 150, 210}),
                              MakeSprite("CardBack", Color::RGB(150, 20, 30), "", Color::White(), Color::White()));

    auto& wheelObject = ui.AddChild("Wheel", ui.Pick({800, 120, 400, 400}, {160, 650, 400, 400}));
    auto& wheel = wheelObject.AddComponent<FortuneWheel>();
    const int prizes[] = {50, 100, 250, 500, 75, 1000, 150, 200};
    const Color colors[] = {Color::RGB(200, 50, 50), Color::RGB(240, 180, 40), Color::RGB(50, 150, 200),
                            Color::RGB(120, 60, 170)};
    // Colours repeat every four sectors, so sectors 0 and 4 share one. Only the prize of 1000
    // passes the test for the second field; 500 does not.
    for (int i = 0; i < 8; ++i) wheel.sectors.push_back({prizes[i], prizes[i] >= 1000, colors[i % 4], {}});
    wheel.onSpinEnd.AddListener(Bind(&demo, &DemoController::WheelFinished));
    demo.mWheel = &wheel;
    demo.mSpinButton = &ui.AddButton("SpinButton", ui.Pick({900, 540, 200, 70}, {260, 1080, 200, 70}), "SPIN", Bind(&demo, &DemoController::Spin));
    demo.mWinText = &ui.AddText("WinText", ui.Pick({800, 620, 400, 50}, {200, 1160, 400, 50}), "", {.color = Color::White()});

    demo.mSound = &canvas.AddComponent<AudioSource>();
    demo.mSound->clip = MakeClip("click", 880, 660, 0.08f, Waveform::Square, 0.3f);

    // Positions inside the popup count from the panel's corner, so one set of them serves both of
    // the panel's placements.
    Layout popup = ui.AddPanel("Popup", ui.Pick({340, 160, 600, 400}, {60, 440, 600, 400}), Color::RGB(30, 30, 30, 235));
    popup.AddText("PopupTitle", {0, 30, 600, 60}, "A popup", {.fontSize = 36, .color = Color::White()});
    popup.AddText("PopupMessage", {40, 110, 520, 120}, "Buttons beneath it are blocked.\nPress OK to close.",
                  {.fontSize = 26, .color = Color::White()});
    popup.AddButton("PopupOK", {200, 280, 200, 80}, "OK", Bind(&demo, &DemoController::HidePopup));
    demo.mPopup = &popup.Object();
    demo.mPopup->SetActive(false);

    // Needs a current EventSystem while the screen is being built, as the result is used without a
    // check.
    EventSystem::Current()->SetFirstSelectedGameObject(&count.gameObject());
}

void DemoScene::Register() { SceneManager::Register("Demo", Build); }
