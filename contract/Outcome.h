#pragma once
// Either the answer of a backend call or its error.

#include <utility>
#include <variant>

#include "contract/ServiceError.h"

namespace server {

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
