#include "shell/windows.h"

#include "shell/internal.h"
#include "shell/runtime.h"

#include <QGuiApplication>
#include <QWindow>
#include <map>
#include <mutex>
#include <set>

namespace shell {

namespace {

// Labels that exist (or whose creation is queued), readable from any
// thread; the widgets themselves are touched on the main thread only.
std::mutex g_labels_mutex;
std::set<QString> g_labels;
std::map<QString, QPointer<PageWindow>> g_widgets;  // main thread

Status queue(std::function<void()> fn) {
    if (!post_to_main(std::move(fn))) return QString::fromLatin1(kLoopClosedError);
    return std::nullopt;
}

Status queue_for(const QString& label, std::function<void(PageWindow*)> fn) {
    return queue([label, fn = std::move(fn)] {
        if (PageWindow* w = registered_window(label)) fn(w);
    });
}

}  // namespace

PageWindow* registered_window(const QString& label) {
    const auto it = g_widgets.find(label);
    return it == g_widgets.end() ? nullptr : it->second.data();
}

void register_window(PageWindow* w) { g_widgets[w->label()] = w; }

void forget_window(PageWindow* w) {
    // Only the window that holds the label frees it: an old window destroyed
    // after a new one took its label leaves the new one alone.
    const auto it = g_widgets.find(w->label());
    if (it == g_widgets.end() || it->second.data() != w) return;
    g_widgets.erase(it);
    std::lock_guard lock(g_labels_mutex);
    g_labels.erase(w->label());
}

QStringList window_labels() {
    QStringList out;
    for (const auto& [label, w] : g_widgets)
        if (w) out << label;
    return out;
}

bool window_exists(const QString& label) {
    std::lock_guard lock(g_labels_mutex);
    return g_labels.count(label) > 0;
}

Status create_window(const WindowSpec& spec) {
    if (spec.label.isEmpty()) return QStringLiteral("a window needs a label");
    {
        std::lock_guard lock(g_labels_mutex);
        if (!g_labels.insert(spec.label).second)
            return QStringLiteral("a window with label `%1` already exists").arg(spec.label);
    }
    Status st = queue([spec] {
        auto* w = new PageWindow(spec, ShellCore::profile());
        register_window(w);
    });
    if (st) {
        std::lock_guard lock(g_labels_mutex);
        g_labels.erase(spec.label);
    }
    return st;
}

Status show_window(const QString& label) {
    return queue_for(label, [](PageWindow* w) { w->show(); });
}

Status hide_window(const QString& label) {
    return queue_for(label, [](PageWindow* w) { w->hide(); });
}

Status focus_window(const QString& label) {
    return queue_for(label, [](PageWindow* w) {
        w->raise();
        w->activateWindow();
        if (QWindow* h = w->windowHandle()) h->requestActivate();
    });
}

Status unminimize_window(const QString& label) {
    return queue_for(label, [](PageWindow* w) {
        if (w->isMinimized()) w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    });
}

Status set_window_position(const QString& label, int physical_x, int physical_y) {
    return queue_for(label, [physical_x, physical_y](PageWindow* w) {
        const qreal ratio = w->devicePixelRatioF() > 0 ? w->devicePixelRatioF() : 1.0;
        w->move(qRound(physical_x / ratio), qRound(physical_y / ratio));
    });
}

Status set_always_on_top(const QString& label, bool on_top) {
    return queue_for(label, [on_top](PageWindow* w) { w->set_always_on_top(on_top); });
}

Status close_window(const QString& label) {
    return queue_for(label, [](PageWindow* w) { w->close(); });
}

QWidget* find_window_widget(const QString& label) { return registered_window(label); }

}  // namespace shell
