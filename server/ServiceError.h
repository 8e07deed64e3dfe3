#pragma once
// What a failed backend call answers: a kind that a transport can map to its own
// status (HTTP later) and a message meant for the game's log.

#include <string>

namespace server {

enum class ErrorCode {
    InvalidRequest,    // the request itself is wrong (bad field, out of range, refused value)
    NotAuthenticated,  // no valid session: not logged in, or the session ended
    NotFound,          // the player or account does not exist
    Conflict,          // the request clashes with stored data
    NotConfigured,     // the backend lacks a setting the operation needs
    Internal           // the database or the system failed
};

const char* ErrorCodeName(ErrorCode code);

struct ServiceError {
    ErrorCode Code = ErrorCode::Internal;
    std::string Message;
};

}  // namespace server
