#pragma once
// A published set of remote values as a database keeps it: one JSON text of
// typed values, the same for every Storage.

#include <cstdint>
#include <map>
#include <string>

#include "server/Storage.h"

namespace server {

std::string RemoteValuesText(const std::map<std::string, RemoteScalar>& values);
// Throws StorageError when the text is not a set this program wrote.
RemoteValueSet ParseRemoteValueSet(std::int64_t version, std::string publishedAt, const std::string& body);

}  // namespace server
