// The program's 19 commands as the dispatcher serves them in a running
// shell: exactly these names, and each name reaching its own body, seen by
// what that body alone does (its script, its reply, its window).

#include "config/app_config.h"
#include "shell/app.h"
#include "shell/runtime.h"
#include "shell/windows.h"
#include "src/commands/sound_commands.h"
#include "src/keyboard/applescript.h"
#include "src/keyboard/tracker.h"
#include "src/main/hooks.h"
#include "support.h"

#include <QApplication>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

using testing_support::FakeAnswer;
using testing_support::FakeTool;

const QString kSettings = QStringLiteral("settings");
const QString kPopup = QStringLiteral("popup");
const QString kLoading = QStringLiteral("loading");
const QString kTarget = QStringLiteral("TextEdit");

bool shown(const QString& label) {
    QWidget* w = shell::find_window_widget(label);
    return w && w->isVisible();
}

TEST(CommandNames, AreExactlyTheNineteen) {
    QStringList expected = {
        "show_settings_window",      "hide_settings_window",   "show_popup",
        "hide_popup",                "show_loading",           "hide_loading",
        "play_sound",                "open_accessibility_settings", "save_active_app",
        "capture_foreground_hwnd",   "get_target_app",         "capture_and_copy",
        "simulate_copy",             "simulate_copy_direct",   "simulate_paste",
        "simulate_terminal_replace", "simulate_terminal_copy", "get_terminal_selection",
        "debug_terminal_info",
    };
    QStringList names = tolkiva::command_names();
    std::sort(expected.begin(), expected.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, expected);
}

TEST(CommandNames, EachReachesItsOwnBody) {
    const FakeAnswer failing{"", "E\n", 1, 0};
    struct Case {
        const char* name;
        QJsonObject args;
        std::function<void()> before;        // sets the scene
        std::optional<FakeAnswer> answer;    // the osascript fake's, when the body runs a script
        QString script;                      // the script it must have run
        shell::Result reply;
        std::function<bool()> effect;        // what else only this body does
        std::string printed;                 // its log lines
    };
    const auto nothing = [] {};
    const auto hide_settings = [] { (void)shell::hide_window(kSettings); };
    const auto null = shell::Result::success();
    // clang-format off
    const Case cases[] = {
        {"show_settings_window", {}, hide_settings, {}, {}, null, [] { return shown(kSettings); }, ""},
        {"hide_settings_window", {}, nothing, {}, {}, null, [] { return !shown(kSettings); }, ""},
        {"show_popup", {}, nothing, {}, {}, null, [] { return shown(kPopup); }, ""},
        {"hide_popup", {}, nothing, {}, {}, null, [] { return !shown(kPopup); }, ""},
        {"show_loading", {{"x", QJsonValue::Null}, {"y", QJsonValue::Null}}, nothing, {}, {}, null,
         [] { return shown(kLoading); }, ""},
        {"hide_loading", {}, nothing, {}, {}, null, [] { return !shown(kLoading); }, ""},
        {"play_sound", {{"soundType", "error"}}, nothing, FakeAnswer{}, {}, null, nullptr, ""},
        {"open_accessibility_settings", {}, nothing, {}, {}, null, nullptr, ""},
        {"save_active_app", {}, nothing, FakeAnswer{"Safari\n", "", 0, 0}, tolkiva::frontmost_app_script(),
         shell::Result::success(QStringLiteral("Safari")), nullptr, ""},
        {"capture_foreground_hwnd", {}, [] { tolkiva::store_last_app(QStringLiteral("Notes")); }, {}, {},
         shell::Result::success(QStringLiteral("Notes")), nullptr, ""},
        {"get_target_app", {}, nothing, FakeAnswer{"Mail\n", "", 0, 0}, tolkiva::frontmost_app_script(),
         shell::Result::success(QStringLiteral("Mail")), nullptr,
         "[get_target_app] Called\n[get_target_app] macOS frontmost: Mail\n"
         "[get_target_app] Returning frontmost: Mail\n"},
        {"capture_and_copy", {}, nothing, FakeAnswer{}, tolkiva::front_copy_script(),
         shell::Result::success(kTarget), nullptr, ""},
        {"simulate_copy", {}, nothing, failing, tolkiva::copy_script_for(kTarget),
         shell::Result::failure(QStringLiteral("Copy failed: E\n")), nullptr, ""},
        {"simulate_copy_direct", {}, nothing, failing, tolkiva::front_copy_script(),
         shell::Result::failure(QStringLiteral("Copy failed: E\n")), nullptr, ""},
        {"simulate_paste", {}, nothing, failing, tolkiva::paste_script_for(kTarget),
         shell::Result::failure(QStringLiteral("Paste failed: E\n")), nullptr, ""},
        {"simulate_terminal_replace", {}, nothing, failing, tolkiva::terminal_replace_script(),
         shell::Result::failure(QStringLiteral("Terminal replace failed: E\n")), nullptr, ""},
        {"simulate_terminal_copy", {}, nothing, failing, tolkiva::front_copy_script(),
         shell::Result::failure(QStringLiteral("Terminal copy failed")), nullptr, ""},
        {"get_terminal_selection", {}, nothing, {}, {},
         shell::Result::failure(QStringLiteral("Terminal selection API not available on macOS")), nullptr, ""},
        {"debug_terminal_info", {}, nothing, {}, {},
         shell::Result::success(QStringLiteral("Debug terminal info only available on Windows")), nullptr, ""},
    };
    // clang-format on
    ASSERT_EQ(std::size(cases), 19u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tolkiva::store_last_app(kTarget);
        c.before();
        ASSERT_TRUE(testing_support::settle_main_queue());
        FakeTool osascript(QStringLiteral("osascript"));
        FakeTool open(QStringLiteral("open"));
        if (c.answer) osascript.answer_all(*c.answer);

        auto sink = std::make_shared<testing_support::CountingSink>();
        shell::Call call{QString::fromLatin1(c.name), c.args, kSettings, sink};
        testing::internal::CaptureStdout();
        ASSERT_TRUE(tolkiva::dispatch_command(call));
        const bool answered = testing_support::pump_until([&] { return sink->count > 0; });
        ASSERT_TRUE(testing_support::settle_main_queue());
        const std::string printed = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(answered);
        EXPECT_EQ(sink->count, 1);
        EXPECT_EQ(sink->result.ok, c.reply.ok);
        EXPECT_EQ(sink->result.value, c.reply.value);
        EXPECT_EQ(sink->result.error, c.reply.error);
        EXPECT_EQ(printed, c.printed);
        if (c.effect) EXPECT_TRUE(c.effect());

        const QString name = QString::fromLatin1(c.name);
        if (name == QLatin1String("play_sound")) {
            // Started without waiting for it; the error sound, and only that.
            ASSERT_TRUE(osascript.wait_for_calls(1));
            ASSERT_EQ(osascript.call_count(), 1);
            EXPECT_TRUE(osascript.calls()[0].at(1).contains("/System/Library/Sounds/Basso.aiff"));
        } else if (c.answer) {
            ASSERT_EQ(osascript.call_count(), 1);
            EXPECT_EQ(osascript.calls()[0], (std::vector<QByteArray>{"-e", c.script.toUtf8()}));
        } else {
            EXPECT_EQ(osascript.call_count(), 0);
        }
        if (name == QLatin1String("open_accessibility_settings")) {
            ASSERT_TRUE(open.wait_for_calls(1));
            EXPECT_EQ(open.calls(), (std::vector<std::vector<QByteArray>>{{tolkiva::kAccessibilityPaneAddress}}));
        } else {
            EXPECT_EQ(open.call_count(), 0);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return testing_support::run_tests_in_shell(argc, argv, {QStringLiteral("app.tolkiva.dispatch-table-test")});
}
