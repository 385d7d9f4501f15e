#pragma once
// One pending page call. Whoever holds it answers it exactly once, from
// any thread; later answers are dropped.

#include "shell/result.h"

#include <QJsonObject>
#include <QString>
#include <functional>
#include <memory>

namespace shell {

class ReplySink {
public:
    virtual ~ReplySink() = default;
    virtual void deliver(const Result& result) = 0;
};

struct Call {
    QString command;
    QJsonObject args;
    QString window_label;
    std::shared_ptr<ReplySink> sink;

    void finish(const Result& r) const;
    void resolve(const QJsonValue& v = QJsonValue::Null) const { finish(Result::success(v)); }
    void reject(const QString& e) const { finish(Result::failure(e)); }
};

// A sink that hands the result to a function (tests, internal callers).
std::shared_ptr<ReplySink> make_sink(std::function<void(const Result&)> fn);

}  // namespace shell
