/*
 * Creates the review screen's objects under the canvas and gives the controller pointers to those
 * it later fills, hides or disables. The controller is added first because the buttons are bound
 * to it as they are made. Positions are given for two screens: Pick takes the wide rectangle first
 * and the upright one second, and the other places test Portrait themselves. Several texts start
 * empty, since the controller's Refresh writes them.
 */
#include "review/ReviewLayout.h"

#include "platform/EventSystem.h"
#include "platform/Layout.h"
#include "review/ReviewController.h"
#include "screens/Theme.h"
#include "table/CardPictures.h"

namespace {
using engine::Color;
using engine::TextAlign;

// Wide: the mistakes in a column on the left, the progress chart and the drills
// on the right. Upright: all in one column, each mistake's cards fanned.
constexpr float kCardW = 54, kCardH = 76;
// The fan step is smaller than a card, so each card covers 51 of its neighbour's 119. The fifth
// starts at 10 + 4 * 68 = 282 and ends at 401, just before the text column at 404.
constexpr float kTallCardW = 119, kTallCardH = 167, kTallFan = 68;  // a mark's word fits under each fanned card

// Builds one mistake row and stores its parts in the controller's row of the same index, which
// must be below kRows.
void BuildRow(engine::Layout& ui, ReviewController& review, int index) {
    const bool tall = ui.Portrait();
    // The step between rows is the row height plus a gap: 146 + 10 when wide, 234 + 4 when
    // upright. Upright row 2 starts at 132 + 476 = 608 and ends at 842, above the chart title at
    // 846.
    const float y = tall ? 132 + 238.0f * static_cast<float>(index) : 150 + 156.0f * static_cast<float>(index);
    const std::string name = "ReviewMistake" + std::to_string(index);
    engine::Layout row(ui.AddImage(name + "Row", tall ? engine::Rect{20, y, 680, 234} : engine::Rect{24, y, 676, 146},
                                   Theme::ChartRow)
                           .gameObject());
    ReviewController::Row& r = review.mRows[static_cast<std::size_t>(index)];
    // Cards, marks, text and button are all made inside this object, so Refresh hides the whole
    // row by switching off the root alone.
    r.root = &row.Object();
    // The card back only fills the pictures until Refresh sets the faces of a recorded hand.
    const auto& back = CardPictures::All()[CardPictures::kBackIndex];
    for (int p = 0; p < 5; ++p) {
        // Wide cards stand side by side with a gap of 4. Card 4 starts at 10 + 4 * 58 = 242 and
        // ends at 296, before the text at 300.
        const float x = 10 + (tall ? kTallFan : kCardW + 4) * static_cast<float>(p);
        r.cards[static_cast<std::size_t>(p)] = &row.AddImage(
            name + "Card" + std::to_string(p), {x, 10, tall ? kTallCardW : kCardW, tall ? kTallCardH : kCardH}, back);
        // An upright mark is exactly one fan step wide, so neighbouring marks meet without
        // overlapping. Its height of 56 leaves room for HELD BEST to break into two lines.
        r.marks[static_cast<std::size_t>(p)] =
            &row.AddText(name + "Mark" + std::to_string(p),
                         tall ? engine::Rect{x - 3, 178, kTallFan, 56} : engine::Rect{x - 4, 90, kCardW + 8, 20}, "",
                         Theme::Label(tall ? 23 : 14, Theme::GoldMenu, TextAlign::Center, !tall));
    }
    r.text = &row.AddText(name, row.Pick({300, 8, 368, 84}, {404, 8, 270, 164}), "",
                          Theme::Label(tall ? 23 : 16, Color::White(), TextAlign::Left));
    // The index is captured by value because the parameter is gone by the time of a click. The
    // controller is captured by reference and so has to live as long as the button.
    r.replay = &row.AddButton(
        "ReviewReplay" + std::to_string(index), row.Pick({300, 98, 150, 40}, {404, 176, 170, 50}), "REPLAY",
        [&review, index] { review.Replay(index); }, Theme::LightButton("menu/light_150x40.png", tall ? 23 : 20));
}

}  // namespace

void BuildReviewLayout(engine::GameObject& canvas) {
    engine::Layout ui(canvas);
    auto& review = canvas.AddComponent<ReviewController>();
    const bool tall = ui.Portrait();
    // Upright the title is narrower, to leave the scope button room.
    auto [top, back] = Theme::MenuFrame(
        ui, "TitleText", "REVIEW",
        engine::Bind(static_cast<SceneController*>(&review), &SceneController::OnBackClicked), {180, 0, 270, 84});
    review.mBackButton = &back;
    // The first label agrees with the controller's initial scope, this run only. Refresh rewrites
    // it through the label pointer kept below.
    engine::Button& scope = top.AddButton("ReviewScope", ui.Pick({1016, 14, 240, 56}, {456, 14, 240, 56}),
                                          "THIS SESSION", engine::Bind(&review, &ReviewController::ToggleScope),
                                          Theme::LightButton("menu/light_240x56.png", tall ? 23 : 22));
    review.mScopeText = scope.Label();

    ui.AddText("MistakesTitle", ui.Pick({24, 96, 676, 44}, {20, 88, 680, 40}), "BIGGEST MISTAKES",
               Theme::Label(26, Theme::GoldMenu, TextAlign::Left, true));
    for (int i = 0; i < ReviewController::kRows; ++i) BuildRow(ui, review, i);
    // Shares the place of the first row. The two do not collide, as Refresh shows this text only
    // when the list is empty and all rows are hidden.
    review.mEmptyText = &ui.AddText("ReviewEmpty", ui.Pick({24, 150, 676, 60}, {20, 132, 680, 60}), "",
                                    Theme::Label(tall ? 23 : 22, Theme::Muted, TextAlign::Left));

    review.mChartTitle = &ui.AddText("ReviewChartTitle", ui.Pick({716, 96, 540, 44}, {20, 846, 680, 36}), "",
                                     Theme::Label(26, Theme::GoldMenu, TextAlign::Left, true));
    // The plot area: axes on three sides, the dots and tick labels below it.
    engine::Layout chartBox(
        ui.AddImage("ReviewChart", ui.Pick({716, 140, 540, 360}, {20, 884, 680, 200}), Theme::ChartRow)
            .gameObject());
    // The plot is inset to leave margins for the tick labels DrawChart puts outside it. Wide, that
    // is 72 on the left and 540 - 72 - 400 = 68 on the right; upright, 84 on both sides.
    const engine::Rect plot = tall ? engine::Rect{84, 10, 512, 104} : engine::Rect{72, 18, 400, 262};
    // A child of its own gives DrawChart coordinates that start at the plot's corner, hence its
    // negative x for the labels on the left.
    engine::GameObject& area = chartBox.AddChild("ReviewChartArea", plot);
    review.mChartArea = &area;
    const Color axis = Theme::Muted;
    // The axes belong to the box and not to the plot area, so clearing the chart leaves them
    // alone. They lie just outside the plot, and the bottom one is 4 wider to close both corners.
    chartBox.AddImage("AxisLeft", {plot.x - 2, plot.y, 2, plot.h}, axis);
    chartBox.AddImage("AxisRight", {plot.x + plot.w, plot.y, 2, plot.h}, axis);
    chartBox.AddImage("AxisBottom", {plot.x - 2, plot.y + plot.h, plot.w + 4, 2}, axis);
    const int small = tall ? 23 : 16;
    // Sits below the hand ticks, which start 4 under the plot: they end at 24 when wide and at 30
    // when upright, and this line starts at 26 or 32.
    chartBox.AddText("AxisHands", {plot.x, plot.y + plot.h + (tall ? 32.0f : 26.0f), plot.w, tall ? 26.0f : 20.0f},
                     "hands recorded", Theme::Label(small, Theme::Muted));
    // The legend uses the same theme colours as the dots in DrawChart; change them together or the
    // key no longer matches.
    chartBox.AddText("LegendAccuracy", chartBox.Pick({12, 332, 210, 22}, {10, 172, 230, 26}), "\u25CF accuracy (left)",
                     Theme::Label(small, Theme::Accuracy, TextAlign::Left, true));
    chartBox.AddText("LegendLost", chartBox.Pick({222, 332, 310, 22}, {244, 172, 430, 26}),
                     "\u25CF given up per 100 hands (right)",
                     Theme::Label(small, Theme::Lost, TextAlign::Left, true));
    review.mTablesText = &ui.AddText("ReviewTables", ui.Pick({24, 604, 676, 110}, {20, 760, 680, 84}), "",
                                     Theme::Label(tall ? 23 : 16, Theme::Muted, TextAlign::Left));
    review.mSummaryText = &ui.AddText("ReviewSummary", ui.Pick({716, 504, 540, 44}, {20, 1088, 680, 56}), "",
                                      Theme::Label(tall ? 23 : 17, Theme::Muted, TextAlign::Left));

    // Kept by the controller because Refresh disables it while there are no situations to drill.
    // The tough hands button has no such condition, so no pointer to it is stored.
    review.mDrillButton = &ui.AddButton("ReviewDrill", ui.Pick({716, 560, 260, 80}, {20, 1148, 330, 70}),
                                        "DRILL MY MISTAKES", engine::Bind(&review, &ReviewController::DrillMistakes),
                                        Theme::GoldButton("menu/gold_260x80.png", tall ? 23 : 22));
    ui.AddButton("ReviewTough", ui.Pick({996, 560, 260, 80}, {370, 1148, 330, 70}), "TOUGH HANDS",
                 engine::Bind(&review, &ReviewController::ToughHands), Theme::LightButton("menu/light_260x80.png", 24));
    review.mDrillHint = &ui.AddText("ReviewDrillHint", ui.Pick({716, 646, 540, 24}, {20, 1222, 680, 54}), "",
                                    Theme::Label(small, Theme::Muted, TextAlign::Left));
    // Gives keyboard or remote navigation a starting point; without a current event system the
    // step is skipped.
    if (auto* events = engine::EventSystem::Current()) events->SetFirstSelectedGameObject(&scope.gameObject());
}
