#include "src/commands/window_commands.h"

#include <cmath>
#include <limits>

#include "config/app_config.h"
#include "shell/windows.h"

namespace tolkiva {

namespace {

const QString kSettings = QStringLiteral("settings");
const QString kPopup = QStringLiteral("popup");
const QString kLoading = QStringLiteral("loading");

shell::Result from_status(const shell::Status& status) {
    return status ? shell::Result::failure(*status) : shell::Result::success();
}

// A hide of a window that is not there is no error.
shell::Result hide_if_present(const QString& label) {
    if (!shell::window_exists(label)) return shell::Result::success();
    return from_status(shell::hide_window(label));
}

}  // namespace

shell::WindowSpec settings_window_spec() {
    shell::WindowSpec spec;
    spec.label = kSettings;
    spec.url = QStringLiteral("index.html");
    spec.title = QString::fromLatin1(kProductName);
    spec.width = 850;
    spec.height = 500;
    spec.centered = true;
    spec.resizable = true;
    return spec;
}

shell::WindowSpec popup_window_spec() {
    shell::WindowSpec spec;
    spec.label = kPopup;
    spec.url = QStringLiteral("index.html#/popup");
    spec.title = QStringLiteral("Translation");
    spec.width = 420;
    spec.height = 450;
    spec.centered = true;
    spec.resizable = true;
    spec.decorated = true;
    spec.always_on_top = true;
    return spec;
}

shell::WindowSpec loading_window_spec(std::optional<double> x, std::optional<double> y) {
    shell::WindowSpec spec;
    spec.label = kLoading;
    spec.url = QStringLiteral("index.html#/loading");
    spec.title = QString();
    spec.width = 150;
    spec.height = 160;
    if (x && y) {
        // A new window takes the logical point exactly as given.
        spec.x = x;
        spec.y = y;
        spec.centered = false;
    } else {
        spec.centered = true;
    }
    spec.resizable = false;
    spec.decorated = false;
    spec.always_on_top = true;
    spec.visible_on_all_workspaces = true;
    return spec;
}

int to_physical_coordinate(double value) {
    if (std::isnan(value)) return 0;
    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    if (value <= lowest) return std::numeric_limits<int>::min();
    if (value >= highest) return std::numeric_limits<int>::max();
    return static_cast<int>(std::trunc(value));
}

shell::Result show_settings_window() {
    if (!shell::window_exists(kSettings)) return from_status(shell::create_window(settings_window_spec()));
    (void)shell::unminimize_window(kSettings);  // showing and focusing still bring it back
    if (shell::Status error = shell::show_window(kSettings)) return shell::Result::failure(*error);
    return from_status(shell::focus_window(kSettings));
}

shell::Result hide_settings_window() { return hide_if_present(kSettings); }

shell::Result show_popup() {
    if (!shell::window_exists(kPopup)) return from_status(shell::create_window(popup_window_spec()));
    // Shown where the user left it: no move, no re-centring, no reload.
    if (shell::Status error = shell::show_window(kPopup)) return shell::Result::failure(*error);
    return from_status(shell::focus_window(kPopup));
}

shell::Result hide_popup() { return hide_if_present(kPopup); }

shell::Result show_loading(const shell::Args& args) {
    std::optional<double> x;
    std::optional<double> y;
    if (auto error = args.optional_number(QStringLiteral("x"), x)) return shell::Result::failure(*error);
    if (auto error = args.optional_number(QStringLiteral("y"), y)) return shell::Result::failure(*error);

    if (!shell::window_exists(kLoading)) return from_status(shell::create_window(loading_window_spec(x, y)));
    // An existing window is moved in physical pixels; the loading window is
    // a hint, so a failed move or raise must not fail the job.
    if (x && y) (void)shell::set_window_position(kLoading, to_physical_coordinate(*x), to_physical_coordinate(*y));
    if (shell::Status error = shell::show_window(kLoading)) return shell::Result::failure(*error);
    (void)shell::set_always_on_top(kLoading, true);
    return shell::Result::success();
}

shell::Result hide_loading() { return hide_if_present(kLoading); }

}  // namespace tolkiva
