#pragma once
// Shared helpers of the native tests: the recording fakes of the macOS
// tools, and the search path they are found on.

#include "shell/app.h"
#include "shell/call.h"
#include "shell/services/service.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <vector>

// Readable Qt texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QByteArray& b, std::ostream* os) { *os << '"' << b.toStdString() << '"'; }

namespace testing_support {

struct FakeAnswer {
    QByteArray standard_output;
    QByteArray standard_error;
    int status = 0;
    double delay_seconds = 0;
};

// A fake tool (osascript, open) first on PATH, recording every call into a
// directory of its own. Only one FakeTool per tool name at a time.
class FakeTool {
public:
    explicit FakeTool(const QString& name);
    ~FakeTool();

    // The answer for every call without an answer of its own.
    void answer_all(const FakeAnswer& a);
    // The answer for call n (1-based, in start order).
    void answer_call(int n, const FakeAnswer& a);
    // The arguments of every call made so far, byte for byte, in start order.
    std::vector<std::vector<QByteArray>> calls() const;
    int call_count() const;
    // Waits until at least n calls have answered; false on time-out.
    bool wait_for_calls(int n, std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
    QString directory() const { return dir_.path(); }

private:
    void write_answer(const QString& where, const FakeAnswer& a);
    QString name_;
    QTemporaryDir dir_;
    QByteArray old_path_;
    QByteArray env_name_;
};

// While alive, PATH holds only a directory without the named tools (and the
// basic system tools the fakes need are not required).
class EmptyPath {
public:
    EmptyPath();
    ~EmptyPath();

private:
    QTemporaryDir dir_;
    QByteArray old_path_;
};

QString fakes_directory();

// Runs the Qt event loop until `done` holds; false on time-out.
bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(60));

// Window requests are queued to the main thread in order, so once a marker
// queued after them has run, they have all taken effect. False on time-out.
bool settle_main_queue();

// Counts every answer, so a call answered twice (or never) shows.
class CountingSink final : public shell::ReplySink {
public:
    void deliver(const shell::Result& r) override {
        ++count;
        result = r;
    }
    int count = 0;
    shell::Result result;
};

struct ServiceReply {
    bool handled = false;
    int answers = 0;
    shell::Result result;
};

// Sends "shell.<service>.<word>" to a service as the settings window's page
// would. With `wait`, pumps the event loop until the call is answered.
ServiceReply call_service(shell::Service& service, const QString& word, const QJsonObject& args, bool wait = false,
                          const QString& window_label = QStringLiteral("settings"));

// How run_tests_in_shell() starts the shell the tests run in.
struct TestShell {
    QString identifier;                                  // the manifest's, one per test program
    QByteArray icon_pixels = QByteArray(32 * 32 * 4, '\x7f');  // the default window icon
    shell::SetupHook setup;                              // none by default
};

// Runs the program's tests (InitGoogleTest already called) in a started
// shell with the configured window and the program's window-event hook. The
// web profile keeps its files under a temporary data and cache home, out of
// the user's own; the windows go before the application does. Returns the
// tests' status, or 1 when the shell cannot be built.
int run_tests_in_shell(int argc, char** argv, const TestShell& how);

}  // namespace testing_support
