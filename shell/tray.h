#pragma once
// Tray icon with a menu. Main thread only.

#include "shell/context.h"
#include "shell/result.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace shell {

struct MenuEntry {
    bool separator = false;
    QString id;
    QString text;
    bool enabled = true;
    QString accelerator;  // empty: none
};

// Each builder step can fail; the error is the text to hand on.
std::variant<MenuEntry, QString> make_menu_item(const QString& id, const QString& text, bool enabled,
                                                const QString& accelerator);
std::variant<MenuEntry, QString> make_separator();

struct Menu {
    std::vector<MenuEntry> entries;
};
std::variant<Menu, QString> make_menu(std::vector<MenuEntry> entries);

struct TraySpec {
    Image icon;
    bool icon_as_template = false;
    bool menu_on_left_click = false;
    Menu menu;
    std::function<void(const QString& id)> on_menu_event;
};

Status create_tray_icon(TraySpec spec);

// The tray's menu actions by id (tests activate them directly).
void activate_tray_menu_item(const QString& id);
bool tray_icon_exists();

// Reads a whole image file and decodes it at its own size.
std::optional<Image> load_image_file(const QString& path);

// The application's default window icon (from the context).
std::optional<Image> default_window_icon();

// Ends the process at once, with no shutdown step.
[[noreturn]] void exit_process(int code);

}  // namespace shell
