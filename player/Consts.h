#pragma once
// Fixed names shared by the whole game: local-storage keys, screen names,
// backend statistic names, analytics device types and the game-mode texts.

#include <string>

class Consts {
public:
    struct StorageKeys {
        static inline const std::string SoundFX = "SoundFX";
        static inline const std::string ShowTip = "ShowTip";
        static inline const std::string CardDeck = "CardDeck";
        static inline const std::string CurrentScene = "CurrentScene";
        static inline const std::string Bet = "Bet";
        static inline const std::string Credit = "Credit";
        static inline const std::string HandPlayed = "HandPlayed";
        static inline const std::string LastTimeWatchedAd = "LastTimeWatchedAd";
        static inline const std::string LastFreeSpin = "LastFreeSpin";
        static inline const std::string DontShowBJBannerAgain = "DontShowBJBannerAgain";
        // The constant and its key text differ in the case of one letter; the key is what is stored.
        static inline const std::string DontShowRateUSBannerAgain = "DontShowRateUsBannerAgain";
        static inline const std::string Username = "Username";
        // The coach: "exact" or "strategy list" (missing: the list), and whether
        // the table's session panel shows ("True"/"False", missing: shown).
        static inline const std::string Coach = "Coach";
        static inline const std::string CoachPanel = "CoachPanel";
        // How fast the cards are dealt and drawn: "normal", "fast" or "instant"
        // (missing or unknown: normal).
        static inline const std::string DealSpeed = "DealSpeed";
        // The pay table practice plays on, by name ("9/6", "8/5", ...; missing
        // or unknown: 9/6).
        static inline const std::string PayTable = "PayTable";
        // Coins gained before the first hand, kept apart from the starting credit.
        static inline const std::string CoinsEarnedBeforeFirstHand = "CoinsEarnedBeforeFirstHand";
        // Store transactions already credited, newest last, one a line (bounded).
        static inline const std::string ProcessedTransactions = "ProcessedTransactions";
        // Hands counted and paid but not yet in the coach's history, one a line (bounded).
        static inline const std::string UnrecordedHands = "UnrecordedHands";
    };

    struct Scenes {
        static inline const std::string MainMenu = "MainMenu";
        static inline const std::string GamePlay = "GamePlay";
        static inline const std::string Preferences = "Preferences";
        static inline const std::string Leaderboard = "Leaderboard";
        static inline const std::string Store = "Store";
        static inline const std::string FreeWheel = "FreeWheel2";
        static inline const std::string Review = "Review";
        static inline const std::string StrategyChart = "StrategyChart";
    };

    struct PlayerStatistics {
        static inline const std::string ThreeMinutesGame = "Top 3 minutes";
        static inline const std::string TenMinutesGame = "Top 10 minutes";
    };

    struct DeviceType {
        static inline const std::string Touch = "Touch";
        static inline const std::string PadOrKeybaord = "PadOrKeyboard";
    };

    struct GameMode {
        static inline const std::string Practice = "Practice";
        static inline const std::string ThreeMinutes = "3 Minutes";
        static inline const std::string TenMinutes = "10 Minutes";
    };
};
