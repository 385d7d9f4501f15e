#include "src/keyboard/applescript.h"

namespace tolkiva {

namespace {

// The indentation is part of the texts and is kept byte for byte, though
// AppleScript itself ignores it.
QString activate_lines(const QString& app_name, const char* delay) {
    return QStringLiteral("\n                tell application \"") + escape_applescript_string(app_name) +
           QStringLiteral("\"\n                    activate\n                end tell\n                delay ") +
           QLatin1String(delay);
}

}  // namespace

QString frontmost_app_script() {
    return QStringLiteral(
        "\n"
        "        tell application \"System Events\"\n"
        "            set frontApp to name of first application process whose frontmost is true\n"
        "            return frontApp\n"
        "        end tell\n"
        "    ");
}

QString copy_script() {
    return QStringLiteral(
        "\n"
        "                tell application \"System Events\"\n"
        "                    keystroke \"c\" using command down\n"
        "                end tell\n"
        "                delay 0.15\n"
        "            ");
}

QString copy_script_for(const QString& app_name) {
    return activate_lines(app_name, "0.2") + copy_script();
}

QString paste_script() {
    return QStringLiteral(
        "\n"
        "                tell application \"System Events\"\n"
        "                    keystroke \"v\" using command down\n"
        "                end tell\n"
        "            ");
}

QString paste_script_for(const QString& app_name) {
    return activate_lines(app_name, "0.15") + paste_script();
}

QString front_copy_script() {
    return QStringLiteral(
        "\n"
        "            tell application \"System Events\"\n"
        "                keystroke \"c\" using command down\n"
        "            end tell\n"
        "            delay 0.15\n"
        "        ");
}

QString terminal_replace_script() {
    return QStringLiteral(
        "\n"
        "            tell application \"System Events\"\n"
        "                keystroke \"c\" using control down\n"
        "                delay 0.1\n"
        "                keystroke \"v\" using command down\n"
        "            end tell\n"
        "        ");
}

QString escape_applescript_string(const QString& name) {
    QString out;
    out.reserve(name.size() + 8);
    for (const QChar c : name) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"')) out.append(QLatin1Char('\\'));
        out.append(c);
    }
    return out;
}

AppleScriptRun run_applescript(const QString& script) {
    QString start_error;
    auto output = shell::run_process(QStringLiteral("osascript"), {QStringLiteral("-e"), script}, &start_error);
    if (!output) return QStringLiteral("Failed to run AppleScript: ") + start_error;
    return *output;
}

}  // namespace tolkiva
