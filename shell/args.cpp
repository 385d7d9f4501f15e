#include "shell/args.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

namespace shell {

QString invalid_args_error(const QString& command, const QString& key, const QString& description) {
    return QStringLiteral("invalid args `%1` for command `%2`: %3").arg(key, command, description);
}

QString describe_json(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return v.toBool() ? QStringLiteral("boolean `true`") : QStringLiteral("boolean `false`");
    case QJsonValue::Double: {
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15)
            return QStringLiteral("integer `%1`").arg(static_cast<qint64>(d));
        return QStringLiteral("floating point `%1`").arg(d);
    }
    case QJsonValue::String: return QStringLiteral("string \"%1\"").arg(v.toString());
    case QJsonValue::Array: return QStringLiteral("sequence");
    case QJsonValue::Object: return QStringLiteral("map");
    case QJsonValue::Undefined: break;
    }
    return QStringLiteral("undefined");
}

namespace {
QString mismatch(const QJsonValue& v, const char* expected) {
    return QStringLiteral("invalid type: %1, expected %2").arg(describe_json(v), QLatin1String(expected));
}
QString missing(const QString& command, const QString& key) {
    return QStringLiteral("command %1 missing required key %2").arg(command, key);
}
}  // namespace

std::optional<QString> Args::required_string(const QString& key, QString& out) const {
    const auto it = object_.constFind(key);
    if (it == object_.constEnd()) return invalid_args_error(command_, key, missing(command_, key));
    if (!it->isString()) return invalid_args_error(command_, key, mismatch(*it, "a string"));
    out = it->toString();
    return std::nullopt;
}

std::optional<QString> Args::optional_number(const QString& key, std::optional<double>& out) const {
    out.reset();
    const auto it = object_.constFind(key);
    if (it == object_.constEnd() || it->isNull()) return std::nullopt;
    if (!it->isDouble()) return invalid_args_error(command_, key, mismatch(*it, "f64"));
    out = it->toDouble();
    return std::nullopt;
}

std::optional<QString> Args::optional_string(const QString& key, std::optional<QString>& out) const {
    out.reset();
    const auto it = object_.constFind(key);
    if (it == object_.constEnd() || it->isNull()) return std::nullopt;
    if (!it->isString()) return invalid_args_error(command_, key, mismatch(*it, "a string"));
    out = it->toString();
    return std::nullopt;
}

std::optional<QString> Args::required_value(const QString& key, QJsonValue& out) const {
    const auto it = object_.constFind(key);
    if (it == object_.constEnd()) return invalid_args_error(command_, key, missing(command_, key));
    out = *it;
    return std::nullopt;
}

std::optional<QString> Args::required_integer(const QString& key, qint64& out) const {
    const auto it = object_.constFind(key);
    if (it == object_.constEnd()) return invalid_args_error(command_, key, missing(command_, key));
    const double d = it->toDouble(std::nan(""));
    if (!it->isDouble() || !std::isfinite(d) || d != std::floor(d))
        return invalid_args_error(command_, key, mismatch(*it, "an integer"));
    out = static_cast<qint64>(d);
    return std::nullopt;
}

std::optional<QString> Args::required_string_list(const QString& key, QStringList& out) const {
    const auto it = object_.constFind(key);
    if (it == object_.constEnd()) return invalid_args_error(command_, key, missing(command_, key));
    if (!it->isArray()) return invalid_args_error(command_, key, mismatch(*it, "a sequence"));
    out.clear();
    for (const auto& e : it->toArray()) {
        if (!e.isString()) return invalid_args_error(command_, key, mismatch(e, "a string"));
        out << e.toString();
    }
    return std::nullopt;
}

}  // namespace shell
