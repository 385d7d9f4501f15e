#pragma once
// The AppleScript texts the program sends through osascript, and the one
// way it runs them.

#include "shell/process.h"

#include <QString>
#include <variant>

namespace tolkiva {

// Asks System Events for the name of the frontmost application process.
QString frontmost_app_script();

// Command-C to the application in front; the second form first activates
// the named application (escaped here) and waits 0.2 s.
QString copy_script();
QString copy_script_for(const QString& app_name);

// Command-V, likewise, with 0.15 s after the activation.
QString paste_script();
QString paste_script_for(const QString& app_name);

// Command-C to the application in front, without any activation.
QString front_copy_script();

// Control-C, a short wait, then Command-V in the application in front.
QString terminal_replace_script();

// Makes a name safe between the double quotes of an AppleScript string:
// a backslash becomes two, a double quote becomes backslash-quote.
QString escape_applescript_string(const QString& name);

// Either the finished osascript process, or the text of its start failure
// ("Failed to run AppleScript: " and the system's error text).
using AppleScriptRun = std::variant<shell::ProcessOutput, QString>;

// Runs `script` with "osascript -e SCRIPT", no shell in between, and waits
// for it, including the waits written into the script.
AppleScriptRun run_applescript(const QString& script);

}  // namespace tolkiva
