/*
 * Turns an ErrorCode into its enumerator's spelling, as static text the caller must not free.
 */
#include "server/ServiceError.h"

namespace server {

const char* ErrorCodeName(ErrorCode code) {
    switch (code) {
        case ErrorCode::InvalidRequest: return "InvalidRequest";
        case ErrorCode::NotAuthenticated: return "NotAuthenticated";
        case ErrorCode::NotFound: return "NotFound";
        case ErrorCode::Conflict: return "Conflict";
        case ErrorCode::NotConfigured: return "NotConfigured";
        case ErrorCode::Internal: return "Internal";
    }
    // A number outside the enumerators lands here and reads as Internal.
    return "Internal";
}

}  // namespace server
