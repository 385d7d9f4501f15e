#include "src/keyboard/tracker.h"

#include "src/keyboard/applescript.h"
#include "src/keyboard/keyboard.h"
#include "src/keyboard/text.h"

#include <QJsonValue>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>

namespace tolkiva {

namespace {

struct LastApp {
    std::mutex lock;
    std::optional<QString> name;
};

struct TrackerStarted {
    std::mutex lock;
    bool started = false;
};

// Never destroyed: the tracker thread keeps using the record while the
// process exits (the tray's Quit ends it from under the thread).
LastApp& last_app_record() {
    static auto* record = new LastApp;
    return *record;
}

TrackerStarted& tracker_started() {
    static auto* flag = new TrackerStarted;
    return *flag;
}

}  // namespace

std::optional<QString> last_app() {
    auto& r = last_app_record();
    std::lock_guard guard(r.lock);
    return r.name;
}

void store_last_app(const QString& name) {
    auto& r = last_app_record();
    std::lock_guard guard(r.lock);
    r.name = name;
}

Frontmost get_frontmost_app() {
    QString start_error;
    const auto output =
        shell::run_process(QStringLiteral("osascript"), {QStringLiteral("-e"), frontmost_app_script()}, &start_error);
    if (!output) return {false, {}, QStringLiteral("Failed to get active app: ") + start_error};
    if (!output->succeeded()) return {false, {}, QStringLiteral("Failed to get frontmost app")};
    return {true, trim_white_space(decode_utf8_lenient(output->standard_output)), {}};
}

bool is_own_app_name(const QString& name) {
    const QString trimmed = trim_white_space(name);
    if (trimmed.isEmpty()) return true;
    if (trimmed.toUtf8().size() < 3) return true;
    // The name as given is compared, not its trimmed form: callers pass the
    // already trimmed output of get_frontmost_app.
    const QString lower = name.toLower();
    if (lower == QLatin1String("tolkiva") || lower == QLatin1String("tol kiva") ||
        lower.startsWith(QLatin1String("tolkiva ")))
        return true;
    for (const char* word : {"devtools", "developer tools", "localhost:", "127.0.0.1:"})
        if (lower.contains(QLatin1String(word))) return true;
    return false;
}

void app_tracker_pass() {
    const Frontmost front = get_frontmost_app();
    if (!front.ok || is_own_app_name(front.name)) return;
    auto& r = last_app_record();
    std::lock_guard guard(r.lock);
    const std::optional<QString> old = r.name;
    r.name = front.name;
    if (!old || *old != front.name)
        print_line(QStringLiteral("[AppTracker] macOS: ") + old.value_or(QString()) + QStringLiteral(" -> ") +
                   front.name);
}

void run_app_tracker() {
    for (;;) {
        app_tracker_pass();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
}

void start_app_tracker() {
    auto& flag = tracker_started();
    {
        std::lock_guard guard(flag.lock);
        if (flag.started) {
            print_line(QStringLiteral("[AppTracker] Already started, skipping"));
            return;
        }
        flag.started = true;
    }
    print_line(QStringLiteral("[AppTracker] Starting background tracker..."));
    try {
        std::thread(run_app_tracker).detach();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "[AppTracker] cannot start the tracker thread: %s\n", e.what());
        std::fflush(stderr);
        std::abort();
    }
}

shell::Result capture_foreground_hwnd() {
    const auto name = last_app();
    if (!name) return shell::Result::failure(QStringLiteral("No app tracked"));
    return shell::Result::success(*name);
}

shell::Result save_active_app() {
    const Frontmost front = get_frontmost_app();
    if (!front.ok) return shell::Result::failure(front.error);
    if (is_own_app_name(front.name)) {
        const auto saved = last_app();
        if (!saved) return shell::Result::failure(QStringLiteral("No previous app saved"));
        return shell::Result::success(*saved);
    }
    store_last_app(front.name);
    return shell::Result::success(front.name);
}

shell::Result get_target_app() {
    print_line(QStringLiteral("[get_target_app] Called"));
    const Frontmost front = get_frontmost_app();
    if (!front.ok) return shell::Result::failure(front.error);
    print_line(QStringLiteral("[get_target_app] macOS frontmost: ") + front.name);
    auto& r = last_app_record();
    if (is_own_app_name(front.name)) {
        std::optional<QString> cached;
        {
            std::lock_guard guard(r.lock);
            if (r.name) {
                print_line(QStringLiteral("[get_target_app] Using cached (our app is frontmost): ") + *r.name);
                cached = r.name;
            }
        }
        if (!cached) return shell::Result::failure(QStringLiteral("No target app - please click on another app first"));
        return shell::Result::success(*cached);
    }
    {
        std::lock_guard guard(r.lock);
        r.name = front.name;
        print_line(QStringLiteral("[get_target_app] Returning frontmost: ") + front.name);
    }
    return shell::Result::success(front.name);
}

}  // namespace tolkiva
