/*
 * Declares the calls as pure virtual functions without any state, so a caller can hold a Backend
 * and not know which implementation answers. Failures come back inside the Outcome, which has to
 * be tested with Ok() before Value() is read. Timed play takes two calls in order: StartTimedGame
 * supplies the GameId that SendTimedGameRecord must carry.
 */
#pragma once
// The game backend's player calls as one synchronous interface: BackendService
// answers it in process, the game's RemoteBackend over HTTP. A call blocks until
// its answer; the game's asynchronous client runs the calls on its worker.
// Every call but the login takes the session ticket that the login answered.

#include <string>

#include "contract/BackendTypes.h"
#include "contract/Outcome.h"

namespace server {

class Backend {
public:
    // Virtual, so an implementation can be destroyed through a Backend pointer.
    virtual ~Backend() = default;

    // A non-empty NewCustomId in the answer has to be kept by the caller for its next login.
    virtual Outcome<LoginResponse> LoginWithCustomId(const LoginRequest& request) = 0;
    virtual Outcome<ProfileResponse> GetPlayerProfile(const std::string& sessionTicket,
                                                      const ProfileRequest& request) = 0;
    // The answer's name can differ from the one sent, since it is trimmed; show that one.
    virtual Outcome<DisplayNameResponse> UpdateDisplayName(const std::string& sessionTicket,
                                                           const DisplayNameRequest& request) = 0;
    virtual Outcome<Empty> UpdateUserData(const std::string& sessionTicket, const UpdateUserDataRequest& request) = 0;
    virtual Outcome<GetUserDataResponse> GetUserData(const std::string& sessionTicket,
                                                     const GetUserDataRequest& request) = 0;
    virtual Outcome<Empty> UpdatePlayerStatistics(const std::string& sessionTicket,
                                                  const UpdateStatisticsRequest& request) = 0;
    // Statistics the player lacks are left out, so match the answer by Name, not by position in
    // the request.
    virtual Outcome<GetStatisticsResponse> GetPlayerStatistics(const std::string& sessionTicket,
                                                               const GetStatisticsRequest& request) = 0;
    virtual Outcome<LeaderboardResponse> GetLeaderboard(const std::string& sessionTicket,
                                                        const LeaderboardRequest& request) = 0;
    virtual Outcome<LeaderboardResponse> GetLeaderboardAroundPlayer(const std::string& sessionTicket,
                                                                    const LeaderboardAroundPlayerRequest& request) = 0;
    // The price is in hundredths: 4.99 is sent as 499.
    virtual Outcome<Empty> ValidateGooglePlayPurchase(const std::string& sessionTicket,
                                                      const GooglePlayPurchaseRequest& request) = 0;
    virtual Outcome<TimedGameStart> StartTimedGame(const std::string& sessionTicket,
                                                   const StartTimedGameRequest& request) = 0;
    // The seed fixes the deals, so the record carries only the held cards and draw times. Holding
    // positions 0 and 2 gives Held = 1 + 4 = 5.
    virtual Outcome<TimedGameResult> SendTimedGameRecord(const std::string& sessionTicket,
                                                         const TimedGameRecord& record) = 0;
    virtual Outcome<RemoteValuesResponse> GetRemoteValues(const std::string& sessionTicket) = 0;
    virtual Outcome<AnalyticsResponse> RecordAnalytics(const std::string& sessionTicket,
                                                       const AnalyticsBatch& batch) = 0;
};

}  // namespace server
