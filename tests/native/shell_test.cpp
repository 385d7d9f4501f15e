// Shell pieces that need no page: the policy the pages are served under,
// window requests once the loop is gone, and the detached-process helpers.

#include "config/app_config.h"
#include "shell/internal.h"
#include "shell/process.h"
#include "shell/runtime.h"
#include "shell/windows.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

TEST(Policy, ScriptHashesJoinScriptSrcOnly) {
    shell::AppContext c;
    tolkiva::build_app_context(&c);
    const QString policy = shell::page_policy(c);
    const QStringList hashes = c.assets.script_hashes();
    ASSERT_FALSE(hashes.isEmpty());
    EXPECT_TRUE(policy.contains(QStringLiteral("; script-src 'self' ") + hashes.join(QLatin1Char(' ')) +
                                QStringLiteral("; style-src")))
        << policy.toStdString();
    EXPECT_TRUE(policy.startsWith(QStringLiteral("default-src 'self'; ")));
    EXPECT_EQ(policy.count(QStringLiteral("sha256-")), hashes.size());
}

TEST(Policy, MetaGoesFirstIntoHead) {
    const QByteArray html = "<!doctype html><html><head><meta charset=\"UTF-8\"><title>t</title></head></html>";
    const QByteArray out = shell::insert_policy(html, QStringLiteral("default-src 'self'"));
    EXPECT_EQ(out, QByteArray("<!doctype html><html><head><meta http-equiv=\"Content-Security-Policy\" "
                              "content=\"default-src 'self'\"><meta charset=\"UTF-8\"><title>t</title></head></html>"));
    // A quote in a policy cannot end the attribute early.
    EXPECT_TRUE(shell::insert_policy(html, QStringLiteral("a\"b")).contains("content=\"a&quot;b\""));
}

TEST(Runtime, WindowRequestsFailOnceTheLoopIsGone) {
    shell::close_main_queue();
    const QString expected = QStringLiteral("runtime error: failed to send message to the webview");
    EXPECT_EQ(shell::show_window(QStringLiteral("settings")).value_or(QString()), expected);
    EXPECT_EQ(shell::hide_window(QStringLiteral("popup")).value_or(QString()), expected);
    shell::WindowSpec spec;
    spec.label = QStringLiteral("popup");
    EXPECT_EQ(shell::create_window(spec).value_or(QString()), expected);
    EXPECT_FALSE(shell::window_exists(QStringLiteral("popup"))) << "a failed creation frees its label";
    shell::open_main_queue();
}

TEST(Process, StartFailuresCarryTheSystemText) {
    QString error;
    EXPECT_FALSE(shell::run_process(QStringLiteral("tolkiva-no-such-tool"), {}, &error).has_value());
    EXPECT_EQ(error, QStringLiteral("No such file or directory (os error 2)"));
    EXPECT_EQ(shell::spawn_detached(QStringLiteral("tolkiva-no-such-tool"), {}).value_or(QString()),
              QStringLiteral("No such file or directory (os error 2)"));
}

TEST(Process, ArgumentsArriveUnchangedAndOutputsAreSeparate) {
    QString error;
    const QString odd = QStringLiteral("a \"b\" $(touch x) `c` ; d \\ e\n");
    const auto out = shell::run_process(QStringLiteral("sh"), {QStringLiteral("-c"),
                                        QStringLiteral("printf '%s' \"$1\"; printf err >&2; exit 3"),
                                        QStringLiteral("sh"), odd}, &error);
    ASSERT_TRUE(out.has_value()) << error.toStdString();
    EXPECT_EQ(out->standard_output, odd.toUtf8());
    EXPECT_EQ(out->standard_error, QByteArray("err"));
    EXPECT_TRUE(out->exited_normally);
    EXPECT_EQ(out->exit_code, 3);
    EXPECT_FALSE(out->succeeded());
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
