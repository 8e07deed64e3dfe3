/*
 * Fills the chart's rows with the strategy ranks and their returns, and at the table adds what the
 * dealt hand can make. The build functions create the objects and leave pointers to them in the
 * chart, with most texts empty; Refresh fills them later and can run again for another hand, as it
 * first clears the old marks and exact values. The header depends on a report that may not be
 * ready, so Update asks for it each frame until it has come.
 */
#include "table/StrategyChart.h"

#include "analysis/CardCode.h"
#include "analysis/EvText.h"
#include "cardlogic/Hand.h"
#include "cardlogic/PayTables.h"
#include "coach/CoachState.h"
#include "platform/EventSystem.h"
#include "player/Consts.h"
#include "player/GameState.h"
#include "player/TextFormat.h"
#include "screens/Theme.h"
#include "table/TrainerTip.h"

using engine::Color;
using engine::TextAlign;

std::string StrategyChart::Description(int order, HandRank rank, bool compact) {
    std::string text = std::to_string(order) + ". " + Hand::GetRankNameText(rank);
    if (compact) {
        // The pairs are applied in turn to each place they occur. The search goes on behind the
        // inserted text, so a replacement is never searched again and the loop ends.
        for (const auto& [from, to] : {std::pair<std::string, std::string>{"high cards", "high"}, {" with ", ", "}})
            for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
                text.replace(at, from.size(), to);
    }
    if (rank == HandRank::ThreeToStraightFlushType1) text += " (type 1)";
    if (rank == HandRank::ThreeToStraightFlushType2) text += " (type 2)";
    if (rank == HandRank::ThreeToStraightFlushType3) text += " (type 3)";
    return text;
}

// Without settings the practice chart falls back to the default pay table.
std::string StrategyChart::PayTable() const {
    if (mAtTable) return GameState::PayTable;
    return GameState::Settings ? GameState::Settings->GetPayTable() : std::string(PayTables::kDefault);
}

void StrategyChart::Start() { Refresh(); }

void StrategyChart::Update() {
    if (!mHeaderDone) ShowHeader();
}

void StrategyChart::ShowHeader() {
    const std::string pay = PayTable();
    const analysis::GameReport* report = coach::CoachState::Report(pay);
    // Set ahead of the test for a header, so a chart without one also stops asking once the report
    // is there.
    mHeaderDone = report != nullptr;
    if (mHeader == nullptr) return;
    if (report == nullptr) {
        mHeader->SetText("Working out the returns of " + pay + "...");
        return;
    }
    // The returns are fractions of the bet: 0.9954 is shown as 99.5400 %.
    std::string text = "On " + pay + " optimal play returns " + TextFormat::Fixed(report->OptimalReturn() * 100, 4) +
                       " %, this list " + TextFormat::Fixed(report->AdviceReturn() * 100, 4) + " %.";
    if (pay != PayTables::kDefault) text += " The list and its returns are built for 9/6.";
    mHeader->SetText(text);
}

void StrategyChart::Refresh() {
    const std::string pay = PayTable();
    if (mTitle != nullptr) mTitle->SetText("STRATEGY CHART  JACKS OR BETTER " + pay);
    for (int i = 0; i < kRows; ++i) {
        // A row's index is its rank's place in AllHandRanks. The marking further down turns a
        // found rank back into a row by the same index, so both must keep one order. The number
        // shown starts at 1.
        const HandRank rank = AllHandRanks[static_cast<std::size_t>(i)];
        Row& row = mRows[static_cast<std::size_t>(i)];
        if (row.description != nullptr) row.description->SetText(Description(i + 1, rank, mCompact));
        if (row.ret != nullptr) row.ret->SetText(TextFormat::Fixed(Hand::GetRankReturn(rank), 3));
        if (row.exact != nullptr) row.exact->SetText("");
        if (row.back != nullptr) row.back->color = Theme::ChartRow;
    }
    // The pay table may have changed since the header was written, so it is written anew, and
    // Update takes over if the new report is not ready.
    mHeaderDone = false;
    ShowHeader();
    // The dealt hand, while the table waits for the draw.
    if (!mAtTable || GameState::DealButtonState != DealButtonState::Draw || GameState::DealtHand.Count() < 5) return;
    const auto dealt = analysis::CardCode::FromHand(GameState::DealtHand);
    // Null until the tables are built. The advice row is still marked then, but no exact values
    // appear beside the rows.
    const coach::Coach* exact = coach::CoachState::Tables(pay);
    const auto best = GameState::DealtHand.GetBestHandsToHeld();
    const coach::Totals totals = exact != nullptr && dealt ? exact->Values(*dealt) : coach::Totals{};
    // The values are looked up by the position mask of each hold. A rank that is not in the list
    // has no row and is passed over.
    for (std::size_t e = 0; e < best.size(); ++e) {
        const auto at = std::find(AllHandRanks.begin(), AllHandRanks.end(), best[e].first);
        if (at == AllHandRanks.end()) continue;
        Row& row = mRows[static_cast<std::size_t>(at - AllHandRanks.begin())];
        if (row.exact != nullptr && exact != nullptr && dealt)
            row.exact->SetText("EV " + analysis::EvText(totals[TrainerTip::MaskOf(best[e].second)], 4));
        // The list's advice comes from the best row the hand can make.
        if (e == 0 && row.back != nullptr) row.back->color = StrategyChart::kMarkedColor;
    }
}

void StrategyChart::Show() {
    gameObject().SetActive(true);
    // The hand, the draw state or the pay table may have changed while the panel was hidden.
    Refresh();
}

void StrategyChart::Hide() { gameObject().SetActive(false); }

// Must run before the first Refresh, which writes through the pointers stored here and reads
// mCompact to choose the short descriptions.
void BuildStrategyChart(engine::Layout& box, StrategyChart& chart) {
    const bool tall = box.Portrait();
    const float width = box.Object().GetRect().w;
    const int font = tall ? 23 : 17;
    chart.mCompact = tall;
    chart.mTitle = &box.AddText("ChartTitle", {16, 8, width - 170, 40}, "",
                                Theme::Label(tall ? 23 : 28, Theme::GoldTable, TextAlign::Left, true));
    chart.mHeader = &box.AddText("ChartHeader", {16, 50, width - 32, tall ? 60.0f : 30.0f}, "",
                                 Theme::Label(font, Color::White(), TextAlign::Left));
    const float top = tall ? 116 : 90;
    const float rowH = 29;
    // The wide form has three gaps of 16: left, middle and right. A box 1240 wide gives columns of
    // (1240 - 48) / 2 = 596; an upright one 700 wide gives a single column of 668.
    const float columnW = tall ? width - 32 : (width - 48) / 2;
    for (int i = 0; i < StrategyChart::kRows; ++i) {
        const int column = tall ? 0 : i / 18;
        const int line = tall ? i : i % 18;
        const float x = 16 + static_cast<float>(column) * (columnW + 16);
        const float y = top + static_cast<float>(line) * rowH;
        const std::string n = std::to_string(i);
        auto& back = box.AddImage("ChartRow" + n, {x, y, columnW, rowH - 2}, Theme::ChartRow);
        back.raycastTarget = false;
        engine::Layout row(back.gameObject());
        StrategyChart::Row& r = chart.mRows[static_cast<std::size_t>(i)];
        r.back = &back;
        // The two figures have fixed widths at the right and the description gets what is left. In
        // a column of 596 the description runs from 6 to 394, the return from 394 to 478 and the
        // exact value from 484 to 590.
        const float exactW = tall ? 136 : 112, retW = tall ? 104 : 84;
        r.description = &row.AddText("ChartRank" + n, {6, 0, columnW - exactW - retW - 12, rowH - 2}, "",
                                     Theme::Label(font, Color::White(), TextAlign::Left));
        r.ret = &row.AddText("ChartReturn" + n, {columnW - exactW - retW - 6, 0, retW, rowH - 2}, "",
                             Theme::Label(font, Theme::GoldTable, TextAlign::Right));
        r.exact = &row.AddText("ChartExact" + n, {columnW - exactW, 0, exactW - 6, rowH - 2}, "",
                               Theme::Label(font, Color::RGB(140, 210, 255), TextAlign::Right, !tall));
    }
}

std::string StrategyChartScreen::SceneName() const { return Consts::Scenes::StrategyChart; }

void BuildStrategyChartLayout(engine::GameObject& canvas) {
    engine::Layout ui(canvas);
    auto& screen = canvas.AddComponent<StrategyChartScreen>();
    screen.mBackButton =
        &Theme::MenuFrame(ui, "TitleText", "STRATEGY",
                          engine::Bind(static_cast<SceneController*>(&screen), &SceneController::OnBackClicked))
             .back;
    engine::Layout box =
        ui.AddPanel("StrategyChart", ui.Pick({20, 90, 1240, 624}, {10, 90, 700, 1180}), Theme::ChartPanel);
    // mAtTable stays false here, so the screen shows the practice pay table and marks no hand.
    auto& chart = box.Object().AddComponent<StrategyChart>();
    BuildStrategyChart(box, chart);
    if (auto* events = engine::EventSystem::Current())
        events->SetFirstSelectedGameObject(&screen.mBackButton->gameObject());
}
