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
#include "table/TableSounds.h"
#include "table/TrainerTip.h"

using engine::Bind;
using engine::Color;
using engine::Layout;
using engine::TextAlign;

namespace {

constexpr float kCardW = 140, kCardH = 196, kCardGap = 30, kCardsTop = 392;

void BuildTopBar(Layout& ui, GamePlayController& table) {
    Layout bar = ui.AddPanel("TopBar", {0, 0, 1280, 56}, Theme::FeltDarkTable);
    table.mBackButton = &bar.AddButton("BackButton", {14, 8, 130, 40}, "\u25C0 MENU",
                                       Bind(&table, &GamePlayController::OnBackClicked), Theme::FramedGreenButton(20));
    table.mGameTypeText =
        &bar.AddText("GameTypeText", {160, 8, 300, 40}, "", Theme::Label(26, Theme::GoldTable, TextAlign::Left, true));
    bar.AddText("Title", {440, 8, 400, 40}, "JACKS OR BETTER",
                Theme::Label(28, Theme::GoldTable, TextAlign::Center, true));
    bar.AddText("TimeCaption", {960, 8, 150, 40}, "TIME",
                Theme::Label(20, Color::RGB(170, 200, 180), TextAlign::Right));
    table.mTimeText =
        &bar.AddText("TimeText", {1120, 8, 140, 40}, "00:00", Theme::Label(30, Color::White(), TextAlign::Right, true));
}

void BuildBetBoard(Layout& ui, GamePlayController& table) {
    Layout board = ui.AddPanel("BetBoard", {40, 64, 1200, 266}, Color::White());
    board.Object().GetComponent<engine::Image>()->sprite =
        Theme::Frame("BoardFrame", Theme::BoardBlue, Theme::GoldTable);
    auto& bet = board.Object().AddComponent<BetBoard>();
    table.mBetBoard = &bet;
    // Column 0 of the highlight, the amounts and the names; "xxx" marks the
    // bottom line's amount in the fifth column.
    board.AddImage("highlight", {392, 6, 160, 254}, Color::RGB(176, 28, 34));
    auto& names =
        board.AddText("TextTemplate", {24, 8, 360, 28}, "", Theme::Label(22, Theme::GoldTable, TextAlign::Left, true));
    names.gameObject().SetActive(false);
    auto& amount = board.AddText("NumberTemplate", {392, 8, 150, 28}, "",
                                 Theme::Label(22, Theme::GoldTable, TextAlign::Right, true));
    amount.gameObject().SetActive(false);
    board.AddChild("xxx", {392 + 160 * 4, 8 + 28 * 8, 150, 28});
}

void BuildBanner(Layout& ui, GamePlayController& table) {
    Layout banner = ui.AddPanel("HandResultFrame", {290, 338, 700, 46}, Color::Clear());
    auto& frame = banner.Object().AddComponent<HandResultFrame>();
    table.mHandResultFrame = &frame;
    // The blinking glow is decoration only: whatever state the blink leaves it
    // in when it is removed, the result text stays readable.
    auto& glow = banner.AddImage("BannerGlow", {0, 0, 700, 46}, Color::White());
    glow.sprite = Theme::Frame("BannerGlow", Color::RGB(60, 40, 0, 120), Theme::GoldTable);
    frame.mHandResultText = &banner.AddText("HandResultText", {0, 0, 700, 46}, "",
                                            Theme::Label(30, Color::RGB(255, 232, 120), TextAlign::Center, true));
    auto& blink = banner.Object().AddComponent<Blink>();
    blink.imageToToggle = &glow;
    blink.interval = 0.6f;
    blink.startDelay = 0.5f;
}

void BuildCards(Layout& ui, GamePlayController& table) {
    const auto& pictures = CardPictures::All();
    for (int i = 0; i < 5; ++i) {
        const float x = 640 - (5 * kCardW + 4 * kCardGap) / 2 + static_cast<float>(i) * (kCardW + kCardGap);
        engine::GameObject& slot = ui.AddChild("HandCardsButtons" + std::to_string(i), {x, kCardsTop, kCardW, kCardH});
        slot.AddComponent<engine::Image>().sprite = pictures[CardPictures::kBackIndex];
        auto& button = slot.AddComponent<engine::Button>();
        // The cards keep their colours while they cannot be pressed.
        button.colors.disabledColor = Color::White();
        auto& card = slot.AddComponent<HandCard>();
        card.AfterCardClicked.AddListener(Bind(&table, &GamePlayController::OnCardClicked));
        auto& held = Layout(slot).AddText("Held", {0, kCardH + 4, kCardW, 28}, "HELD",
                                          Theme::Label(24, Color::RGB(255, 220, 60), TextAlign::Center, true));
        held.gameObject().SetActive(false);
        // The hint's mark, a band across the card's foot (after the held marker,
        // which stays the slot's first label).
        Layout hint =
            Layout(slot).AddPanel("HintMark", {6, kCardH - 46, kCardW - 12, 32}, Color::RGB(40, 90, 200, 225));
        hint.AddText("HintText", {0, 0, kCardW - 12, 32}, "HOLD",
                     Theme::Label(22, Color::White(), TextAlign::Center, true));
        hint.Object().GetComponent<engine::Image>()->raycastTarget = false;  // the card takes the touch
        hint.Object().SetActive(false);
        table.mHintMarks[static_cast<std::size_t>(i)] = &hint.Object();
        table.mHandCardsButtons[static_cast<std::size_t>(i)] = &button;
    }
}

void BuildBottomBar(Layout& ui, GamePlayController& table) {
    Layout bar = ui.AddPanel("BottomBar", {0, 630, 1280, 90}, Theme::FeltDarkTable);
    bar.AddText("CreditCaption", {30, 6, 240, 24}, "CREDIT", Theme::Label(20, Theme::GoldTable, TextAlign::Left, true));
    table.mCreditText =
        &bar.AddText("CreditText", {30, 30, 250, 50}, "", Theme::Label(40, Color::White(), TextAlign::Left, true));
    bar.AddText("BetCaption", {300, 6, 214, 24}, "BET", Theme::Label(20, Theme::GoldTable, TextAlign::Center, true));
    table.mBetMinusButton =
        &bar.AddButton("BetMinusButton", {300, 32, 50, 48}, "\u2212", Bind(&table, &GamePlayController::ChangeBetLess),
                       Theme::FramedGreenButton(30));
    table.mBetText =
        &bar.AddText("BetText", {352, 30, 110, 50}, "", Theme::Label(36, Color::White(), TextAlign::Center, true));
    table.mBetMoreButton =
        &bar.AddButton("BetMoreButton", {464, 32, 50, 48}, "+", Bind(&table, &GamePlayController::ChangeBetMore),
                       Theme::FramedGreenButton(30));
    // Opens the table's store panel (built later, so looked up at the click).
    bar.AddButton(
        "ShowStorePanel", {580, 22, 220, 56}, "\u2605 COIN STORE", [&table] { table.mStore->Show(); },
        Theme::FramedGreenButton(24));
    // Practice only: marks the coach's best hold before the draw (key T).
    table.mHintButton = &bar.AddButton("HintButton", {820, 22, 170, 56}, "HINT",
                                       Bind(&table, &GamePlayController::ShowHint), Theme::FramedGreenButton(24));
    table.mDealButton = &bar.AddButton("DealButton", {1010, 12, 250, 68}, "DEAL",
                                       Bind(&table, &GamePlayController::OnDealClicked), Theme::FramedGoldButton(38));
}

void BuildTrainerTip(Layout& ui, GamePlayController& table) {
    // Over the pay board, clear of the cards and the draw button, which stay usable.
    Layout tip = ui.AddPanel("TrainerTipFrame", {40, 60, 1200, 326}, Color::White());
    tip.Object().GetComponent<engine::Image>()->sprite = Theme::Frame("TipFrame", Theme::Ivory, Theme::Red);
    auto& t = tip.Object().AddComponent<TrainerTip>();
    table.mTrainerTipFrame = &t;
    t.mController = &table;
    tip.AddText("TipCaption", {0, 6, 1200, 30}, "TRAINER TIP", Theme::Label(24, Theme::Red, TextAlign::Center, true));
    const auto title = Theme::Label(22, Theme::InkTable, TextAlign::Left, true);
    const auto name = Theme::Label(20, Color::RGB(70, 60, 50), TextAlign::Left);
    const auto& back = CardPictures::All()[CardPictures::kBackIndex];
    const float rowX = 760;
    const float rows[] = {42, 134, 226};
    t.HeldHandTitle = &tip.AddText("HeldHandTitle", {60, rows[0] + 8, 640, 28}, "HAND HELD:", title);
    t.HeldHandName = &tip.AddText("HeldHandName", {60, rows[0] + 40, 640, 26}, "", name);
    t.FirstOptionTitle = &tip.AddText("FirstOptionTitle", {60, rows[1] + 8, 640, 28}, "1ST Option:", title);
    t.FirstOptionName = &tip.AddText("FirstOptionName", {60, rows[1] + 40, 640, 26}, "", name);
    t.SecondOptionTitle = &tip.AddText("SecondOptionTitle", {60, rows[2] + 8, 640, 28}, "2ND Option:", title);
    t.SecondOptionName = &tip.AddText("SecondOptionName", {60, rows[2] + 40, 640, 26}, "", name);
    for (int r = 0; r < 3; ++r) {
        auto& templ = tip.AddImage("Card" + std::to_string(r + 1), {rowX, rows[r], 52, 76}, back);
        templ.gameObject().SetActive(false);
        if (r == 0) t.mCard1 = &templ.gameObject();
    }
    t.mCard1LastPositionTemplate = &tip.AddChild("Card1LastPositionTemplate", {rowX + 56 * 4, rows[0], 52, 76});
    // The coach's exact values, right of each row's cards.
    const auto exact = Theme::Label(18, Theme::InkTable, TextAlign::Left, true);
    t.HeldHandExact = &tip.AddText("HeldHandExact", {rowX + 56 * 5, rows[0] + 6, 150, 64}, "", exact);
    t.FirstOptionExact = &tip.AddText("FirstOptionExact", {rowX + 56 * 5, rows[1] + 6, 150, 64}, "", exact);
    t.SecondOptionExact = &tip.AddText("SecondOptionExact", {rowX + 56 * 5, rows[2] + 6, 150, 64}, "", exact);
    t.Hint = &tip.AddText("TipHint", {24, 300, 1152, 22}, "Press DRAW to go on with your hold, or change it first.",
                          Theme::Label(18, Color::RGB(110, 100, 90), TextAlign::Center))
                  .gameObject();
    t.ExactNote =
        &tip.AddText("TipExactNote", {24, 300, 1152, 22}, "", Theme::Label(18, Theme::Red, TextAlign::Center, true));
    t.ExactNote->gameObject().SetActive(false);
    tip.Object().SetActive(false);
}

// Left of the cards, clear of the pay board: this visit's hands, mistakes,
// accuracy and value given up. HIDE folds it into a small button.
void BuildCoachPanel(Layout& ui, GamePlayController& table) {
    Layout panel = ui.AddPanel("CoachPanel", {12, 392, 206, 232}, Color::White());
    panel.Object().GetComponent<engine::Image>()->sprite =
        Theme::Frame("CoachPanelFrame", Theme::FeltDarkTable, Theme::GoldTable);
    table.mCoachPanel = &panel.Object();
    // Sized for the longest title, "COACH: TOUGH HANDS", inside the frame's border.
    table.mCoachPanelTitle = &panel.AddText("CoachPanelTitle", {10, 8, 186, 26}, "COACH",
                                            Theme::Label(14, Theme::GoldTable, TextAlign::Left, true));
    table.mCoachPanelText =
        &panel.AddText("CoachPanelText", {10, 40, 186, 128}, "", Theme::Label(17, Color::White(), TextAlign::Left));
    panel.AddButton("CoachPanelHide", {10, 182, 130, 40}, "HIDE", Bind(&table, &GamePlayController::HideCoachPanel),
                    Theme::FramedGreenButton(18));
    panel.AddText("CoachPanelKeys", {142, 182, 60, 40}, "H: keys", Theme::Label(14, Color::RGB(170, 200, 180)));
    table.mCoachPanelShow =
        &ui.AddButton("CoachPanelShow", {12, 392, 130, 40}, "COACH", Bind(&table, &GamePlayController::ShowCoachPanel),
                      Theme::FramedGreenButton(18))
             .gameObject();
    table.mCoachPanelShow->SetActive(false);
}

// Every key and pad button of the table; H or F1 opens and closes it.
void BuildKeyHelp(Layout& ui, GamePlayController& table) {
    Layout box = Theme::FramedPopup(ui, "KeyHelp", {240, 70, 800, 500});
    table.mKeyHelp = box.Object().Parent();
    box.AddText("KeyHelpTitle", {0, 16, 800, 44}, "KEYS AND PAD",
                Theme::Label(32, Theme::Red, TextAlign::Center, true));
    box.AddText("KeyHelpText", {60, 76, 680, 330},
                "Space: deal or draw, wherever the selection is\n"
                "1 to 5: hold or release the card in slot 1 to 5\n"
                "T or HINT: mark the coach's best hold (practice)\n"
                "Up, W or pad up: draw\n"
                "Arrows, WASD, pad d-pad or stick: move the selection\n"
                "Enter or pad A: press the selected button\n"
                "Escape, Backspace or pad B: back to the menu\n"
                "H or F1: show or hide this list",
                Theme::Label(22, Theme::InkTable, TextAlign::Left));
    box.AddButton("KeyHelpClose", {280, 420, 240, 60}, "CLOSE", Bind(&table, &GamePlayController::ToggleKeyHelp),
                  Theme::FramedGoldButton(26));
}

void BuildExitAlert(Layout& ui, GamePlayController& table) {
    auto& alert = AlertBox::AddTo(ui, "AlertExitsDuringHand", "Leave the table?",
                                  "A hand is in progress.\nIf you leave now, its bet is lost.", "LEAVE", "STAY");
    table.mAlertExitsDuringHand = &alert;
    alert.mYesButton->onClick.AddListener(Bind(&table, &GamePlayController::OnBackClicked));
}

void BuildGameResult(Layout& ui, GamePlayController& table) {
    auto& result = GameResult::AddTo(ui, table.mDealButton);
    table.mGameResult = &result;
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
    ui.AddImage("Background", {0, 0, 1280, 720}, std::make_shared<const engine::Sprite>(felt));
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
    BuildSounds(ui);
    Theme::UsePictures(canvas);

    purchaser.OnPurchaseComplited.AddListener(
        [store = table.mStore](const PlimIAP* iap, bool ok) { store->ShowPurchaseComplitedAlert(iap, ok); });
    purchaser.OnStoreNotReady.AddListener([store = table.mStore] { store->ShowStoreNotReady(); });
}
