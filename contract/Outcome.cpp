/*
 * Gives each error code a fixed text that can be sent or compared, so changing a spelling changes
 * what receivers see.
 */
#include "contract/Outcome.h"

namespace server {

// The switch has no default, which lets a compiler warn when a new enumerator lacks a name.
const char* ErrorCodeName(ErrorCode code) {
    switch (code) {
        case ErrorCode::InvalidRequest: return "invalid_request";
        case ErrorCode::NotAuthenticated: return "not_authenticated";
        case ErrorCode::NotFound: return "not_found";
        case ErrorCode::Conflict: return "conflict";
        case ErrorCode::AlreadyRecorded: return "already_recorded";
        case ErrorCode::QuotaExceeded: return "quota_exceeded";
        case ErrorCode::NotConfigured: return "not_configured";
        case ErrorCode::Unavailable: return "unavailable";
        case ErrorCode::Internal: return "internal";
        case ErrorCode::RateLimited: return "rate_limited";
        case ErrorCode::RecordTooFast: return "record_too_fast";
        case ErrorCode::RecordOutsideWindow: return "record_outside_window";
        case ErrorCode::RecordExpired: return "record_expired";
        case ErrorCode::NotYourGame: return "not_your_game";
        case ErrorCode::RankedBoard: return "ranked_board";
    }
    // Reached only by a value outside the enumerators, such as a cast integer; the result is
    // therefore never null.
    return "internal";
}

}  // namespace server
