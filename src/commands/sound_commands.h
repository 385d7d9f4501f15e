#pragma once
// Feedback sounds and the Accessibility pane of System Settings: each starts
// one short-lived outside program and returns without waiting for it.

#include <QString>

#include "shell/args.h"
#include "shell/result.h"

namespace tolkiva {

// The address `open` is given: the Accessibility section of the Privacy &
// Security pane.
inline constexpr const char* kAccessibilityPaneAddress =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";

// Argument `soundType` (text, required): "start" plays Tink, "success" Glass,
// "error" Basso, any other text Pop. `null` even when the sound cannot be
// started: a missing sound must never fail a job.
shell::Result play_sound(const shell::Args& args);

// `null` once `open` has started; its start failure otherwise.
shell::Result open_accessibility_settings();

}  // namespace tolkiva
