#pragma once
// The program's three hooks into the shell.

#include "shell/app.h"
#include "shell/call.h"
#include "shell/windows.h"

#include <QStringList>

namespace tolkiva {

// Once, on the main thread, when the loop starts: tray, then tracker.
shell::Status setup_app(shell::Application& app);

// A close request of "settings" (or "main") only hides the window.
void handle_window_event(shell::WindowEvent& event);

// Starts the body of a program command as a task; false for any name that
// is not exactly one of ours.
bool dispatch_command(shell::Call& call);

// The names dispatch_command answers, in table order.
QStringList command_names();

}  // namespace tolkiva
