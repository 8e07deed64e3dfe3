/*
 * Copies the purchase fields out of one JSON object; the whole text is parsed before the first
 * field is read, so malformed text throws and never yields a half-filled record.
 */
#include "store/JsonData.h"

#include "store/ReceiptJson.h"

JsonData JsonData::FromJson(const std::string& text) {
    const auto object = receiptjson::ParseObject(text, "the purchase data");
    JsonData record;
    receiptjson::Read(object, "orderId", record.orderId);
    receiptjson::Read(object, "packageName", record.packageName);
    receiptjson::Read(object, "productId", record.productId);
    receiptjson::Read(object, "purchaseTime", record.purchaseTime);
    receiptjson::Read(object, "purchaseState", record.purchaseState);
    receiptjson::Read(object, "purchaseToken", record.purchaseToken);
    return record;
}
