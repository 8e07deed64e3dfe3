#pragma once
// What a backend call answers: its result, or its error. The error's kind is
// one a transport maps to its own status (an HTTP status and a stable code);
// its message is meant for the game's log.

#include <string>
#include <utility>
#include <variant>

namespace server {

enum class ErrorCode {
    InvalidRequest,    // the request itself is wrong (bad field, out of range, refused value)
    NotAuthenticated,  // no valid session: not logged in, or the session ended
    NotFound,          // the player or account does not exist
    Conflict,          // the request clashes with stored data
    AlreadyRecorded,   // the purchase was recorded before; nothing is granted again
    QuotaExceeded,     // the player would hold more than the per-player limits allow
    NotConfigured,     // the backend lacks a setting the operation needs
    Unavailable,       // the database cannot be reached or did not answer in time; try again later
    Internal,          // the database or the system failed (the detail goes to the operator's log only)
    RateLimited,       // too many requests from this address or player; try again later
    // A timed game's record or score that the board refuses:
    RecordTooFast,        // hands drawn sooner than the table deals and reveals
    RecordOutsideWindow,  // hands that do not fit the game's time as the backend saw it
    RecordExpired,        // sent after the limit for a game's record
    NotYourGame,          // the game was started by another player
    RankedBoard           // the board takes scores only from checked records of timed games
};

// A stable lower-case name for the code ("invalid_request", ...).
const char* ErrorCodeName(ErrorCode code);

struct ServiceError {
    ErrorCode Code = ErrorCode::Internal;
    std::string Message;
};

// Either the answer of a backend call or its error.
template <class T>
class Outcome {
public:
    Outcome(T value) : mData(std::in_place_index<0>, std::move(value)) {}
    Outcome(ServiceError error) : mData(std::in_place_index<1>, std::move(error)) {}

    bool Ok() const { return mData.index() == 0; }
    explicit operator bool() const { return Ok(); }

    // Only when Ok().
    const T& Value() const { return std::get<0>(mData); }
    T& Value() { return std::get<0>(mData); }
    // Only when !Ok().
    const ServiceError& Error() const { return std::get<1>(mData); }

private:
    std::variant<T, ServiceError> mData;
};

inline ServiceError Fail(ErrorCode code, std::string message) { return ServiceError{code, std::move(message)}; }

}  // namespace server
