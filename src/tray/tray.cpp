#include "src/tray/tray.h"

#include <variant>

#include "shell/app.h"
#include "shell/tray.h"
#include "shell/windows.h"
#include "src/commands/window_commands.h"

namespace tolkiva {

namespace {

const QString kSettings = QStringLiteral("settings");

}  // namespace

shell::Image tray_icon_image() {
    // A missing or broken icon file is the usual case outside the source
    // folder; the application's own icon stands in without a word.
    if (std::optional<shell::Image> icon = shell::load_image_file(QString::fromLatin1(kTrayIconPath))) return *icon;
    if (std::optional<shell::Image> icon = shell::default_window_icon()) return *icon;
    shell::fatal(QStringLiteral("the application has no default window icon for the tray"));
}

shell::Status create_tray() {
    auto open = shell::make_menu_item(QStringLiteral("settings"), QStringLiteral("Open"), true, QString());
    if (auto* error = std::get_if<QString>(&open)) return *error;
    auto separator = shell::make_separator();
    if (auto* error = std::get_if<QString>(&separator)) return *error;
    auto quit = shell::make_menu_item(QStringLiteral("quit"), QStringLiteral("Quit"), true, QString());
    if (auto* error = std::get_if<QString>(&quit)) return *error;
    auto menu = shell::make_menu(
        {std::get<shell::MenuEntry>(open), std::get<shell::MenuEntry>(separator), std::get<shell::MenuEntry>(quit)});
    if (auto* error = std::get_if<QString>(&menu)) return *error;

    shell::TraySpec spec;
    spec.icon = tray_icon_image();
    spec.icon_as_template = true;
    spec.menu_on_left_click = true;
    spec.menu = std::move(std::get<shell::Menu>(menu));
    spec.on_menu_event = handle_tray_menu_event;
    return shell::create_tray_icon(std::move(spec));
}

void handle_tray_menu_event(const QString& id) {
    if (id == QLatin1String("quit")) shell::exit_process(0);
    if (id != QLatin1String("settings")) return;
    // Nothing sensible to tell the user from a menu click: errors are dropped
    // and the tray stays usable.
    if (shell::window_exists(kSettings)) {
        (void)shell::unminimize_window(kSettings);
        (void)shell::show_window(kSettings);
        (void)shell::focus_window(kSettings);
        return;
    }
    (void)shell::create_window(settings_window_spec());
}

}  // namespace tolkiva
