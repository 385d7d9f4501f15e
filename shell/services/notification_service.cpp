#include "shell/services/notification_service.h"

#include <QCoreApplication>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QWebEngineNotification>
#include <QWebEngineProfile>
#include <algorithm>
#include <limits>
#include <memory>

#include "shell/args.h"

namespace shell {

namespace {

const QString kDaemon = QStringLiteral("org.freedesktop.Notifications");
const QString kDaemonPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kBus = QStringLiteral("org.freedesktop.DBus");
const QString kBusPath = QStringLiteral("/org/freedesktop/DBus");

QString bus_unreachable_text() {
    return QStringLiteral("notifications are not available: the session bus cannot be reached");
}

QString describe(const QDBusError& e) {
    switch (e.type()) {
        case QDBusError::ServiceUnknown:
            return QStringLiteral(
                "notifications are not available: no notification daemon is running on the session bus");
        case QDBusError::Disconnected:
            return bus_unreachable_text();
        default:
            break;
    }
    const QString detail = e.message().isEmpty() ? e.name() : e.message();
    // A daemon the bus starts on demand (activation) that fails to come up.
    if (e.name().startsWith(QLatin1String("org.freedesktop.DBus.Error.Spawn.")))
        return QStringLiteral("the notification daemon could not be started: %1").arg(detail);
    return QStringLiteral("the notification daemon refused the notification: %1").arg(detail);
}

// The body may carry markup where the daemon renders it; a copied text
// must show as it is, never as markup.
QString escape_markup(QString text) {
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return text;
}

QDBusMessage daemon_call(const QString& method) {
    return QDBusMessage::createMethodCall(kDaemon, kDaemonPath, kDaemon, method);
}

// Runs `fn` on the main thread once the bus has answered `pending` (the bus
// always answers: a reply, an error or its own time-out).
template <class Fn>
void when_answered(const QDBusPendingCall& pending, QObject* context, Fn fn) {
    auto* watcher = new QDBusPendingCallWatcher(pending, context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [watcher, fn = std::move(fn)]() mutable {
        watcher->deleteLater();
        fn(static_cast<const QDBusPendingCall&>(*watcher));
    });
}

// A daemon's notification id: a whole number from 1 to 2^32 - 1.
std::optional<QString> read_id(const QString& command, const QString& key, const QJsonValue& v, uint& out) {
    const double d = v.toDouble(-1);
    if (!v.isDouble() || d < 1 || d > std::numeric_limits<uint>::max() ||
        d != static_cast<double>(static_cast<qint64>(d)))
        return invalid_args_error(
            command, key, QStringLiteral("invalid value: %1, expected a notification id").arg(describe_json(v)));
    out = static_cast<uint>(d);
    return std::nullopt;
}

struct Message {
    QString title;
    QString body;
};

// {title, body?}: the title is required text; a missing or null body is empty.
std::optional<QString> read_message(const QString& command, const QJsonObject& object, Message& out) {
    Args args(command, object);
    std::optional<QString> body;
    if (auto e = args.required_string(QStringLiteral("title"), out.title)) return e;
    if (auto e = args.optional_string(QStringLiteral("body"), body)) return e;
    out.body = body.value_or(QString());
    return std::nullopt;
}

// Answers once every one of `count` parts has ended: null, or the first error.
class Gather {
public:
    Gather(Call call, std::size_t count) : call_(std::move(call)), left_(count) {
        if (left_ == 0) call_.resolve();
    }
    void done(const std::optional<QString>& error) {
        if (error && !error_) error_ = error;
        if (--left_ > 0) return;
        if (error_)
            call_.reject(*error_);
        else
            call_.resolve();
    }

private:
    Call call_;
    std::size_t left_;
    std::optional<QString> error_;
};

}  // namespace

DesktopNotificationService::DesktopNotificationService() = default;

DesktopNotificationService::DesktopNotificationService(QDBusConnection bus) : bus_(std::move(bus)) {}

DesktopNotificationService::~DesktopNotificationService() = default;

QDBusConnection& DesktopNotificationService::bus() {
    if (!bus_) bus_ = QDBusConnection::sessionBus();
    if (!wired_ && bus_->isConnected()) {
        wired_ = true;
        bus_->connect(kDaemon, kDaemonPath, kDaemon, QStringLiteral("NotificationClosed"), this,
                      SLOT(on_notification_closed(uint, uint)));
        // Ids belong to the daemon that gave them; a new daemon starts afresh
        // and may render markup differently.
        watcher_ = new QDBusServiceWatcher(kDaemon, *bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
                [this](const QString&, const QString& old_owner, const QString&) {
                    body_markup_.reset();
                    if (!old_owner.isEmpty()) daemon_gone();
                });
    }
    return *bus_;
}

void DesktopNotificationService::query_permission(std::function<void(const QString&)> done) {
    if (!bus().isConnected()) return done(QStringLiteral("denied"));
    QDBusMessage has_owner = QDBusMessage::createMethodCall(kBus, kBusPath, kBus, QStringLiteral("NameHasOwner"))
                             << kDaemon;
    when_answered(bus().asyncCall(has_owner), this, [this, done](const QDBusPendingCall& p) {
        QDBusPendingReply<bool> owned = p;
        if (!owned.isError() && owned.value()) return done(QStringLiteral("granted"));
        // Many desktops start their daemon on the first notification; such a
        // daemon is reachable although nobody owns the name yet.
        QDBusMessage activatable =
            QDBusMessage::createMethodCall(kBus, kBusPath, kBus, QStringLiteral("ListActivatableNames"));
        when_answered(bus().asyncCall(activatable), this, [done](const QDBusPendingCall& p2) {
            QDBusPendingReply<QStringList> names = p2;
            done(!names.isError() && names.value().contains(kDaemon) ? QStringLiteral("granted")
                                                                     : QStringLiteral("denied"));
        });
    });
}

void DesktopNotificationService::with_body_markup(std::function<void(std::optional<bool>, const QString&)> done) {
    if (body_markup_) return done(body_markup_, QString());
    when_answered(bus().asyncCall(daemon_call(QStringLiteral("GetCapabilities"))), this,
                  [this, done](const QDBusPendingCall& p) {
                      QDBusPendingReply<QStringList> caps = p;
                      if (caps.isError()) return done(std::nullopt, describe(caps.error()));
                      body_markup_ = caps.value().contains(QStringLiteral("body-markup"));
                      done(body_markup_, QString());
                  });
}

void DesktopNotificationService::post(const QString& title, const QString& body, uint replaces_id, PostDone done) {
    if (!bus().isConnected()) return done(std::nullopt, bus_unreachable_text());
    with_body_markup([this, title, body, replaces_id, done](std::optional<bool> markup, const QString& error) {
        if (!markup) return done(std::nullopt, error);
        QDBusMessage m = daemon_call(QStringLiteral("Notify"));
        // The summary is plain text for every daemon; only the body is escaped.
        m << QCoreApplication::applicationName() << replaces_id << QString() << title
          << (*markup ? escape_markup(body) : body) << QStringList() << QVariantMap() << qint32(-1);
        when_answered(bus().asyncCall(m), this, [this, done](const QDBusPendingCall& p) {
            QDBusPendingReply<uint> id = p;
            if (id.isError()) return done(std::nullopt, describe(id.error()));
            const uint value = id.value();
            if (std::find(active_.begin(), active_.end(), value) == active_.end()) active_.push_back(value);
            done(value, QString());
        });
    });
}

void DesktopNotificationService::close_notification(uint id, CloseDone done) {
    if (!bus().isConnected()) return done(bus_unreachable_text());
    QDBusMessage m = daemon_call(QStringLiteral("CloseNotification")) << id;
    when_answered(bus().asyncCall(m), this, [this, id, done](const QDBusPendingCall& p) {
        const QDBusError error = QDBusPendingReply<>(p).error();
        switch (error.type()) {
            case QDBusError::NoError:
                break;
            case QDBusError::ServiceUnknown:
            case QDBusError::Disconnected:
            case QDBusError::NoReply:
            case QDBusError::Timeout:
            case QDBusError::TimedOut:
                return done(describe(error));
            default:
                // A daemon may answer with an error for a notification that has
                // already gone: closed either way.
                break;
        }
        forget(id);
        done(std::nullopt);
    });
}

void DesktopNotificationService::forget(uint id) {
    active_.erase(std::remove(active_.begin(), active_.end(), id), active_.end());
    const auto it = web_.find(id);
    if (it == web_.end()) return;
    QWebEngineNotification* shown = it->second;
    web_.erase(it);
    shown->close();
    shown->deleteLater();
}

void DesktopNotificationService::on_notification_closed(uint id, uint /*reason*/) { forget(id); }

void DesktopNotificationService::daemon_gone() {
    const std::vector<uint> ids = active_;
    for (uint id : ids) forget(id);
    std::vector<uint> shown;
    for (const auto& entry : web_) shown.push_back(entry.first);
    for (uint id : shown) forget(id);
}

bool DesktopNotificationService::handle(const QString& word, const Call& call) {
    const auto resolve_state = [this, call](bool as_bool, bool as_map) {
        query_permission([call, as_bool, as_map](const QString& state) {
            if (as_bool)
                call.resolve(state == QLatin1String("granted"));
            else if (as_map)
                call.resolve(QJsonObject{{QStringLiteral("display"), state}});
            else
                call.resolve(state);
        });
    };
    if (word == QLatin1String("is_permission_granted")) return resolve_state(true, false), true;
    // The desktop asks nobody: a reachable daemon is the permission.
    if (word == QLatin1String("request_permission") || word == QLatin1String("permission_state"))
        return resolve_state(false, false), true;
    if (word == QLatin1String("check_permissions")) return resolve_state(false, true), true;
    if (word == QLatin1String("notify") || word == QLatin1String("show")) return notify(call), true;
    if (word == QLatin1String("batch")) return batch(call), true;
    if (word == QLatin1String("cancel")) return cancel(call), true;
    if (word == QLatin1String("remove_active")) return remove_active(call), true;
    if (word == QLatin1String("get_active")) {
        QJsonArray ids;
        for (uint id : active_) ids.append(static_cast<qint64>(id));
        return call.resolve(ids), true;
    }
    // Nothing is ever scheduled for later and the desktop has no channels.
    if (word == QLatin1String("get_pending") || word == QLatin1String("list_channels"))
        return call.resolve(QJsonArray()), true;
    if (word == QLatin1String("create_channel") || word == QLatin1String("delete_channel") ||
        word == QLatin1String("register_action_types") || word == QLatin1String("register_listener"))
        return call.resolve(), true;
    return false;
}

void DesktopNotificationService::notify(const Call& call) {
    Message message;
    if (auto e = read_message(call.command, call.args, message)) return call.reject(*e);
    post(message.title, message.body, 0, [call](std::optional<uint> id, const QString& error) {
        if (id)
            call.resolve();
        else
            call.reject(error);
    });
}

void DesktopNotificationService::batch(const Call& call) {
    const QString key = QStringLiteral("notifications");
    QJsonValue list;
    if (auto e = Args(call.command, call.args).required_value(key, list)) return call.reject(*e);
    if (!list.isArray())
        return call.reject(invalid_args_error(
            call.command, key, QStringLiteral("invalid type: %1, expected a sequence").arg(describe_json(list))));
    // Read them all first: a bad entry posts none of them.
    std::vector<Message> messages;
    for (const QJsonValue& entry : list.toArray()) {
        Message message;
        if (!entry.isObject())
            return call.reject(invalid_args_error(
                call.command, key, QStringLiteral("invalid type: %1, expected a map").arg(describe_json(entry))));
        if (auto e = read_message(call.command, entry.toObject(), message)) return call.reject(*e);
        messages.push_back(std::move(message));
    }
    auto gather = std::make_shared<Gather>(call, messages.size());
    for (const Message& m : messages)
        post(m.title, m.body, 0, [gather](std::optional<uint> id, const QString& error) {
            gather->done(id ? std::nullopt : std::optional<QString>(error));
        });
}

void DesktopNotificationService::cancel(const Call& call) {
    QJsonValue v;
    uint id = 0;
    if (auto e = Args(call.command, call.args).required_value(QStringLiteral("id"), v)) return call.reject(*e);
    if (auto e = read_id(call.command, QStringLiteral("id"), v, id)) return call.reject(*e);
    close_notification(id, [call](const std::optional<QString>& error) {
        if (error)
            call.reject(*error);
        else
            call.resolve();
    });
}

void DesktopNotificationService::remove_active(const Call& call) {
    // {ids: [...]} closes those; without ids, every notification still shown.
    std::vector<uint> ids;
    const QJsonValue list = call.args.value(QLatin1String("ids"));
    if (list.isUndefined() || list.isNull()) {
        ids = active_;
    } else if (!list.isArray()) {
        return call.reject(
            invalid_args_error(call.command, QStringLiteral("ids"),
                               QStringLiteral("invalid type: %1, expected a sequence").arg(describe_json(list))));
    } else {
        for (const QJsonValue& v : list.toArray()) {
            uint id = 0;
            if (auto e = read_id(call.command, QStringLiteral("ids"), v, id)) return call.reject(*e);
            ids.push_back(id);
        }
    }
    auto gather = std::make_shared<Gather>(call, ids.size());
    for (uint id : ids) close_notification(id, [gather](const std::optional<QString>& error) { gather->done(error); });
}

void DesktopNotificationService::present(std::unique_ptr<QWebEngineNotification> notification) {
    // The same tag from the same origin replaces the one shown before.
    uint replaces_id = 0;
    for (const auto& [id, shown] : web_)
        if (shown->matches(notification.get())) replaces_id = id;
    QWebEngineNotification* n = notification.release();
    n->setParent(this);
    post(n->title(), n->message(), replaces_id, [this, n, replaces_id](std::optional<uint> id, const QString&) {
        if (!id) {
            // Nobody to show it; the page just never sees it shown.
            n->deleteLater();
            return;
        }
        if (replaces_id != 0) {
            const auto old = web_.find(replaces_id);
            if (old != web_.end() && old->second != n) {
                old->second->deleteLater();
                web_.erase(old);
            }
        }
        web_[*id] = n;
        connect(n, &QWebEngineNotification::closed, this, [this, n] {
            // The page closed it: take it off the screen too.
            for (auto it = web_.begin(); it != web_.end(); ++it) {
                if (it->second != n) continue;
                const uint shown_id = it->first;
                web_.erase(it);
                n->deleteLater();
                close_notification(shown_id, [](const std::optional<QString>&) {});
                return;
            }
        });
        n->show();
    });
}

void install_notification_presenter(QWebEngineProfile* profile, DesktopNotificationService* service) {
    QPointer<DesktopNotificationService> target(service);
    profile->setNotificationPresenter([target](std::unique_ptr<QWebEngineNotification> notification) {
        if (target) target->present(std::move(notification));
    });
}

}  // namespace shell
