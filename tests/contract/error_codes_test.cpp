#include <gtest/gtest.h>

#include "contract/Wire.h"

// Every code keeps its stable name across the wire, so the game can act on it.
TEST(ErrorCodes, EachCodeCrossesTheWireAsItsName) {
    using server::ErrorCode;
    const std::pair<ErrorCode, const char*> cases[] = {
        {ErrorCode::InvalidRequest, "invalid_request"},
        {ErrorCode::NotAuthenticated, "not_authenticated"},
        {ErrorCode::NotFound, "not_found"},
        {ErrorCode::Conflict, "conflict"},
        {ErrorCode::AlreadyRecorded, "already_recorded"},
        {ErrorCode::QuotaExceeded, "quota_exceeded"},
        {ErrorCode::NotConfigured, "not_configured"},
        {ErrorCode::Unavailable, "unavailable"},
        {ErrorCode::Internal, "internal"},
        {ErrorCode::RateLimited, "rate_limited"},
        {ErrorCode::RecordTooFast, "record_too_fast"},
        {ErrorCode::RecordOutsideWindow, "record_outside_window"},
        {ErrorCode::RecordExpired, "record_expired"},
        {ErrorCode::NotYourGame, "not_your_game"},
        {ErrorCode::RankedBoard, "ranked_board"},
    };
    for (const auto& [code, name] : cases) {
        EXPECT_STREQ(server::ErrorCodeName(code), name);
        const auto read = server::wire::ReadError(server::wire::Error(server::ServiceError{code, "why"}));
        ASSERT_TRUE(read.has_value()) << name;
        EXPECT_EQ(read->Code, code) << name;
        EXPECT_EQ(read->Message, "why") << name;
    }
    EXPECT_EQ(server::wire::CodeFromName("no_such_code"), ErrorCode::Internal);
}

// A login's answer carries the identifier that replaces a short one only when
// there is one; an older server's answer without it reads as none.
TEST(LoginAnswer, TheGivenIdentifierCrossesTheWireOnlyWhenSet) {
    namespace wire = server::wire;
    const auto plain = wire::ToJson(server::LoginResponse{"p1", false, "ticket", ""});
    EXPECT_FALSE(plain.contains("new_custom_id"));
    EXPECT_TRUE(wire::ReadLoginResponse(plain).Value().NewCustomId.empty());
    const auto given = wire::ToJson(server::LoginResponse{"p1", false, "ticket", "ABCDEF0123456789ABCDEF0123456789"});
    EXPECT_EQ(wire::ReadLoginResponse(given).Value().NewCustomId, "ABCDEF0123456789ABCDEF0123456789");
}
