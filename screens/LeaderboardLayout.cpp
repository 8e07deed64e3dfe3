/*
 * Builds the leaderboard screen on a canvas and wires it to a LeaderboardController added to the
 * same canvas. Text that depends on the boards is created blank, and pointers to those labels go
 * into the controller's arrays, so filling them is left to the controller. Positions come in
 * pairs, wide and upright, chosen by Pick or by the tall flag. The rows are children of the board
 * image and are placed relative to it.
 */
#include "screens/LeaderboardLayout.h"

#include <string>

#include "platform/EventSystem.h"
#include "platform/GameObject.h"
#include "platform/Layout.h"
#include "screens/LeaderboardController.h"
#include "screens/Theme.h"

using engine::Bind;
using engine::Color;
using engine::Layout;
using engine::TextAlign;

namespace {
// Indexed by row, best place first. Its length follows kTopRows, so raising that count without
// adding pictures here would leave null entries.
constexpr const char* kMedals[LeaderboardController::kTopRows] = {"menu/medal_gold.png", "menu/medal_silver.png",
                                                                  "menu/medal_bronze.png"};
// Shared by names and scores. The controller keeps the name colours as laid out for rows that do
// not show the player, so changing this changes what those rows return to.
constexpr Color kRowInk = Color::RGB(40, 40, 40);
}  // namespace

void BuildLeaderboardLayout(engine::GameObject& canvas) {
    Layout ui(canvas);
    auto& board = canvas.AddComponent<LeaderboardController>();

    // Upright: the player's name under the bar, the board taller and narrower.
    const bool tall = ui.Portrait();
    // The lambda captures the component that board refers to, not the local name, so it still
    // works after this function returns, for as long as the component lives.
    auto [top, back] = Theme::MenuFrame(ui, "Title", "LEADERBOARD", [&board] { board.OnBackClicked(); });
    // Must be set before the focus lines below, which go through this pointer.
    board.mBackButton = &back;
    // In TV mode the screen opens on the back button (the switching buttons wait for the board).
    if (auto* events = engine::EventSystem::Current())
        events->SetFirstSelectedGameObject(&board.mBackButton->gameObject());

    board.mPlayerName = &top.AddText("PlayerName", ui.Pick({900, 0, 360, 84}, {20, 92, 680, 40}), "",
                                     {.fontSize = 24,
                                      .color = Color::White(),
                                      .alignment = tall ? TextAlign::Center : TextAlign::Right,
                                      .bold = true});

    // Board switcher.
    board.mLeftButton =
        &ui.AddButton("LeftButton", ui.Pick({272, 100, 84, 64}, {40, 144, 84, 64}), "<",
                      Bind(&board, &LeaderboardController::LeftClicked), Theme::GoldButton("menu/gold_84x64.png", 40));
    // Fits between the two buttons with equal gaps. Wide, the left one ends at 356 and the name
    // runs from 372 to 908, with the right one at 924, which is 16 on each side; upright the gaps
    // are 10.
    board.mBoardName =
        &ui.AddText("BoardName", ui.Pick({372, 100, 536, 64}, {134, 144, 452, 64}), "",
                    {.fontSize = 38, .color = Color::White(), .alignment = TextAlign::Center, .bold = true});
    board.mRightButton =
        &ui.AddButton("RightButton", ui.Pick({924, 100, 84, 64}, {596, 144, 84, 64}), ">",
                      Bind(&board, &LeaderboardController::RightClicked), Theme::GoldButton("menu/gold_84x64.png", 40));

    // Wrapping the image's own object makes it the parent of the rows, so coordinates below count
    // from the board's corner and moving the board moves its contents.
    Layout rows = Layout(
        ui.AddImage("Board", ui.Pick({240, 180, 800, 524}, {20, 224, 680, 700}),
                    Theme::Picture("Board", tall ? "menu/board_680x700.png" : "menu/board_800x524.png", Theme::Cream))
            .gameObject());
    // The three best players, with their medals.
    const float rowW = tall ? 652 : 772, topH = tall ? 70 : 54, nameW = tall ? 360 : 470;
    // Names start at 90 and must end before this: 90 + 470 = 560 against 570 wide, 90 + 360 = 450
    // against 460 upright.
    const float scoreX = tall ? 460 : 570;
    for (int i = 0; i < LeaderboardController::kTopRows; ++i) {
        const std::string n = std::to_string(i);
        // Wide, the rows start at 14, 74 and 134 and the last ends at 188, above the divider at
        // 200. Upright they start at 14, 90 and 166 and end at 236, above 248.
        const float y = 14.0f + (topH + 6) * static_cast<float>(i);
        rows.AddImage("TopRow" + n, {14, y, rowW, topH},
                      Theme::Picture("TopRow", "menu/row_772x54.png", Color::RGB(255, 252, 240)));
        // Half the spare height centres the 44-high medal in its row: 5 down when wide, 13 when
        // upright.
        Layout medal = Layout(rows.AddImage("TopPlace" + n, {28, y + (topH - 44) / 2, 44, 44},
                                            Theme::Picture("Medal", kMedals[i], Theme::GoldMenu))
                                  .gameObject());
        medal.AddText("Place", {0, 0, 44, 44}, std::to_string(i + 1),
                      {.fontSize = 24, .color = Theme::InkMenu, .bold = true});
        board.mTopNames[i] =
            &rows.AddText("TopNames" + n, {90, y, nameW, topH}, "",
                          {.fontSize = 30, .color = kRowInk, .alignment = TextAlign::Left, .bold = true});
        board.mTopScores[i] =
            &rows.AddText("TopScores" + n, {scoreX, y, 196, topH}, "",
                          {.fontSize = 30, .color = kRowInk, .alignment = TextAlign::Right, .bold = true});
    }
    rows.AddImage("Divider", rows.Pick({28, 200, 744, 2}, {28, 248, 624, 2}), Color::RGB(200, 184, 140));
    // The places around the player.
    const float lowH = tall ? 60 : 43, lowTop = tall ? 262 : 210;
    // Seven rows just fit the board: 210 + 7 * 43 = 511 of 524 wide, 262 + 7 * 60 = 682 of 700
    // upright. A larger kLowerRows needs a new height here.
    for (int i = 0; i < LeaderboardController::kLowerRows; ++i) {
        const std::string n = std::to_string(i);
        const float y = lowTop + lowH * static_cast<float>(i);
        if (i % 2 == 0) rows.AddImage("Stripe" + n, {14, y, rowW, lowH}, Color::RGB(240, 234, 216));
        // Left blank, unlike the fixed 1 to 3 on the medals, because these places depend on where
        // the player stands.
        board.mButtomPositions[i] =
            &rows.AddText("ButtomPositions" + n, {20, y, 60, lowH}, "",
                          {.fontSize = 24, .color = Color::RGB(110, 110, 110), .alignment = TextAlign::Center});
        board.mButtomNames[i] = &rows.AddText("ButtomNames" + n, {90, y, nameW, lowH}, "",
                                              {.fontSize = 26, .color = kRowInk, .alignment = TextAlign::Left});
        board.mButtomScores[i] = &rows.AddText("ButtomScores" + n, {scoreX, y, 196, lowH}, "",
                                               {.fontSize = 26, .color = kRowInk, .alignment = TextAlign::Right});
    }
    // Over the empty rows: why there are none.
    board.mStatusText =
        &rows.AddText("BoardStatus", rows.Pick({28, 290, 744, 80}, {28, 324, 624, 110}), "",
                      {.fontSize = 26, .color = Theme::Red, .alignment = TextAlign::Center, .bold = true});
    // Starts hidden so that it does not cover the rows in the normal case.
    board.mStatusText->gameObject().SetActive(false);
}
