#include "shell/engine_flags.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>
#include <unistd.h>

namespace shell {

void append_chromium_flags() {
    // Our flags go after whatever the environment already holds.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    auto add = [&flags](const char* flag) {
        if (flags.contains(flag)) return;
        if (!flags.isEmpty()) flags += ' ';
        flags += flag;
    };
    add("--process-per-site");
    // The settings window is usually hidden, and its page runs every job; the
    // popup and loading pages count their waits while other windows cover
    // them. Chromium's throttling of hidden and covered pages would stretch
    // each of those waits to about a second.
    add("--disable-background-timer-throttling");
    add("--disable-renderer-backgrounding");
    add("--disable-backgrounding-occluded-windows");
    if (!QFile::exists(QStringLiteral("/dev/dri")) || qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        add("--disable-gpu");
        // Without a GPU, software OpenGL only costs memory and start-up time;
        // Qt's own software renderer draws the pages instead.
        if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND")) qputenv("QT_QUICK_BACKEND", "software");
    }
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

}  // namespace shell
