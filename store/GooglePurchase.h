#pragma once
// A purchased product's receipt in the purchasing module's unified JSON form:
// which store sold it, the transaction, and the store's own receipt. Never
// written to the log.

#include <string>

#include "store/PayloadData.h"

class GooglePurchase {
public:
    std::string Store;  // "fake" for the module's test store
    std::string TransactionID;
    std::string Payload;
    ::PayloadData PayloadData;  // Payload read as a record; not a key of the receipt

    // Reads the record, then fills PayloadData from Payload. Same rules as
    // JsonData::FromJson.
    static GooglePurchase FromJson(const std::string& text);
    // The outer record only (PayloadData left empty): enough to tell the store.
    static GooglePurchase FromJsonOuter(const std::string& text);
};
