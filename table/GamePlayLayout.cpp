#include "table/GamePlayLayout.h"

#include "platform/AudioSource.h"
#include "platform/EventSystem.h"
#include "platform/Image.h"
#include "platform/Layout.h"
#include "platform/SceneManager.h"
#include "player/Consts.h"
#include "screens/AlertBox.h"
#include "screens/GenericAlert.h"
#include "screens/RateUsController.h"
#include "screens/Theme.h"
#include "store/OutOfCoinsPopup.h"
#include "store/Purchaser.h"
#include "store/StoreController.h"
#include "store/StoreLayout.h"
#include "table/BetBoard.h"
#include "table/Blink.h"
#include "table/CardPictures.h"
#include "table/DoubleWinByPost.h"
#include "table/DrawEngine.h"
#include "table/GamePlayController.h"
#include "table/GameResult.h"
#include "table/HandCard.h"
#include "table/HandResultFrame.h"
#include "table/SoundManager.h"
#include "table/StrategyChart.h"
#include "table/TableSounds.h"
#include "table/TrainerTip.h"

using engine::Bind;
using engine::Color;
using engine::Layout;
using engine::TextAlign;

namespace {

// Wide: the pay board over the cards, the coach panel left of them, the buttons
// along the bottom. Upright: the pay board at the top, the coach panel under it,
// then the result banner and the cards, and the bet, store and DEAL/DRAW buttons
// at the bottom within the thumb's reach; the tip covers the board and the panel.
constexpr float kCardW = 140, kCardH = 196, kCardGap = 30, kCardsTop = 392;
constexpr float kTallCardW = 123, kTallCardH = 172, kTallCardGap = 19, kTallCardsTop = 878;
constexpr float kTallBottom = 1080;  // the upright bottom bar's top

void BuildTopBar(Layout& ui, GamePlayController& table) {
    const bool tall = ui.Portrait();
    Layout bar = ui.AddPanel("TopBar", ui.Pick({0, 0, 1280, 56}, {0, 0, 720, 96}), Theme::FeltDarkTable);
    table.mBackButton =
        &bar.AddButton("BackButton", ui.Pick({14, 8, 130, 40}, {12, 10, 160, 48}), "\u25C0 MENU",
                       Bind(&table, &GamePlayController::OnBackClicked), Theme::FramedGreenButton(tall ? 23 : 20));
    // Wide, the mode's longest text ("10 Minutes (not ranked)") keeps to one line, clear of the title.
    table.mGameTypeText = &bar.AddText("GameTypeText", ui.Pick({160, 8, 330, 40}, {14, 54, 400, 40}), "",
                                       Theme::Label(tall ? 26 : 24, Theme::GoldTable, TextAlign::Left, true));
    table.mPayTableTitle = &bar.AddText("Title", ui.Pick({480, 8, 440, 40}, {180, 10, 528, 48}), "JACKS OR BETTER",
                                        Theme::Label(28, Theme::GoldTable, TextAlign::Center, true));
    bar.AddText("TimeCaption", ui.Pick({960, 8, 150, 40}, {420, 54, 140, 40}), "TIME",
                Theme::Label(tall ? 23 : 20, Color::RGB(170, 200, 180), TextAlign::Right));
    table.mTimeText = &bar.AddText("TimeText", ui.Pick({1120, 8, 140, 40}, {568, 52, 140, 44}), "00:00",
                                   Theme::Label(30, Color::White(), TextAlign::Right, true));
}

void BuildBetBoard(Layout& ui, GamePlayController& table) {
    const bool tall = ui.Portrait();
    Layout board = ui.AddPanel("BetBoard", ui.Pick({40, 64, 1200, 266}, {4, 104, 712, 306}), Color::White());
    board.Object().GetComponent<engine::Image>()->sprite =
        Theme::Frame("BoardFrame", Theme::BoardBlue, Theme::GoldTable);
    auto& bet = board.Object().AddComponent<BetBoard>();
    table.mBetBoard = &bet;
    // Column 0 of the highlight, the amounts and the names; "xxx" marks the
    // bottom line's amount in the fifth column.
    // Upright: nine rows of 32, five columns of 93 right of the names, plain
    // text so that "Royal Straight Flush" and six-digit amounts fit.
    const int font = tall ? 23 : 22;
    board.AddImage("highlight", ui.Pick({392, 6, 160, 254}, {242, 6, 96, 294}), Color::RGB(176, 28, 34));
    auto& names = board.AddText("TextTemplate", ui.Pick({24, 8, 360, 28}, {8, 8, 234, 32}), "",
                                Theme::Label(font, Theme::GoldTable, TextAlign::Left, !tall));
    names.gameObject().SetActive(false);
    auto& amount = board.AddText("NumberTemplate", ui.Pick({392, 8, 150, 28}, {244, 8, 92, 32}), "",
                                 Theme::Label(font, Theme::GoldTable, TextAlign::Right, !tall));
    amount.gameObject().SetActive(false);
    board.AddChild("xxx", ui.Pick({392 + 160 * 4, 8 + 28 * 8, 150, 28}, {244 + 93 * 4, 8 + 32 * 8, 92, 32}));
}

void BuildBanner(Layout& ui, GamePlayController& table) {
    Layout banner = ui.AddPanel("HandResultFrame", ui.Pick({290, 338, 700, 46}, {4, 818, 712, 52}), Color::Clear());
    auto& frame = banner.Object().AddComponent<HandResultFrame>();
    table.mHandResultFrame = &frame;
    // The blinking glow is decoration only: whatever state the blink leaves it
    // in when it is removed, the result text stays readable.
    const engine::Rect whole{0, 0, banner.Object().GetRect().w, banner.Object().GetRect().h};
    auto& glow = banner.AddImage("BannerGlow", whole, Color::White());
    glow.sprite = Theme::Frame("BannerGlow", Color::RGB(60, 40, 0, 120), Theme::GoldTable);
    frame.mHandResultText = &banner.AddText("HandResultText", whole, "",
                                            Theme::Label(30, Color::RGB(255, 232, 120), TextAlign::Center, true));
    auto& blink = banner.Object().AddComponent<Blink>();
    blink.imageToToggle = &glow;
    blink.interval = 0.6f;
    blink.startDelay = 0.5f;
}

void BuildCards(Layout& ui, GamePlayController& table) {
    const auto& pictures = CardPictures::All();
    const bool tall = ui.Portrait();
    const float w = tall ? kTallCardW : kCardW, h = tall ? kTallCardH : kCardH, gap = tall ? kTallCardGap : kCardGap;
    for (int i = 0; i < 5; ++i) {
        const float x = ui.CanvasSize().x / 2 - (5 * w + 4 * gap) / 2 + static_cast<float>(i) * (w + gap);
        engine::GameObject& slot =
            ui.AddChild("HandCardsButtons" + std::to_string(i), {x, tall ? kTallCardsTop : kCardsTop, w, h});
        slot.AddComponent<engine::Image>().sprite = pictures[CardPictures::kBackIndex];
        auto& button = slot.AddComponent<engine::Button>();
        // The cards keep their colours while they cannot be pressed.
        button.colors.disabledColor = Color::White();
        auto& card = slot.AddComponent<HandCard>();
        card.AfterCardClicked.AddListener(Bind(&table, &GamePlayController::OnCardClicked));
        auto& held = Layout(slot).AddText("Held", {0, h + (tall ? 2.0f : 4.0f), w, 28}, "HELD",
                                          Theme::Label(24, Color::RGB(255, 220, 60), TextAlign::Center, true));
        held.gameObject().SetActive(false);
        // The hint's mark, a band across the card's foot (after the held marker,
        // which stays the slot's first label).
        Layout hint = Layout(slot).AddPanel("HintMark", {6, h - 46, w - 12, 32}, Color::RGB(40, 90, 200, 225));
        hint.AddText("HintText", {0, 0, w - 12, 32}, "HOLD",
                     Theme::Label(tall ? 23 : 22, Color::White(), TextAlign::Center, true));
        hint.Object().GetComponent<engine::Image>()->raycastTarget = false;  // the card takes the touch
        hint.Object().SetActive(false);
        table.mHintMarks[static_cast<std::size_t>(i)] = &hint.Object();
        // After the draw, a gold frame around each card of the paid hand.
        engine::GameObject& win = Layout(slot).AddChild("WinMark", {0, 0, w, h});
        Layout frame(win);
        constexpr float kEdge = 6;
        const Color gold = Color::RGB(255, 214, 64);
        for (const auto& [name, rect] : {std::pair<const char*, engine::Rect>{"Top", {0, 0, w, kEdge}},
                                         {"Bottom", {0, h - kEdge, w, kEdge}},
                                         {"Left", {0, 0, kEdge, h}},
                                         {"Right", {w - kEdge, 0, kEdge, h}}})
            frame.AddImage(std::string("WinEdge") + name, rect, gold).raycastTarget = false;
        win.SetActive(false);
        table.mWinMarks[static_cast<std::size_t>(i)] = &win;
        table.mHandCardsButtons[static_cast<std::size_t>(i)] = &button;
    }
}

void BuildBottomBar(Layout& ui, GamePlayController& table) {
    // Upright: credit and bet on the first row; the store and a wide DEAL/DRAW
    // under the right thumb on the second.
    const bool tall = ui.Portrait();
    const int caption = tall ? 23 : 20;
    Layout bar =
        ui.AddPanel("BottomBar", ui.Pick({0, 630, 1280, 90}, {0, kTallBottom, 720, 200}), Theme::FeltDarkTable);
    bar.AddText("CreditCaption", ui.Pick({30, 6, 240, 24}, {24, 8, 240, 30}), "CREDIT",
                Theme::Label(caption, Theme::GoldTable, TextAlign::Left, true));
    table.mCreditText = &bar.AddText("CreditText", ui.Pick({30, 30, 250, 50}, {24, 38, 300, 50}), "",
                                     Theme::Label(40, Color::White(), TextAlign::Left, true));
    bar.AddText("BetCaption", ui.Pick({300, 6, 214, 24}, {440, 8, 256, 30}), "BET",
                Theme::Label(caption, Theme::GoldTable, TextAlign::Center, true));
    table.mBetMinusButton =
        &bar.AddButton("BetMinusButton", ui.Pick({300, 32, 50, 48}, {440, 38, 64, 56}), "\u2212",
                       Bind(&table, &GamePlayController::ChangeBetLess), Theme::FramedGreenButton(30));
    table.mBetText = &bar.AddText("BetText", ui.Pick({352, 30, 110, 50}, {506, 38, 126, 56}), "",
                                  Theme::Label(36, Color::White(), TextAlign::Center, true));
    table.mBetMoreButton =
        &bar.AddButton("BetMoreButton", ui.Pick({464, 32, 50, 48}, {634, 38, 64, 56}), "+",
                       Bind(&table, &GamePlayController::ChangeBetMore), Theme::FramedGreenButton(30));
    // Opens the table's store panel (built later, so looked up at the click).
    bar.AddButton(
        "ShowStorePanel", ui.Pick({580, 22, 220, 56}, {20, 110, 196, 76}), "\u2605 COIN STORE",
        [&table] { table.mStore->Show(); }, Theme::FramedGreenButton(tall ? 23 : 24));
    // Practice only: marks the coach's best hold before the draw (key T).
    table.mHintButton = &bar.AddButton("HintButton", ui.Pick({820, 22, 170, 56}, {226, 110, 150, 76}), "HINT",
                                       Bind(&table, &GamePlayController::ShowHint), Theme::FramedGreenButton(24));
    table.mDealButton =
        &bar.AddButton("DealButton", ui.Pick({1010, 12, 250, 68}, {388, 104, 312, 88}), "DEAL",
                       Bind(&table, &GamePlayController::OnDealClicked), Theme::FramedGoldButton(tall ? 44 : 38));
}

void BuildTrainerTip(Layout& ui, GamePlayController& table) {
    // Over the pay board (upright, the coach panel too), clear of the cards and
    // the draw button, which stay usable.
    const bool tall = ui.Portrait();
    Layout tip = ui.AddPanel("TrainerTipFrame", ui.Pick({40, 60, 1200, 326}, {4, 100, 712, 776}), Color::White());
    tip.Object().GetComponent<engine::Image>()->sprite = Theme::Frame("TipFrame", Theme::Ivory, Theme::Red);
    auto& t = tip.Object().AddComponent<TrainerTip>();
    table.mTrainerTipFrame = &t;
    t.mController = &table;
    const float width = tip.Object().GetRect().w;
    tip.AddText("TipCaption", {0, 6, width, tall ? 32.0f : 30.0f}, "TRAINER TIP",
                Theme::Label(24, Theme::Red, TextAlign::Center, true));
    const auto title = Theme::Label(tall ? 24 : 22, Theme::InkTable, TextAlign::Left, true);
    const auto name = Theme::Label(tall ? 23 : 20, Color::RGB(70, 60, 50), TextAlign::Left);
    const auto& back = CardPictures::All()[CardPictures::kBackIndex];
    // Wide, each row's cards stand right of its texts; upright, under them.
    const float textX = tall ? 20 : 60, textW = tall ? 470 : 640, cardX = tall ? 20 : 760;
    const float cardW = tall ? 119 : 52, cardH = tall ? 167 : 76, cardStep = tall ? 123 : 56;
    const float rows[] = {42, tall ? 267.0f : 134.0f, tall ? 492.0f : 226.0f};
    const float cardsDown = tall ? 58 : 0;
    auto titleAt = [&](int r) { return engine::Rect{textX, rows[r] + (tall ? 0 : 8), textW, 28}; };
    auto nameAt = [&](int r) { return engine::Rect{textX, rows[r] + (tall ? 30 : 40), textW, tall ? 28.0f : 26.0f}; };
    t.HeldHandTitle = &tip.AddText("HeldHandTitle", titleAt(0), "HAND HELD:", title);
    t.HeldHandName = &tip.AddText("HeldHandName", nameAt(0), "", name);
    t.FirstOptionTitle = &tip.AddText("FirstOptionTitle", titleAt(1), "1ST Option:", title);
    t.FirstOptionName = &tip.AddText("FirstOptionName", nameAt(1), "", name);
    t.SecondOptionTitle = &tip.AddText("SecondOptionTitle", titleAt(2), "2ND Option:", title);
    t.SecondOptionName = &tip.AddText("SecondOptionName", nameAt(2), "", name);
    for (int r = 0; r < 3; ++r) {
        auto& templ = tip.AddImage("Card" + std::to_string(r + 1), {cardX, rows[r] + cardsDown, cardW, cardH}, back);
        templ.gameObject().SetActive(false);
        if (r == 0) t.mCard1 = &templ.gameObject();
    }
    t.mCard1LastPositionTemplate =
        &tip.AddChild("Card1LastPositionTemplate", {cardX + cardStep * 4, rows[0] + cardsDown, cardW, cardH});
    // The coach's exact values, right of each row's cards (upright, of its texts).
    const auto exact = Theme::Label(tall ? 23 : 18, Theme::InkTable, tall ? TextAlign::Right : TextAlign::Left, true);
    auto exactAt = [&](int r) {
        return tall ? engine::Rect{504, rows[r], 184, 58} : engine::Rect{cardX + cardStep * 5, rows[r] + 6, 150, 64};
    };
    t.HeldHandExact = &tip.AddText("HeldHandExact", exactAt(0), "", exact);
    t.FirstOptionExact = &tip.AddText("FirstOptionExact", exactAt(1), "", exact);
    t.SecondOptionExact = &tip.AddText("SecondOptionExact", exactAt(2), "", exact);
    const engine::Rect footer = tall ? engine::Rect{18, 720, 676, 52} : engine::Rect{24, 300, 1152, 22};
    t.Hint = &tip.AddText("TipHint", footer, "Press DRAW to go on with your hold, or change it first.",
                          Theme::Label(tall ? 23 : 18, Theme::MutedInk, TextAlign::Center))
                  .gameObject();
    t.ExactNote =
        &tip.AddText("TipExactNote", footer, "", Theme::Label(tall ? 23 : 18, Theme::Red, TextAlign::Center, true));
    t.ExactNote->gameObject().SetActive(false);
    // Left of the caption: the strategy list's rows are those of 9/6.
    t.PayNote = &tip.AddText("TipPayNote", tall ? engine::Rect{12, 6, 250, 32} : engine::Rect{24, 8, 440, 26}, "",
                             Theme::Label(tall ? 23 : 18, Theme::Red, TextAlign::Left, true));
    t.PayNote->gameObject().SetActive(false);
    // The strategy chart over the table, with this hand marked.
    tip.AddButton(
        "TipChartButton", tall ? engine::Rect{564, 2, 130, 40} : engine::Rect{1060, 4, 130, 40}, "CHART",
        [&table] { table.ShowStrategyChart(); }, Theme::FramedGreenButton(tall ? 23 : 18));
    tip.Object().SetActive(false);
}

// Left of the cards, clear of the pay board: this visit's hands, mistakes,
// accuracy and value given up. HIDE folds it into a small button.
void BuildCoachPanel(Layout& ui, GamePlayController& table) {
    const bool tall = ui.Portrait();
    Layout panel = ui.AddPanel("CoachPanel", ui.Pick({12, 392, 206, 232}, {4, 420, 712, 300}), Color::White());
    panel.Object().GetComponent<engine::Image>()->sprite =
        Theme::Frame("CoachPanelFrame", Theme::FeltDarkTable, Theme::GoldTable);
    table.mCoachPanel = &panel.Object();
    // Sized for the longest title, "COACH: TOUGH HANDS", inside the frame's border.
    table.mCoachPanelTitle = &panel.AddText("CoachPanelTitle", ui.Pick({10, 8, 186, 26}, {16, 10, 668, 32}), "COACH",
                                            Theme::Label(tall ? 24 : 14, Theme::GoldTable, TextAlign::Left, true));
    table.mCoachPanelText = &panel.AddText("CoachPanelText", ui.Pick({10, 40, 186, 128}, {16, 48, 668, 180}), "",
                                           Theme::Label(tall ? 24 : 17, Color::White(), TextAlign::Left));
    panel.AddButton("CoachPanelHide", ui.Pick({10, 182, 130, 40}, {16, 238, 180, 50}), "HIDE",
                    Bind(&table, &GamePlayController::HideCoachPanel), Theme::FramedGreenButton(tall ? 23 : 18));
    panel.AddText("CoachPanelKeys", ui.Pick({142, 182, 60, 40}, {212, 238, 200, 50}), "H: keys",
                  Theme::Label(tall ? 23 : 14, Color::RGB(170, 200, 180), tall ? TextAlign::Left : TextAlign::Center));
    table.mCoachPanelShow =
        &ui.AddButton("CoachPanelShow", ui.Pick({12, 392, 130, 40}, {4, 420, 180, 50}), "COACH",
                      Bind(&table, &GamePlayController::ShowCoachPanel), Theme::FramedGreenButton(tall ? 23 : 18))
             .gameObject();
    table.mCoachPanelShow->SetActive(false);
}

// Every key and pad button of the table; H or F1 opens and closes it.
void BuildKeyHelp(Layout& ui, GamePlayController& table) {
    const bool tall = ui.Portrait();
    Layout box = Theme::FramedPopup(ui, "KeyHelp", {240, 70, 800, 500}, engine::Rect{20, 360, 680, 520});
    table.mKeyHelp = box.Object().Parent();
    box.AddText("KeyHelpTitle", box.Pick({0, 16, 800, 44}, {0, 16, 680, 44}), "KEYS AND PAD",
                Theme::Label(32, Theme::Red, TextAlign::Center, true));
    box.AddText("KeyHelpText", box.Pick({60, 76, 680, 330}, {30, 70, 620, 340}),
                "Space: deal or draw, wherever the selection is\n"
                "1 to 5: hold or release the card in slot 1 to 5\n"
                "T or HINT: mark the coach's best hold (practice)\n"
                "Up, W or pad up: draw\n"
                "Arrows, WASD, pad d-pad or stick: move the selection\n"
                "Enter or pad A: press the selected button\n"
                "Escape, Backspace or pad B: back to the menu\n"
                "H or F1: show or hide this list",
                Theme::Label(tall ? 23 : 22, Theme::InkTable, TextAlign::Left));
    box.AddButton("KeyHelpClose", box.Pick({280, 420, 240, 60}, {220, 430, 240, 60}), "CLOSE",
                  Bind(&table, &GamePlayController::ToggleKeyHelp), Theme::FramedGoldButton(26));
}

// The strategy chart as a panel over the table, opened from the tip.
void BuildStrategyChartPanel(Layout& ui, GamePlayController& table) {
    Layout dim = Theme::PopupDimmer(ui, "StrategyChartPanel");
    auto& chart = dim.Object().AddComponent<StrategyChart>();
    chart.mAtTable = true;
    Layout box =
        dim.AddPanel("StrategyChart", ui.Pick({20, 40, 1240, 640}, {10, 60, 700, 1200}), Theme::ChartPanel);
    box.Object().GetComponent<engine::Image>()->sprite = Theme::Frame("ChartFrame", Theme::ChartPanel, Theme::GoldTable);
    BuildStrategyChart(box, chart);
    box.AddButton("StrategyChartClose", {box.Object().GetRect().w - 146, 6, 130, 40}, "CLOSE",
                  Bind(&chart, &StrategyChart::Hide), Theme::FramedGreenButton(ui.Portrait() ? 23 : 18));
    table.mStrategyChart = &chart;
    dim.Object().SetActive(false);
}

void BuildExitAlert(Layout& ui, GamePlayController& table) {
    auto& alert = AlertBox::AddTo(ui, "AlertExitsDuringHand", "Leave the table?",
                                  "A hand is in progress.\nIf you leave now, its bet is lost.", "LEAVE", "STAY");
    table.mAlertExitsDuringHand = &alert;
    // LEAVE calls the same method as the MENU button, so OnBackClicked receives both the first
    // request to leave and its confirmation. STAY gets no table handler here.
    alert.mYesButton->onClick.AddListener(Bind(&table, &GamePlayController::OnBackClicked));
}

void BuildGameResult(Layout& ui, GamePlayController& table) {
    auto& result = GameResult::AddTo(ui, table.mDealButton);
    table.mGameResult = &result;
    // GameResult::AddTo creates this button with an empty handler, so without this binding MAIN
    // MENU would do nothing.
    result.mBackButton->onClick.AddListener(Bind(&table, &GamePlayController::OnBackClicked));
}

void BuildShareOffer(Layout& ui, GamePlayController& table) {
    auto& offer = DoubleWinByPost::AddTo(ui);
    table.mDoubleYourWinsByPost = &offer;
    offer.OnDoubleYourWinYesClicked.AddListener(Bind(&table, &GamePlayController::ShareToFacebook));
}

void BuildShareAlert(Layout& ui, GamePlayController& table) {
    table.mThankYouForSharing = &GenericAlert::AddFramedTo(ui, "ThankYouForSharing", 540, 30, "Thank You!");
}

void BuildRateUs(Layout& ui, GamePlayController& table) {
    auto& rate = RateUsController::AddTo(ui, "RateUs");
    table.mRateUs = &rate;
    // Gives the popup an object to return the focus to; it must already exist, which the call
    // order in BuildGamePlayLayout ensures.
    rate.mFocusBackTo = table.mDealButton;
}

void BuildOutOfCoins(Layout& ui, GamePlayController& table, Purchaser& purchaser) {
    auto& popup = OutOfCoinsPopup::AddTo(ui, purchaser);
    table.mOutOfCoinsPopup = &popup;
    popup.PlayerDataChanged.AddListener([&table] { table.UpdateChangingPlayerDataInUI(); });
}

void BuildSounds(Layout& ui) {
    engine::GameObject& holder = ui.AddChild("SoundManager", {});
    auto& sounds = holder.AddComponent<SoundManager>();
    Layout l(holder);
    // Makes one child object with its own AudioSource per clip and returns a pointer to that
    // component, which stays in the object tree. The lambda captures the local layout by
    // reference, so it must not outlive this function.
    auto source = [&l](const char* name, engine::AudioClipPtr clip) {
        auto& s = l.AddChild(name, {}).AddComponent<engine::AudioSource>();
        s.clip = std::move(clip);
        return &s;
    };
    sounds.CardFlipSound = source("CardFlipSound", TableSounds::CardFlip());
    sounds.Beep1Sound = source("Beep1Sound", TableSounds::Beep());
    sounds.CoinsDrop1Sound = source("CoinsDrop1Sound", TableSounds::CoinsDrop());
}

}  // namespace

void BuildGamePlayLayout(engine::GameObject& canvas) {
    Layout ui(canvas);
    auto& table = canvas.AddComponent<GamePlayController>();
    table.mAllCardsImages = CardPictures::All();

    // The felt drawn by scripts/make_table_art.py; plain green where it cannot be read.
    engine::Sprite felt;
    felt.name = "Felt";
    felt.path = "table/felt.png";
    felt.fill = Theme::FeltTable;
    ui.AddImage("Background", {0, 0, ui.CanvasSize().x, ui.CanvasSize().y},
                std::make_shared<const engine::Sprite>(felt));
    BuildTopBar(ui, table);
    BuildBetBoard(ui, table);
    BuildBanner(ui, table);
    BuildCards(ui, table);
    BuildBottomBar(ui, table);
    // In TV mode the table opens on the deal button.
    if (auto* events = engine::EventSystem::Current())
        events->SetFirstSelectedGameObject(&table.mDealButton->gameObject());

    // Before the popups in the tree, so that a hand settled in a frame is seen
    // by the popups' own per-frame work in that same frame.
    auto& draw = ui.AddChild("DrawEngine", {}).AddComponent<DrawEngine>();
    table.DrawEngine = &draw;
    draw.OnRequestCardDraw.AddListener([&table](int position, CardRef card) { table.ReplaceCard(position, card); });
    draw.OnDrawStarted.AddListener(Bind(&table, &GamePlayController::DeactivateDealButton));
    draw.OnDrawFinished.AddListener(Bind(&table, &GamePlayController::OnDrawFinished));

    auto& purchaser = ui.AddChild("Purchaser", {}).AddComponent<Purchaser>();

    BuildCoachPanel(ui, table);
    BuildTrainerTip(ui, table);
    // The store panel, with its purchase alert beside it so that a purchase made
    // from the out-of-coins popup shows its result too.
    table.mStore = &BuildStorePanel(ui, purchaser);
    // Coins bought or refilled in the panel show on the table once it closes; a
    // purchase that completes after that shows when its alert closes.
    table.mStore->OnHide.AddListener([&table] { table.UpdateChangingPlayerDataInUI(); });
    table.mStore->mOnBuyFinishedAlert->OnHide.AddListener([&table] { table.UpdateChangingPlayerDataInUI(); });
    BuildOutOfCoins(ui, table, purchaser);
    BuildShareOffer(ui, table);
    BuildShareAlert(ui, table);
    BuildRateUs(ui, table);
    BuildExitAlert(ui, table);
    BuildGameResult(ui, table);
    BuildKeyHelp(ui, table);
    BuildStrategyChartPanel(ui, table);
    BuildSounds(ui);
    Theme::UsePictures(canvas);

    purchaser.OnPurchaseComplited.AddListener(
        [store = table.mStore](const PlimIAP* iap, bool ok) { store->ShowPurchaseComplitedAlert(iap, ok); });
    purchaser.OnStoreNotReady.AddListener([store = table.mStore] { store->ShowStoreNotReady(); });
}
