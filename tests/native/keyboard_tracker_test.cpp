// The background tracker as a real thread. It starts once per process and
// never stops, so this program holds this one test only.

#include "src/keyboard/applescript.h"
#include "src/keyboard/keyboard.h"
#include "src/keyboard/tracker.h"
#include "support.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

// Readable failure messages for Qt text.

using namespace tolkiva;
using testing_support::FakeAnswer;
using testing_support::FakeTool;

namespace {

qsizetype thread_count() {
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

}  // namespace

TEST(AppTracker, RecordsOtherApplicationsAndPrintsEachSwitch) {
    FakeTool fake(QStringLiteral("osascript"));
    const char* answers[] = {"Safari\n", "Safari\n", "TextEdit\n", "Tolkiva\n", "Notes\n"};
    for (int i = 0; i < 5; ++i) fake.answer_call(i + 1, {answers[i], "", 0, 0});
    fake.answer_all({"", "execution error (-1743)\n", 1, 0});  // from then on the query fails

    const shell::Result before = capture_foreground_hwnd();
    EXPECT_FALSE(before.ok);
    EXPECT_EQ(before.error, QStringLiteral("No app tracked"));

    testing::internal::CaptureStdout();
    start_app_tracker();
    // Call 7 begins only once call 6 has been handled and slept on.
    const bool answered = fake.wait_for_calls(7, std::chrono::seconds(60));
    const qsizetype threads = thread_count();
    start_app_tracker();
    const qsizetype threads_after = thread_count();
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(answered);

    EXPECT_EQ(printed,
              "[AppTracker] Starting background tracker...\n"
              "[AppTracker] macOS:  -> Safari\n"
              "[AppTracker] macOS: Safari -> TextEdit\n"
              "[AppTracker] macOS: TextEdit -> Notes\n"
              "[AppTracker] Already started, skipping\n");
    EXPECT_EQ(threads_after, threads);

    const shell::Result after = capture_foreground_hwnd();
    EXPECT_TRUE(after.ok);
    EXPECT_EQ(after.value, QJsonValue(QStringLiteral("Notes")));

    // Only the calls already answered: a later one may still be recording.
    const auto calls = fake.calls();
    ASSERT_GE(calls.size(), 7u);
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(calls[i], (std::vector<QByteArray>{"-e", frontmost_app_script().toUtf8()}));

    // Every pass, whatever its outcome (a recorded name, the program's own
    // name, a failed query), is followed by the 300 ms pause before the next
    // query starts: from the fake's answer to the next call's first argument.
    // File times come from the kernel's coarse clock, a few ms a tick.
    auto file_time = [&fake](int call, const char* file) {
        return QFileInfo(QStringLiteral("%1/calls/%2/%3").arg(fake.directory()).arg(call).arg(QLatin1String(file)))
            .lastModified();
    };
    for (int n = 1; n < 7; ++n) {
        const QDateTime answered = file_time(n, "done");
        const QDateTime next = file_time(n + 1, "arg-1");
        ASSERT_TRUE(answered.isValid() && next.isValid()) << "call " << n;
        EXPECT_GE(answered.msecsTo(next), 295) << "after call " << n;
    }

    // Let the fake go while the tracker sleeps after an answer, so it does
    // not change the environment under a query being started.
    const int seen = fake.call_count();
    ASSERT_TRUE(fake.wait_for_calls(seen + 1, std::chrono::seconds(60)));
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
