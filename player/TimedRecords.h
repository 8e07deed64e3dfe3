#pragma once
// Records of ranked timed games that the backend has not taken yet, kept in
// local storage (key "TimedRecords") from the moment the game ends, so that a
// game ended while the server could not be reached, or a quit, loses nothing.
// They are sent again when the backend answers (after a login, and while the
// result popup waits); the backend keeps its own limit for a late record and
// answers every one once: taken, or refused with its reason. Either way the
// record is dropped.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/BackendClient.h"

class TimedRecords {
public:
    TimedRecords() = delete;

    struct Kept {
        engine::TimedGameRecord Record;
        std::string Board;
        int LocalScore = 0;
    };

    static void Keep(const Kept& kept);
    static std::vector<Kept> All();
    static void Drop(const std::string& gameId);

    // True for an answer that no later try can change: the backend took the
    // record, or refused it for what it is (not for an outage or a lost session).
    static bool IsFinal(const engine::BackendError& error);

    using Outcome = std::function<void(const std::string& gameId, const std::optional<engine::TimedGameResult>&,
                                       const engine::BackendError&)>;
    // Sends every kept record that is not on its way already; drops each one
    // whose answer is final, and tells `onOutcome` of every answer.
    static void SendKept(Outcome onOutcome = nullptr);
    // Whether a send of this game is waiting for its answer.
    static bool InFlight(const std::string& gameId);

    static constexpr const char* kStorageKey = "TimedRecords";
};
