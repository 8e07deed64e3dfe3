#include "review/ReviewLayout.h"

#include "platform/EventSystem.h"
#include "platform/Layout.h"
#include "review/ReviewController.h"
#include "screens/Theme.h"
#include "table/CardPictures.h"

namespace {
using engine::Color;
using engine::TextAlign;

constexpr float kCardW = 54, kCardH = 76;

void BuildRow(engine::Layout& ui, ReviewController& review, int index) {
    const float y = 150 + 156.0f * static_cast<float>(index);
    const std::string name = "ReviewMistake" + std::to_string(index);
    engine::Layout row(ui.AddImage(name + "Row", {24, y, 676, 146}, Color::RGB(10, 60, 42)).gameObject());
    ReviewController::Row& r = review.mRows[static_cast<std::size_t>(index)];
    r.root = &row.Object();
    const auto& back = CardPictures::All()[CardPictures::kBackIndex];
    for (int p = 0; p < 5; ++p) {
        const float x = 10 + (kCardW + 4) * static_cast<float>(p);
        r.cards[static_cast<std::size_t>(p)] =
            &row.AddImage(name + "Card" + std::to_string(p), {x, 10, kCardW, kCardH}, back);
        r.marks[static_cast<std::size_t>(p)] =
            &row.AddText(name + "Mark" + std::to_string(p), {x - 4, 90, kCardW + 8, 20}, "",
                         Theme::Label(14, Theme::GoldMenu, TextAlign::Center, true));
    }
    r.text = &row.AddText(name, {300, 8, 368, 84}, "", Theme::Label(16, Color::White(), TextAlign::Left));
    r.replay = &row.AddButton(
        "ReviewReplay" + std::to_string(index), {300, 98, 150, 40}, "REPLAY",
        [&review, index] { review.Replay(index); }, Theme::LightButton("menu/light_150x40.png", 20));
}

}  // namespace

void BuildReviewLayout(engine::GameObject& canvas) {
    engine::Layout ui(canvas);
    auto& review = canvas.AddComponent<ReviewController>();
    ui.AddImage("Background", {0, 0, 1280, 720}, Theme::FeltMenu);
    engine::Layout top = ui.AddPanel("TopBar", {0, 0, 1280, 84}, Theme::FeltDarkMenu);
    review.mBackButton =
        &top.AddButton("BackButton", {24, 14, 150, 56}, "Back",
                       engine::Bind(static_cast<SceneController*>(&review), &SceneController::OnBackClicked),
                       Theme::LightButton("menu/light_150x56.png", 24));
    top.AddText("TitleText", {340, 0, 600, 84}, "REVIEW", Theme::Label(44, Theme::GoldMenu, TextAlign::Center, true));
    engine::Button& scope = top.AddButton("ReviewScope", {1016, 14, 240, 56}, "THIS SESSION",
                                          engine::Bind(&review, &ReviewController::ToggleScope),
                                          Theme::LightButton("menu/light_240x56.png", 22));
    review.mScopeText = scope.Label();

    ui.AddText("MistakesTitle", {24, 96, 676, 44}, "BIGGEST MISTAKES",
               Theme::Label(26, Theme::GoldMenu, TextAlign::Left, true));
    for (int i = 0; i < ReviewController::kRows; ++i) BuildRow(ui, review, i);
    review.mEmptyText =
        &ui.AddText("ReviewEmpty", {24, 150, 676, 60}, "", Theme::Label(22, Theme::Muted, TextAlign::Left));

    review.mChartTitle = &ui.AddText("ReviewChartTitle", {716, 96, 540, 44}, "",
                                     Theme::Label(26, Theme::GoldMenu, TextAlign::Left, true));
    // The plot area: axes on three sides, the dots and tick labels below it.
    engine::Layout chartBox(ui.AddImage("ReviewChart", {716, 140, 540, 360}, Color::RGB(10, 60, 42)).gameObject());
    const engine::Rect plot{72, 18, 400, 262};
    engine::GameObject& area = chartBox.AddChild("ReviewChartArea", plot);
    review.mChartArea = &area;
    const Color axis = Theme::Muted;
    chartBox.AddImage("AxisLeft", {plot.x - 2, plot.y, 2, plot.h}, axis);
    chartBox.AddImage("AxisRight", {plot.x + plot.w, plot.y, 2, plot.h}, axis);
    chartBox.AddImage("AxisBottom", {plot.x - 2, plot.y + plot.h, plot.w + 4, 2}, axis);
    chartBox.AddText("AxisHands", {plot.x, plot.y + plot.h + 26, plot.w, 20}, "hands recorded",
                     Theme::Label(16, Theme::Muted));
    chartBox.AddText("LegendAccuracy", {12, 332, 210, 22}, "\u25CF accuracy (left)",
                     Theme::Label(16, Color::RGB(110, 200, 255), TextAlign::Left, true));
    chartBox.AddText("LegendLost", {222, 332, 310, 22}, "\u25CF given up per 100 hands (right)",
                     Theme::Label(16, Color::RGB(255, 120, 90), TextAlign::Left, true));
    review.mTablesText =
        &ui.AddText("ReviewTables", {24, 604, 676, 110}, "", Theme::Label(16, Theme::Muted, TextAlign::Left));
    review.mSummaryText =
        &ui.AddText("ReviewSummary", {716, 504, 540, 44}, "", Theme::Label(17, Theme::Muted, TextAlign::Left));

    review.mDrillButton = &ui.AddButton("ReviewDrill", {716, 560, 260, 80}, "DRILL MY MISTAKES",
                                        engine::Bind(&review, &ReviewController::DrillMistakes),
                                        Theme::GoldButton("menu/gold_260x80.png", 22));
    ui.AddButton("ReviewTough", {996, 560, 260, 80}, "TOUGH HANDS",
                 engine::Bind(&review, &ReviewController::ToughHands), Theme::LightButton("menu/light_260x80.png", 24));
    review.mDrillHint =
        &ui.AddText("ReviewDrillHint", {716, 646, 540, 24}, "", Theme::Label(16, Theme::Muted, TextAlign::Left));
    if (auto* events = engine::EventSystem::Current()) events->SetFirstSelectedGameObject(&scope.gameObject());
}
