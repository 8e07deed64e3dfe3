/*
 * Gives an error code the text that the JSON error body carries. Error in Wire.cpp writes it and
 * CodeFromName compares against it, so a changed spelling here changes what is sent and what is
 * recognised.
 */
#include "contract/ServiceError.h"

namespace server {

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
    }
    return "internal";
}

}  // namespace server
