#pragma once
// The value every command and service call ends with: a JSON reply or an
// error text that rejects the page's pending call.

#include <QJsonValue>
#include <QString>

#include <optional>

namespace shell {

struct Result {
    bool ok = true;
    QJsonValue value = QJsonValue::Null;
    QString error;

    static Result success(QJsonValue v = QJsonValue::Null) { return Result{true, std::move(v), {}}; }
    static Result failure(QString e) { return Result{false, QJsonValue::Null, std::move(e)}; }
};

// Result of a window or tray request: nothing on success, else the error text.
using Status = std::optional<QString>;

}  // namespace shell
