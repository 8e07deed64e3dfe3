#pragma once
// The one process-wide record of the current game and the hand on the table.
// Every member is static and lives for the whole run, across screen changes.
// Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "backend/VaultryEngine.h"
#include "cardlogic/Deck.h"
#include "cardlogic/Hand.h"
#include "cardlogic/HandRank.h"
#include "cardlogic/PayTables.h"
#include "player/Consts.h"
#include "player/DealButtonState.h"
#include "player/UserSettings.h"

class GameState {
public:
    // "Practice", "3 Minutes" or "10 Minutes" (Consts::GameMode).
    static inline std::string GameMode = Consts::GameMode::Practice;
    static inline ::DealButtonState DealButtonState = ::DealButtonState::Deal;

    // The deck of the current hand, reused for every hand (no jokers).
    static inline ::Deck Deck{false};
    // The five cards dealt, in the order they came off the deck (slot 0 first).
    static inline Hand DealtHand;
    // The cards held, in slot order.
    static inline Hand HeldHand;
    // The five cards after the draw, in slot order.
    static inline Hand FinalHand;
    static inline HandRank HeldHandRank = HandRank::Garbage;
    static inline HandRank HandRankBeforeDraw = HandRank::Garbage;
    static inline HandRank HandRankAfterDraw = HandRank::Garbage;

    // Coins won by the last settled hand (before any share bonus).
    static inline double HandWon = 0;
    // The pay table the table pays on (the game's own 9/6 unless practice
    // chose another; set when the table starts).
    static inline std::string PayTable{PayTables::kDefault};

    static inline std::unique_ptr<UserSettings> Settings;
    static inline std::unique_ptr<VaultryEngine> mVaultryEngine;
    // Last known value of each backend statistic, by statistic name.
    static inline std::map<std::string, std::int32_t> PlayerStatistics;

    static inline std::int32_t GameErrorCount = 0;
    static inline std::int32_t GameHandPlayed = 0;
    static inline bool IsCurrentHandAnError = false;
    static inline float StartDrawTime = 0;

    // The display name: no member behind it, a pass-through to local storage ("Username").
    static std::string Username();
    static void SetUsername(const std::string& value);

    // When set, refills and shuffles the deck in place of the plain shuffle (the
    // coach's drills pick whole deals this way).
    static inline std::function<void(::Deck&)> ShuffleDeck;

    // Refills and shuffles the deck, empties the held and final hands, takes the
    // bet from the credit and deals five cards. No checks: the table makes sure
    // the bet does not exceed the credit.
    static void DealNewHand();
    // Evaluates FinalHand, records its pay rank and the win, and credits the win
    // (a win of 0 still stores the credit). The table calls it at the draw, once
    // FinalHand is complete, before the drawn cards are revealed.
    static void AfterDraw();

    // Tests and scripts only: the values at first use (settings and backend engine dropped).
    static void ResetForTests();
};
