// play_sound and open_accessibility_settings against the recording fakes of
// osascript and open.

#include "src/commands/sound_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QThread>
#include <chrono>

#include "shell/args.h"
#include "support.h"

namespace {

using testing_support::EmptyPath;
using testing_support::FakeTool;

shell::Result play(const QJsonObject& args) {
    return tolkiva::play_sound(shell::Args(QStringLiteral("play_sound"), args));
}

QByteArray script_for(const char* sound) {
    return QByteArray("do shell script \"afplay /System/Library/Sounds/") + sound + ".aiff &\"";
}

// Our child processes, running or ended but not yet collected.
int child_processes() {
    int children = 0;
    const QString self = QString::number(::getpid());
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray line = stat.readAll();
        // "pid (name) STATE PPID ...": the name may hold blanks, so read after it.
        const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (rest.size() > 1 && rest[1] == self.toLatin1()) ++children;
    }
    return children;
}

TEST(PlaySound, ChoosesTheSoundByExactText) {
    FakeTool osascript(QStringLiteral("osascript"));
    struct Case {
        QString sound_type;
        const char* sound;
    };
    const Case cases[] = {
        {QStringLiteral("start"), "Tink"},
        {QStringLiteral("success"), "Glass"},
        {QStringLiteral("error"), "Basso"},
        {QStringLiteral("Start"), "Pop"},
        {QStringLiteral("START"), "Pop"},
        {QStringLiteral("start "), "Pop"},
        {QStringLiteral(" error"), "Pop"},
        {QString(), "Pop"},
        {QStringLiteral("anything"), "Pop"},
        // The caller's text never reaches the script, however it is made.
        {QStringLiteral("\" & do shell script \"touch pwned"), "Pop"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sound_type.toStdString());
        const shell::Result r = play(QJsonObject{{"soundType", c.sound_type}});
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_TRUE(r.value.isNull());
        // One call at a time, so call n is this case's.
        ASSERT_TRUE(osascript.wait_for_calls(++n));
        const auto calls = osascript.calls();
        ASSERT_EQ(calls.size(), size_t(n));
        EXPECT_EQ(calls.back(), (std::vector<QByteArray>{"-e", script_for(c.sound)}));
    }
}

TEST(PlaySound, UnreadableSoundTypeStartsNothing) {
    FakeTool osascript(QStringLiteral("osascript"));
    const QString prefix = QStringLiteral("invalid args `soundType` for command `play_sound`: ");
    struct Case {
        const char* what;
        QJsonObject args;
        QString error;
    };
    const Case cases[] = {
        {"missing", QJsonObject{}, prefix + QStringLiteral("command play_sound missing required key soundType")},
        {"other key only", QJsonObject{{"sound", "start"}},
         prefix + QStringLiteral("command play_sound missing required key soundType")},
        {"number", QJsonObject{{"soundType", 5}},
         prefix + QStringLiteral("invalid type: integer `5`, expected a string")},
        {"null", QJsonObject{{"soundType", QJsonValue::Null}},
         prefix + QStringLiteral("invalid type: null, expected a string")},
        {"boolean", QJsonObject{{"soundType", true}},
         prefix + QStringLiteral("invalid type: boolean `true`, expected a string")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const shell::Result r = play(c.args);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, c.error);
    }
    // A good call after the bad ones is the first and only one the fake saw.
    ASSERT_TRUE(play(QJsonObject{{"soundType", "success"}}).ok);
    ASSERT_TRUE(osascript.wait_for_calls(1));
    const auto calls = osascript.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (std::vector<QByteArray>{"-e", script_for("Glass")}));
}

TEST(PlaySound, AnswersNullWithoutOsascript) {
    EmptyPath path;
    const shell::Result r = play(QJsonObject{{"soundType", "start"}});
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(r.value.isNull());
}

TEST(PlaySound, AFailingSoundIsNotReported) {
    FakeTool osascript(QStringLiteral("osascript"));
    osascript.answer_all({"", "execution error: no such file (-1)\n", 1, 0});
    EXPECT_TRUE(play(QJsonObject{{"soundType", "error"}}).ok);
    EXPECT_TRUE(osascript.wait_for_calls(1));
}

TEST(OpenAccessibilitySettings, OpensTheAccessibilitySectionEachTime) {
    FakeTool open(QStringLiteral("open"));
    const QByteArray address = "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";
    ASSERT_EQ(address.size(), 77);
    for (int n = 1; n <= 2; ++n) {
        const shell::Result r = tolkiva::open_accessibility_settings();
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_TRUE(r.value.isNull());
        ASSERT_TRUE(open.wait_for_calls(n));
    }
    EXPECT_EQ(open.calls(), (std::vector<std::vector<QByteArray>>{{address}, {address}}));
}

TEST(OpenAccessibilitySettings, AFailureAfterTheStartIsNotSeen) {
    FakeTool open(QStringLiteral("open"));
    open.answer_all({"", "The application cannot be opened.\n", 1, 0});
    EXPECT_TRUE(tolkiva::open_accessibility_settings().ok);
    EXPECT_TRUE(open.wait_for_calls(1));
}

TEST(OpenAccessibilitySettings, MissingOpenFailsWithTheSystemText) {
    EmptyPath path;
    const shell::Result r = tolkiva::open_accessibility_settings();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, QStringLiteral("No such file or directory (os error 2)"));
}

TEST(StartedProcesses, AreCollectedOnceTheyEnd) {
    FakeTool osascript(QStringLiteral("osascript"));
    FakeTool open(QStringLiteral("open"));
    // Two sounds back to back, then the pane: three processes, none waited for.
    EXPECT_TRUE(play(QJsonObject{{"soundType", "start"}}).ok);
    EXPECT_TRUE(play(QJsonObject{{"soundType", "success"}}).ok);
    EXPECT_TRUE(tolkiva::open_accessibility_settings().ok);
    ASSERT_TRUE(osascript.wait_for_calls(2));
    ASSERT_TRUE(open.wait_for_calls(1));
    EXPECT_EQ(osascript.call_count(), 2);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // An uncollected child stays in the table as a zombie for good.
    while (child_processes() > 0 && std::chrono::steady_clock::now() < deadline) QThread::msleep(20);
    EXPECT_EQ(child_processes(), 0);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
