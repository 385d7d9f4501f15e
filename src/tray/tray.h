#pragma once
// The menu-bar icon: "Open" brings the settings window back, "Quit" ends
// the process. Main thread only.

#include <QString>

#include "shell/context.h"
#include "shell/result.h"

namespace tolkiva {

// Read against the current directory when the tray is built.
inline constexpr const char* kTrayIconPath = "icons/tray-icon.png";

// The icon file decoded at its own size, or the application's default
// window icon when the file cannot be read or decoded.
shell::Image tray_icon_image();

// Builds the icon and its menu once. Fails with the first menu or tray
// error, unchanged.
shell::Status create_tray();

// "quit" ends the process with status 0 at once; "settings" restores, shows
// and focuses the settings window or makes it anew; any other id: nothing.
void handle_tray_menu_event(const QString& id);

}  // namespace tolkiva
