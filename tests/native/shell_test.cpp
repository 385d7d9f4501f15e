// Shell pieces that need no page: the policy the pages are served under,
// window requests once the loop is gone, and the detached-process helpers.

#include "config/app_config.h"
#include "shell/internal.h"
#include "shell/process.h"
#include "shell/runtime.h"
#include "shell/windows.h"

#include <QCoreApplication>
#include <atomic>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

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

// The web engine's threads open and close descriptors all the time. If
// running a tool closes a number it no longer owns, it closes theirs. Here a
// neighbour keeps opening /dev/null while tools run on other threads, and
// checks before every close of its own that the number still names its file.
TEST(Process, LeavesOtherThreadsDescriptorsAlone) {
    struct stat null_stat {};
    ASSERT_EQ(::stat("/dev/null", &null_stat), 0);
    std::atomic<bool> done{false};
    std::atomic<int> stolen{0};
    std::atomic<int> checks{0};

    std::thread neighbour([&] {
        while (!done.load()) {
            const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (fd < 0) continue;
            struct stat st {};
            char byte;
            const bool own = ::fcntl(fd, F_GETFD) != -1 && ::fstat(fd, &st) == 0 && st.st_rdev == null_stat.st_rdev &&
                             st.st_ino == null_stat.st_ino && ::read(fd, &byte, 1) == 0;
            if (!own) {
                ++stolen;
                // Someone else may hold the number now; it is not ours to close.
                continue;
            }
            ++checks;
            if (::close(fd) != 0) ++stolen;
        }
    });

    std::vector<std::thread> runners;
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t) {
        runners.emplace_back([&] {
            for (int i = 0; i < 250 && stolen.load() == 0; ++i) {
                QString error;
                const auto out = shell::run_process(QStringLiteral("sh"),
                                                    {QStringLiteral("-c"), QStringLiteral("echo out; echo err >&2")},
                                                    &error);
                if (!out || out->standard_output != "out\n" || out->standard_error != "err\n") ++failures;
            }
        });
    }
    for (auto& r : runners) r.join();
    done = true;
    neighbour.join();
    EXPECT_EQ(stolen.load(), 0) << "a descriptor of another thread was closed under it";
    EXPECT_EQ(failures.load(), 0);
    EXPECT_GT(checks.load(), 0);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
