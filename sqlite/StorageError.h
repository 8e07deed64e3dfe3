#pragma once
// A failure of a database, whichever holds the data; its text is for the
// operator's log, never for a caller.

#include <stdexcept>
#include <string>

namespace server {

class StorageError : public std::runtime_error {
public:
    explicit StorageError(const std::string& message, bool unavailable = false)
        : std::runtime_error(message), mUnavailable(unavailable) {}
    // The database could not be reached or did not answer in time: the same
    // call may well work a moment later.
    bool Unavailable() const { return mUnavailable; }

private:
    bool mUnavailable;
};

}  // namespace server
