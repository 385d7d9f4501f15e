// Behaviour while no target application has been recorded yet. The record
// can never be cleared, so nothing in this program may store a name.

#include "src/keyboard/applescript.h"
#include "src/keyboard/keyboard.h"
#include "src/keyboard/tracker.h"
#include "support.h"

#include <gtest/gtest.h>

// Readable failure messages for Qt text.

using namespace tolkiva;
using testing_support::FakeAnswer;
using testing_support::FakeTool;

namespace {

std::vector<QByteArray> osascript_args(const QString& script) { return {"-e", script.toUtf8()}; }

const QString kMissing = QStringLiteral("No such file or directory (os error 2)");

}  // namespace

TEST(Unrecorded, CaptureForegroundReportsNothingTracked) {
    FakeTool fake(QStringLiteral("osascript"));
    const shell::Result r = capture_foreground_hwnd();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, QStringLiteral("No app tracked"));
    EXPECT_EQ(fake.call_count(), 0);
}

TEST(Unrecorded, KeystrokesGoToTheApplicationInFront) {
    FakeTool fake(QStringLiteral("osascript"));

    const shell::Result copy = simulate_copy();
    EXPECT_TRUE(copy.ok);
    EXPECT_TRUE(copy.value.isNull());
    const shell::Result paste = simulate_paste();
    EXPECT_TRUE(paste.ok);
    EXPECT_TRUE(paste.value.isNull());
    // With nothing noted, capture_and_copy answers the empty name, not an error.
    const shell::Result capture = capture_and_copy();
    EXPECT_TRUE(capture.ok);
    EXPECT_EQ(capture.value, QJsonValue(QString()));

    const auto calls = fake.calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], osascript_args(copy_script()));
    EXPECT_EQ(calls[1], osascript_args(paste_script()));
    EXPECT_EQ(calls[2], osascript_args(front_copy_script()));
}

TEST(Unrecorded, FrontmostNameIsDecodedAndTrimmed) {
    const struct {
        FakeAnswer answer;
        bool ok;
        QString text;  // the name, or the error
    } cases[] = {
        {{"Safari\n", "", 0, 0}, true, QStringLiteral("Safari")},
        {{"\xc2\xa0 Caf\xc3\xa9\xe3\x80\x80\n", "", 0, 0}, true, QStringLiteral("Café")},
        {{"Bad\xff\n", "", 0, 0}, true, QStringLiteral("Bad\uFFFD")},
        {{"\n", "", 0, 0}, true, QString()},
        {{"Safari\n", "", 1, 0}, false, QStringLiteral("Failed to get frontmost app")},
        {{"", "execution error: Not authorized to send Apple events (-1743)\n", 1, 0}, false,
         QStringLiteral("Failed to get frontmost app")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        FakeTool fake(QStringLiteral("osascript"));
        fake.answer_all(c.answer);
        const Frontmost front = get_frontmost_app();
        EXPECT_EQ(front.ok, c.ok);
        EXPECT_EQ(c.ok ? front.name : front.error, c.text);
        const auto calls = fake.calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0], osascript_args(frontmost_app_script()));
    }
    testing_support::EmptyPath no_tools;
    const Frontmost missing = get_frontmost_app();
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.error, QStringLiteral("Failed to get active app: ") + kMissing);
}

TEST(Unrecorded, ProgramInFrontWithNothingSaved) {
    for (const QByteArray& own : {QByteArray("Tolkiva\n"), QByteArray(""), QByteArray("Chrome DevTools")}) {
        SCOPED_TRACE(own.toStdString());
        FakeTool fake(QStringLiteral("osascript"));
        fake.answer_all({own, "", 0, 0});

        const shell::Result saved = save_active_app();
        EXPECT_FALSE(saved.ok);
        EXPECT_EQ(saved.error, QStringLiteral("No previous app saved"));

        testing::internal::CaptureStdout();
        const shell::Result target = get_target_app();
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(target.ok);
        EXPECT_EQ(target.error, QStringLiteral("No target app - please click on another app first"));
        EXPECT_EQ(printed, "[get_target_app] Called\n[get_target_app] macOS frontmost: " +
                               QString::fromUtf8(own).trimmed().toStdString() + "\n");
    }
    EXPECT_FALSE(last_app().has_value());
}

TEST(Unrecorded, QueryFailuresPassThroughUnchanged) {
    {
        FakeTool fake(QStringLiteral("osascript"));
        fake.answer_all({"", "boom\n", 1, 0});
        EXPECT_EQ(save_active_app().error, QStringLiteral("Failed to get frontmost app"));
        testing::internal::CaptureStdout();
        const shell::Result target = get_target_app();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "[get_target_app] Called\n");
        EXPECT_EQ(target.error, QStringLiteral("Failed to get frontmost app"));
    }
    testing_support::EmptyPath no_tools;
    EXPECT_EQ(save_active_app().error, QStringLiteral("Failed to get active app: ") + kMissing);
    testing::internal::CaptureStdout();
    const shell::Result target = get_target_app();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[get_target_app] Called\n");
    EXPECT_EQ(target.error, QStringLiteral("Failed to get active app: ") + kMissing);
    EXPECT_FALSE(last_app().has_value());
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
