#include "src/commands/sound_commands.h"

#include "shell/process.h"

namespace tolkiva {

namespace {

// Whole and case-sensitive: "Start" or "start " is just another sound.
QString system_sound_name(const QString& sound_type) {
    if (sound_type == QLatin1String("start")) return QStringLiteral("Tink");
    if (sound_type == QLatin1String("success")) return QStringLiteral("Glass");
    if (sound_type == QLatin1String("error")) return QStringLiteral("Basso");
    return QStringLiteral("Pop");
}

QString sound_script(const QString& system_sound) {
    return QStringLiteral("do shell script \"afplay /System/Library/Sounds/%1.aiff &\"").arg(system_sound);
}

}  // namespace

shell::Result play_sound(const shell::Args& args) {
    QString sound_type;
    if (auto error = args.required_string(QStringLiteral("soundType"), sound_type))
        return shell::Result::failure(*error);
    // Only one of the four fixed names reaches the script, never the caller's text.
    const QString script = sound_script(system_sound_name(sound_type));
    (void)shell::spawn_detached(QStringLiteral("osascript"), {QStringLiteral("-e"), script});
    return shell::Result::success();
}

shell::Result open_accessibility_settings() {
    if (auto error = shell::spawn_detached(QStringLiteral("open"), {QString::fromLatin1(kAccessibilityPaneAddress)}))
        return shell::Result::failure(*error);
    return shell::Result::success();
}

}  // namespace tolkiva
