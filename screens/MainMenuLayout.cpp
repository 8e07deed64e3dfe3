/*
 * Builds the main menu on a canvas, from the background up to the banner. The MainMenu component
 * is added first; the buttons are bound to its handlers, and the widgets it refreshes are stored
 * in its fields. A small helper component moves the free-spin caption by looking at the countdown
 * label that MainMenu writes, so the two meet only through that label. Later objects lie over
 * earlier ones, which makes the order of the calls part of the design.
 */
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
// The grid of the menu's buttons: three columns, four rows.
constexpr float kRowHeight = 72;
// A pitch of 82 leaves 10 between buttons 72 high: the four rows start at 248, 330, 412 and 494.
constexpr float Row(int i) { return 248 + 82 * static_cast<float>(i); }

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
        // Both tests are needed: MainMenu empties the text when a spin is ready, but deactivates
        // the label, whatever its text, when free spins are not allowed.
        const bool counting = countdown->gameObject().ActiveInHierarchy() && !countdown->GetText().empty();
        // While counting, the caption's box spans 3 to 47 of the button's height and the
        // countdown's 44 to 70. Otherwise the caption gets the full 72.
        caption->SetRect(counting ? engine::Rect{0, 3, 260, 44} : engine::Rect{0, 0, 260, kRowHeight});
    }
};
}  // namespace

void BuildMainMenuLayout(engine::GameObject& canvas) {
    Layout ui(canvas);
    // Added before the widgets because their handlers and the stored pointers refer to it.
    auto& menu = canvas.AddComponent<MainMenu>();
    // Must be set before MainMenu::Start runs, which passes the list on.
    menu.mNames = ScreenAssets::ReadText("names.txt");

    ui.AddImage("Background", {0, 0, 1280, 720}, Theme::FeltMenu);
    ui.AddImage("Glow", {190, 90, 900, 520}, Theme::Picture("Glow", "menu/glow_900x520.png", Color::RGB(22, 96, 70)));

    // Name and credit.
    Layout top = ui.AddPanel("TopBar", {0, 0, 1280, 84}, Theme::FeltDarkMenu);
    top.AddText("PlayerCaption", {32, 8, 300, 26}, "PLAYER",
                {.fontSize = 18, .color = Theme::Muted, .alignment = TextAlign::Left});
    // Starts empty, like the credit below; MainMenu fills both in its Update.
    menu.mUsernameText =
        &top.AddText("UsernameText", {32, 32, 620, 44}, "",
                     {.fontSize = 30, .color = Color::White(), .alignment = TextAlign::Left, .bold = true});
    // Wrapping the picture's object in a Layout makes it the parent of the coin and the amount, so
    // the coin at 10, 8 lies at 928, 22 on the canvas.
    Layout purse = Layout(top.AddImage("CreditPanel", {918, 14, 330, 56},
                                       Theme::Picture("CreditPanel", "menu/credit_330x56.png", Color::RGB(4, 30, 22)))
                              .gameObject());
    Layout coin = Layout(
        purse.AddImage("CoinIcon", {10, 8, 40, 40}, Theme::Picture("Coin", "menu/medal_gold.png", Theme::GoldMenu))
            .gameObject());
    coin.AddText("Sign", {0, 0, 40, 40}, "$", {.fontSize = 24, .color = Theme::InkMenu, .bold = true});
    menu.mMoneyText =
        &purse.AddText("MoneyText", {60, 0, 254, 56}, "",
                       {.fontSize = 32, .color = Theme::GoldMenu, .alignment = TextAlign::Right, .bold = true});

    // Added before the title and set 4 to the right and 5 down, so it shows as a shadow behind it.
    // Text and font size must stay the same in both.
    ui.AddText("TitleShadow", {4, 109, 1280, 92}, "VANTOREL",
               {.fontSize = 84, .color = Color::RGB(4, 32, 22, 200), .alignment = TextAlign::Center, .bold = true});
    ui.AddText("Title", {0, 104, 1280, 92}, "VANTOREL",
               {.fontSize = 84, .color = Theme::GoldMenu, .alignment = TextAlign::Center, .bold = true});
    ui.AddText("Subtitle", {0, 196, 1280, 40}, "\u2660  Jacks or Better video poker trainer  \u2665",
               {.fontSize = 26, .color = Theme::Muted, .alignment = TextAlign::Center});

    // The three game modes in the middle and the review of the hands played
    // under them; the first gets focus in TV mode.
    auto& practice = ui.AddButton("LoadPracticeGame", {440, Row(0), 400, kRowHeight}, "Practice",
                                  Bind(&menu, &MainMenu::LoadPracticeGame), Theme::GoldButton());
    ui.AddButton("LoadThreeMinutesGame", {440, Row(1), 400, kRowHeight}, "3 Minutes",
                 Bind(&menu, &MainMenu::LoadThreeMinutesGame), Theme::GoldButton());
    ui.AddButton("LoadTenMinutesGame", {440, Row(2), 400, kRowHeight}, "10 Minutes",
                 Bind(&menu, &MainMenu::LoadTenMinutesGame), Theme::GoldButton());
    ui.AddButton("LoadReview", {440, Row(3), 400, kRowHeight}, "Review your hands", Bind(&menu, &MainMenu::LoadReview),
                 Theme::LightButton("menu/light_400x72.png"));
    // Row(4) is one step past the last button: 576 - 2 = 574, which is 8 below the end of the
    // review button at 566.
    ui.AddText("ModesHint", {340, Row(4) - 2, 600, 28}, "Timed games put your score on the leaderboard",
               {.fontSize = 18, .color = Theme::Muted, .alignment = TextAlign::Center});
    // This is the button SelectFirstButton goes to, both when TV mode is entered and when the
    // banner closes.
    menu.mFirstButton = &practice;
    // In TV mode the screen opens with the practice button selected.
    if (auto* events = engine::EventSystem::Current()) events->SetFirstSelectedGameObject(&practice.gameObject());

    // Rewards and the shop on the left.
    auto& spin = ui.AddButton("FreeSpinButton", {120, Row(0), 260, kRowHeight}, "Free Spin",
                              Bind(&menu, &MainMenu::LoadFreeWheel),
                              Theme::ColouredButton("SpinButton", "menu/crimson_260x72.png", Color::RGB(186, 40, 58)));
    // MainMenu disables this button during the cooldown and hides it when free spins are not
    // allowed. The countdown is a separate object and has to be hidden separately.
    menu.mFreeSpinButton = &spin;
    // Over the button but not part of it, so the countdown stays bright while the
    // button cannot be pressed.
    menu.mSpinTimeText =
        &ui.AddText("SpinTimeText", {120, Row(0) + 44, 260, 26}, "",
                    {.fontSize = 22, .color = Color::RGB(255, 226, 150), .alignment = TextAlign::Center, .bold = true});
    auto& placer = spin.gameObject().AddComponent<SpinCaptionPlacer>();
    // Relies on the button's caption being a child object named "Text".
    placer.caption = spin.gameObject().Find("Text");
    placer.countdown = menu.mSpinTimeText;
    // Called once by hand so that the caption is in place before the first frame. The countdown is
    // still empty here, so the caption fills the button.
    placer.Update();
    // The left column spans 120 to 380, the middle one 440 to 840 and the right one 900 to 1160.
    // That leaves 60 between columns and 120 at either edge.
    ui.AddButton("LoadStore", {120, Row(1), 260, kRowHeight}, "Store", Bind(&menu, &MainMenu::LoadStore),
                 Theme::LightButton());
    ui.AddButton("RateUs", {120, Row(2), 260, kRowHeight}, "Rate us", Bind(&menu, &MainMenu::RateUs),
                 Theme::LightButton());

    // Scores and settings on the right.
    ui.AddButton("LoadLeaderboard", {900, Row(0), 260, kRowHeight}, "Leaderboard",
                 Bind(&menu, &MainMenu::LoadLeaderboard), Theme::LightButton());
    ui.AddButton("LoadPrefences", {900, Row(1), 260, kRowHeight}, "Preferences", Bind(&menu, &MainMenu::LoadPrefences),
                 Theme::LightButton());
    ui.AddButton("ShareApp", {900, Row(2), 260, kRowHeight}, "Share", Bind(&menu, &MainMenu::ShareApp),
                 Theme::LightButton());

    // Facebook and quitting along the bottom.
    menu.LoginButton =
        &ui.AddButton("LoginButton", {490, 618, 300, 64}, "Login", Bind(&menu, &MainMenu::FBLogin),
                      Theme::ColouredButton("FacebookButton", "menu/facebook_300x64.png", Color::RGB(59, 89, 152)));
    // Aligned right and ending at 480, so the text runs up to the login button, which starts at
    // 490.
    ui.AddText("LoginHint", {120, 618, 360, 64}, "Log in with Facebook to use your name",
               {.fontSize = 18, .color = Theme::Muted, .alignment = TextAlign::Right});
    ui.AddButton("QuiteGame", {1060, 626, 180, 56}, "Quit", Bind(&menu, &MainMenu::QuiteGame),
                 Theme::ColouredButton("QuitButton", "menu/grey_180x56.png", Color::RGB(80, 80, 80), 24));

    // The companion-app banner, over everything; closing it gives focus back.
    menu.BJBanner = &BJBanner::AddTo(ui);
    // SelectFirstButton does not check for TV mode, so closing the banner selects the practice
    // button in either mode.
    menu.BJBanner->OnHide.AddListener(Bind(&menu, &MainMenu::SelectFirstButton));
}
