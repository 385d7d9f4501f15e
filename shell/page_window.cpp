#include "shell/internal.h"
#include "shell/runtime.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace shell {

namespace {

QString to_json_text(const QJsonValue& v) {
    // QJsonDocument only takes objects and arrays; wrap and strip.
    const QByteArray wrapped = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

// A position as Qt can hold it; values beyond an int would overflow.
int to_int(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<int>(std::clamp(std::round(v), double(std::numeric_limits<int>::min()),
                                       double(std::numeric_limits<int>::max())));
}

bool is_local_url(const QUrl& url) {
    return url.scheme() == QLatin1String(kScheme) && url.host() == QLatin1String(kHost);
}

// Keeps every window on the program's own pages: a link elsewhere does
// not navigate the window away from them.
class ShellPage final : public QWebEnginePage {
public:
    explicit ShellPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {
        connect(this, &QWebEnginePage::featurePermissionRequested, this,
                [this](const QUrl& origin, QWebEnginePage::Feature feature) {
                    const bool granted = feature == QWebEnginePage::Notifications && is_local_url(origin);
                    setFeaturePermission(origin, feature,
                                         granted ? QWebEnginePage::PermissionGrantedByUser
                                                 : QWebEnginePage::PermissionDeniedByUser);
                });
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override { return is_local_url(url); }
};

}  // namespace

Bridge::Bridge(QString label, QWebEngineView* view, QObject* parent)
    : QObject(parent), label_(std::move(label)), view_(view) {}

void Bridge::invoke(int id, const QString& command, const QString& args_json) {
    QPointer<Bridge> self(this);
    auto sink = make_sink([self, id](const Result& r) {
        auto deliver = [self, id, r] {
            if (self) self->deliver_reply(id, r.ok, r.ok ? r.value : QJsonValue(r.error));
        };
        if (on_main_thread()) deliver();
        else post_to_main(deliver);
    });
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(args_json.toUtf8(), &err);
    QJsonObject args;
    if (!args_json.isEmpty() && args_json != QLatin1String("null")) {
        if (err.error != QJsonParseError::NoError || !doc.isObject()) {
            sink->deliver(Result::failure(QStringLiteral("invalid args for command `%1`: the arguments are not a JSON object").arg(command)));
            return;
        }
        args = doc.object();
    }
    const bool local = view_ && is_local_url(view_->url());
    ShellCore::route(Call{command, args, label_, sink}, local);
}

void Bridge::deliver_reply(int id, bool ok, const QJsonValue& value) { Q_EMIT replied(id, ok, to_json_text(value)); }

void Bridge::fire_callback(qint64 handler, const QJsonValue& payload) {
    Q_EMIT callbackFired(static_cast<double>(handler), to_json_text(payload));
}

PageWindow::PageWindow(const WindowSpec& spec, QWebEngineProfile* profile) : label_(spec.label) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(spec.label);
    setWindowTitle(spec.title);
    Qt::WindowFlags flags = Qt::Window;
    if (!spec.decorated) flags |= Qt::FramelessWindowHint;
    if (spec.always_on_top) flags |= Qt::WindowStaysOnTopHint;
    setWindowFlags(flags);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new QWebEngineView(this);
    auto* page = new ShellPage(profile, view_);
    view_->setPage(page);
    layout->addWidget(view_);

    channel_ = new QWebChannel(page);
    bridge_ = new Bridge(label_, view_, this);
    channel_->registerObject(QStringLiteral("shell"), bridge_);
    page->setWebChannel(channel_);

    const QSize inner(qRound(spec.width), qRound(spec.height));
    if (spec.resizable) resize(inner);
    else setFixedSize(inner);

    if (spec.x && spec.y) move(to_int(*spec.x), to_int(*spec.y));
    else if (spec.centered) place_centered();

    if (spec.visible_on_all_workspaces) {
        (void)winId();
        apply_all_workspaces();
    }
    view_->setUrl(QUrl(QStringLiteral("%1://%2/%3").arg(QLatin1String(kScheme), QLatin1String(kHost), spec.url)));
    if (!spec.focused) setAttribute(Qt::WA_ShowWithoutActivating);
    if (spec.visible) {
        show();
        if (spec.focused) {
            raise();
            activateWindow();
        }
    }
}

PageWindow::~PageWindow() {
    forget_window(this);
    ShellCore::window_gone(this);
}

void PageWindow::place_centered() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
}

void PageWindow::set_always_on_top(bool on) {
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on) return;
    const bool was_visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (was_visible) show();  // changing a flag hides the window
}

void PageWindow::apply_all_workspaces() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) return;  // other platforms keep it on the current workspace
    xcb_connection_t* c = x11->connection();
    if (!c) return;  // offscreen reports the interface without a connection
    auto atom = [c](const char* name) {
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        free(r);
        return a;
    };
    const auto window = static_cast<xcb_window_t>(winId());
    const uint32_t all = 0xFFFFFFFFu;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 32, 1, &all);
    const xcb_atom_t sticky = atom("_NET_WM_STATE_STICKY");
    xcb_change_property(c, XCB_PROP_MODE_APPEND, window, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 1, &sticky);
    xcb_flush(c);
}

void PageWindow::closeEvent(QCloseEvent* event) {
    WindowEvent e(label_, WindowEventKind::CloseRequested);
    ShellCore::window_event(e);
    if (e.close_prevented()) {
        event->ignore();
        return;
    }
    // The label is free again at once, so the next show creates anew.
    forget_window(this);
    event->accept();
}

void PageWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange) return;
    const bool active = isActiveWindow();
    WindowEvent e(label_, active ? WindowEventKind::Focused : WindowEventKind::Unfocused);
    ShellCore::window_event(e);
    if (auto* app = Application::instance()) app->emit_to_window(label_, QStringLiteral("shell://window-focus"), active);
}

}  // namespace shell
