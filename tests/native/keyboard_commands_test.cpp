// The target-application commands and the keystroke commands once a name
// has been recorded, their failure texts, and how they share the record
// with the tracker.

#include "src/keyboard/applescript.h"
#include "src/keyboard/keyboard.h"
#include "src/keyboard/tracker.h"
#include "support.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFileInfo>
#include <atomic>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

// Readable failure messages for Qt text.

using namespace tolkiva;
using testing_support::FakeAnswer;
using testing_support::FakeTool;

namespace {

std::vector<QByteArray> osascript_args(const QString& script) { return {"-e", script.toUtf8()}; }

FakeAnswer names(const char* out) { return {out, "", 0, 0}; }

std::string printed_by(const std::function<void()>& fn) {
    testing::internal::CaptureStdout();
    fn();
    return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(TargetApp, SaveRecordsTheFrontmostAndKeepsItWhileTheProgramIsInFront) {
    FakeTool fake(QStringLiteral("osascript"));
    fake.answer_call(1, names("  Safari \n"));
    fake.answer_call(2, names("Tolkiva\n"));
    fake.answer_call(3, names("localhost:1420 - DevTools\n"));

    const shell::Result first = save_active_app();
    EXPECT_TRUE(first.ok);
    EXPECT_EQ(first.value, QJsonValue(QStringLiteral("Safari")));
    EXPECT_EQ(last_app(), QStringLiteral("Safari"));
    for (int i = 0; i < 2; ++i) {
        const shell::Result again = save_active_app();
        EXPECT_TRUE(again.ok);
        EXPECT_EQ(again.value, QJsonValue(QStringLiteral("Safari")));
    }
    EXPECT_EQ(last_app(), QStringLiteral("Safari"));
    EXPECT_EQ(capture_foreground_hwnd().value, QJsonValue(QStringLiteral("Safari")));
}

TEST(TargetApp, GetTargetAppLogsEachDecision) {
    FakeTool fake(QStringLiteral("osascript"));
    fake.answer_call(1, names("Xcode\n"));
    fake.answer_call(2, names("Tolkiva\n"));
    fake.answer_call(3, {"", "", 1, 0});

    shell::Result r;
    EXPECT_EQ(printed_by([&] { r = get_target_app(); }),
              "[get_target_app] Called\n"
              "[get_target_app] macOS frontmost: Xcode\n"
              "[get_target_app] Returning frontmost: Xcode\n");
    EXPECT_EQ(r.value, QJsonValue(QStringLiteral("Xcode")));
    EXPECT_EQ(last_app(), QStringLiteral("Xcode"));

    EXPECT_EQ(printed_by([&] { r = get_target_app(); }),
              "[get_target_app] Called\n"
              "[get_target_app] macOS frontmost: Tolkiva\n"
              "[get_target_app] Using cached (our app is frontmost): Xcode\n");
    EXPECT_EQ(r.value, QJsonValue(QStringLiteral("Xcode")));

    EXPECT_EQ(printed_by([&] { r = get_target_app(); }), "[get_target_app] Called\n");
    EXPECT_EQ(r.error, QStringLiteral("Failed to get frontmost app"));
    EXPECT_EQ(last_app(), QStringLiteral("Xcode"));
}

TEST(TargetApp, TrackerPassPrintsOnlyChanges) {
    FakeTool fake(QStringLiteral("osascript"));
    fake.answer_call(1, names("Notes\n"));     // saved by the command
    fake.answer_call(2, names("Notes\n"));     // the tracker sees the same: silent
    fake.answer_call(3, names("Mail\n"));
    fake.answer_call(4, names("TOLKIVA\n"));  // the program itself: ignored
    fake.answer_call(5, {"Terminal\n", "", 1, 0});
    fake.answer_call(6, names("Terminal\n"));

    ASSERT_TRUE(save_active_app().ok);
    EXPECT_EQ(printed_by([] {
                  for (int i = 0; i < 5; ++i) app_tracker_pass();
              }),
              "[AppTracker] macOS: Notes -> Mail\n"
              "[AppTracker] macOS: Mail -> Terminal\n");
    EXPECT_EQ(last_app(), QStringLiteral("Terminal"));
}

TEST(Keystrokes, ScriptsSentForARecordedName) {
    store_last_app(QStringLiteral("Say \"Hi\" \\ App"));
    const struct {
        const char* label;
        shell::Result (*command)();
        QString script;
        QJsonValue value;
    } cases[] = {
        {"simulate_copy", simulate_copy, copy_script_for(QStringLiteral("Say \"Hi\" \\ App")), QJsonValue::Null},
        {"simulate_paste", simulate_paste, paste_script_for(QStringLiteral("Say \"Hi\" \\ App")), QJsonValue::Null},
        {"capture_and_copy", capture_and_copy, front_copy_script(), QStringLiteral("Say \"Hi\" \\ App")},
        {"simulate_copy_direct", simulate_copy_direct, front_copy_script(), QJsonValue::Null},
        {"simulate_terminal_copy", simulate_terminal_copy, front_copy_script(), QJsonValue::Null},
        {"simulate_terminal_replace", simulate_terminal_replace, terminal_replace_script(), QJsonValue::Null},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        FakeTool fake(QStringLiteral("osascript"));
        fake.answer_all({"ignored output\n", "", 0, 0});
        const shell::Result r = c.command();
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.value, c.value);
        const auto calls = fake.calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0], osascript_args(c.script));
    }
    // The copy script names the application inside one AppleScript string.
    EXPECT_TRUE(copy_script_for(QStringLiteral("Say \"Hi\" \\ App"))
                    .contains(QStringLiteral("tell application \"Say \\\"Hi\\\" \\\\ App\"\n")));
}

TEST(Keystrokes, FailureTexts) {
    store_last_app(QStringLiteral("TextEdit"));
    const QString refusal = QStringLiteral(
        "execution error: System Events got an error: osascript is not allowed to send keystrokes. (1002)\n");
    const QString assistive = QStringLiteral("osascript is not permitted assistive access. (-1719)\n");
    const QString capitalised = QStringLiteral("Not allowed: Assistive access missing\n");
    const QString other = QStringLiteral("execution error: Can't get application \"TextEdit\". (-1728)\n");

    // Commands in this order: capture_and_copy, simulate_copy, simulate_paste,
    // simulate_terminal_replace, simulate_copy_direct, simulate_terminal_copy.
    shell::Result (*const commands[])() = {capture_and_copy,          simulate_copy,        simulate_paste,
                                           simulate_terminal_replace, simulate_copy_direct, simulate_terminal_copy};
    const char* const command_names[] = {"capture_and_copy",          "simulate_copy",        "simulate_paste",
                                         "simulate_terminal_replace", "simulate_copy_direct", "simulate_terminal_copy"};
    const QString access = QStringLiteral("Accessibility permission required");
    const QString term = QStringLiteral("Terminal copy failed");
    auto copy = [](const QString& s) { return QStringLiteral("Copy failed: ") + s; };
    auto paste = [](const QString& s) { return QStringLiteral("Paste failed: ") + s; };
    auto replace = [](const QString& s) { return QStringLiteral("Terminal replace failed: ") + s; };

    const struct {
        const char* label;
        FakeAnswer answer;
        std::optional<QString> expected[6];  // nothing: success
    } cases[] = {
        {"accessibility refusal",
         {"", refusal.toUtf8(), 1, 0},
         {copy(refusal), access, access, replace(refusal), copy(refusal), term}},
        {"assistive without not allowed",
         {"", assistive.toUtf8(), 1, 0},
         {copy(assistive), access, access, replace(assistive), copy(assistive), term}},
        {"capitalised words do not count",
         {"", capitalised.toUtf8(), 1, 0},
         {copy(capitalised), copy(capitalised), paste(capitalised), replace(capitalised), copy(capitalised), term}},
        {"other error keeps its line feed",
         {"", other.toUtf8(), 1, 0},
         {copy(other), copy(other), paste(other), replace(other), copy(other), term}},
        {"empty standard error",
         {"partial output", "", 1, 0},
         {copy({}), copy({}), paste({}), replace({}), copy({}), term}},
        {"invalid bytes in standard error",
         {"", "bad \xff\xf0\x9f byte", 2, 0},
         {copy(QStringLiteral("bad \uFFFD\uFFFD byte")), copy(QStringLiteral("bad \uFFFD\uFFFD byte")),
          paste(QStringLiteral("bad \uFFFD\uFFFD byte")), replace(QStringLiteral("bad \uFFFD\uFFFD byte")),
          copy(QStringLiteral("bad \uFFFD\uFFFD byte")), term}},
        {"warnings on success are ignored",
         {"", "warning: something not allowed\n", 0, 0},
         {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
    };
    for (const auto& c : cases) {
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(std::string(c.label) + " / " + command_names[i]);
            FakeTool fake(QStringLiteral("osascript"));
            fake.answer_all(c.answer);
            const shell::Result r = commands[i]();
            if (c.expected[i]) {
                EXPECT_FALSE(r.ok);
                EXPECT_EQ(r.error, *c.expected[i]);
            } else {
                EXPECT_TRUE(r.ok) << r.error.toStdString();
            }
            EXPECT_EQ(fake.call_count(), 1);
        }
    }

    testing_support::EmptyPath no_tools;
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(command_names[i]);
        const shell::Result r = commands[i]();
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, QStringLiteral("Failed to run AppleScript: No such file or directory (os error 2)"));
    }
    EXPECT_EQ(last_app(), QStringLiteral("TextEdit"));
}

TEST(Keystrokes, CopySettlesAtLeast200msAfterTheScriptEnds) {
    const struct {
        const char* label;
        shell::Result (*command)();
    } cases[] = {{"simulate_copy", simulate_copy}, {"simulate_copy_direct", simulate_copy_direct}};
    for (const auto& [label, command] : cases) {
        SCOPED_TRACE(label);
        FakeTool fake(QStringLiteral("osascript"));
        const shell::Result r = command();
        const QDateTime returned = QDateTime::currentDateTimeUtc();
        ASSERT_TRUE(r.ok);
        // The fake marks its answer just before it exits, so the time since
        // then bounds the sleep from below.
        const QDateTime answered =
            QFileInfo(fake.directory() + QStringLiteral("/calls/1/done")).lastModified().toUTC();
        ASSERT_TRUE(answered.isValid());
        EXPECT_GE(answered.msecsTo(returned), 200);
    }
}

namespace {

// Runs `command` on a thread of its own and watches that thread while it
// runs: `slept` is true when it was ever seen inside clock_nanosleep. A
// pause of 200 ms cannot slip between looks a millisecond apart; a loaded
// machine can only make a pause go unseen, never make one up, and the
// copies' own pause shows that the watch sees one.
struct Watched {
    shell::Result result;
    bool slept = false;
};

Watched watch_for_sleep(shell::Result (*command)()) {
    Watched w;
    std::atomic<pid_t> tid{0};
    std::atomic<bool> done{false};
    std::thread runner([&] {
        tid = ::gettid();
        w.result = command();
        done = true;
    });
    while (tid == 0) std::this_thread::yield();
    const std::string path = "/proc/self/task/" + std::to_string(tid.load()) + "/syscall";
    while (!done) {
        std::ifstream f(path);
        long number = -1;
        if (f >> number && number == SYS_clock_nanosleep) w.slept = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    runner.join();
    return w;
}

}  // namespace

TEST(Keystrokes, OnlyASuccessfulCopyPausesAfterItsScript) {
    store_last_app(QStringLiteral("TextEdit"));
    const FakeAnswer ok{"", "", 0, 0};
    const FakeAnswer failed{"", "execution error: Can't get application. (-1728)\n", 1, 0};
    const FakeAnswer refused{"", "osascript is not allowed to send keystrokes. (1002)\n", 1, 0};
    const struct {
        const char* label;
        shell::Result (*command)();
        FakeAnswer answer;
        bool ok;
        bool pauses;
    } cases[] = {
        {"simulate_copy", simulate_copy, ok, true, true},
        {"simulate_copy_direct", simulate_copy_direct, ok, true, true},
        {"simulate_copy failed", simulate_copy, failed, false, false},
        {"simulate_copy refused", simulate_copy, refused, false, false},
        {"simulate_copy_direct failed", simulate_copy_direct, failed, false, false},
        {"simulate_paste", simulate_paste, ok, true, false},
        {"simulate_paste failed", simulate_paste, failed, false, false},
        {"capture_and_copy", capture_and_copy, ok, true, false},
        {"simulate_terminal_copy", simulate_terminal_copy, ok, true, false},
        {"simulate_terminal_replace", simulate_terminal_replace, ok, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        FakeTool fake(QStringLiteral("osascript"));
        fake.answer_all(c.answer);
        const Watched w = watch_for_sleep(c.command);
        EXPECT_EQ(w.result.ok, c.ok) << w.result.error.toStdString();
        EXPECT_EQ(w.slept, c.pauses);
        EXPECT_EQ(fake.call_count(), 1);
    }
}

TEST(Keystrokes, ConcurrentCopiesDoNotWaitForEachOther) {
    store_last_app(QStringLiteral("TextEdit"));
    FakeTool fake(QStringLiteral("osascript"));
    fake.answer_call(1, {"", "", 0, 8});  // the first copy hangs in its script
    fake.answer_all({"", "", 0, 0});

    shell::Result slow;
    std::thread first([&] { slow = simulate_copy(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (fake.call_count() < 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(fake.call_count(), 1);

    const shell::Result quick = simulate_copy();
    EXPECT_TRUE(quick.ok);
    // The second copy finished while the first one's script is still running.
    EXPECT_FALSE(QFileInfo::exists(fake.directory() + QStringLiteral("/calls/1/done")))
        << "the second copy waited for the first one";
    first.join();
    EXPECT_TRUE(slow.ok);
    EXPECT_EQ(fake.call_count(), 2);
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
