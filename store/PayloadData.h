#pragma once
// The store's own receipt inside a unified receipt: the signed purchase data and
// its signature. Never written to the log.

#include <string>

#include "store/JsonData.h"

class PayloadData {
public:
    std::string json;
    std::string signature;
    ::JsonData JsonData;  // json read as a record; not a key of the payload

    // Reads the record, then fills JsonData from json. Same rules as
    // JsonData::FromJson.
    static PayloadData FromJson(const std::string& text);
};
