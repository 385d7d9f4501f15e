#pragma once
// The settings store: named JSON files in the application's data directory.
// Every handle opened on one name shares that file's contents in memory; a
// save writes them to disk atomically.

#include "shell/services/service.h"

#include <QJsonObject>
#include <QString>
#include <map>
#include <memory>
#include <optional>

namespace shell {

class StoreService final : public Service {
public:
    explicit StoreService(QString data_dir);

    // The application's data directory: `identifier` under the user's
    // generic data location (Application Support on macOS, XDG_DATA_HOME on Linux).
    static QString default_data_dir(const QString& identifier);

    QString name() const override { return QStringLiteral("store"); }
    bool handle(const QString& word, const Call& call) override;
    bool close_resource(qint64 rid) override;

    const QString& data_dir() const { return data_dir_; }

private:
    struct File {
        QString name;  // normalised, relative to the data directory
        QString path;  // absolute
        QJsonObject data;
    };

    // The normalised name, or the error text when `name` may not be used.
    std::optional<QString> check_name(const QString& name, QString& normalised) const;
    // Reads the file from disk into `data`; an unparsable file is kept aside.
    std::optional<QString> read(const File& file, QJsonObject& data) const;
    std::optional<QString> save(const File& file) const;
    std::shared_ptr<File> open(const QString& normalised, QString& error);
    std::optional<qint64> handle_of(const QString& normalised) const;

    QString data_dir_;
    qint64 next_rid_ = 1;
    std::map<qint64, std::shared_ptr<File>> handles_;
};

}  // namespace shell
