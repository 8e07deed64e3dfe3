#pragma once
// The player's balances and preferences, each kept in local storage under its
// key of Consts::StorageKeys. One instance exists (GameState::Settings), created by
// the start-up sequence after the new-player defaults are written. Every setter
// updates the field, then writes the key; the credit and the hand count also ask
// for a flush at the end of the frame (LocalStorage::RequestFlush).

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Clock.h"

class UserSettings {
public:
    // Reads every key. A stored date-time that cannot be parsed is reported with a
    // warning and leaves only that field at its initial value; the other balances
    // (credit, bet, hands) are still read. A boolean that cannot be read resets all
    // four switches to their defaults.
    UserSettings();

    double GetCredit() const;
    void SetCredit(double newCredit);
    // No check that the credit covers the bet: the table checks before dealing.
    void ReductBetFromCredit();
    // Also counts, while no hand has been played, the coins gained before the first
    // hand (purchases, wheel wins, free refills), so the main menu's starting-credit
    // rule can keep them.
    void AddWinningToCredit(double win);
    // Coins gained before the first hand ("CoinsEarnedBeforeFirstHand", 0 when absent).
    double GetCoinsEarnedBeforeFirstHand() const;

    double GetBet() const;
    void SetBet(double bet);

    std::int32_t GetLifeTimeHandPlayed() const;
    void SetLifeTimeHandPlayed(std::int32_t value);
    // One more hand played.
    void SetLifeTimeHandPlayed();

    engine::LocalTime GetLastFreeSpin() const;
    void SetLastFreeSpin(engine::LocalTime value);
    // Now.
    void SetLastFreeSpin();

    engine::LocalTime GetLastTimeShowAd() const;
    void SetLastTimeShowAd(engine::LocalTime value);

    bool GetSoundFX() const;
    void SetSoundFX(bool value);
    bool GetShowTip() const;
    void SetShowTip(bool value);
    // The coach's switch: true when exact values decide the tip. Read from the
    // store each time; a missing key is the list. The setter writes only a change,
    // so opening the preferences adds no key.
    bool GetCoachExact() const;
    void SetCoachExact(bool value);
    // The reveal's pace at the table (timed games always deal at normal speed).
    enum class DealSpeed { Normal, Fast, Instant };
    // Read from the store each time; the setter writes only a change.
    DealSpeed GetDealSpeed() const;
    void SetDealSpeed(DealSpeed value);
    // "Normal", "Fast", "Instant".
    static std::string DealSpeedName(DealSpeed value);
    // The pay table of practice games, by name; the setter writes only a change.
    std::string GetPayTable() const;
    void SetPayTable(const std::string& name);
    bool GetCoachPanelShown() const;
    void SetCoachPanelShown(bool value);
    bool GetDontShowBJBannerAgain() const;
    void SetDontShowBJBannerAgain(bool value);
    bool GetDontShowRateUsBannerAgain() const;
    void SetDontShowRateUsBannerAgain(bool value);

    // Store transactions already credited (the last kProcessedTransactions ids),
    // kept beside the credit so that one flush writes both.
    static constexpr std::size_t kProcessedTransactions = 64;
    bool IsTransactionProcessed(const std::string& id) const;
    void AddProcessedTransaction(const std::string& id);

    // Credits a store purchase and keeps its transaction id, in one write. False
    // when that write did not reach the disk: then nothing is credited (the store
    // keeps the purchase open and delivers it again).
    bool CreditPurchase(double coins, const std::string& transaction);

    // Optionally mirrors credit, hands and last spin to the backend, then flushes;
    // false when the flush failed.
    bool SaveAll(bool saveToVaultry);

    // Drops stored balances no play can make (hand-edited or damaged): a credit that
    // is not a finite number, a bet that is not a positive finite number, a negative
    // hand count, a negative or non-finite count of coins earned before the first
    // hand. Run before the new-player defaults are written; each is logged and the
    // file is copied aside.
    static void DropImpossibleValues();
    // The stored hand count was dropped this run: the balance beside it is kept,
    // not taken for a new player's.
    static bool HandCountWasDropped();

    // Reconciles with the backend copy just loaded (VaultryEngine::mUserSettings):
    // the copy with more lifetime hands wins; a tie changes nothing.
    static void OverrideFromVaultryIfNeeded();

private:
    static void SaveAllDataToVaultry();

    engine::LocalTime mLastFreeSpin;
    std::int32_t mLifeTimeHandPlayed = 0;
    double mCredit = 0;
    double mBet = 0;
    bool mSoundFX = false;
    bool mShowTip = true;
    engine::LocalTime mLastTimeWatchedAd;
    bool mDontShowNJBannerAgain = false;
    bool mDontShowRateUSbannerAgain = false;
};
