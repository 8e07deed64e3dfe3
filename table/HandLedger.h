#pragma once
// Settled hands on their way to the coach's history. A hand is first kept in local
// storage (Consts::StorageKeys::UnrecordedHands) in the same write as its count and
// win, then written to the history, then taken out of storage. So after a kill at
// any point the history and the stored credit and hand count agree once the game
// runs again: a hand the history lacks is written from storage, one it already has
// is recognised and not written twice, and the history never gets a hand whose
// count and win are not on disk. While the disk cannot be written (full), hands
// wait in memory and storage and are written once it can. Main thread only.

#include <cstddef>
#include <optional>
#include <string>

#include "coach/HandRecord.h"

class HandLedger {
public:
    // Hands kept at most; older ones give way (logged).
    static constexpr std::size_t kMaxKept = 2000;

    // At the draw, after the hand's count and win are set: stores them with the hand,
    // then writes what it can to the history (through engine::Persistence::Later:
    // in the browser just after the frame).
    static void Settle(coach::HandRecord record);
    // Writes what waits (once the stored state is on disk and the exact tables are
    // built; with wait, blocks for the tables). The first call takes up the hands
    // an earlier run left in storage. True when a hand reached the history.
    static bool Pump(bool wait = false);
    // Once a frame: Pump through engine::Persistence::Later when hands wait. True
    // when a hand reached the history since the last call.
    static bool PumpSoon();
    // Goes on pumping once a frame, never blocking, until no hand waits: for hands
    // left waiting when the table closes (the page's main thread may not wait).
    static void PumpLater();
    // Hands not yet in the history.
    static std::size_t Waiting();

    // One hand as a storage line, and back.
    static std::string Line(const coach::HandRecord& record);
    static std::optional<coach::HandRecord> FromLine(const std::string& line);

    static void ResetForTests();
};
