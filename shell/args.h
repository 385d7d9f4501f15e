#pragma once
// Readers for command arguments. A key that is missing when required, or
// holds the wrong JSON type, yields the argument error text:
//   invalid args `KEY` for command `COMMAND`: DESCRIPTION

#include <QJsonObject>
#include <QString>
#include <optional>

namespace shell {

QString invalid_args_error(const QString& command, const QString& key, const QString& description);

// Describes a JSON value the way the argument errors quote it, e.g. "number 5".
QString describe_json(const QJsonValue& v);

class Args {
public:
    Args(QString command, QJsonObject object) : command_(std::move(command)), object_(std::move(object)) {}

    // Required text. On failure returns the argument error text.
    std::optional<QString> required_string(const QString& key, QString& out) const;
    // Optional number: missing key or null leaves `out` empty.
    std::optional<QString> optional_number(const QString& key, std::optional<double>& out) const;
    // Optional text: missing key or null leaves `out` empty.
    std::optional<QString> optional_string(const QString& key, std::optional<QString>& out) const;
    // Required value of any JSON type (services use it for payloads).
    std::optional<QString> required_value(const QString& key, QJsonValue& out) const;
    // Required whole number (resource ids, handler ids).
    std::optional<QString> required_integer(const QString& key, qint64& out) const;
    // Required list of texts.
    std::optional<QString> required_string_list(const QString& key, QStringList& out) const;

    const QJsonObject& object() const { return object_; }
    const QString& command() const { return command_; }

private:
    QString command_;
    QJsonObject object_;
};

}  // namespace shell
