/*
 * Reads a receipt in two layers, so that a caller can learn the store's name before the payload,
 * itself a text inside the receipt, is parsed.
 */
#include "store/GooglePurchase.h"

#include "store/ReceiptJson.h"

GooglePurchase GooglePurchase::FromJsonOuter(const std::string& text) {
    const auto object = receiptjson::ParseObject(text, "the receipt");
    GooglePurchase record;
    receiptjson::Read(object, "Store", record.Store);
    receiptjson::Read(object, "TransactionID", record.TransactionID);
    receiptjson::Read(object, "Payload", record.Payload);
    return record;
}

GooglePurchase GooglePurchase::FromJson(const std::string& text) {
    GooglePurchase record = FromJsonOuter(text);
    // Throws for a payload that is not JSON, even when the outer record is good.
    record.PayloadData = ::PayloadData::FromJson(record.Payload);
    return record;
}
