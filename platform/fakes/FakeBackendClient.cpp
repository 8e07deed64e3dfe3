/*
 * Plays the backend from memory, with outcomes set by a script. Configure turns key and value
 * pairs into player data, statistics, boards and failure codes, while mScript holds the outcome of
 * each operation. The scripted operations of World record their request first, then return a
 * scripted failure if there is one, and only then read or change the tables kept on the client.
 * Answers go out through mScript.Deliver, which is given the operation's name. Tests can therefore
 * inspect both the recorded calls and the state left behind.
 */
#include "platform/fakes/FakeBackendClient.h"

#include <algorithm>
#include <stdexcept>

#include "contract/Wire.h"

namespace engine {
namespace {
// Setting names are written with underscores for spaces: board.Top_10_minutes fills the board "Top
// 10 minutes".
std::string Spaces(std::string s) {
    std::replace(s.begin(), s.end(), '_', ' ');
    return s;
}

// Makes one record field out of a list: "a" and "b" become "a,b", and an empty list an empty
// string.
std::string Join(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& i : items) out += (out.empty() ? "" : ",") + i;
    return out;
}
}  // namespace

// Reads rows split by ';' and keeps them in the order given, without sorting.
// "0:900:Red;1:750:Blue:B7" gives Red at position 0 with the made-up identifier P0, and Blue at
// position 1 with B7.
std::vector<LeaderboardEntry> FakeBackendClient::ParseEntries(const std::string& text) {
    std::vector<LeaderboardEntry> entries;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        const std::string item = text.substr(start, end - start);
        // After the last row this is one past the text's size, which ends the loop.
        start = end + 1;
        // Empty pieces are passed over, so a trailing ';' or an empty text is accepted.
        if (item.empty()) continue;
        const size_t a = item.find(':');
        // With no first colon b becomes npos too, so the single test below catches a row lacking
        // either colon.
        const size_t b = a == std::string::npos ? a : item.find(':', a + 1);
        if (b == std::string::npos)
            throw std::invalid_argument("a leaderboard row is POSITION:SCORE:NAME[:ID], not \"" + item + "\"");
        // The third colon is optional and ends the name, so a name cannot hold a colon, while an
        // identifier can.
        const size_t c = item.find(':', b + 1);
        LeaderboardEntry e;
        e.Position = ParseScriptInt("position", item.substr(0, a));
        e.Value = ParseScriptInt("score", item.substr(a + 1, b - a - 1));
        // In "1:750:Blue:B7" the colons are at 1, 5 and 10, so the name is the 10 - 5 - 1 = 4
        // characters from index 6.
        e.DisplayName = item.substr(b + 1, c == std::string::npos ? std::string::npos : c - b - 1);
        e.PlayerId = c == std::string::npos ? "P" + std::to_string(e.Position) : item.substr(c + 1);
        entries.push_back(e);
    }
    return entries;
}

void FakeBackendClient::Configure(const std::string& key, const std::string& value) {
    // The settings shared by scripted services are tried first; a key taken there does not reach
    // the branches below.
    if (mScript.ConfigureCommon(key, value)) return;
    // Matches a key by its prefix and leaves the remainder in rest, with spaces restored. A bare
    // "data." has no remainder, so it does not match and ends up as an unknown setting.
    auto prefixed = [&key](const char* prefix, std::string& rest) {
        const std::string p(prefix);
        if (key.rfind(p, 0) != 0) return false;
        rest = Spaces(key.substr(p.size()));
        return !rest.empty();
    };
    std::string name;
    // The suffix is five characters long, and the size test makes sure an operation name stands
    // before it: "login.code" gives "login".
    if (key.size() > 5 && key.ends_with(".code")) {
        const std::string op = key.substr(0, key.size() - 5);
        const auto& ops = mScript.Operations();
        if (std::find(ops.begin(), ops.end(), op) == ops.end())
            throw std::invalid_argument("the backend service has no operation \"" + op + "\"");
        const server::ErrorCode code = server::wire::CodeFromName(value);
        // Internal is accepted only when spelled out, so a misspelt name that comes back as
        // Internal is refused rather than stored.
        if (code == server::ErrorCode::Internal && value != "internal")
            throw std::invalid_argument(key + " takes an error code such as unavailable or rate_limited, not \"" +
                                        value + "\"");
        // This sets only which code a failure carries; the operation still succeeds until its
        // outcome is scripted to fail.
        mFailureCodes[op] = code;
    } else if (key == "player_id") {
        PlayerId = value;
    } else if (key == "newly_created") {
        // Kept as text because "auto" leaves the decision to the login, which looks at the
        // identifiers seen so far.
        if (value != "auto" && value != "true" && value != "false")
            throw std::invalid_argument("newly_created takes auto, true or false, not \"" + value + "\"");
        NewlyCreated = value;
    } else if (key == "profile_name") {
        ProfileName = value;
    } else if (key == "name_result") {
        NameResult = value;
    } else if (key == "new_custom_id") {
        NewCustomId = value;
    } else if (prefixed("data.", name)) {
        UserData[name] = value;
    } else if (key == "nodata") {
        UserData.erase(Spaces(value));
    } else if (key == "clear" && value == "data") {
        // A "clear" with another value falls through to the error at the end.
        UserData.clear();
    } else if (prefixed("stat.", name)) {
        Statistics[name] = ParseScriptInt(key, value);
    } else if (key == "nostat") {
        Statistics.erase(Spaces(value));
    } else if (key == "stat_rule") {
        if (value != "max" && value != "last")
            throw std::invalid_argument("stat_rule takes max or last, not \"" + value + "\"");
        KeepHighestStatistic = value == "max";
    } else if (prefixed("board.", name)) {
        Boards[name] = ParseEntries(value);
    } else if (prefixed("around.", name)) {
        Around[name] = ParseEntries(value);
    } else {
        // Unknown keys throw, so a typing error in a script shows at once. The list in the message
        // is written by hand and has to follow the branches above.
        throw std::invalid_argument(
            "the backend service has no setting \"" + key +
            "\" (known: OP=ok|fail[:MESSAGE], OP.delay=N|hold, release=OP|all, player_id, newly_created, "
            "OP.code=CODE, profile_name, name_result, new_custom_id, data.KEY, nodata, stat.NAME, nostat, stat_rule, "
            "board.NAME, around.NAME)");
    }
}

std::optional<server::ServiceError> FakeBackendClient::ScriptedFailure(const std::string& op) const {
    // An empty result tells the operation to carry on. A failure without a configured code is
    // reported as Internal.
    if (mScript.Outcome(op) == ScriptedOutcome::Ok) return std::nullopt;
    auto it = mFailureCodes.find(op);
    return server::ServiceError{it == mFailureCodes.end() ? server::ErrorCode::Internal : it->second,
                                mScript.FailureMessage(op)};
}

// The backend that the client's opener creates. It has no state of its own: everything is read and
// written through the reference to the fake, which must outlive it.
class FakeBackendClient::World : public server::Backend {
public:
    explicit World(FakeBackendClient& fake) : f(fake) {}

    server::Outcome<LoginResult> LoginWithCustomId(const LoginWithCustomIdRequest& request) override {
        // The identifier is recorded only as present or not: records may be printed.
        f.mScript.Record("login", {{"TitleId", request.TitleId},
                                   {"CreateAccount", request.CreateAccount ? "true" : "false"},
                                   {"CustomIdGiven", request.CustomId.empty() ? "false" : "true"}});
        // Set before the failure check, so a login scripted to fail still shows which identifier
        // was sent.
        f.LastCustomId = request.CustomId;
        if (auto failure = f.ScriptedFailure("login")) return *failure;
        // Must be asked before the insert below, or no login would count as new. In auto mode the
        // first login with an identifier gives true and the next one false; CreateAccount is
        // recorded but has no say.
        bool created = !f.mKnownIds.contains(request.CustomId);
        if (f.NewlyCreated != "auto") created = f.NewlyCreated == "true";
        // Remembered even when NewlyCreated forces the answer, so a later return to auto treats
        // the identifier as known.
        f.mKnownIds.insert(request.CustomId);
        f.mLoggedIn = true;
        return LoginResult{f.PlayerId, created, {}, f.NewCustomId};
    }

    server::Outcome<PlayerProfile> GetPlayerProfile(const std::string&, const GetPlayerProfileRequest& request) override {
        f.mScript.Record("profile", {{"PlayerId", request.PlayerId}});
        if (auto failure = f.ScriptedFailure("profile")) return *failure;
        // The requested identifier is echoed back; the name is the same for whichever player is
        // asked about.
        return PlayerProfile{request.PlayerId, f.ProfileName};
    }

    server::Outcome<UpdateDisplayNameResult> UpdateDisplayName(const std::string&,
                                                               const UpdateDisplayNameRequest& request) override {
        f.mScript.Record("update_name", {{"DisplayName", request.DisplayName}});
        if (auto failure = f.ScriptedFailure("update_name")) return *failure;
        // Among the operations here, this is the one that insists on an earlier successful login.
        if (!f.mLoggedIn) return server::ServiceError{server::ErrorCode::Internal, "Not logged in"};
        // A configured NameResult replaces the requested name, as a server that alters names
        // would. The stored name is also what the next profile request returns.
        const std::string stored = f.NameResult.empty() ? request.DisplayName : f.NameResult;
        f.ProfileName = stored;
        return UpdateDisplayNameResult{stored};
    }

    server::Outcome<EmptyResult> UpdateUserData(const std::string&, const UpdateUserDataRequest& request) override {
        std::map<std::string, std::string> fields;
        // The prefix marks these record fields as entries of the request's Data map.
        for (const auto& [k, v] : request.Data) fields["Data." + k] = v;
        f.mScript.Record("update_data", fields);
        if (auto failure = f.ScriptedFailure("update_data")) return *failure;
        // Merges into the stored data: keys the request does not mention keep their values.
        for (const auto& [k, v] : request.Data) f.UserData[k] = v;
        return EmptyResult{};
    }

    server::Outcome<GetUserDataResult> GetUserData(const std::string&, const GetUserDataRequest& request) override {
        f.mScript.Record("get_data", {{"Keys", Join(request.Keys)}});
        if (auto failure = f.ScriptedFailure("get_data")) return *failure;
        GetUserDataResult result;
        // Keys without stored data are left out of the answer rather than reported as errors.
        for (const auto& k : request.Keys)
            if (auto it = f.UserData.find(k); it != f.UserData.end()) result.Data[k] = it->second;
        return result;
    }

    server::Outcome<GetPlayerStatisticsResult> GetPlayerStatistics(const std::string&,
                                                                   const GetPlayerStatisticsRequest& request) override {
        f.mScript.Record("get_stats", {{"StatisticNames", Join(request.Names)}});
        if (auto failure = f.ScriptedFailure("get_stats")) return *failure;
        GetPlayerStatisticsResult result;
        // Follows the order of the request and leaves out names that have no value.
        for (const auto& n : request.Names)
            if (auto it = f.Statistics.find(n); it != f.Statistics.end()) result.Statistics.push_back({n, it->second});
        return result;
    }

    server::Outcome<EmptyResult> UpdatePlayerStatistics(const std::string&,
                                                        const UpdatePlayerStatisticsRequest& request) override {
        std::map<std::string, std::string> fields;
        for (const auto& s : request.Statistics) fields[s.Name] = std::to_string(s.Value);
        f.mScript.Record("update_stats", fields);
        if (auto failure = f.ScriptedFailure("update_stats")) return *failure;
        for (const auto& s : request.Statistics) {
            // A first value is stored as it is. With 50 stored and 40 sent, the "max" rule keeps
            // 50 and the "last" rule stores 40.
            auto [it, added] = f.Statistics.try_emplace(s.Name, s.Value);
            if (!added) it->second = f.KeepHighestStatistic ? std::max(it->second, s.Value) : s.Value;
        }
        return EmptyResult{};
    }

    server::Outcome<GetLeaderboardResult> GetLeaderboard(const std::string&,
                                                         const GetLeaderboardRequest& request) override {
        f.mScript.Record("leaderboard", {{"StatisticName", request.StatisticName},
                                         {"StartPosition", std::to_string(request.StartPosition)},
                                         {"MaxResultsCount", std::to_string(request.MaxResultsCount)}});
        if (auto failure = f.ScriptedFailure("leaderboard")) return *failure;
        GetLeaderboardResult result;
        // Looking up an unknown board creates an empty one, so the answer is an empty list and not
        // an error.
        for (const auto& e : f.Boards[request.StatisticName]) {
            // Filters by the scripted position, not by index: with positions 0, 1 and 2, a start
            // of 1 and a maximum of 1, just the row at position 1 is returned.
            if (e.Position < request.StartPosition) continue;
            if (static_cast<int>(result.Rows.size()) >= request.MaxResultsCount) break;
            result.Rows.push_back(e);
        }
        return result;
    }

    server::Outcome<GetLeaderboardResult> GetLeaderboardAroundPlayer(
        const std::string&, const GetLeaderboardAroundPlayerRequest& request) override {
        f.mScript.Record("around", {{"StatisticName", request.StatisticName},
                                    {"MaxResultsCount", std::to_string(request.MaxResultsCount)}});
        if (auto failure = f.ScriptedFailure("around")) return *failure;
        GetLeaderboardResult result;
        // Returns the first rows of the separate Around table as scripted; nothing is centred on
        // the player or taken from Boards.
        for (const auto& e : f.Around[request.StatisticName]) {
            if (static_cast<int>(result.Rows.size()) >= request.MaxResultsCount) break;
            result.Rows.push_back(e);
        }
        return result;
    }

    server::Outcome<EmptyResult> ValidateGooglePlayPurchase(const std::string&,
                                                            const ValidateGooglePlayPurchaseRequest& request) override {
        // Receipts are recorded by size only: they are not to be printed.
        f.mScript.Record("validate", {{"CurrencyCode", request.CurrencyCode},
                                      {"PurchasePrice", std::to_string(request.PurchasePrice)},
                                      {"ReceiptLength", std::to_string(request.ReceiptJson.size())},
                                      {"SignatureLength", std::to_string(request.Signature.size())}});
        if (auto failure = f.ScriptedFailure("validate")) return *failure;
        return EmptyResult{};
    }

    server::Outcome<TimedGameStart> StartTimedGame(const std::string&, const StartTimedGameRequest& request) override {
        f.mScript.Record("timed_start", {{"Board", request.Board}});
        // The number comes from the games started so far, and a failed start adds none. The seed,
        // however, is used up before the failure check: with TimedSeed at 5, a failed first start
        // takes 5, and the next one gets FAKEGAME1 with seed 6.
        const std::string id = "FAKEGAME" + std::to_string(f.mTimedGames.size() + 1);
        const std::uint32_t seed = f.TimedSeed++;
        if (auto failure = f.ScriptedFailure("timed_start")) return *failure;
        // The board and seed are kept for when the record arrives; the last field says that it has
        // not been taken yet.
        f.mTimedGames[id] = {request.Board, seed, false};
        // The time limit depends on the exact board name: ten minutes for this one, three for
        // other names.
        const int seconds = request.Board == "Top 10 minutes" ? 600 : 180;
        return TimedGameStart{id, seconds, seed};
    }

    server::Outcome<TimedGameResult> SendTimedGameRecord(const std::string&, const TimedGameRecord& record) override {
        f.mScript.Record("timed_record", {{"GameId", record.GameId}, {"Hands", std::to_string(record.Hands.size())}});
        // Comes before the game is marked as taken, so a record that met a scripted failure can be
        // sent again.
        if (auto failure = f.ScriptedFailure("timed_record")) return *failure;
        const auto game = f.mTimedGames.find(record.GameId);
        if (game == f.mTimedGames.end())
            return server::ServiceError{server::ErrorCode::NotFound, "No timed game has this identifier"};
        if (game->second.Taken)
            return server::ServiceError{server::ErrorCode::AlreadyRecorded, "This game's record was taken already"};
        // One record per game: sending the same GameId again gets AlreadyRecorded.
        game->second.Taken = true;
        const auto hands = static_cast<int>(record.Hands.size());
        // A test can install ReplayTimed to score the hands from the game's seed; otherwise the
        // result is made from the number of hands alone.
        TimedGameResult result =
            f.ReplayTimed ? f.ReplayTimed(game->second.Seed, record.Hands) : TimedGameResult{hands, 0, hands, 0};
        // Timed boards keep the highest score whatever stat_rule says. With 12 stored and a score
        // of 9, the statistic and Best are both 12; on a first game Best is the score itself.
        auto [it, added] = f.Statistics.try_emplace(game->second.Board, result.Score);
        if (!added) it->second = std::max(it->second, result.Score);
        result.Best = it->second;
        return result;
    }

    // The game reads these through its cloud service, not this client.
    server::Outcome<server::RemoteValuesResponse> GetRemoteValues(const std::string&) override {
        return server::ServiceError{server::ErrorCode::NotConfigured, "The fake backend keeps no remote values"};
    }
    server::Outcome<server::AnalyticsResponse> RecordAnalytics(const std::string&,
                                                               const server::AnalyticsBatch&) override {
        return server::ServiceError{server::ErrorCode::NotConfigured, "The fake backend keeps no analytics"};
    }

private:
    FakeBackendClient& f;
};

// The base is constructed before mScript, so the callables given to it, which capture this, may
// run only once mScript exists. The operation names listed here must match those used by World's
// records and failure checks, and they are the ones an OP.code setting accepts.
FakeBackendClient::FakeBackendClient()
    : BackendClient(
          [this]() -> server::Outcome<std::unique_ptr<server::Backend>> {
              return std::unique_ptr<server::Backend>(std::make_unique<World>(*this));
          },
          "The fake backend failed",
          [this](const char* name, std::function<void()> answer) { mScript.Deliver(name, std::move(answer)); }),
      mScript({"login", "profile", "update_name", "update_data", "get_data", "get_stats", "update_stats", "leaderboard",
               "around", "validate", "timed_start", "timed_record"},
              "backend") {}

}  // namespace engine
