#pragma once
// Showing and hiding the settings, popup and loading windows. Safe on any
// thread: only the shell's queued window requests are used, so success
// means the requests were accepted, not that they have taken effect.

#include <optional>

#include "shell/args.h"
#include "shell/context.h"
#include "shell/result.h"

namespace tolkiva {

// The settings window made again after it has gone: 850 × 500, centred.
shell::WindowSpec settings_window_spec();
// "Translation", 420 × 450, centred, always on top.
shell::WindowSpec popup_window_spec();
// Untitled, 150 × 160, fixed size, undecorated, always on top, on every
// workspace; at logical (x, y) when both are given, else centred.
shell::WindowSpec loading_window_spec(std::optional<double> x, std::optional<double> y);

// A physical-pixel coordinate from a JSON number: the fraction cut toward
// zero, clamped to the signed 32-bit range, NaN as 0.
int to_physical_coordinate(double value);

shell::Result show_settings_window();
shell::Result hide_settings_window();
shell::Result show_popup();
shell::Result hide_popup();
// Arguments `x`, `y`: optional numbers (absent or null: not given).
shell::Result show_loading(const shell::Args& args);
shell::Result hide_loading();

}  // namespace tolkiva
