/*
 * Unpacks the payload and then the purchase data nested in it as text, keeping that raw text
 * beside the parsed record.
 */
#include "store/PayloadData.h"

#include "store/ReceiptJson.h"

PayloadData PayloadData::FromJson(const std::string& text) {
    const auto object = receiptjson::ParseObject(text, "the receipt's payload");
    PayloadData record;
    receiptjson::Read(object, "json", record.json);
    receiptjson::Read(object, "signature", record.signature);
    record.JsonData = ::JsonData::FromJson(record.json);
    return record;
}
