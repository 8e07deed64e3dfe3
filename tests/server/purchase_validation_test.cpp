#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <memory>

#include "BackendFixture.h"
#include "ReceiptKeys.h"

using namespace server;

namespace {

// The signature covers these exact bytes, so a test has to sign the same string it submits. The
// token is pasted in without escaping and must not hold quotes or backslashes. State 0 is the one
// that passes; the tests use 1 for a cancelled purchase.
std::string Receipt(const std::string& token, int state = 0) {
    return R"({"orderId":"GPA.1234-5678","packageName":"org.vantorel.trainer","productId":"standard_4.99",)"
           R"("purchaseTime":1766476800000,"purchaseState":)" +
           std::to_string(state) + R"(,"purchaseToken":")" + token + R"("})";
}

// Runs on every storage kind: the claim of a purchase token is the storage's.
class PurchaseValidationTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override { VANTOREL_SKIP_UNAVAILABLE(GetParam()); }
    // Generating RSA keys is slow, so both are made once for the suite and only read by the tests.
    static void SetUpTestSuite() {
        sKey = EVP_RSA_gen(2048);
        sOtherKey = EVP_RSA_gen(2048);
    }
    static void TearDownTestSuite() {
        // The suite owns these raw pointers, so no test may free them.
        EVP_PKEY_free(sKey);
        EVP_PKEY_free(sOtherKey);
    }

    std::unique_ptr<BackendService> Open(const std::string& publicKey) {
        BackendSettings settings;
        settings.GooglePlayPublicKey = publicKey;
        return OpenBackend(settings, GetParam(), mTemp);
    }
    static std::string Ticket(BackendService& service, const std::string& customId) {
        return LoginAs(service, customId).SessionTicket;
    }
    static GooglePlayPurchaseRequest Request(const std::string& receipt, const std::string& signature) {
        return {"EUR", 199, receipt, signature};
    }

    static EVP_PKEY* sKey;
    static EVP_PKEY* sOtherKey;
    // gtest builds a new fixture for each test, so purchases recorded by one test are not carried
    // into the next through this member.
    TempDatabase mTemp;
};
EVP_PKEY* PurchaseValidationTest::sKey = nullptr;
EVP_PKEY* PurchaseValidationTest::sOtherKey = nullptr;

TEST_P(PurchaseValidationTest, AReceiptSignedByTheStoreKeyIsAcceptedOnceForOnePlayer) {
    auto service = Open(PublicKeyBase64(sKey));
    const std::string a = Ticket(*service, "a");
    const std::string b = Ticket(*service, "b");
    const std::string receipt = Receipt("token-1");
    // The same request is sent all three times. Its signature stays valid, so the later refusals
    // can only come from the token being claimed already.
    const auto request = Request(receipt, SignSha1(sKey, receipt));

    auto out = service->ValidateGooglePlayPurchase(a, request);
    EXPECT_TRUE(out.Ok()) << out.Error().Message;
    // A resend by its owner, or a replay by anyone else, grants nothing again.
    for (const std::string& ticket : {a, b}) {
        auto again = service->ValidateGooglePlayPurchase(ticket, request);
        ASSERT_FALSE(again.Ok());
        EXPECT_EQ(again.Error().Code, ErrorCode::AlreadyRecorded);
        EXPECT_EQ(again.Error().Message, "This purchase is already recorded");
    }
}

TEST_P(PurchaseValidationTest, ReceiptsThatAreNotTheStoresAreRefused) {
    auto service = Open(PublicKeyBase64(sKey));
    const std::string ticket = Ticket(*service, "a");
    const std::string receipt = Receipt("token-2");
    const std::string notJson = "coins please";
    // The label names the failing row in the output, as all rows run through the same assertions.
    struct Case {
        const char* what;
        GooglePlayPurchaseRequest request;
        std::string message;
    };
    // Each row breaks one thing. The tampered row sends token-3 with the signature made for
    // token-2. The text that is not JSON and the cancelled purchase are signed correctly, so they
    // get past the signature check and are refused for their content.
    const Case cases[] = {
        {"tampered receipt", Request(Receipt("token-3"), SignSha1(sKey, receipt)),
         "The purchase signature does not match the receipt"},
        {"signed by another key", Request(receipt, SignSha1(sOtherKey, receipt)),
         "The purchase signature does not match the receipt"},
        {"signature not base64", Request(receipt, "%%%not base64%%%"), "The purchase signature is not valid base64"},
        {"no signature", Request(receipt, ""), "The purchase signature is empty"},
        {"no receipt", Request("", SignSha1(sKey, receipt)), "The purchase receipt is empty"},
        {"signed text that is not JSON", Request(notJson, SignSha1(sKey, notJson)),
         "The purchase receipt is not a JSON object"},
        {"cancelled purchase", Request(Receipt("token-4", 1), SignSha1(sKey, Receipt("token-4", 1))),
         "The purchase is not in the purchased state"},
    };
    for (const auto& c : cases) {
        auto out = service->ValidateGooglePlayPurchase(ticket, c.request);
        ASSERT_FALSE(out.Ok()) << c.what;
        // The code is the same for every row, so the message below is what shows which check
        // refused it.
        EXPECT_EQ(out.Error().Code, ErrorCode::InvalidRequest) << c.what;
        EXPECT_EQ(out.Error().Message, c.message) << c.what;
    }
}

// Signed receipts that must still be refused: anything but the integer 0 as the
// state, another app, a product outside the catalogue, no purchase token.
TEST_P(PurchaseValidationTest, SignedReceiptsAreCheckedFieldByFieldAndFailClosed) {
    auto service = Open(PublicKeyBase64(sKey));
    const std::string ticket = Ticket(*service, "a");
    // Stops inside the token's string, so that the code using it can add an ending and the closing
    // quote.
    const std::string head = R"({"orderId":"GPA.1","purchaseToken":"t-)";
    struct Case {
        const char* what;
        std::string fields;  // after the token
        std::string message;
    };
    const std::string state = "The purchase is not in the purchased state";
    // Passes the app and catalogue checks but leaves out the state, so a row adds only the state
    // it wants to test.
    const std::string good = R"("packageName":"org.vantorel.trainer","productId":"mini_2.99")";
    // The text "0", the fraction 0.0, null and the list [0] are here because a lenient conversion
    // could turn them into 0 and accept the receipt.
    const Case cases[] = {
        {"no state", good, state},
        {"state as text", good + R"(,"purchaseState":"0")", state},
        {"state one as text", good + R"(,"purchaseState":"1")", state},
        {"state as a fraction", good + R"(,"purchaseState":1.0)", state},
        {"state zero as a fraction", good + R"(,"purchaseState":0.0)", state},
        {"state null", good + R"(,"purchaseState":null)", state},
        {"state in a list", good + R"(,"purchaseState":[0])", state},
        {"state pending", good + R"(,"purchaseState":2)", state},
        {"another app", R"("packageName":"com.other.app","productId":"mini_2.99","purchaseState":0)",
         "The purchase is not for this app"},
        {"no app", R"("productId":"mini_2.99","purchaseState":0)", "The purchase is not for this app"},
        {"unknown product", R"("packageName":"org.vantorel.trainer","productId":"free_coins","purchaseState":0)",
         "The purchased product is not in the catalogue"},
        {"product as a number", R"("packageName":"org.vantorel.trainer","productId":7,"purchaseState":0)",
         "The purchased product is not in the catalogue"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // For the first row this gives {"orderId":"GPA.1","purchaseToken":"t-1", followed by the
        // row's fields and the closing brace. Each row has its own token, so an already recorded
        // purchase cannot hide the refusal under test.
        const std::string receipt = head + std::to_string(++n) + "\"," + c.fields + "}";
        auto out = service->ValidateGooglePlayPurchase(ticket, Request(receipt, SignSha1(sKey, receipt)));
        ASSERT_FALSE(out.Ok()) << c.what;
        EXPECT_EQ(out.Error().Code, ErrorCode::InvalidRequest) << c.what;
        EXPECT_EQ(out.Error().Message, c.message) << c.what;
    }
    // Built without head, which would bring a token along.
    const std::string noToken = R"({"orderId":"GPA.2",)" + good + R"(,"purchaseState":0})";
    auto out = service->ValidateGooglePlayPurchase(ticket, Request(noToken, SignSha1(sKey, noToken)));
    ASSERT_FALSE(out.Ok());
    EXPECT_EQ(out.Error().Message, "The purchase receipt has no purchase token");
    // The same fields with the integer 0 pass.
    const std::string fine = head + "ok\"," + good + R"(,"purchaseState":0})";
    // Shows that the refusals above come from the changed fields and not from something common to
    // all these receipts.
    EXPECT_TRUE(service->ValidateGooglePlayPurchase(ticket, Request(fine, SignSha1(sKey, fine))).Ok());
}

// The other tests pass the same key as bare base64; both forms must lead to the same RSA key.
TEST_P(PurchaseValidationTest, TheKeyMayBeGivenAsPem) {
    auto service = Open(PublicKeyPem(sKey));
    const std::string receipt = Receipt("token-5");
    EXPECT_TRUE(
        service->ValidateGooglePlayPurchase(Ticket(*service, "a"), Request(receipt, SignSha1(sKey, receipt))).Ok());
}

TEST_P(PurchaseValidationTest, WithoutAUsableKeyValidationFailsClearly) {
    // A well-formed key of the wrong type: it can be read, so it reaches the RSA check instead of
    // failing as unreadable.
    KeyPtr ec(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    const std::pair<std::string, std::string> cases[] = {
        {"", "No store public key is configured for purchase validation"},
        {"not a key at all", "The configured store public key cannot be read"},
        {PublicKeyBase64(ec.get()), "The configured store public key is not an RSA key"},
    };
    const std::string receipt = Receipt("token-6");
    for (const auto& [key, message] : cases) {
        // Opening and logging in must work even with a bad key; the setting is reported only when
        // a purchase is validated. Each service is destroyed at the end of its round, before the
        // next one opens on the same storage.
        auto service = Open(key);
        auto out =
            service->ValidateGooglePlayPurchase(Ticket(*service, "a"), Request(receipt, SignSha1(sKey, receipt)));
        ASSERT_FALSE(out.Ok());
        EXPECT_EQ(out.Error().Code, ErrorCode::NotConfigured);
        EXPECT_EQ(out.Error().Message, message);
    }
}

// Receipt and signature are valid here, so the empty ticket is the only reason to refuse.
TEST_P(PurchaseValidationTest, NeedsALogin) {
    auto service = Open(PublicKeyBase64(sKey));
    const std::string receipt = Receipt("token-7");
    EXPECT_EQ(service->ValidateGooglePlayPurchase("", Request(receipt, SignSha1(sKey, receipt))).Error().Code,
              ErrorCode::NotAuthenticated);
}

// Runs every TEST_P above once for each storage kind; the kind reaches the fixture through
// GetParam().
INSTANTIATE_TEST_SUITE_P(Storages, PurchaseValidationTest, ::testing::ValuesIn(StorageKinds()));

}  // namespace
