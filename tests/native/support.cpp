#include "support.h"

#include "config/app_config.h"
#include "shell/runtime.h"
#include "shell/windows.h"
#include "src/main/hooks.h"

#include <QCoreApplication>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <variant>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QWidget>
#include <cstdlib>

namespace testing_support {

QString fakes_directory() { return QStringLiteral(TOLKIVA_FAKES_DIR); }

FakeTool::FakeTool(const QString& name) : name_(name) {
    old_path_ = qgetenv("PATH");
    qputenv("PATH", fakes_directory().toLocal8Bit() + ':' + old_path_);
    env_name_ = "FAKE_" + name.toUpper().toLatin1().replace('-', '_') + "_DIR";
    qputenv(env_name_.constData(), dir_.path().toLocal8Bit());
}

FakeTool::~FakeTool() {
    qputenv("PATH", old_path_);
    qunsetenv(env_name_.constData());
}

void FakeTool::write_answer(const QString& where, const FakeAnswer& a) {
    QDir().mkpath(where);
    auto put = [&](const char* file, const QByteArray& bytes) {
        QFile f(where + QLatin1Char('/') + QLatin1String(file));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
    };
    put("stdout", a.standard_output);
    put("stderr", a.standard_error);
    put("status", QByteArray::number(a.status));
    put("delay", QByteArray::number(a.delay_seconds));
}

void FakeTool::answer_all(const FakeAnswer& a) { write_answer(dir_.path() + QStringLiteral("/answer"), a); }

void FakeTool::answer_call(int n, const FakeAnswer& a) {
    write_answer(dir_.path() + QStringLiteral("/answers/") + QString::number(n), a);
}

int FakeTool::call_count() const {
    QFile f(dir_.path() + QStringLiteral("/.count"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    return f.readAll().trimmed().toInt();
}

std::vector<std::vector<QByteArray>> FakeTool::calls() const {
    std::vector<std::vector<QByteArray>> out;
    const int n = call_count();
    for (int i = 1; i <= n; ++i) {
        std::vector<QByteArray> args;
        for (int k = 1;; ++k) {
            QFile f(QStringLiteral("%1/calls/%2/arg-%3").arg(dir_.path()).arg(i).arg(k));
            if (!f.open(QIODevice::ReadOnly)) break;
            args.push_back(f.readAll());
        }
        out.push_back(std::move(args));
    }
    return out;
}

bool FakeTool::wait_for_calls(int n, std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        int done = 0;
        for (int i = 1; i <= call_count(); ++i)
            if (QFile::exists(QStringLiteral("%1/calls/%2/done").arg(dir_.path()).arg(i))) ++done;
        if (done >= n) return true;
        QThread::msleep(10);
    }
    return false;
}

bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

bool settle_main_queue() {
    auto ran = std::make_shared<bool>(false);
    if (!shell::post_to_main([ran] { *ran = true; })) return false;
    return pump_until([ran] { return *ran; });
}

ServiceReply call_service(shell::Service& service, const QString& word, const QJsonObject& args, bool wait,
                          const QString& window_label) {
    auto sink = std::make_shared<CountingSink>();
    const shell::Call call{QStringLiteral("shell.") + service.name() + QLatin1Char('.') + word, args, window_label, sink};
    ServiceReply reply;
    reply.handled = service.handle(word, call);
    if (reply.handled && wait) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (sink->count == 0 && std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(1);
        }
        QCoreApplication::processEvents();
    }
    reply.answers = sink->count;
    reply.result = sink->result;
    return reply;
}

EmptyPath::EmptyPath() {
    old_path_ = qgetenv("PATH");
    qputenv("PATH", dir_.path().toLocal8Bit());
}

EmptyPath::~EmptyPath() { qputenv("PATH", old_path_); }

int run_tests_in_shell(int argc, char** argv, const TestShell& how) {
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toLocal8Bit());

    shell::AppContext context;
    context.manifest.product_name = QString::fromLatin1(tolkiva::kProductName);
    context.manifest.version = QString::fromLatin1(tolkiva::kVersion);
    context.manifest.identifier = how.identifier;
    context.manifest.windows = {tolkiva::configured_window()};
    context.default_window_icon = {32, 32, how.icon_pixels};

    shell::Builder builder;
    builder.on_window_event(tolkiva::handle_window_event);
    if (how.setup) builder.setup(how.setup);
    auto built = builder.build(argc, argv, std::move(context));
    if (auto* error = std::get_if<QString>(&built)) {
        std::fprintf(stderr, "cannot build the shell: %s\n", qPrintable(*error));
        return 1;
    }
    auto& app = std::get<std::unique_ptr<shell::Application>>(built);
    app->start();
    const int status = RUN_ALL_TESTS();
    for (const char* label : {"settings", "popup", "loading"}) delete shell::find_window_widget(QString::fromLatin1(label));
    return status;
}

}  // namespace testing_support
