#pragma once
// The compiled-in application configuration.

#include "shell/context.h"

namespace tolkiva {

inline constexpr const char* kProductName = "Tolkiva";
inline constexpr const char* kVersion = "1.0.12";
inline constexpr const char* kIdentifier = "app.tolkiva.desktop";

// The content policy every page is served under, before the shell adds the
// script hashes.
QString content_policy();

// The window the shell creates at start.
shell::WindowSpec configured_window();

shell::PermissionTable permission_table();

// Fills `context` from constants; reads no file, variable or argument.
void build_app_context(shell::AppContext* context);

}  // namespace tolkiva
