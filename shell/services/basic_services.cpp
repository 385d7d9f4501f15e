#include "shell/services/basic_services.h"

#include "shell/app.h"
#include "shell/args.h"
#include "shell/process.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QMimeData>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

namespace shell {

bool ClipboardService::handle(const QString& word, const Call& call) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (word == QLatin1String("change_count")) {
        // Made on first use: a job compares two counts, so none is lost before.
        if (!changes_) changes_ = make_clipboard_changes();
        const auto count = changes_->count();
        if (const auto* why = std::get_if<QString>(&count)) call.reject(*why);
        else call.resolve(double(std::get<quint64>(count)));
        return true;
    }
    if (word == QLatin1String("read_text")) {
        const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
        if (!data || !data->hasText()) call.resolve(QJsonValue::Null);
        else call.resolve(data->text());
        return true;
    }
    if (word == QLatin1String("write_text")) {
        QString text;
        if (auto e = Args(call.command, call.args).required_string(QStringLiteral("text"), text)) {
            call.reject(*e);
            return true;
        }
        if (!clipboard) {
            call.reject(QStringLiteral("the clipboard is not available"));
            return true;
        }
        clipboard->setText(text);
        call.resolve();
        return true;
    }
    return false;
}

bool OpenerService::handle(const QString& word, const Call& call) {
    if (word != QLatin1String("open")) return false;
    Args args(call.command, call.args);
    QString path;
    std::optional<QString> with;
    if (auto e = args.required_string(QStringLiteral("path"), path)) return call.reject(*e), true;
    if (auto e = args.optional_string(QStringLiteral("with"), with)) return call.reject(*e), true;
    if (with && !with->isEmpty()) {
        // The program and the address each stay one argument.
        if (auto e = spawn_detached(*with, {path})) call.reject(*e);
        else call.resolve();
        return true;
    }
    const QUrl url = QUrl::fromUserInput(path);
    if (!url.isValid()) return call.reject(QStringLiteral("cannot open `%1`: not an address").arg(path)), true;
    if (QDesktopServices::openUrl(url)) call.resolve();
    else call.reject(QStringLiteral("cannot open `%1`: no application handles it").arg(path));
    return true;
}

QString AutostartService::entry_path() const {
#ifdef Q_OS_MACOS
    return QDir::homePath() + QStringLiteral("/Library/LaunchAgents/") + app_name_ + QStringLiteral(".plist");
#else
    return QStandardPaths::writableLocation(QStandardPaths::ConfigLocation) + QStringLiteral("/autostart/") + app_name_ +
           QStringLiteral(".desktop");
#endif
}

bool AutostartService::handle(const QString& word, const Call& call) {
    const QString path = entry_path();
    if (word == QLatin1String("is_enabled")) return call.resolve(QFile::exists(path)), true;
    if (word == QLatin1String("disable")) {
        if (QFile::exists(path) && !QFile::remove(path)) call.reject(QStringLiteral("cannot remove %1").arg(path));
        else call.resolve();
        return true;
    }
    if (word == QLatin1String("enable")) {
        const QString program = QCoreApplication::applicationFilePath();
        QByteArray text;
#ifdef Q_OS_MACOS
        text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n<key>Label</key><string>" +
               app_name_.toUtf8() + "</string>\n<key>ProgramArguments</key><array><string>" + program.toUtf8() +
               "</string>";
        for (const QString& a : arguments_) text += "<string>" + a.toUtf8() + "</string>";
        text += "</array>\n<key>RunAtLoad</key><true/>\n</dict></plist>\n";
#else
        QString exec = QLatin1Char('"') + program + QLatin1Char('"');
        for (const QString& a : arguments_) exec += QLatin1Char(' ') + a;
        text = "[Desktop Entry]\nType=Application\nName=" + app_name_.toUtf8() + "\nExec=" + exec.toUtf8() + "\n";
#endif
        QDir().mkpath(QFileInfo(path).path());
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(text) < 0 || !f.commit())
            call.reject(QStringLiteral("cannot write %1").arg(path));
        else call.resolve();
        return true;
    }
    return false;
}

}  // namespace shell
