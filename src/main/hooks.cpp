#include "src/main/hooks.h"

#include "shell/args.h"
#include "shell/runtime.h"
#include "src/commands/sound_commands.h"
#include "src/commands/window_commands.h"
#include "src/keyboard/keyboard.h"
#include "src/tray/tray.h"

#include <array>
#include <utility>

namespace tolkiva {

namespace {

using Body = shell::Result (*)(const shell::Call&);

shell::Args args_of(const shell::Call& c) { return shell::Args(c.command, c.args); }

const std::array<std::pair<const char*, Body>, 19> kCommands = {{
    {"show_settings_window", [](const shell::Call&) { return show_settings_window(); }},
    {"hide_settings_window", [](const shell::Call&) { return hide_settings_window(); }},
    {"show_popup", [](const shell::Call&) { return show_popup(); }},
    {"hide_popup", [](const shell::Call&) { return hide_popup(); }},
    {"show_loading", [](const shell::Call& c) { return show_loading(args_of(c)); }},
    {"hide_loading", [](const shell::Call&) { return hide_loading(); }},
    {"play_sound", [](const shell::Call& c) { return play_sound(args_of(c)); }},
    {"open_accessibility_settings", [](const shell::Call&) { return open_accessibility_settings(); }},
    {"save_active_app", [](const shell::Call&) { return save_active_app(); }},
    {"capture_foreground_hwnd", [](const shell::Call&) { return capture_foreground_hwnd(); }},
    {"get_target_app", [](const shell::Call&) { return get_target_app(); }},
    {"capture_and_copy", [](const shell::Call&) { return capture_and_copy(); }},
    {"simulate_copy", [](const shell::Call&) { return simulate_copy(); }},
    {"simulate_copy_direct", [](const shell::Call&) { return simulate_copy_direct(); }},
    {"simulate_paste", [](const shell::Call&) { return simulate_paste(); }},
    {"simulate_terminal_replace", [](const shell::Call&) { return simulate_terminal_replace(); }},
    {"simulate_terminal_copy", [](const shell::Call&) { return simulate_terminal_copy(); }},
    {"get_terminal_selection", [](const shell::Call&) { return get_terminal_selection(); }},
    {"debug_terminal_info", [](const shell::Call&) { return debug_terminal_info(); }},
}};

}  // namespace

shell::Status setup_app(shell::Application&) {
    if (shell::Status error = create_tray()) return error;
    start_app_tracker();
    return std::nullopt;
}

void handle_window_event(shell::WindowEvent& event) {
    if (event.kind() != shell::WindowEventKind::CloseRequested) return;
    if (event.label() != QLatin1String("main") && event.label() != QLatin1String("settings")) return;
    event.prevent_close();
    (void)shell::hide_window(event.label());  // nothing to do about a failure here
}

bool dispatch_command(shell::Call& call) {
    // Byte for byte: no case folding, trimming or prefix matching.
    const QByteArray name = call.command.toUtf8();
    for (const auto& [command, body] : kCommands) {
        if (name != command) continue;
        shell::spawn([call, body = body] { call.finish(body(call)); });
        return true;
    }
    return false;
}

QStringList command_names() {
    QStringList out;
    for (const auto& entry : kCommands) out << QString::fromLatin1(entry.first);
    return out;
}

}  // namespace tolkiva
