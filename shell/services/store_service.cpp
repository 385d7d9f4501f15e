#include "shell/services/store_service.h"

#include "shell/args.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>
#include <QStandardPaths>

#include <cstdio>

namespace shell {

namespace {

QString not_found(qint64 rid) { return QStringLiteral("store resource %1 not found").arg(rid); }

// Names only, never contents: the files hold API keys.
void warn(const QString& message) {
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
}

// A free name next to `path` for keeping an unreadable file; an earlier
// kept file is never overwritten.
QString aside_name(const QString& path) {
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddTHHmmssZ"));
    const QString base = path + QStringLiteral(".unreadable-") + stamp;
    QString candidate = base;
    for (int n = 2; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++n)
        candidate = base + QLatin1Char('-') + QString::number(n);
    return candidate;
}

}  // namespace

StoreService::StoreService(QString data_dir) : data_dir_(QDir::cleanPath(std::move(data_dir))) {}

QString StoreService::default_data_dir(const QString& identifier) {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(identifier);
}

std::optional<QString> StoreService::check_name(const QString& name, QString& normalised) const {
    const auto refuse = [&name](const char* why) {
        return QStringLiteral("invalid store path `%1`: %2").arg(name, QLatin1String(why));
    };
    if (name.isEmpty()) return refuse("the name is empty");
    if (name.contains(QChar(0))) return refuse("the name holds a NUL character");
    if (QDir::isAbsolutePath(name) || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')))
        return refuse("the name must be relative to the application's data directory");
    const QString clean = QDir::cleanPath(name);
    if (clean == QLatin1String(".") || clean == QLatin1String("..") || clean.startsWith(QLatin1String("../")))
        return refuse("the name leaves the application's data directory");
    normalised = clean;
    return std::nullopt;
}

std::optional<QString> StoreService::read(const File& file, QJsonObject& data) const {
    data = QJsonObject();
    QFile f(file.path);
    if (!f.exists()) return std::nullopt;  // holds nothing until the first save
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read store file `%1`: %2").arg(file.name, f.errorString());
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return QStringLiteral("cannot read store file `%1`: %2").arg(file.name, f.errorString());
    f.close();

    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parse);
    if (parse.error == QJsonParseError::NoError && doc.isObject()) {
        data = doc.object();
        return std::nullopt;
    }
    // Keep the unreadable file under a new name before a save can replace it.
    const QString why = parse.error != QJsonParseError::NoError
                            ? QStringLiteral("%1 at offset %2").arg(parse.errorString()).arg(parse.offset)
                            : QStringLiteral("not a JSON object");
    const QString aside = aside_name(file.path);
    if (!QFile::rename(file.path, aside)) {
        warn(QStringLiteral("[Store] cannot read %1 (%2) and cannot keep it aside as %3").arg(file.path, why, aside));
        return QStringLiteral("store file `%1` is unreadable (%2) and could not be kept aside").arg(file.name, why);
    }
    warn(QStringLiteral("[Store] cannot read %1 (%2); kept it as %3 and started empty").arg(file.path, why, aside));
    return std::nullopt;
}

std::optional<QString> StoreService::save(const File& file) const {
    const auto fail = [&file](const QString& why) {
        return QStringLiteral("cannot save store file `%1`: %2").arg(file.name, why);
    };
    const QString dir = QFileInfo(file.path).absolutePath();
    if (!QDir().mkpath(dir)) return fail(QStringLiteral("cannot create the directory `%1`").arg(dir));
    // QSaveFile writes a temporary file and renames it over the old one, so
    // a crash mid-save leaves the previous content whole.
    QSaveFile out(file.path);
    if (!out.open(QIODevice::WriteOnly)) return fail(out.errorString());
    const QByteArray bytes = QJsonDocument(file.data).toJson(QJsonDocument::Indented);
    if (out.write(bytes) != bytes.size()) {
        const QString why = out.errorString();
        out.cancelWriting();
        return fail(why);
    }
    if (!out.commit()) return fail(out.errorString());
    return std::nullopt;
}

std::optional<qint64> StoreService::handle_of(const QString& normalised) const {
    for (const auto& [rid, file] : handles_)
        if (file->name == normalised) return rid;
    return std::nullopt;
}

std::shared_ptr<StoreService::File> StoreService::open(const QString& normalised, QString& error) {
    if (auto rid = handle_of(normalised)) return handles_.at(*rid);
    auto file = std::make_shared<File>();
    file->name = normalised;
    // Joined as text: QDir::filePath would pass a name Qt takes as absolute
    // (a ":/" resource path) through unchanged.
    file->path = data_dir_ + QLatin1Char('/') + normalised;
    if (auto e = read(*file, file->data)) {
        error = *e;
        return nullptr;
    }
    return file;
}

bool StoreService::handle(const QString& word, const Call& call) {
    const Args args(call.command, call.args);

    if (word == QLatin1String("load") || word == QLatin1String("get_store")) {
        QString path, normalised;
        if (auto e = args.required_string(QStringLiteral("path"), path)) return call.reject(*e), true;
        if (auto e = check_name(path, normalised)) return call.reject(*e), true;
        if (word == QLatin1String("get_store")) {
            const auto rid = handle_of(normalised);
            call.resolve(rid ? QJsonValue(double(*rid)) : QJsonValue(QJsonValue::Null));
            return true;
        }
        QString error;
        auto file = open(normalised, error);
        if (!file) return call.reject(error), true;
        // Each load gets its own handle, so closing one page's handle leaves
        // the others working; they all share the file's contents.
        const qint64 rid = next_rid_++;
        handles_.emplace(rid, std::move(file));
        call.resolve(double(rid));
        return true;
    }

    static const QStringList words = {
        QStringLiteral("get"),    QStringLiteral("set"),   QStringLiteral("has"),     QStringLiteral("delete"),
        QStringLiteral("keys"),   QStringLiteral("values"), QStringLiteral("entries"), QStringLiteral("length"),
        QStringLiteral("clear"),  QStringLiteral("reset"),  QStringLiteral("reload"),  QStringLiteral("save"),
    };
    if (!words.contains(word)) return false;

    qint64 rid = 0;
    if (auto e = args.required_integer(QStringLiteral("rid"), rid)) return call.reject(*e), true;
    const auto it = handles_.find(rid);
    if (it == handles_.end()) return call.reject(not_found(rid)), true;
    File& file = *it->second;

    const bool keyed = word == QLatin1String("get") || word == QLatin1String("set") || word == QLatin1String("has") ||
                       word == QLatin1String("delete");
    QString key;
    if (keyed)
        if (auto e = args.required_string(QStringLiteral("key"), key)) return call.reject(*e), true;

    if (word == QLatin1String("get")) {
        const auto found = file.data.constFind(key);
        const bool exists = found != file.data.constEnd();
        call.resolve(QJsonArray{exists ? *found : QJsonValue(QJsonValue::Null), exists});
    } else if (word == QLatin1String("set")) {
        QJsonValue value;
        if (auto e = args.required_value(QStringLiteral("value"), value)) return call.reject(*e), true;
        file.data.insert(key, value);
        call.resolve();
    } else if (word == QLatin1String("has")) {
        call.resolve(file.data.contains(key));
    } else if (word == QLatin1String("delete")) {
        const bool existed = file.data.contains(key);
        file.data.remove(key);
        call.resolve(existed);
    } else if (word == QLatin1String("keys")) {
        call.resolve(QJsonArray::fromStringList(file.data.keys()));
    } else if (word == QLatin1String("values")) {
        QJsonArray values;
        for (auto v = file.data.constBegin(); v != file.data.constEnd(); ++v) values.append(*v);
        call.resolve(values);
    } else if (word == QLatin1String("entries")) {
        QJsonArray entries;
        for (auto v = file.data.constBegin(); v != file.data.constEnd(); ++v) entries.append(QJsonArray{v.key(), *v});
        call.resolve(entries);
    } else if (word == QLatin1String("length")) {
        call.resolve(double(file.data.size()));
    } else if (word == QLatin1String("clear") || word == QLatin1String("reset")) {
        // No defaults exist, so a reset empties the store like a clear.
        file.data = QJsonObject();
        call.resolve();
    } else if (word == QLatin1String("reload")) {
        QJsonObject data;
        if (auto e = read(file, data)) return call.reject(*e), true;
        file.data = data;
        call.resolve();
    } else {  // save
        if (auto e = save(file)) return call.reject(*e), true;
        call.resolve();
    }
    return true;
}

bool StoreService::close_resource(qint64 rid) { return handles_.erase(rid) > 0; }

}  // namespace shell
