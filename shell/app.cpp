#include "shell/app.h"

#include "shell/args.h"

#include "shell/internal.h"
#include "shell/runtime.h"
#include "shell/services/notification_service.h"
#include "shell/services/service.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QScreen>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <unistd.h>

namespace shell {

[[noreturn]] void fatal(const QString& message) {
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
    std::abort();
}

struct Builder::Parts {
    std::vector<std::unique_ptr<Service>> services;
    SetupHook setup;
    WindowEventHook window_event;
    CommandHook command;
};

struct Listener {
    qint64 id;
    QPointer<Bridge> bridge;
    QString event;
    qint64 handler;
};

struct Application::Impl {
    AppContext context;
    std::vector<std::unique_ptr<Service>> services;
    SetupHook setup;
    WindowEventHook window_event;
    CommandHook command;
    std::unique_ptr<QApplication> qt;
    QWebEngineProfile* profile = nullptr;
    std::vector<Listener> listeners;
    qint64 next_listener = 1;
    bool started = false;
};

namespace {
Application* g_app = nullptr;

void append_chromium_flags() {
    // Our flags go after whatever the environment already holds.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    auto add = [&flags](const char* flag) {
        if (flags.contains(flag)) return;
        if (!flags.isEmpty()) flags += ' ';
        flags += flag;
    };
    add("--process-per-site");
    // The settings window is usually hidden, and its page runs every job; the
    // popup and loading pages count their waits while other windows cover
    // them. Chromium's throttling of hidden and covered pages would stretch
    // each of those waits to about a second.
    add("--disable-background-timer-throttling");
    add("--disable-renderer-backgrounding");
    add("--disable-backgrounding-occluded-windows");
    if (!QFile::exists(QStringLiteral("/dev/dri")) || qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        add("--disable-gpu");
        // Without a GPU, software OpenGL only costs memory and start-up time;
        // Qt's own software renderer draws the pages instead.
        if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND")) qputenv("QT_QUICK_BACKEND", "software");
    }
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

QString read_resource(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

void add_script(QWebEngineProfile* profile, const QString& name, const QString& source) {
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(source);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    profile->scripts()->insert(script);
}

// The page's end of the channel: pending calls by id, callbacks by id, and
// calls queued until the channel is up.
const char* kInternalsScript = R"JS((function () {
  if (window.__SHELL_INTERNALS__) return;
  var pending = new Map();
  var callbacks = new Map();
  var nextCall = 1;
  var nextCallback = 1;
  var bridge = null;
  var queued = [];
  function send(id, cmd, args) {
    var text;
    try { text = JSON.stringify(args === undefined ? {} : args); }
    catch (e) { var p = pending.get(id); pending.delete(id); p.reject(String(e)); return; }
    bridge.invoke(id, String(cmd), text);
  }
  var internals = {
    invoke: function (cmd, args) {
      return new Promise(function (resolve, reject) {
        var id = nextCall++;
        pending.set(id, { resolve: resolve, reject: reject });
        if (bridge) send(id, cmd, args); else queued.push([id, cmd, args]);
      });
    },
    transformCallback: function (fn, once) {
      var id = nextCallback++;
      callbacks.set(id, { fn: fn, once: !!once });
      return id;
    },
    unregisterCallback: function (id) { callbacks.delete(id); }
  };
  Object.defineProperty(window, '__SHELL_INTERNALS__', { value: Object.freeze(internals) });
  function connect() {
    if (typeof qt === 'undefined' || !qt.webChannelTransport || typeof QWebChannel === 'undefined') {
      setTimeout(connect, 0);
      return;
    }
    new QWebChannel(qt.webChannelTransport, function (channel) {
      var b = channel.objects.shell;
      b.replied.connect(function (id, ok, json) {
        var p = pending.get(id);
        if (!p) return;
        pending.delete(id);
        var value = json === '' ? null : JSON.parse(json);
        if (ok) p.resolve(value); else p.reject(value);
      });
      b.callbackFired.connect(function (id, json) {
        var c = callbacks.get(id);
        if (!c) return;
        if (c.once) callbacks.delete(id);
        try { c.fn(JSON.parse(json)); } catch (e) { setTimeout(function () { throw e; }); }
      });
      bridge = b;
      queued.splice(0).forEach(function (q) { send(q[0], q[1], q[2]); });
    });
  }
  connect();
})();)JS";

}  // namespace

// --- Builder -----------------------------------------------------------------

Builder::Builder() : parts_(std::make_unique<Parts>()) {}
Builder::~Builder() = default;
Builder::Builder(Builder&&) noexcept = default;

Builder& Builder::service(std::unique_ptr<Service> s) {
    parts_->services.push_back(std::move(s));
    return *this;
}
Builder& Builder::setup(SetupHook hook) {
    parts_->setup = std::move(hook);
    return *this;
}
Builder& Builder::on_window_event(WindowEventHook hook) {
    parts_->window_event = std::move(hook);
    return *this;
}
Builder& Builder::invoke_handler(CommandHook hook) {
    parts_->command = std::move(hook);
    return *this;
}

std::variant<std::unique_ptr<Application>, QString> Builder::build(int& argc, char** argv, AppContext context) {
    if (g_app) return QStringLiteral("an application is already built");
    append_chromium_flags();
    register_scheme();
    std::unique_ptr<Application> app(new Application);
    Application::Impl& d = *app->impl_;
    d.context = std::move(context);
    d.services = std::move(parts_->services);
    d.setup = std::move(parts_->setup);
    d.window_event = std::move(parts_->window_event);
    d.command = std::move(parts_->command);

    if (!QCoreApplication::instance()) d.qt = std::make_unique<QApplication>(argc, argv);
    QApplication::setApplicationName(d.context.manifest.product_name);
    QApplication::setApplicationVersion(d.context.manifest.version);
    QApplication::setQuitOnLastWindowClosed(false);  // a menu-bar program lives on without windows
    open_main_queue();

    d.profile = new QWebEngineProfile(d.context.manifest.identifier, qApp);
    install_scheme_handler(d.profile, d.context);
    add_script(d.profile, QStringLiteral("qwebchannel"), read_resource(QStringLiteral(":/qtwebchannel/qwebchannel.js")));
    add_script(d.profile, QStringLiteral("shell-internals"), QString::fromUtf8(kInternalsScript));
    if (d.context.manifest.global_page_object) {
        int n = 0;
        for (const QString& s : d.context.page_scripts) add_script(d.profile, QStringLiteral("shell-page-%1").arg(n++), s);
    }
    g_app = app.get();
    for (auto& s : d.services) s->attach(*app);
    // Web notifications of the pages go to the same daemon as the service's.
    if (auto* n = dynamic_cast<DesktopNotificationService*>(app->find_service(QStringLiteral("notification"))))
        install_notification_presenter(d.profile, n);
    return app;
}

// --- Application ---------------------------------------------------------------

Application::Application() : impl_(std::make_unique<Impl>()) {}

Application::~Application() {
    if (g_app == this) g_app = nullptr;
}

Application* Application::instance() { return g_app; }

const AppContext& Application::context() const { return impl_->context; }

Service* Application::find_service(const QString& name) const {
    for (const auto& s : impl_->services)
        if (s->name() == name) return s.get();
    return nullptr;
}

void Application::start() {
    Impl& d = *impl_;
    if (d.started) return;
    d.started = true;
    for (const WindowSpec& spec : d.context.manifest.windows) {
        if (!spec.create_at_start) continue;
        if (Status st = create_window(spec))
            fatal(QStringLiteral("failed to create the window `%1` at start: %2").arg(spec.label, *st));
    }
    // Window creation is queued; let it happen before the setup hook runs.
    QCoreApplication::sendPostedEvents();
    if (d.setup) {
        if (Status st = d.setup(*this)) fatal(QStringLiteral("error while setting up the application: %1").arg(*st));
    }
}

int Application::run() {
    start();
    const int code = QCoreApplication::exec();
    close_main_queue();
    return code;
}

void Application::emit_to_all(const QString& event, const QJsonValue& payload) {
    const auto listeners = impl_->listeners;  // a handler may unlisten
    for (const Listener& l : listeners)
        if (l.bridge && l.event == event)
            l.bridge->fire_callback(l.handler, QJsonObject{{"event", event}, {"id", double(l.id)}, {"payload", payload}});
}

void Application::emit_to_window(const QString& label, const QString& event, const QJsonValue& payload) {
    const auto listeners = impl_->listeners;
    for (const Listener& l : listeners)
        if (l.bridge && l.bridge->label() == label && l.event == event)
            l.bridge->fire_callback(l.handler, QJsonObject{{"event", event}, {"id", double(l.id)}, {"payload", payload}});
}

bool Application::fire_callback(const QString& window_label, qint64 handler, const QJsonValue& payload) {
    PageWindow* w = registered_window(window_label);
    if (!w) return false;
    w->bridge()->fire_callback(handler, payload);
    return true;
}

bool Application::close_resource(qint64 rid) {
    bool closed = false;
    for (const auto& s : impl_->services) closed = s->close_resource(rid) || closed;
    return closed;
}

// --- Core ----------------------------------------------------------------------

const AppContext& ShellCore::context() { return g_app->impl_->context; }
QWebEngineProfile* ShellCore::profile() { return g_app ? g_app->impl_->profile : nullptr; }

void ShellCore::window_event(WindowEvent& e) {
    if (g_app && g_app->impl_->window_event) g_app->impl_->window_event(e);
}

void ShellCore::window_gone(PageWindow* w) {
    if (!g_app) return;
    auto& ls = g_app->impl_->listeners;
    ls.erase(std::remove_if(ls.begin(), ls.end(), [w](const Listener& l) { return !l.bridge || l.bridge == w->bridge(); }),
             ls.end());
}

bool handle_core_area(Application& app, const QString& area, const QString& word, const Call& call,
                      std::vector<Listener>& listeners, qint64& next_listener);

void ShellCore::route(const Call& call, bool local_page) {
    if (!g_app) {
        call.reject(QString::fromLatin1(kLoopClosedError));
        return;
    }
    Application::Impl& d = *g_app->impl_;
    if (!local_page) {
        call.reject(QStringLiteral("command %1 not allowed: the page is not the application's own").arg(call.command));
        return;
    }
    static const QString kPrefix = QString::fromLatin1(kServiceCommandPrefix);
    if (call.command.startsWith(kPrefix)) {
        if (!d.context.permissions.allows(call.command, call.window_label, local_page)) {
            call.reject(QStringLiteral("%1 not allowed: the command is not granted to window `%2`")
                            .arg(call.command, call.window_label));
            return;
        }
        const QStringList parts = call.command.mid(kPrefix.size()).split(QLatin1Char('.'));
        const QString area = parts.value(0);
        const QString word = parts.value(1);
        if (Service* s = g_app->find_service(area)) {
            if (!s->handle(word, call)) call.reject(QStringLiteral("%1 is not available in this shell").arg(call.command));
            return;
        }
        if (!handle_core_area(*g_app, area, word, call, d.listeners, d.next_listener))
            call.reject(QStringLiteral("%1 is not available in this shell").arg(call.command));
        return;
    }
    Call owned = call;
    if (!d.command || !d.command(owned)) call.reject(QStringLiteral("command %1 not found").arg(call.command));
}

// The shell's own areas: application facts, events, windows, web views,
// paths and resources. Main thread.
bool handle_core_area(Application& app, const QString& area, const QString& word, const Call& call,
                      std::vector<Listener>& listeners, qint64& next_listener) {
    const AppContext& ctx = app.context();
    const QJsonObject& a = call.args;
    if (area == QLatin1String("app")) {
        if (word == QLatin1String("name")) call.resolve(ctx.manifest.product_name);
        else if (word == QLatin1String("version")) call.resolve(ctx.manifest.version);
        else if (word == QLatin1String("identifier")) call.resolve(ctx.manifest.identifier);
        else if (word == QLatin1String("shell_version")) call.resolve(QStringLiteral("1.0.0"));
        else if (word == QLatin1String("bundle_type")) call.resolve(QJsonValue::Null);
        else if (word == QLatin1String("register_listener") || word == QLatin1String("remove_listener")) call.resolve();
        else return false;
        return true;
    }
    if (area == QLatin1String("event")) {
        PageWindow* caller = registered_window(call.window_label);
        if (word == QLatin1String("listen")) {
            const QString event = a.value(QLatin1String("event")).toString();
            const QJsonValue handler = a.value(QLatin1String("handler"));
            if (event.isEmpty() || !handler.isDouble()) {
                call.reject(QStringLiteral("invalid args for command `%1`: `event` and `handler` are required").arg(call.command));
                return true;
            }
            if (!caller) {
                call.reject(QStringLiteral("the calling window is gone"));
                return true;
            }
            const qint64 id = next_listener++;
            listeners.push_back(Listener{id, caller->bridge(), event, static_cast<qint64>(handler.toDouble())});
            call.resolve(double(id));
        } else if (word == QLatin1String("unlisten")) {
            qint64 id = 0;
            if (auto e = Args(call.command, a).required_integer(QStringLiteral("eventId"), id)) {
                call.reject(*e);
                return true;
            }
            listeners.erase(std::remove_if(listeners.begin(), listeners.end(), [id](const Listener& l) { return l.id == id; }),
                            listeners.end());
            call.resolve();
        } else if (word == QLatin1String("emit")) {
            const QString event = a.value(QLatin1String("event")).toString();
            if (event.isEmpty()) {
                call.reject(QStringLiteral("invalid args for command `%1`: `event` is required").arg(call.command));
                return true;
            }
            app.emit_to_all(event, a.value(QLatin1String("payload")));
            call.resolve();
        } else if (word == QLatin1String("emit_to")) {
            const QString event = a.value(QLatin1String("event")).toString();
            app.emit_to_window(a.value(QLatin1String("target")).toString(), event, a.value(QLatin1String("payload")));
            call.resolve();
        } else {
            return false;
        }
        return true;
    }
    const QString label = a.value(QLatin1String("label")).toString(call.window_label);
    PageWindow* w = registered_window(label);
    if (area == QLatin1String("window") || area == QLatin1String("webview")) {
        if (word == QLatin1String("get_all_windows") || word == QLatin1String("get_all_webviews")) {
            call.resolve(QJsonArray::fromStringList(window_labels()));
            return true;
        }
        if (!w) {
            call.reject(QStringLiteral("window `%1` not found").arg(label));
            return true;
        }
        auto size = [](const QSize& s, qreal r) {
            return QJsonObject{{"width", qRound(s.width() * r)}, {"height", qRound(s.height() * r)}};
        };
        auto pos = [](const QPoint& p, qreal r) { return QJsonObject{{"x", qRound(p.x() * r)}, {"y", qRound(p.y() * r)}}; };
        const qreal r = w->devicePixelRatioF();
        const Qt::WindowFlags f = w->windowFlags();
        if (word == QLatin1String("show")) w->show();
        else if (word == QLatin1String("hide")) w->hide();
        else if (word == QLatin1String("close")) w->close();
        else if (word == QLatin1String("set_focus")) { w->raise(); w->activateWindow(); }
        else if (word == QLatin1String("center")) w->place_centered();
        else if (word == QLatin1String("internal_toggle_maximize")) w->isMaximized() ? w->showNormal() : w->showMaximized();
        else if (word == QLatin1String("internal_toggle_devtools")) {}
        else if (word == QLatin1String("is_visible")) { call.resolve(w->isVisible()); return true; }
        else if (word == QLatin1String("is_focused")) { call.resolve(w->isActiveWindow()); return true; }
        else if (word == QLatin1String("is_minimized")) { call.resolve(w->isMinimized()); return true; }
        else if (word == QLatin1String("is_maximized")) { call.resolve(w->isMaximized()); return true; }
        else if (word == QLatin1String("is_fullscreen")) { call.resolve(w->isFullScreen()); return true; }
        else if (word == QLatin1String("is_enabled")) { call.resolve(w->isEnabled()); return true; }
        else if (word == QLatin1String("is_decorated")) { call.resolve(!f.testFlag(Qt::FramelessWindowHint)); return true; }
        else if (word == QLatin1String("is_always_on_top")) { call.resolve(f.testFlag(Qt::WindowStaysOnTopHint)); return true; }
        else if (word == QLatin1String("is_resizable")) { call.resolve(w->minimumSize() != w->maximumSize()); return true; }
        else if (word == QLatin1String("is_closable") || word == QLatin1String("is_minimizable") ||
                 word == QLatin1String("is_maximizable")) { call.resolve(true); return true; }
        else if (word == QLatin1String("title")) { call.resolve(w->windowTitle()); return true; }
        else if (word == QLatin1String("theme")) { call.resolve(QStringLiteral("light")); return true; }
        else if (word == QLatin1String("scale_factor")) { call.resolve(r); return true; }
        else if (word == QLatin1String("inner_size") || word == QLatin1String("webview_size")) { call.resolve(size(w->size(), r)); return true; }
        else if (word == QLatin1String("outer_size")) { call.resolve(size(w->frameGeometry().size(), r)); return true; }
        else if (word == QLatin1String("inner_position") || word == QLatin1String("webview_position")) { call.resolve(pos(w->geometry().topLeft(), r)); return true; }
        else if (word == QLatin1String("outer_position")) { call.resolve(pos(w->frameGeometry().topLeft(), r)); return true; }
        else if (word == QLatin1String("cursor_position")) { call.resolve(pos(QCursor::pos(), r)); return true; }
        else if (word == QLatin1String("primary_monitor") || word == QLatin1String("current_monitor") ||
                 word == QLatin1String("available_monitors") || word == QLatin1String("monitor_from_point")) {
            auto monitor = [](QScreen* s) {
                const qreal sr = s->devicePixelRatio();
                return QJsonObject{{"name", s->name()},
                                   {"size", QJsonObject{{"width", qRound(s->geometry().width() * sr)}, {"height", qRound(s->geometry().height() * sr)}}},
                                   {"position", QJsonObject{{"x", qRound(s->geometry().x() * sr)}, {"y", qRound(s->geometry().y() * sr)}}},
                                   {"scaleFactor", sr}};
            };
            if (word == QLatin1String("available_monitors")) {
                QJsonArray all;
                for (QScreen* s : QGuiApplication::screens()) all.append(monitor(s));
                call.resolve(all);
            } else {
                QScreen* s = word == QLatin1String("current_monitor") ? w->screen() : QGuiApplication::primaryScreen();
                call.resolve(s ? QJsonValue(monitor(s)) : QJsonValue(QJsonValue::Null));
            }
            return true;
        } else return false;
        call.resolve();
        return true;
    }
    if (area == QLatin1String("path")) {
        const QString path = a.value(QLatin1String("path")).toString();
        if (word == QLatin1String("basename")) call.resolve(QFileInfo(path).fileName());
        else if (word == QLatin1String("dirname")) call.resolve(QFileInfo(path).path());
        else if (word == QLatin1String("extname")) call.resolve(QFileInfo(path).suffix());
        else if (word == QLatin1String("is_absolute")) call.resolve(QDir::isAbsolutePath(path));
        else if (word == QLatin1String("normalize")) call.resolve(QDir::cleanPath(path));
        else if (word == QLatin1String("join") || word == QLatin1String("resolve")) {
            QStringList parts;
            for (const auto& v : a.value(QLatin1String("paths")).toArray()) parts << v.toString();
            QString joined = parts.join(QLatin1Char('/'));
            if (word == QLatin1String("resolve")) joined = QDir::current().absoluteFilePath(joined);
            call.resolve(QDir::cleanPath(joined));
        } else return false;
        return true;
    }
    if (area == QLatin1String("resources") && word == QLatin1String("close")) {
        qint64 rid = 0;
        if (auto e = Args(call.command, a).required_integer(QStringLiteral("rid"), rid)) {
            call.reject(*e);
            return true;
        }
        if (app.close_resource(rid)) call.resolve();
        else call.reject(QStringLiteral("resource %1 not found").arg(rid));
        return true;
    }
    return false;
}

}  // namespace shell
