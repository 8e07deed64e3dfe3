/*
 * Turns a name into its ICU skeleton with one checker shared by the whole process. A call guesses
 * a buffer size and asks ICU again with the exact size if the guess was short. A missing checker,
 * an overlong name or an ICU error gives an empty string.
 */
#include "server/NameLikeness.h"

#include <unicode/uspoof.h>

#include <limits>
#include <memory>

namespace server {
namespace {

struct CheckerDeleter {
    void operator()(USpoofChecker* checker) const { uspoof_close(checker); }
};

// Made once: a configured checker serves concurrent calls.
const USpoofChecker* Checker() {
    // A failed open stays null for the life of the process, as the static is not made again.
    static const std::unique_ptr<USpoofChecker, CheckerDeleter> checker = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<USpoofChecker, CheckerDeleter> made(uspoof_open(&status));
        if (U_FAILURE(status)) made.reset();
        return made;
    }();
    return checker.get();
}

}  // namespace

std::string NameSkeleton(std::string_view name) {
    const USpoofChecker* checker = Checker();
    if (!checker || name.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max() / 8)) return {};
    // A skeleton is rarely longer than its name; the second pass takes any length.
    std::string out(name.size() * 2 + 16, '\0');
    for (int pass = 0; pass < 2; ++pass) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = uspoof_getSkeletonUTF8(checker, 0, name.data(), static_cast<int32_t>(name.size()),
                                                      out.data(), static_cast<int32_t>(out.size()), &status);
        // ICU counts overflow as a failure, so it is tested before U_FAILURE; `length` is then the
        // full size needed, and the extra byte leaves room for a terminator.
        if (status == U_BUFFER_OVERFLOW_ERROR && pass == 0) {
            out.assign(static_cast<std::size_t>(length) + 1, '\0');
            continue;
        }
        if (U_FAILURE(status)) return {};
        out.resize(static_cast<std::size_t>(length));
        return out;
    }
    return {};
}

}  // namespace server
