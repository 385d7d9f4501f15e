#include "shell/runtime.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>
#include <atomic>

namespace shell {

namespace {
std::atomic<bool> g_main_queue_open{true};

QThreadPool& pool() {
    // Bodies block their worker while an outside process runs, so the pool
    // is wide: a slow body must not hold up the next call.
    static QThreadPool* p = [] {
        auto* tp = new QThreadPool;
        tp->setMaxThreadCount(64);
        tp->setExpiryTimeout(30000);
        return tp;
    }();
    return *p;
}
}  // namespace

void spawn(std::function<void()> task) { pool().start(std::move(task)); }

bool post_to_main(std::function<void()> fn) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || !g_main_queue_open.load()) return false;
    return QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

void close_main_queue() { g_main_queue_open = false; }
void open_main_queue() { g_main_queue_open = true; }

bool on_main_thread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

}  // namespace shell
