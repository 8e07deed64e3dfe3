/*
 * Feeds hand-written receipt texts to GooglePurchase::FromJson and JsonData::FromJson and checks
 * the fields that come out. Absent keys and values of the wrong type leave a field at its empty or
 * zero default, while a text that cannot be parsed must raise ReceiptFormatError. The tests share
 * no state, and each one builds its own input.
 */
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "store/GooglePurchase.h"
#include "store/ReceiptFormatError.h"

namespace {

// A Google Play receipt nests two JSON texts inside the outer one.
std::string GoogleReceipt() {
    const nlohmann::json data = {{"orderId", "GPA.1234-5678"},   {"packageName", "com.example.trainer"},
                                 {"productId", "mini_2.99"},     {"purchaseTime", 1767225600123LL},
                                 {"purchaseState", 0},           {"purchaseToken", "tok-abc"},
                                 {"developerPayload", "ignored"}};
    // Built from the inside out: dump() turns the purchase data into a string value, so the next
    // dump() escapes its quotes and the reader has to parse once per level.
    const nlohmann::json payload = {{"json", data.dump()}, {"signature", "c2lnbmF0dXJl"}, {"skuDetails", "{}"}};
    const nlohmann::json receipt = {
        {"Store", "GooglePlay"}, {"TransactionID", "GPA.1234-5678"}, {"Payload", payload.dump()}};
    return receipt.dump();
}

TEST(Receipts, ReadsAllThreeLevelsOfAGooglePlayReceipt) {
    const GooglePurchase p = GooglePurchase::FromJson(GoogleReceipt());
    EXPECT_EQ(p.Store, "GooglePlay");
    EXPECT_EQ(p.TransactionID, "GPA.1234-5678");
    EXPECT_EQ(p.PayloadData.signature, "c2lnbmF0dXJl");
    // The raw inner text must be kept unchanged next to its parsed form, so it is compared with a
    // separate parse of Payload.
    EXPECT_EQ(p.PayloadData.json, nlohmann::json::parse(p.Payload)["json"].get<std::string>());
    const JsonData& d = p.PayloadData.JsonData;
    EXPECT_EQ(d.orderId, "GPA.1234-5678");
    EXPECT_EQ(d.packageName, "com.example.trainer");
    EXPECT_EQ(d.productId, "mini_2.99");
    EXPECT_EQ(d.purchaseTime, 1767225600123LL);
    EXPECT_EQ(d.purchaseState, 0);
    EXPECT_EQ(d.purchaseToken, "tok-abc");
}

TEST(Receipts, KeysMatchFieldNamesExactlyAndMissingKeysStayEmpty) {
    const auto p = GooglePurchase::FromJson(R"({"store":"fake","TransactionID":"t1","extra":5})");
    EXPECT_EQ(p.Store, "");  // "store" is not "Store"
    EXPECT_EQ(p.TransactionID, "t1");
    EXPECT_EQ(p.Payload, "");
    EXPECT_EQ(p.PayloadData.json, "");
    EXPECT_EQ(p.PayloadData.JsonData.purchaseTime, 0);
}

TEST(Receipts, TestStoreReceiptReadsWithItsStoreName) {
    const auto p = GooglePurchase::FromJson(
        R"({"Store":"fake","TransactionID":"fake-1","Payload":"{\"json\":\"\",\"signature\":\"\"}"})");
    EXPECT_EQ(p.Store, "fake");
    EXPECT_EQ(p.PayloadData.signature, "");
}

TEST(Receipts, WrongTypedValuesAreIgnored) {
    // 99999999999 does not fit in 32 bits; the expected 0 shows it is dropped rather than wrapped,
    // which would give 1215752191.
    const auto d = JsonData::FromJson(R"({"orderId":7,"purchaseTime":"soon","purchaseState":99999999999})");
    EXPECT_EQ(d.orderId, "");
    EXPECT_EQ(d.purchaseTime, 0);
    EXPECT_EQ(d.purchaseState, 0);
}

// Unreadable texts throw, and the message never quotes what was read.
TEST(Receipts, UnreadableTextsThrowWithoutQuotingTheReceipt) {
    const char* secret = "SECRET-TOKEN-42";
    const std::string cases[] = {
        std::string("{\"Store\":\"GooglePlay\",\"Payload\":\"") + secret + "\"}",  // payload not JSON
        std::string("{\"Store\":") + secret + "}",                                 // outer not JSON
        std::string("[\"") + secret + "\"]",                                       // not an object
        std::string("{\"Payload\":\"{\\\"json\\\":\\\"") + secret + "\\\"}\"}",    // purchase data not JSON
    };
    for (const auto& text : cases) {
        try {
            (void)GooglePurchase::FromJson(text);
            // This records a failure without throwing, so the remaining cases still run. An
            // exception of another type is not caught here and fails the test.
            ADD_FAILURE() << "no error for case";
        } catch (const ReceiptFormatError& e) {
            EXPECT_EQ(std::string(e.what()).find(secret), std::string::npos) << e.what();
        }
    }
}

}  // namespace
