// The window build's stand-ins for the phone's share sheet, link opening and quit.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/LocalStorage.h"
#include "platform/Log.h"
#include "platform/services/SdlDevice.h"
#include "platform/services/SdlShareSheet.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;

// The device that SdlDevice wraps in these tests. Its fixed identifier can be recognised when it
// is passed through, and its OpenURL and Quit do nothing, so effects seen in a test come from the
// wrapper.
class FixedDevice : public engine::Device {
public:
    std::string DeviceUniqueIdentifier() override { return "device-1"; }
    std::optional<std::string> AndroidStaticStringField(const std::string&, const std::string&) override {
        return std::nullopt;
    }
    void OpenURL(const std::string&) override {}
    void Quit() override {}
    bool QuitRequested() const override { return false; }
    std::string PlatformName() const override { return "inner"; }
};

bool HasWarningStartingWith(const LogCapture& log, const std::string& prefix) {
    // rfind with position 0 matches only at the start of the line. The level is checked too, so
    // the same text logged at another level does not count.
    for (const auto& line : log.Lines())
        if (line.level == LogLevel::Warning && line.text.rfind(prefix, 0) == 0) return true;
    return false;
}

TEST(SdlShareSheet, CopiesTheTextAndSaysSo) {
    std::string copied;
    std::vector<std::string> notices;
    // The sheet gets two functions: one shows a notice to the player, the other copies text and
    // returns false with a reason when it fails.
    engine::SdlShareSheet sheet([&](const std::string& m) { notices.push_back(m); },
                                [&](const std::string& text, std::string&) {
                                    copied = text;
                                    return true;
                                });
    sheet.Share("Vantorel", "Vantorel", "Play\nhttps://example.org/app");
    // Only the third argument is copied, with its line break intact; the first two do not appear
    // in the clipboard text.
    EXPECT_EQ(copied, "Play\nhttps://example.org/app");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], engine::SdlShareSheet::kCopiedNotice);
}

TEST(SdlShareSheet, AFailedCopyIsShownAndLogged) {
    LogCapture log;
    std::vector<std::string> notices;
    engine::SdlShareSheet sheet([&](const std::string& m) { notices.push_back(m); },
                                [](const std::string&, std::string& error) {
                                    error = "no clipboard";
                                    return false;
                                });
    sheet.Share("s", "t", "text");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], engine::SdlShareSheet::kFailedNotice);
    // The reason given by the copy function is appended to the log line, while the player sees
    // only the fixed notice.
    EXPECT_TRUE(HasWarningStartingWith(log, "Share: could not copy the invitation to the clipboard: no clipboard"));
}

// Calls the real clipboard function without creating a window first, so it must return false and
// fill in the error.
TEST(SdlShareSheet, WithoutAWindowTheClipboardRefuses) {
    std::string error;
    EXPECT_FALSE(engine::SdlShareSheet::CopyToClipboard("x", error));
    EXPECT_FALSE(error.empty());
}

TEST(SdlDevice, OpensLinksAndReportsFailures) {
    LogCapture log;
    std::vector<std::string> opened;
    bool succeed = true;
    // succeed is captured by reference, so changing it later makes the same device start to fail.
    engine::SdlDevice device(std::make_shared<FixedDevice>(), [&](const std::string& url, std::string& error) {
        opened.push_back(url);
        if (!succeed) error = "no browser";
        return succeed;
    });
    device.OpenURL("https://example.org/a");
    succeed = false;
    device.OpenURL("https://example.org/b");
    // An empty link is stopped before it reaches the opener: three calls leave two entries in
    // opened, and a warning of its own is logged.
    device.OpenURL("");
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/a", "https://example.org/b"}));
    EXPECT_TRUE(HasWarningStartingWith(log, "Device: could not open https://example.org/b: no browser"));
    EXPECT_TRUE(HasWarningStartingWith(log, "Device: no link to open"));
}

TEST(SdlDevice, QuitFlushesStorageOnce) {
    auto storage = std::make_shared<engine::MemoryStorage>();
    // Quit flushes whichever storage is installed, so the test's own has to be in place before it.
    engine::LocalStorage::Install(storage);
    storage->SetFloat("Credit", 250.0f);
    engine::SdlDevice device(std::make_shared<FixedDevice>());
    EXPECT_FALSE(device.QuitRequested());
    device.Quit();
    // A second request to quit must not write again, which is why the flush count stays at 1.
    device.Quit();
    EXPECT_TRUE(device.QuitRequested());
    EXPECT_EQ(storage->FlushCount(), 1);
    // The installed storage is global; a fresh one keeps the Credit value from reaching later
    // tests.
    engine::LocalStorage::Install(std::make_shared<engine::MemoryStorage>());
}

TEST(SdlDevice, IdentifierComesFromTheWrappedDevice) {
    engine::SdlDevice device(std::make_shared<FixedDevice>());
    EXPECT_EQ(device.DeviceUniqueIdentifier(), "device-1");
    // The inner device's missing value is passed on as missing, not replaced by a default.
    EXPECT_FALSE(device.AndroidStaticStringField("android.os.Build", "SERIAL").has_value());
    EXPECT_FALSE(device.PlatformName().empty());
}

}  // namespace
