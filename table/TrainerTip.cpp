/*
 * Decides whether a hold is weak and, if so, fills the popup with card copies, the list's figures
 * and the exact values. Show and ShowByExactValue both load mBestHands and pass their verdict to
 * Decide, which counts the error and builds the display. The building code reads the first best
 * hand untested, so the list must be filled before it runs. Copies carry a tag by which Hide and
 * OnOrientationChanged find them, while mHeldRow also keeps the held ones, so that FollowHold can
 * replace that row alone.
 */
#include "table/TrainerTip.h"

#include <map>
#include <string_view>

#include "analysis/CardCode.h"
#include "analysis/EvText.h"
#include "cardlogic/MadeHand.h"
#include "coach/CoachState.h"
#include "platform/Log.h"
#include "player/Encodings.h"
#include "player/GameState.h"
#include "player/TextFormat.h"
#include "table/GamePlayController.h"

void TrainerTip::Start() { mCardXOffSet = CardStep(); }

float TrainerTip::CardStep() const {
    // Used while the templates are not set.
    if (mCard1 == nullptr || mCard1LastPositionTemplate == nullptr) return 56.0f;
    // Five cards have four gaps, so the step is a quarter of the way from the first to the last:
    // from x 100 to x 324 it is 56.
    return (mCard1LastPositionTemplate->GetRect().x - mCard1->GetRect().x) * 0.25f;
}

void TrainerTip::OnOrientationChanged() {
    mCardXOffSet = CardStep();
    // Each copy goes to its template's new place, by its order among the copies
    // of that template.
    std::map<std::string, int> seen;
    constexpr std::string_view kSuffix = "(Clone)";
    for (engine::GameObject* copy : gameObject().Children()) {
        const std::string& name = copy->Name();
        // A copy already destroyed may still be among the children. Counting it would push the
        // live copies of its row one step too far.
        if (copy->IsDestroyed() || !copy->CompareTag(kCloneTag) || !name.ends_with(kSuffix)) continue;
        // A copy named "Card1(Clone)" belongs to the template "Card1". The third one found gets
        // the template's x plus two steps.
        const engine::GameObject* templ = gameObject().Find(name.substr(0, name.size() - kSuffix.size()));
        if (templ == nullptr) continue;
        engine::Rect at = templ->GetRect();
        at.x += mCardXOffSet * static_cast<float>(seen[name]++);
        copy->SetRect(at);
    }
}

bool TrainerTip::IsVisible() const { return gameObject().ActiveSelf(); }

std::string TrainerTip::EvText(HandRank rank) {
    return "(EV +" + TextFormat::Fixed(Hand::GetRankReturn(rank), 3) + ")";
}

bool TrainerTip::Show() {
    mBestHands = GameState::DealtHand.GetBestHandsToHeld();
    if (mBestHands.empty()) return false;  // the advisor always answers for five cards
    return Decide(Hand::IsWeakHold(mBestHands.front().first, GameState::HeldHandRank, GameState::HeldHand.Count()));
}

// The caller has judged the hold already; the best hands are still loaded because the option rows
// come from the list.
bool TrainerTip::ShowByExactValue(bool weak) {
    mBestHands = GameState::DealtHand.GetBestHandsToHeld();
    if (mBestHands.empty()) return false;
    return Decide(weak);
}

bool TrainerTip::Decide(bool weak) {
    if (weak) ++GameState::GameErrorCount;
    gameObject().SetActive(weak);
    engine::Log::Info(std::string("Calculating if to show tip. result: ") + (weak ? "True" : "False"));
    if (weak) {
        BuildDisplay();
        // Raised after the build, so listeners find the texts and cards in place.
        OnShow.Raise();
    }
    return IsVisible();
}

void TrainerTip::BuildDisplay() {
    // An earlier tip may have hidden the second option.
    SecondOptionName->gameObject().SetActive(true);
    SecondOptionTitle->gameObject().SetActive(true);
    // The titles start afresh each time, because the option values are appended to the text
    // already there; without this a second tip would show two values in a row.
    HeldHandTitle->SetText("HAND HELD:");
    FirstOptionTitle->SetText("1ST Option:");
    SecondOptionTitle->SetText("2ND Option:");

    engine::Log::Info("About to build display for tip popup");
    engine::Log::Info("Held Hand: " + GameState::HeldHand.ToString());
    engine::Log::Info(TextFormat::Fill("1st Option: {0}", {mBestHands[0].second.ToString()}));

    const HandRank held = GameState::HeldHandRank;
    ShowHeldNameAndTitle();

    FirstOptionName->SetText(Hand::GetRankNameText(mBestHands[0].first));
    FirstOptionTitle->SetText(FirstOptionTitle->GetText() + EvText(mBestHands[0].first));

    // The second option is left out when it would only repeat the held rank, or when the advisor
    // gave fewer than three hands.
    if (mBestHands.size() < 3 || mBestHands[1].first == held) {
        SecondOptionName->gameObject().SetActive(false);
        SecondOptionTitle->gameObject().SetActive(false);
    } else {
        SecondOptionName->SetText(Hand::GetRankNameText(mBestHands[1].first));
        SecondOptionTitle->SetText(SecondOptionTitle->GetText() + EvText(mBestHands[1].first));
    }

    BuildHeldRow();
    for (std::size_t index = 0; index < 2; ++index) {
        if (index >= mBestHands.size()) break;
        // Only ranks ahead of the held one in the enum get a row of cards, so an option equal to
        // the hold is not drawn twice.
        if (static_cast<int>(mBestHands[index].first) >= static_cast<int>(held)) continue;
        // Card1 is the held row's template, so option 0 uses Card2 and option 1 uses Card3.
        if (auto* optionTemplate = gameObject().Find(TextFormat::Fill("Card{0}", {std::to_string(index + 2)}))) {
            BuildCardsRow(*optionTemplate, mBestHands[index].second);
            optionTemplate->SetActive(false);
        }
    }
    BuildExactValues();
}

void TrainerTip::ShowHeldNameAndTitle() {
    const HandRank held = GameState::HeldHandRank;
    HeldHandName->SetText(HeldRankText(held, MadeHandOf(GameState::HeldHand)));
    HeldHandTitle->SetText("HAND HELD:" + EvText(held));
}

void TrainerTip::BuildHeldRow() {
    mHeldRow.clear();
    if (auto* heldTemplate = gameObject().Find("Card1")) {
        mHeldRow = BuildCardsRow(*heldTemplate, GameState::HeldHand);
        heldTemplate->SetActive(false);
    }
}

void TrainerTip::FollowHold() {
    if (!IsVisible()) return;
    // The old copies must go before BuildHeldRow clears the list, or they would stay on screen
    // with the new ones. The best hands are not asked for again, as the deal is the same, and the
    // error is not counted twice.
    for (engine::GameObject* card : mHeldRow) engine::Destroy(*card);
    ShowHeldNameAndTitle();
    BuildHeldRow();
    BuildExactValues();
}

void TrainerTip::BuildExactValues() {
    if (PayNote != nullptr) {
        // The list's rows and returns are those of the game's own table.
        const bool other = GameState::PayTable != PayTables::kDefault;
        PayNote->gameObject().SetActive(other);
        PayNote->SetText(other ? "List built for 9/6" : "");
    }
    // All values are emptied and the hint is back before the tables are looked up, so the early
    // return below leaves no figures from an earlier hand or hold.
    for (engine::Text* label : {HeldHandExact, FirstOptionExact, SecondOptionExact, ExactNote})
        if (label != nullptr) label->SetText("");
    if (ExactNote != nullptr) ExactNote->gameObject().SetActive(false);
    if (Hint != nullptr) Hint->SetActive(true);
    const coach::Coach* exact = coach::CoachState::Tables();
    const auto dealt = analysis::CardCode::FromHand(GameState::DealtHand);
    if (exact == nullptr || !dealt) {
        // Once a process: the tables are built while the first screens run.
        static bool logged = false;
        if (!logged) engine::Log::Info("Coach: exact values are not ready yet; the tip shows the list's figures");
        logged = true;
        return;
    }
    // Indexed by position mask, so this one result serves the held hand and both options.
    const coach::Totals totals = exact->Values(*dealt);
    const std::uint8_t heldMask = MaskOf(GameState::HeldHand);
    const coach::Judgement j = exact->Judge(*dealt, totals, heldMask);
    // Without settings the bet is 0, and so the cost in coins is 0 too.
    const double bet = GameState::Settings ? GameState::Settings->GetBet() : 0;
    // On 9/6, keeping only the king of Js Qs Ks 2h 7d at a bet of 25 gives "EV 0.4355" and, from
    // (1.532840 - 0.435511) * 25, "-27.43 coins".
    if (HeldHandExact != nullptr)
        HeldHandExact->SetText(
            "EV " + analysis::EvText(j.holdValue, 4) + "\n" +
            (j.IsBest() ? std::string("a best hold") : "-" + coach::FixedText(j.Cost(bet), 2) + " coins"));
    engine::Text* options[] = {FirstOptionExact, SecondOptionExact};
    // A hidden second option leaves its row empty, value included.
    const bool secondShown = SecondOptionName != nullptr && SecondOptionName->gameObject().ActiveSelf();
    for (std::size_t i = 0; i < (secondShown ? 2U : 1U) && i < mBestHands.size(); ++i)
        if (options[i] != nullptr)
            options[i]->SetText("EV " + analysis::EvText(totals[MaskOf(mBestHands[i].second)], 4));
    // The note stays empty when the hold is not best and the list's first option is worth as much
    // as the best hold: list and exact values then agree, and the hint keeps its place.
    std::string note;
    if (j.IsBest())
        note = "By exact value your hold is a best hold (EV " + analysis::EvText(j.bestValue, 4) +
               "); the strategy list ranks it lower.";
    else if (totals[MaskOf(mBestHands.front().second)] < j.bestValue)
        note = "Best by exact value: " + coach::HoldWords(*dealt, j.bestHold) + " (EV " +
               analysis::EvText(j.bestValue, 4) + "), " + coach::FixedText(j.Cost(bet), 2) +
               " coins more than your hold.";
    if (!note.empty() && ExactNote != nullptr) {
        ExactNote->SetText(note);
        ExactNote->gameObject().SetActive(true);
        if (Hint != nullptr) Hint->SetActive(false);
    }
}

// Bit p stands for the dealt card at position p, from 0. With Js Qs Ks 2h 7d dealt, holding Ks
// gives 0b00100 and holding nothing gives 0. A card that was not dealt adds no bit.
std::uint8_t TrainerTip::MaskOf(const Hand& held) {
    std::uint8_t mask = 0;
    for (int p = 0; p < 5 && p < GameState::DealtHand.Count(); ++p)
        for (const CardRef& card : held)
            if (card == GameState::DealtHand.At(p)) mask |= static_cast<std::uint8_t>(1U << p);
    return mask;
}

// Needs mController set, as the card pictures are its own. An empty hand gives an empty row.
std::vector<engine::GameObject*> TrainerTip::BuildCardsRow(engine::GameObject& templateCard, const Hand& hand) {
    const auto& pictures = mController->mAllCardsImages;
    std::vector<engine::GameObject*> row;
    int i = 0;
    for (const auto& card : hand) {
        engine::GameObject& copy = engine::Instantiate(templateCard, gameObject());
        copy.SetTag(kCloneTag);
        const engine::Rect& at = templateCard.GetRect();
        copy.SetPosition(at.x + CardStep() * static_cast<float>(i), at.y);
        // The template may already be hidden from an earlier row, so the copy is switched on
        // explicitly.
        copy.SetActive(true);
        if (auto* image = copy.GetComponent<engine::Image>()) {
            const int order = card->CardOrder();
            // An order outside the pictures leaves the copy with the template's picture.
            if (order >= 0 && order < static_cast<int>(pictures.size()))
                image->sprite = pictures[static_cast<std::size_t>(order)];
        }
        engine::Log::Info("OFFSET: " + Encodings::FormatGeneral(mCardXOffSet, 7));
        engine::Log::Info("X: " + Encodings::FormatGeneral(copy.GetRect().x, 7));
        row.push_back(&copy);
        ++i;
    }
    return row;
}

void TrainerTip::Hide() {
    for (auto* image : gameObject().GetComponentsInChildren<engine::Image>(false)) {
        if (image->gameObject().CompareTag(kCloneTag)) engine::Destroy(image->gameObject());
    }
    // These pointers lead to copies just destroyed, so none may be kept for a later FollowHold.
    mHeldRow.clear();
    gameObject().SetActive(false);
    OnHide.Raise();
}
