// Keystroke commands: each runs one short AppleScript through osascript and
// waits for it; none keeps state or holds a lock while the script runs.

#include "src/keyboard/applescript.h"
#include "src/keyboard/keyboard.h"
#include "src/keyboard/text.h"
#include "src/keyboard/tracker.h"

#include <QJsonValue>
#include <chrono>
#include <thread>
#include <variant>

namespace tolkiva {

namespace {

// Lets the clipboard settle after Command-C before the page reads it.
void settle_after_copy() { std::this_thread::sleep_for(std::chrono::milliseconds(200)); }

QString failure_text(const QString& prefix, const shell::ProcessOutput& out) {
    return prefix + decode_utf8_lenient(out.standard_error);
}

// The refusal System Events gives without the Accessibility permission.
bool is_accessibility_refusal(const shell::ProcessOutput& out) {
    const QString text = decode_utf8_lenient(out.standard_error);
    return text.contains(QLatin1String("not allowed")) || text.contains(QLatin1String("assistive"));
}

shell::Result accessibility_aware_failure(const QString& prefix, const shell::ProcessOutput& out) {
    if (is_accessibility_refusal(out))
        return shell::Result::failure(QStringLiteral("Accessibility permission required"));
    return shell::Result::failure(failure_text(prefix, out));
}

}  // namespace

shell::Result capture_and_copy() {
    const QString noted = last_app().value_or(QString());
    const auto run = run_applescript(front_copy_script());
    if (const auto* error = std::get_if<QString>(&run)) return shell::Result::failure(*error);
    const auto& out = std::get<shell::ProcessOutput>(run);
    if (!out.succeeded()) return shell::Result::failure(failure_text(QStringLiteral("Copy failed: "), out));
    return shell::Result::success(noted);
}

shell::Result simulate_copy() {
    const auto target = last_app();
    const auto run = run_applescript(target ? copy_script_for(*target) : copy_script());
    if (const auto* error = std::get_if<QString>(&run)) return shell::Result::failure(*error);
    const auto& out = std::get<shell::ProcessOutput>(run);
    if (!out.succeeded()) return accessibility_aware_failure(QStringLiteral("Copy failed: "), out);
    settle_after_copy();
    return shell::Result::success();
}

shell::Result simulate_paste() {
    const auto target = last_app();
    const auto run = run_applescript(target ? paste_script_for(*target) : paste_script());
    if (const auto* error = std::get_if<QString>(&run)) return shell::Result::failure(*error);
    const auto& out = std::get<shell::ProcessOutput>(run);
    if (!out.succeeded()) return accessibility_aware_failure(QStringLiteral("Paste failed: "), out);
    return shell::Result::success();
}

shell::Result simulate_terminal_replace() {
    const auto run = run_applescript(terminal_replace_script());
    if (const auto* error = std::get_if<QString>(&run)) return shell::Result::failure(*error);
    const auto& out = std::get<shell::ProcessOutput>(run);
    if (!out.succeeded()) return shell::Result::failure(failure_text(QStringLiteral("Terminal replace failed: "), out));
    return shell::Result::success();
}

shell::Result simulate_copy_direct() {
    const auto run = run_applescript(front_copy_script());
    if (const auto* error = std::get_if<QString>(&run)) return shell::Result::failure(*error);
    const auto& out = std::get<shell::ProcessOutput>(run);
    if (!out.succeeded()) return shell::Result::failure(failure_text(QStringLiteral("Copy failed: "), out));
    settle_after_copy();
    return shell::Result::success();
}

shell::Result simulate_terminal_copy() {
    const auto run = run_applescript(front_copy_script());
    if (const auto* error = std::get_if<QString>(&run)) return shell::Result::failure(*error);
    if (!std::get<shell::ProcessOutput>(run).succeeded())
        return shell::Result::failure(QStringLiteral("Terminal copy failed"));
    return shell::Result::success();
}

shell::Result get_terminal_selection() {
    return shell::Result::failure(QStringLiteral("Terminal selection API not available on macOS"));
}

shell::Result debug_terminal_info() {
    return shell::Result::success(QStringLiteral("Debug terminal info only available on Windows"));
}

}  // namespace tolkiva
