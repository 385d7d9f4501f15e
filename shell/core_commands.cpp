#include "shell/core_commands.h"

#include "shell/args.h"
#include "shell/internal.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QScreen>
#include <algorithm>
#include <array>
#include <span>

namespace shell {

namespace {

struct Request {
    Application& app;
    EventListeners& events;
    const Call& call;
    const QJsonObject& args() const { return call.args; }
    QString text(const char* key) const { return call.args.value(QLatin1String(key)).toString(); }
};

using Handler = void (*)(const Request&);
// For the words that act on, or ask about, the addressed window.
using WindowHandler = void (*)(const Request&, PageWindow&);

template <typename H>
struct Entry {
    const char* word;
    H run;
};

template <typename H>
H find(std::span<const Entry<H>> table, const QString& word) {
    for (const Entry<H>& e : table)
        if (word == QLatin1String(e.word)) return e.run;
    return nullptr;
}

// --- app -----------------------------------------------------------------------

const std::array<Entry<Handler>, 7> kAppWords = {{
    {"name", [](const Request& r) { r.call.resolve(r.app.context().manifest.product_name); }},
    {"version", [](const Request& r) { r.call.resolve(r.app.context().manifest.version); }},
    {"identifier", [](const Request& r) { r.call.resolve(r.app.context().manifest.identifier); }},
    {"shell_version", [](const Request& r) { r.call.resolve(QStringLiteral("1.0.0")); }},
    {"bundle_type", [](const Request& r) { r.call.resolve(QJsonValue::Null); }},
    // Nothing in this shell raises application events; a listener would
    // never be called, so there is nothing to keep.
    {"register_listener", [](const Request& r) { r.call.resolve(); }},
    {"remove_listener", [](const Request& r) { r.call.resolve(); }},
}};

// --- event ---------------------------------------------------------------------

void listen(const Request& r) {
    const QString event = r.text("event");
    const QJsonValue handler = r.args().value(QLatin1String("handler"));
    if (event.isEmpty() || !handler.isDouble()) {
        r.call.reject(
            QStringLiteral("invalid args for command `%1`: `event` and `handler` are required").arg(r.call.command));
        return;
    }
    PageWindow* caller = registered_window(r.call.window_label);
    if (!caller) {
        r.call.reject(QStringLiteral("the calling window is gone"));
        return;
    }
    const qint64 id = r.events.next_id++;
    r.events.list.push_back(Listener{id, caller->bridge(), event, static_cast<qint64>(handler.toDouble())});
    r.call.resolve(double(id));
}

void unlisten(const Request& r) {
    qint64 id = 0;
    if (auto e = Args(r.call.command, r.args()).required_integer(QStringLiteral("eventId"), id)) {
        r.call.reject(*e);
        return;
    }
    auto& ls = r.events.list;
    ls.erase(std::remove_if(ls.begin(), ls.end(), [id](const Listener& l) { return l.id == id; }), ls.end());
    r.call.resolve();
}

void emit_event(const Request& r) {
    const QString event = r.text("event");
    if (event.isEmpty()) {
        r.call.reject(QStringLiteral("invalid args for command `%1`: `event` is required").arg(r.call.command));
        return;
    }
    r.app.emit_to_all(event, r.args().value(QLatin1String("payload")));
    r.call.resolve();
}

void emit_event_to(const Request& r) {
    r.app.emit_to_window(r.text("target"), r.text("event"), r.args().value(QLatin1String("payload")));
    r.call.resolve();
}

const std::array<Entry<Handler>, 4> kEventWords = {{
    {"listen", listen},
    {"unlisten", unlisten},
    {"emit", emit_event},
    {"emit_to", emit_event_to},
}};

// --- window and webview --------------------------------------------------------

// Sizes and positions go to the page in physical pixels.
QJsonObject physical_size(const QSize& s, qreal ratio) {
    return QJsonObject{{"width", qRound(s.width() * ratio)}, {"height", qRound(s.height() * ratio)}};
}

QJsonObject physical_point(const QPoint& p, qreal ratio) {
    return QJsonObject{{"x", qRound(p.x() * ratio)}, {"y", qRound(p.y() * ratio)}};
}

QJsonObject monitor(QScreen* s) {
    const qreal sr = s->devicePixelRatio();
    return QJsonObject{{"name", s->name()},
                       {"size", physical_size(s->geometry().size(), sr)},
                       {"position", physical_point(s->geometry().topLeft(), sr)},
                       {"scaleFactor", sr}};
}

void all_labels(const Request& r) { r.call.resolve(QJsonArray::fromStringList(window_labels())); }

void inner_size(const Request& r, PageWindow& w) { r.call.resolve(physical_size(w.size(), w.devicePixelRatioF())); }

void inner_position(const Request& r, PageWindow& w) {
    r.call.resolve(physical_point(w.geometry().topLeft(), w.devicePixelRatioF()));
}

void primary_monitor(const Request& r, PageWindow&) {
    QScreen* s = QGuiApplication::primaryScreen();
    r.call.resolve(s ? QJsonValue(monitor(s)) : QJsonValue(QJsonValue::Null));
}

const std::array<Entry<Handler>, 1> kWindowFreeWords = {{{"get_all_windows", all_labels}}};

const std::array<Entry<WindowHandler>, 30> kWindowWords = {{
    {"show", [](const Request& r, PageWindow& w) { w.show(); r.call.resolve(); }},
    {"hide", [](const Request& r, PageWindow& w) { w.hide(); r.call.resolve(); }},
    {"close", [](const Request& r, PageWindow& w) { w.close(); r.call.resolve(); }},
    {"set_focus", [](const Request& r, PageWindow& w) { w.raise(); w.activateWindow(); r.call.resolve(); }},
    {"center", [](const Request& r, PageWindow& w) { w.place_centered(); r.call.resolve(); }},
    {"internal_toggle_maximize",
     [](const Request& r, PageWindow& w) {
         w.isMaximized() ? w.showNormal() : w.showMaximized();
         r.call.resolve();
     }},
    {"is_visible", [](const Request& r, PageWindow& w) { r.call.resolve(w.isVisible()); }},
    {"is_focused", [](const Request& r, PageWindow& w) { r.call.resolve(w.isActiveWindow()); }},
    {"is_minimized", [](const Request& r, PageWindow& w) { r.call.resolve(w.isMinimized()); }},
    {"is_maximized", [](const Request& r, PageWindow& w) { r.call.resolve(w.isMaximized()); }},
    {"is_fullscreen", [](const Request& r, PageWindow& w) { r.call.resolve(w.isFullScreen()); }},
    {"is_enabled", [](const Request& r, PageWindow& w) { r.call.resolve(w.isEnabled()); }},
    {"is_decorated",
     [](const Request& r, PageWindow& w) { r.call.resolve(!w.windowFlags().testFlag(Qt::FramelessWindowHint)); }},
    {"is_always_on_top",
     [](const Request& r, PageWindow& w) { r.call.resolve(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint)); }},
    {"is_resizable", [](const Request& r, PageWindow& w) { r.call.resolve(w.minimumSize() != w.maximumSize()); }},
    {"is_closable", [](const Request& r, PageWindow&) { r.call.resolve(true); }},
    {"is_minimizable", [](const Request& r, PageWindow&) { r.call.resolve(true); }},
    {"is_maximizable", [](const Request& r, PageWindow&) { r.call.resolve(true); }},
    {"title", [](const Request& r, PageWindow& w) { r.call.resolve(w.windowTitle()); }},
    {"theme", [](const Request& r, PageWindow&) { r.call.resolve(QStringLiteral("light")); }},
    {"scale_factor", [](const Request& r, PageWindow& w) { r.call.resolve(w.devicePixelRatioF()); }},
    {"inner_size", inner_size},
    {"outer_size",
     [](const Request& r, PageWindow& w) {
         r.call.resolve(physical_size(w.frameGeometry().size(), w.devicePixelRatioF()));
     }},
    {"inner_position", inner_position},
    {"outer_position",
     [](const Request& r, PageWindow& w) {
         r.call.resolve(physical_point(w.frameGeometry().topLeft(), w.devicePixelRatioF()));
     }},
    {"cursor_position",
     [](const Request& r, PageWindow& w) { r.call.resolve(physical_point(QCursor::pos(), w.devicePixelRatioF())); }},
    {"primary_monitor", primary_monitor},
    {"monitor_from_point", primary_monitor},
    {"current_monitor",
     [](const Request& r, PageWindow& w) {
         QScreen* s = w.screen();
         r.call.resolve(s ? QJsonValue(monitor(s)) : QJsonValue(QJsonValue::Null));
     }},
    {"available_monitors",
     [](const Request& r, PageWindow&) {
         QJsonArray all;
         for (QScreen* s : QGuiApplication::screens()) all.append(monitor(s));
         r.call.resolve(all);
     }},
}};

const std::array<Entry<Handler>, 1> kWebviewFreeWords = {{{"get_all_webviews", all_labels}}};

const std::array<Entry<WindowHandler>, 3> kWebviewWords = {{
    // Answered, not refused: the granted call has nothing to open here.
    {"internal_toggle_devtools", [](const Request& r, PageWindow&) { r.call.resolve(); }},
    {"webview_size", inner_size},
    {"webview_position", inner_position},
}};

// --- path ----------------------------------------------------------------------

void join_paths(const Request& r, bool absolute) {
    QStringList parts;
    for (const auto& v : r.args().value(QLatin1String("paths")).toArray()) parts << v.toString();
    QString joined = parts.join(QLatin1Char('/'));
    if (absolute) joined = QDir::current().absoluteFilePath(joined);
    r.call.resolve(QDir::cleanPath(joined));
}

const std::array<Entry<Handler>, 7> kPathWords = {{
    {"basename", [](const Request& r) { r.call.resolve(QFileInfo(r.text("path")).fileName()); }},
    {"dirname", [](const Request& r) { r.call.resolve(QFileInfo(r.text("path")).path()); }},
    {"extname", [](const Request& r) { r.call.resolve(QFileInfo(r.text("path")).suffix()); }},
    {"is_absolute", [](const Request& r) { r.call.resolve(QDir::isAbsolutePath(r.text("path"))); }},
    {"normalize", [](const Request& r) { r.call.resolve(QDir::cleanPath(r.text("path"))); }},
    {"join", [](const Request& r) { join_paths(r, false); }},
    {"resolve", [](const Request& r) { join_paths(r, true); }},
}};

// --- resources -----------------------------------------------------------------

const std::array<Entry<Handler>, 1> kResourceWords = {{
    {"close",
     [](const Request& r) {
         qint64 rid = 0;
         if (auto e = Args(r.call.command, r.args()).required_integer(QStringLiteral("rid"), rid)) {
             r.call.reject(*e);
             return;
         }
         if (r.app.close_resource(rid)) r.call.resolve();
         else r.call.reject(QStringLiteral("resource %1 not found").arg(rid));
     }},
}};

// --- areas ---------------------------------------------------------------------

struct Area {
    const char* name;
    std::span<const Entry<Handler>> words;
    // Words of an area that addresses a window: its "label" argument, or
    // the calling window.
    std::span<const Entry<WindowHandler>> window_words;
};

const std::array<Area, 6> kAreas = {{
    {"app", kAppWords, {}},
    {"event", kEventWords, {}},
    {"window", kWindowFreeWords, kWindowWords},
    {"webview", kWebviewFreeWords, kWebviewWords},
    {"path", kPathWords, {}},
    {"resources", kResourceWords, {}},
}};

}  // namespace

bool handle_core_command(Application& app, EventListeners& events, const QString& area, const QString& word,
                         const Call& call) {
    const auto it = std::find_if(kAreas.begin(), kAreas.end(),
                                 [&area](const Area& a) { return area == QLatin1String(a.name); });
    if (it == kAreas.end()) return false;
    const Request request{app, events, call};
    if (Handler run = find(it->words, word)) {
        run(request);
        return true;
    }
    if (it->window_words.empty()) return false;
    const QString label = call.args.value(QLatin1String("label")).toString(call.window_label);
    PageWindow* w = registered_window(label);
    if (!w) {
        call.reject(QStringLiteral("window `%1` not found").arg(label));
        return true;
    }
    WindowHandler run = find(it->window_words, word);
    if (!run) return false;
    run(request, *w);
    return true;
}

}  // namespace shell
