#pragma once
// The keyboard subsystem as the rest of the program sees it: the tracker of
// the last frontmost application other than this one, and the commands that
// copy out of it and paste back into it through AppleScript. Each command
// returns a JSON value (a string or null) or an error text.

#include "shell/result.h"

namespace tolkiva {

// Starts the background tracker once per process; later calls only log.
void start_app_tracker();

shell::Result capture_foreground_hwnd();
shell::Result save_active_app();
shell::Result get_target_app();

shell::Result capture_and_copy();
shell::Result simulate_copy();
shell::Result simulate_copy_direct();
shell::Result simulate_paste();
shell::Result simulate_terminal_replace();
shell::Result simulate_terminal_copy();
shell::Result get_terminal_selection();
shell::Result debug_terminal_info();

}  // namespace tolkiva
