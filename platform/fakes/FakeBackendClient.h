#pragma once
// A scriptable game backend in memory, for tests and headless runs. It keeps a
// small world (players by custom identifier, display names, user data,
// statistics, leaderboards) as a synchronous backend behind the game's one
// asynchronous client; each call runs at once and its answer reaches the game
// when the script's delivery says (through engine::MainThread).
//
// Configure(key, value) keys (besides the generic ones of ScriptedCalls):
//   operations: login profile update_name update_data get_data get_stats
//               update_stats leaderboard around validate
//   player_id=TEXT            identifier the next logins return (default "FAKE-PLAYER-1")
//   newly_created=auto|true|false
//                             auto (default): true on the first login of an identifier
//   profile_name=TEXT         the player's display name on the backend ("" for none)
//   name_result=TEXT          the name an update answers with (default: the name sent)
//   data.KEY=TEXT             a user-data entry; nodata=KEY removes one; clear=data removes all
//   stat.NAME=N               a statistic value; nostat=NAME removes one
//   stat_rule=max|last        how updates combine (default max, as the title is configured)
//   board.NAME=P:S:N;P:S:N…   the top rows (position, score, display name[, :player id]) of a board
//   around.NAME=P:S:N;…       what "around the player" answers for a board (as given)
//   OP.code=CODE              the backend's code of OP's failures (default internal), e.g. unavailable
// In NAME and KEY an underscore stands for a space ("stat.Top_3_minutes=40").

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <functional>

#include "platform/script/ScriptedCalls.h"
#include "platform/BackendClient.h"

namespace engine {

class FakeBackendClient : public BackendClient {
public:
    FakeBackendClient();

    void Configure(const std::string& key, const std::string& value);
    ScriptedCalls& Script() { return mScript; }
    const std::vector<CallRecord>& Calls() const { return mScript.Calls(); }

    // The world, for tests to set up and inspect.
    std::string PlayerId = "FAKE-PLAYER-1";
    std::string NewlyCreated = "auto";
    std::string ProfileName;
    std::string NameResult;  // empty: echo the name sent
    std::string NewCustomId;  // a login's answer gives it (a short identifier replaced)
    std::map<std::string, std::string> UserData;
    std::map<std::string, std::int32_t> Statistics;
    bool KeepHighestStatistic = true;
    std::map<std::string, std::vector<LeaderboardEntry>> Boards;
    std::map<std::string, std::vector<LeaderboardEntry>> Around;
    // The custom identifier of the last login (kept out of the call records, which may be printed).
    std::string LastCustomId;

    static std::vector<LeaderboardEntry> ParseEntries(const std::string& text);

    // Timed games: started with the next seed (TimedSeed, then one more each
    // game), replayed by the backend's own replay into Statistics, taken once.
    std::uint32_t TimedSeed = 7;
    // How the fake judges a record (tests hand it the backend's replay); empty:
    // every hand counts, no mistakes.
    std::function<TimedGameResult(std::uint32_t seed, const std::vector<TimedGameHand>& hands)> ReplayTimed;

private:
    class World;  // the synchronous backend over the fields above

    // The scripted failure of `op`, when its outcome is not ok.
    std::optional<server::ServiceError> ScriptedFailure(const std::string& op) const;

    ScriptedCalls mScript;
    std::map<std::string, server::ErrorCode> mFailureCodes;
    std::set<std::string> mKnownIds;
    bool mLoggedIn = false;
    struct FakeTimedGame {
        std::string Board;
        std::uint32_t Seed = 0;
        bool Taken = false;
    };
    std::map<std::string, FakeTimedGame> mTimedGames;
};

}  // namespace engine
