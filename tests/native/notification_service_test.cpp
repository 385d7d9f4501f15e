// The notification service against real daemons on private session buses:
// dunst under Xvfb (what it shows is read back with `dunstctl history`), a
// bus where nobody serves notifications, a bus that starts dunst on demand,
// and a small in-process daemon that renders no markup.

#include "shell/services/notification_service.h"

#include <gtest/gtest.h>

#include "support.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <csignal>
#include <functional>
#include <memory>
#include <vector>


using shell::DesktopNotificationService;
using shell::Result;

namespace {

const QString kDaemonName = QStringLiteral("org.freedesktop.Notifications");

bool wait_until(const std::function<bool()>& done, int seconds = 30) {
    return testing_support::pump_until(done, std::chrono::seconds(seconds));
}

void write_file(const QString& path, const QByteArray& text) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) qFatal("cannot write %s", qPrintable(path));
}

// A process of the test's own; ended when the harness ends.
std::unique_ptr<QProcess> start(const QString& program, const QStringList& args, const QProcessEnvironment& env) {
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::SeparateChannels);
    p->start(program, args);
    if (!p->waitForStarted(30000)) qFatal("cannot start %s: %s", qPrintable(program), qPrintable(p->errorString()));
    return p;
}

QString first_line(QProcess& p) {
    QByteArray out;
    while (!out.contains('\n')) {
        if (!p.waitForReadyRead(30000)) qFatal("%s printed nothing", qPrintable(p.program()));
        out += p.readAllStandardOutput();
    }
    return QString::fromUtf8(out.left(out.indexOf('\n'))).trimmed();
}

// Everything the tests run against; built once for the whole program.
class Desktop {
public:
    Desktop() {
        for (const char* tool : {"Xvfb", "dbus-daemon", "dunst", "dunstctl"})
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                qFatal("%s is needed by these tests and is not installed", tool);
        const QString root = dir_.path();
        write_file(root + QStringLiteral("/dunstrc"),
                   "[global]\nmarkup = full\n[urgency_normal]\ntimeout = 0\n[urgency_low]\ntimeout = 0\n");
        QDir().mkpath(root + QStringLiteral("/services"));
        write_file(root + QStringLiteral("/services/notifications.service"),
                   "[D-BUS Service]\nName=org.freedesktop.Notifications\nExec=" +
                       QStandardPaths::findExecutable(QStringLiteral("dunst")).toUtf8() + " -conf " + root.toUtf8() +
                       "/dunstrc\n");
        write_file(root + QStringLiteral("/bus.conf"), bus_config(QString()));
        write_file(root + QStringLiteral("/activating-bus.conf"), bus_config(root + QStringLiteral("/services")));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        xvfb_ = start(
            QStringLiteral("Xvfb"),
            {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"), QStringLiteral("tcp")},
            env);
        env.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + first_line(*xvfb_));
        env_ = env;

        daemon_bus = start_bus(root + QStringLiteral("/bus.conf"));
        empty_bus = start_bus(root + QStringLiteral("/bus.conf"));
        activating_bus = start_bus(root + QStringLiteral("/activating-bus.conf"));
        plain_bus = start_bus(root + QStringLiteral("/bus.conf"));

        dunst_ = start(QStringLiteral("dunst"), {QStringLiteral("-conf"), root + QStringLiteral("/dunstrc")},
                       bus_env(daemon_bus));
        QDBusConnection probe = connect(daemon_bus, QStringLiteral("probe"));
        if (!wait_until([&] { return probe.interface()->isServiceRegistered(kDaemonName).value(); }))
            qFatal("dunst did not take the notification name: %s", dunst_->readAllStandardError().constData());
    }

    ~Desktop() {
        // dunst started by the bus on demand is no child of ours: end it by
        // the process id the bus knows for it.
        QDBusConnection probe = connect(activating_bus, QStringLiteral("activated-probe"));
        const auto pid = probe.interface()->servicePid(kDaemonName);
        if (pid.isValid() && pid.value() > 0) ::kill(static_cast<pid_t>(pid.value()), SIGTERM);
        for (auto& name : opened_) QDBusConnection::disconnectFromBus(name);
        for (QProcess* p : {dunst_.get(), bus_processes_[0].get(), bus_processes_[1].get(), bus_processes_[2].get(),
                            bus_processes_[3].get(), xvfb_.get()}) {
            if (!p) continue;
            p->terminate();
            if (!p->waitForFinished(10000)) p->kill(), p->waitForFinished(10000);
        }
    }

    // A fresh connection of its own, so every service starts with no ids.
    QDBusConnection connect(const QString& address, const QString& name) {
        QDBusConnection c = QDBusConnection::connectToBus(address, name);
        if (!c.isConnected())
            qFatal("cannot connect to %s: %s", qPrintable(address), qPrintable(c.lastError().message()));
        opened_.push_back(name);
        return c;
    }
    QDBusConnection fresh(const QString& address) {
        return connect(address, QStringLiteral("client-%1").arg(++connections_));
    }

    // Runs dunstctl against the daemon bus.
    QByteArray dunstctl(const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(bus_env(daemon_bus));
        p.start(QStringLiteral("dunstctl"), args);
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            ADD_FAILURE() << "dunstctl " << args.join(' ').toStdString()
                          << " failed: " << p.readAllStandardError().toStdString();
        return p.readAllStandardOutput();
    }

    QString daemon_bus, empty_bus, activating_bus, plain_bus;

private:
    static QByteArray bus_config(const QString& service_dir) {
        QByteArray text =
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig><type>session</type><listen>unix:tmpdir=" +
            QDir::tempPath().toUtf8() + "</listen><auth>EXTERNAL</auth>\n";
        if (!service_dir.isEmpty()) text += "<servicedir>" + service_dir.toUtf8() + "</servicedir>\n";
        text +=
            "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
            "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
        return text;
    }

    QString start_bus(const QString& config) {
        // The bus passes its environment to what it starts: the display too.
        auto p = start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config, QStringLiteral("--print-address=1"),
                        QStringLiteral("--nofork")},
                       env_);
        const QString address = first_line(*p);
        bus_processes_[buses_++] = std::move(p);
        return address;
    }

    QProcessEnvironment bus_env(const QString& address) const {
        QProcessEnvironment env = env_;
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        return env;
    }

    QTemporaryDir dir_;
    QProcessEnvironment env_;
    std::unique_ptr<QProcess> xvfb_, dunst_;
    std::unique_ptr<QProcess> bus_processes_[4];
    int buses_ = 0;
    int connections_ = 0;
    std::vector<QString> opened_;
};

Desktop* desktop = nullptr;

// A daemon that renders no markup in the body, recording what it is sent.
class PlainDaemon final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Posted {
        QString app, summary, body;
    };
    std::vector<Posted> posted;

public Q_SLOTS:
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }
    uint Notify(const QString& app, uint, const QString&, const QString& summary, const QString& body,
                const QStringList&, const QVariantMap&, int) {
        posted.push_back({app, summary, body});
        return static_cast<uint>(posted.size());
    }
    void CloseNotification(uint) {}
};

using Reply = testing_support::ServiceReply;

Reply send(DesktopNotificationService& service, const QString& word, const QJsonObject& args = {}) {
    Reply r = testing_support::call_service(service, word, args, /*wait=*/true);
    EXPECT_TRUE(!r.handled || r.answers > 0) << word.toStdString() << " was never answered";
    return r;
}

QJsonValue ok(DesktopNotificationService& service, const QString& word, const QJsonObject& args = {}) {
    const Reply r = send(service, word, args);
    EXPECT_TRUE(r.handled) << word.toStdString();
    EXPECT_EQ(r.answers, 1) << word.toStdString();
    EXPECT_TRUE(r.result.ok) << word.toStdString() << ": " << r.result.error.toStdString();
    return r.result.value;
}

QString failure(DesktopNotificationService& service, const QString& word, const QJsonObject& args = {}) {
    const Reply r = send(service, word, args);
    EXPECT_TRUE(r.handled) << word.toStdString();
    EXPECT_EQ(r.answers, 1) << word.toStdString();
    EXPECT_FALSE(r.result.ok) << word.toStdString() << " succeeded";
    return r.result.error;
}

std::vector<uint> active(DesktopNotificationService& service) {
    std::vector<uint> ids;
    for (const QJsonValue& v : ok(service, QStringLiteral("get_active")).toArray())
        ids.push_back(static_cast<uint>(v.toInteger()));
    return ids;
}

struct Shown {
    uint id = 0;
    QString app, summary, body;
};

// What dunst has shown and since closed, newest first.
std::vector<Shown> history() {
    const QJsonDocument doc = QJsonDocument::fromJson(desktop->dunstctl({QStringLiteral("history")}));
    std::vector<Shown> shown;
    for (const QJsonValue& v : doc.object().value(QLatin1String("data")).toArray().at(0).toArray()) {
        const QJsonObject o = v.toObject();
        const auto field = [&](const char* key) { return o.value(QLatin1String(key))[QLatin1String("data")]; };
        shown.push_back({static_cast<uint>(field("id").toInteger()), field("appname").toString(),
                         field("summary").toString(), field("body").toString()});
    }
    return shown;
}

std::optional<Shown> in_history(uint id) {
    for (const Shown& s : history())
        if (s.id == id) return s;
    return std::nullopt;
}

// Dismisses everything on screen, as the user would; dunst then keeps it in its history.
std::vector<Shown> dismiss_all(const std::vector<uint>& expected) {
    desktop->dunstctl({QStringLiteral("close-all")});
    std::vector<Shown> found;
    EXPECT_TRUE(wait_until([&] {
        found.clear();
        for (uint id : expected)
            if (auto s = in_history(id)) found.push_back(*s);
        return found.size() == expected.size();
    })) << "dunst never closed the notifications";
    return found;
}

QJsonObject message(const QString& title, const QJsonValue& body) {
    return QJsonObject{{QStringLiteral("title"), title}, {QStringLiteral("body"), body}};
}

TEST(NotificationPermission, FollowsWhetherADaemonCanBeReached) {
    struct Case {
        const char* what;
        std::function<QDBusConnection()> bus;
        const char* state;
    };
    const Case cases[] = {
        {"daemon running", [] { return desktop->fresh(desktop->daemon_bus); }, "granted"},
        {"daemon started on demand", [] { return desktop->fresh(desktop->activating_bus); }, "granted"},
        {"no daemon", [] { return desktop->fresh(desktop->empty_bus); }, "denied"},
        {"no bus",
         [] {
             return QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                  QStringLiteral("nowhere"));
         },
         "denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DesktopNotificationService service(c.bus());
        const QString state = QLatin1String(c.state);
        EXPECT_EQ(ok(service, QStringLiteral("is_permission_granted")), QJsonValue(state == QLatin1String("granted")));
        EXPECT_EQ(ok(service, QStringLiteral("request_permission")), QJsonValue(state));
        EXPECT_EQ(ok(service, QStringLiteral("permission_state")), QJsonValue(state));
        EXPECT_EQ(ok(service, QStringLiteral("check_permissions")),
                  QJsonValue(QJsonObject{{QStringLiteral("display"), state}}));
    }
}

TEST(NotificationPost, ShowsTheTitleAsItIsAndTheBodyAsPlainText) {
    DesktopNotificationService service(desktop->fresh(desktop->daemon_bus));
    const QString title = QStringLiteral("Tolkiva: <b>No</b> Changes & more");
    const QString body = QStringLiteral("if a < b && c > d then <i>x</i> &amp; 🙂");
    EXPECT_EQ(ok(service, QStringLiteral("notify"), message(title, body)), QJsonValue(QJsonValue::Null));
    const std::vector<uint> ids = active(service);
    ASSERT_EQ(ids.size(), 1u);

    const std::vector<Shown> shown = dismiss_all(ids);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].app, QStringLiteral("Tolkiva"));
    EXPECT_EQ(shown[0].summary, title);
    EXPECT_EQ(shown[0].body,
              QStringLiteral("if a &lt; b &amp;&amp; c &gt; d then &lt;i&gt;x&lt;/i&gt; &amp;amp; 🙂"));
    // The daemon reported the dismissal: nothing is active any more.
    EXPECT_TRUE(wait_until([&] { return active(service).empty(); }));
}

TEST(NotificationPost, LeavesTheBodyAloneForADaemonWithoutMarkup) {
    PlainDaemon daemon;
    QDBusConnection daemon_side = desktop->fresh(desktop->plain_bus);
    ASSERT_TRUE(daemon_side.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &daemon,
                                           QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(daemon_side.registerService(kDaemonName));
    DesktopNotificationService service(desktop->fresh(desktop->plain_bus));
    ok(service, QStringLiteral("notify"), message(QStringLiteral("T & <t>"), QStringLiteral("a < b & c")));
    ASSERT_EQ(daemon.posted.size(), 1u);
    EXPECT_EQ(daemon.posted[0].summary, QStringLiteral("T & <t>"));
    EXPECT_EQ(daemon.posted[0].body, QStringLiteral("a < b & c"));
    daemon_side.unregisterService(kDaemonName);
}

TEST(NotificationPost, BatchPostsEveryEntryOrNone) {
    DesktopNotificationService service(desktop->fresh(desktop->daemon_bus));
    const QJsonArray bad{message(QStringLiteral("fine"), QStringLiteral("x")),
                         QJsonObject{{QStringLiteral("body"), QStringLiteral("no title")}}};
    EXPECT_TRUE(failure(service, QStringLiteral("batch"), {{QStringLiteral("notifications"), bad}})
                    .startsWith(QStringLiteral("invalid args `title` for command `shell.notification.batch`")));
    EXPECT_TRUE(active(service).empty());

    const QJsonArray good{message(QStringLiteral("one"), QStringLiteral("1")),
                          QJsonObject{{QStringLiteral("title"), QStringLiteral("two")}},
                          message(QStringLiteral("three"), QJsonValue::Null)};
    ok(service, QStringLiteral("batch"), {{QStringLiteral("notifications"), good}});
    const std::vector<uint> ids = active(service);
    ASSERT_EQ(ids.size(), 3u);
    const std::vector<Shown> shown = dismiss_all(ids);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].summary, QStringLiteral("one"));
    EXPECT_EQ(shown[0].body, QStringLiteral("1"));
    EXPECT_EQ(shown[1].summary, QStringLiteral("two"));
    EXPECT_EQ(shown[1].body, QString());
    EXPECT_EQ(shown[2].summary, QStringLiteral("three"));
    EXPECT_EQ(shown[2].body, QString());
}

TEST(NotificationPost, FailsClearlyWithoutADaemon) {
    struct Case {
        const char* what;
        std::function<QDBusConnection()> bus;
        const char* error;
    };
    const Case cases[] = {
        {"no daemon", [] { return desktop->fresh(desktop->empty_bus); },
         "notifications are not available: no notification daemon is running on the session bus"},
        {"no bus",
         [] {
             return QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                  QStringLiteral("nowhere"));
         },
         "notifications are not available: the session bus cannot be reached"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DesktopNotificationService service(c.bus());
        const QJsonObject note = message(QStringLiteral("Tolkiva: Translation Failed"), QStringLiteral("x"));
        EXPECT_EQ(failure(service, QStringLiteral("notify"), note), QLatin1String(c.error));
        EXPECT_EQ(failure(service, QStringLiteral("show"), note), QLatin1String(c.error));
        EXPECT_EQ(failure(service, QStringLiteral("batch"), {{QStringLiteral("notifications"), QJsonArray{note}}}),
                  QLatin1String(c.error));
        EXPECT_EQ(failure(service, QStringLiteral("cancel"), {{QStringLiteral("id"), 1}}), QLatin1String(c.error));
        EXPECT_TRUE(active(service).empty());
    }
}

TEST(NotificationPost, RefusesArgumentsItCannotRead) {
    // Read before the bus is asked: no daemon is needed to refuse them.
    DesktopNotificationService service(desktop->fresh(desktop->empty_bus));
    struct Case {
        const char* word;
        QJsonObject args;
        const char* key;
    };
    const Case cases[] = {
        {"notify", {}, "title"},
        {"notify", {{"title", 5}}, "title"},
        {"notify", {{"title", "t"}, {"body", QJsonArray{}}}, "body"},
        {"show", {{"body", "b"}}, "title"},
        {"batch", {}, "notifications"},
        {"batch", {{"notifications", "t"}}, "notifications"},
        {"batch", {{"notifications", QJsonArray{"t"}}}, "notifications"},
        {"cancel", {}, "id"},
        {"cancel", {{"id", "3"}}, "id"},
        {"cancel", {{"id", 0}}, "id"},
        {"cancel", {{"id", 1.5}}, "id"},
        {"cancel", {{"id", 4294967296.0}}, "id"},
        {"remove_active", {{"ids", 3}}, "ids"},
        {"remove_active", {{"ids", QJsonArray{-1}}}, "ids"},
    };
    for (const Case& c : cases) {
        const QString word = QLatin1String(c.word);
        SCOPED_TRACE(word.toStdString() + " " + QJsonDocument(c.args).toJson(QJsonDocument::Compact).toStdString());
        const QString prefix =
            QStringLiteral("invalid args `%1` for command `shell.notification.%2`: ").arg(QLatin1String(c.key), word);
        const QString error = failure(service, word, c.args);
        EXPECT_TRUE(error.startsWith(prefix)) << error.toStdString();
    }
}

TEST(NotificationCancel, TakesTheNotificationOffTheScreen) {
    DesktopNotificationService service(desktop->fresh(desktop->daemon_bus));
    ok(service, QStringLiteral("notify"), message(QStringLiteral("first"), QStringLiteral("1")));
    ok(service, QStringLiteral("notify"), message(QStringLiteral("second"), QStringLiteral("2")));
    const std::vector<uint> ids = active(service);
    ASSERT_EQ(ids.size(), 2u);

    EXPECT_EQ(ok(service, QStringLiteral("cancel"), {{QStringLiteral("id"), static_cast<qint64>(ids[0])}}),
              QJsonValue(QJsonValue::Null));
    EXPECT_EQ(active(service), std::vector<uint>{ids[1]});
    // dunst keeps what it closed in its history; the other one is still up.
    EXPECT_TRUE(wait_until([&] { return in_history(ids[0]).has_value(); }));
    EXPECT_FALSE(in_history(ids[1]).has_value());
    // Cancelling what is already gone is no error.
    ok(service, QStringLiteral("cancel"), {{QStringLiteral("id"), static_cast<qint64>(ids[0])}});

    // Without ids, every one still shown goes.
    ok(service, QStringLiteral("remove_active"));
    EXPECT_TRUE(active(service).empty());
    EXPECT_TRUE(wait_until([&] { return in_history(ids[1]).has_value(); }));
}

TEST(NotificationActivation, PostingStartsTheDaemon) {
    DesktopNotificationService service(desktop->fresh(desktop->activating_bus));
    ok(service, QStringLiteral("notify"), message(QStringLiteral("woken"), QStringLiteral("up")));
    EXPECT_EQ(active(service).size(), 1u);
}

TEST(NotificationWords, EveryWordIsAnsweredOnce) {
    DesktopNotificationService service(desktop->fresh(desktop->daemon_bus));
    const std::pair<const char*, QJsonValue> cases[] = {
        {"get_active", QJsonArray{}},
        {"get_pending", QJsonArray{}},
        {"list_channels", QJsonArray{}},
        {"create_channel", QJsonValue::Null},
        {"delete_channel", QJsonValue::Null},
        {"register_action_types", QJsonValue::Null},
        {"register_listener", QJsonValue::Null},
        {"remove_active", QJsonValue::Null},
    };
    for (const auto& [word, expected] : cases) EXPECT_EQ(ok(service, QLatin1String(word)), expected) << word;

    auto sink = std::make_shared<testing_support::CountingSink>();
    EXPECT_FALSE(service.handle(
        QStringLiteral("vibrate"),
        shell::Call{QStringLiteral("shell.notification.vibrate"), {}, QStringLiteral("settings"), sink}));
    EXPECT_EQ(sink->count, 0);
}

// What a page's script says, once it has said it.
QVariant evaluate(QWebEnginePage& page, const QString& script) {
    QVariant value;
    bool done = false;
    page.runJavaScript(script, [&](const QVariant& v) {
        value = v;
        done = true;
    });
    EXPECT_TRUE(wait_until([&] { return done; })) << script.toStdString();
    return value;
}

bool page_says(QWebEnginePage& page, const QString& expression) {
    return wait_until([&] { return evaluate(page, expression).toBool(); }, 60);
}

TEST(WebNotification, GoesToTheDaemonAndHearsWhenItCloses) {
    DesktopNotificationService service(desktop->fresh(desktop->daemon_bus));
    QWebEngineProfile profile;
    shell::install_notification_presenter(&profile, &service);
    QWebEnginePage page(&profile);
    QObject::connect(&page, &QWebEnginePage::featurePermissionRequested, &page,
                     [&](const QUrl& origin, QWebEnginePage::Feature feature) {
                         page.setFeaturePermission(origin, feature, QWebEnginePage::PermissionGrantedByUser);
                     });
    bool loaded = false;
    QObject::connect(&page, &QWebEnginePage::loadFinished, &page, [&](bool) { loaded = true; });
    // localhost is a secure origin, as the program's own pages are.
    page.setHtml(QStringLiteral("<!doctype html><title>t</title>"), QUrl(QStringLiteral("http://localhost/")));
    ASSERT_TRUE(wait_until([&] { return loaded; }, 60));

    evaluate(page, QStringLiteral(R"JS(
        window.events = [];
        Notification.requestPermission().then(function () {
            function make(title, body) {
                var n = new Notification(title, { body: body, tag: title });
                n.onshow = function () { events.push('show ' + title); };
                n.onclose = function () { events.push('close ' + title); };
                return n;
            }
            window.make = make;
            window.first = make('first <b>', 'a < b');
            window.second = make('second', 'by the page');
        });
        true)JS"));
    ASSERT_TRUE(
        page_says(page, QStringLiteral("events.indexOf('show first <b>') >= 0 && events.indexOf('show second') >= 0")));
    const std::vector<uint> ids = active(service);
    ASSERT_EQ(ids.size(), 2u);

    // The same tag replaces what is on screen instead of adding to it.
    evaluate(page, QStringLiteral("window.first = make('first <b>', 'a < b, again'); true"));
    ASSERT_TRUE(
        page_says(page, QStringLiteral("events.filter(function (e) { return e === 'show first <b>'; }).length === 2")));
    EXPECT_EQ(active(service), ids);

    // The page closes the second one: it leaves the screen.
    evaluate(page, QStringLiteral("second.close(); true"));
    EXPECT_TRUE(wait_until([&] { return active(service) == std::vector<uint>{ids[0]}; }));
    EXPECT_TRUE(wait_until([&] { return in_history(ids[1]).has_value(); }));

    // The user dismisses the first one: the page hears of it.
    const std::vector<Shown> shown = dismiss_all({ids[0]});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].summary, QStringLiteral("first <b>"));
    EXPECT_EQ(shown[0].body, QStringLiteral("a &lt; b, again"));
    EXPECT_TRUE(page_says(page, QStringLiteral("events.indexOf('close first <b>') >= 0")));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tolkiva"));
    testing::InitGoogleTest(&argc, argv);
    Desktop env;
    desktop = &env;
    const int status = RUN_ALL_TESTS();
    desktop = nullptr;
    return status;
}

#include "notification_service_test.moc"
