#include "screens/MainMenuLayout.h"

#include "platform/Component.h"
#include "platform/EventSystem.h"
#include "platform/GameObject.h"
#include "platform/Layout.h"
#include "platform/Text.h"
#include "screens/BJBanner.h"
#include "screens/MainMenu.h"
#include "screens/ScreenAssets.h"
#include "screens/Theme.h"

using engine::Bind;
using engine::Color;
using engine::Layout;
using engine::TextAlign;

namespace {
// Wide, the menu's buttons stand in three columns of four rows: the game modes in
// the middle, rewards and the shop left, scores and settings right. Upright, the
// modes stand in one column over a grid of two columns for the others.
constexpr float kRowHeight = 72;
constexpr float Row(int i) { return 248 + 82 * static_cast<float>(i); }
constexpr float kModeX = 110, kModeW = 500, kModeH = 88;
constexpr float ModeRow(int i) { return 350 + 100 * static_cast<float>(i); }
constexpr float kGridW = 300, kGridH = 84;
constexpr engine::Rect GridCell(int column, int row) {
    return {50 + 320 * static_cast<float>(column), 800 + 100 * static_cast<float>(row), kGridW, kGridH};
}

// Keeps the free-spin caption in the middle of its button, and lifts it into the
// upper part while the countdown shows below it.
class SpinCaptionPlacer : public engine::Component {
public:
    // Neither object is owned. Both are set after the component has been added, and until then
    // Update does nothing.
    engine::GameObject* caption = nullptr;
    const engine::Text* countdown = nullptr;

    void Update() override {
        if (!caption || !countdown) return;
        const bool counting = countdown->gameObject().ActiveInHierarchy() && !countdown->GetText().empty();
        const engine::Rect button = caption->Parent()->GetRect();
        caption->SetRect(counting ? engine::Rect{0, 3, button.w, 44} : engine::Rect{0, 0, button.w, button.h});
    }
    void OnOrientationChanged() override { Update(); }
};
}  // namespace

void BuildMainMenuLayout(engine::GameObject& canvas) {
    Layout ui(canvas);
    auto& menu = canvas.AddComponent<MainMenu>();
    menu.mNames = ScreenAssets::ReadText("names.txt");

    const bool tall = ui.Portrait();
    ui.AddImage("Background", {0, 0, ui.CanvasSize().x, ui.CanvasSize().y}, Theme::FeltMenu);
    ui.AddImage("Glow", ui.Pick({190, 90, 900, 520}, {0, 170, 720, 580}),
                Theme::Picture("Glow", "menu/glow_900x520.png", Theme::PanelMenu));

    // Name and credit (upright, the credit under the name).
    Layout top = ui.AddPanel("TopBar", ui.Pick({0, 0, 1280, 84}, {0, 0, 720, 160}), Theme::FeltDarkMenu);
    top.AddText("PlayerCaption", ui.Pick({32, 8, 300, 26}, {28, 10, 300, 30}), "PLAYER",
                {.fontSize = tall ? 23 : 18, .color = Theme::Muted, .alignment = TextAlign::Left});
    menu.mUsernameText =
        &top.AddText("UsernameText", ui.Pick({32, 32, 620, 44}, {28, 42, 664, 44}), "",
                     {.fontSize = 30, .color = Color::White(), .alignment = TextAlign::Left, .bold = true});
    Layout purse = Layout(top.AddImage("CreditPanel", ui.Pick({918, 14, 330, 56}, {362, 94, 330, 56}),
                                       Theme::Picture("CreditPanel", "menu/credit_330x56.png", Color::RGB(4, 30, 22)))
                              .gameObject());
    Layout coin = Layout(
        purse.AddImage("CoinIcon", {10, 8, 40, 40}, Theme::Picture("Coin", "menu/medal_gold.png", Theme::GoldMenu))
            .gameObject());
    coin.AddText("Sign", {0, 0, 40, 40}, "$", {.fontSize = 24, .color = Theme::InkMenu, .bold = true});
    menu.mMoneyText =
        &purse.AddText("MoneyText", {60, 0, 254, 56}, "",
                       {.fontSize = 32, .color = Theme::GoldMenu, .alignment = TextAlign::Right, .bold = true});

    const float width = ui.CanvasSize().x;
    const float titleY = tall ? 190 : 104;
    // Offset by 4 to the right; upright it keeps inside the canvas.
    ui.AddText("TitleShadow",
               tall ? engine::Rect{8, titleY + 5, width - 8, 92} : engine::Rect{4, titleY + 5, width, 92}, "VANTOREL",
               {.fontSize = 84, .color = Color::RGB(4, 32, 22, 200), .alignment = TextAlign::Center, .bold = true});
    ui.AddText("Title", {0, titleY, width, 92}, "VANTOREL",
               {.fontSize = 84, .color = Theme::GoldMenu, .alignment = TextAlign::Center, .bold = true});
    ui.AddText("Subtitle", {0, titleY + 92, width, 40}, "\u2660  Jacks or Better video poker trainer  \u2665",
               {.fontSize = 26, .color = Theme::Muted, .alignment = TextAlign::Center});

    // The three game modes in the middle and the review of the hands played
    // under them; the first gets focus in TV mode.
    auto mode = [&](int i) { return ui.Pick({440, Row(i), 400, kRowHeight}, {kModeX, ModeRow(i), kModeW, kModeH}); };
    auto& practice = ui.AddButton("LoadPracticeGame", mode(0), "Practice", Bind(&menu, &MainMenu::LoadPracticeGame),
                                  Theme::GoldButton());
    ui.AddButton("LoadThreeMinutesGame", mode(1), "3 Minutes", Bind(&menu, &MainMenu::LoadThreeMinutesGame),
                 Theme::GoldButton());
    ui.AddButton("LoadTenMinutesGame", mode(2), "10 Minutes", Bind(&menu, &MainMenu::LoadTenMinutesGame),
                 Theme::GoldButton());
    ui.AddButton("LoadReview", mode(3), "Review your hands", Bind(&menu, &MainMenu::LoadReview),
                 Theme::LightButton("menu/light_400x72.png"));
    ui.AddText("ModesHint", ui.Pick({340, Row(4) - 2, 600, 28}, {40, ModeRow(4) - 4, 640, 34}),
               "Timed games put your score on the leaderboard",
               {.fontSize = tall ? 23 : 18, .color = Theme::Muted, .alignment = TextAlign::Center});
    menu.mFirstButton = &practice;
    // In TV mode the screen opens with the practice button selected.
    if (auto* events = engine::EventSystem::Current()) events->SetFirstSelectedGameObject(&practice.gameObject());

    // Rewards and the shop on the left.
    const engine::Rect spinAt = ui.Pick({120, Row(0), 260, kRowHeight}, GridCell(0, 0));
    auto& spin = ui.AddButton("FreeSpinButton", spinAt, "Free Spin", Bind(&menu, &MainMenu::LoadFreeWheel),
                              Theme::ColouredButton("SpinButton", "menu/crimson_260x72.png", Color::RGB(186, 40, 58)));
    menu.mFreeSpinButton = &spin;
    // Over the button but not part of it, so the countdown stays bright while the
    // button cannot be pressed.
    menu.mSpinTimeText = &ui.AddText(
        "SpinTimeText", {spinAt.x, spinAt.y + 44, spinAt.w, tall ? 36.0f : 26.0f}, "",
        {.fontSize = tall ? 24 : 22, .color = Color::RGB(255, 226, 150), .alignment = TextAlign::Center, .bold = true});
    auto& placer = spin.gameObject().AddComponent<SpinCaptionPlacer>();
    placer.caption = spin.gameObject().Find("Text");
    placer.countdown = menu.mSpinTimeText;
    placer.Update();
    ui.AddButton("LoadStore", ui.Pick({120, Row(1), 260, kRowHeight}, GridCell(0, 1)), "Store",
                 Bind(&menu, &MainMenu::LoadStore), Theme::LightButton());
    ui.AddButton("RateUs", ui.Pick({120, Row(2), 260, kRowHeight}, GridCell(0, 2)), "Rate us",
                 Bind(&menu, &MainMenu::RateUs), Theme::LightButton());
    // Upright, in the top bar under the name, where the grid has no room left.
    ui.AddButton("LoadStrategyChart", ui.Pick({120, Row(3), 260, kRowHeight}, {28, 96, 240, 56}), "Strategy chart",
                 Bind(&menu, &MainMenu::LoadStrategyChart),
                 tall ? Theme::LightButton("menu/light_240x56.png", 24) : Theme::LightButton());

    // Scores and settings on the right.
    ui.AddButton("LoadLeaderboard", ui.Pick({900, Row(0), 260, kRowHeight}, GridCell(1, 0)), "Leaderboard",
                 Bind(&menu, &MainMenu::LoadLeaderboard), Theme::LightButton());
    ui.AddButton("LoadPrefences", ui.Pick({900, Row(1), 260, kRowHeight}, GridCell(1, 1)), "Preferences",
                 Bind(&menu, &MainMenu::LoadPrefences), Theme::LightButton());
    ui.AddButton("ShareApp", ui.Pick({900, Row(2), 260, kRowHeight}, GridCell(1, 2)), "Share",
                 Bind(&menu, &MainMenu::ShareApp), Theme::LightButton());

    // Facebook and quitting along the bottom.
    menu.LoginButton = &ui.AddButton(
        "LoginButton", ui.Pick({490, 618, 300, 64}, {50, 1110, 360, 76}), "Login", Bind(&menu, &MainMenu::FBLogin),
        Theme::ColouredButton("FacebookButton", "menu/facebook_300x64.png", Color::RGB(59, 89, 152)));
    ui.AddText(
        "LoginHint", ui.Pick({120, 618, 360, 64}, {40, 1196, 640, 34}), "Log in with Facebook to use your name",
        {.fontSize = tall ? 23 : 18, .color = Theme::Muted, .alignment = tall ? TextAlign::Center : TextAlign::Right});
    ui.AddButton("QuiteGame", ui.Pick({1060, 626, 180, 56}, {450, 1110, 220, 76}), "Quit",
                 Bind(&menu, &MainMenu::QuiteGame),
                 Theme::ColouredButton("QuitButton", "menu/grey_180x56.png", Color::RGB(80, 80, 80), 24));

    // The companion-app banner, over everything; closing it gives focus back.
    menu.BJBanner = &BJBanner::AddTo(ui);
    menu.BJBanner->OnHide.AddListener(Bind(&menu, &MainMenu::SelectFirstButton));
}
