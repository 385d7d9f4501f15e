#include "shell/app.h"

#include "shell/core_commands.h"
#include "shell/engine_flags.h"
#include "shell/profile_scripts.h"
#include "shell/internal.h"
#include "shell/runtime.h"
#include "shell/services/notification_service.h"
#include "shell/services/service.h"

#include <QApplication>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QWebEngineProfile>
#include <cstdio>
#include <cstdlib>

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

struct Application::Impl {
    AppContext context;
    std::vector<std::unique_ptr<Service>> services;
    SetupHook setup;
    WindowEventHook window_event;
    CommandHook command;
    std::unique_ptr<QApplication> qt;
    QWebEngineProfile* profile = nullptr;
    EventListeners events;
    bool started = false;
};

namespace {
Application* g_app = nullptr;

// Qt WebEngine prints its whole context (GL type, start parameters) at
// every start; that is for diagnosing the engine. The rules of the user's
// QT_LOGGING_RULES are applied after these, so they can still ask for it.
void quiet_engine_context_log() {
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
}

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
    quiet_engine_context_log();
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
    add_page_script(d.profile, QStringLiteral("qwebchannel"), read_text_resource(QStringLiteral(":/qtwebchannel/qwebchannel.js")));
    const QString channel = read_text_resource(QStringLiteral(":/shell/page/channel.js"));
    if (channel.isEmpty()) return QStringLiteral("the page-side channel script is not compiled in");
    add_page_script(d.profile, QStringLiteral("shell-internals"), channel);
    if (d.context.manifest.global_page_object) {
        int n = 0;
        for (const QString& s : d.context.page_scripts) add_page_script(d.profile, QStringLiteral("shell-page-%1").arg(n++), s);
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
    const auto listeners = impl_->events.list;  // a handler may unlisten
    for (const Listener& l : listeners)
        if (l.bridge && l.event == event)
            l.bridge->fire_callback(l.handler, QJsonObject{{"event", event}, {"id", double(l.id)}, {"payload", payload}});
}

void Application::emit_to_window(const QString& label, const QString& event, const QJsonValue& payload) {
    const auto listeners = impl_->events.list;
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
    auto& ls = g_app->impl_->events.list;
    ls.erase(std::remove_if(ls.begin(), ls.end(), [w](const Listener& l) { return !l.bridge || l.bridge == w->bridge(); }),
             ls.end());
}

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
        if (!handle_core_command(*g_app, d.events, area, word, call))
            call.reject(QStringLiteral("%1 is not available in this shell").arg(call.command));
        return;
    }
    Call owned = call;
    if (!d.command || !d.command(owned)) call.reject(QStringLiteral("command %1 not found").arg(call.command));
}

}  // namespace shell
