#pragma once
// User notifications through the desktop's notification daemon
// (org.freedesktop.Notifications on the session bus). Permission means a
// daemon can be reached; every call is answered once the bus has answered.

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "shell/services/service.h"

class QDBusError;
class QDBusServiceWatcher;
class QWebEngineNotification;
class QWebEngineProfile;

namespace shell {

class DesktopNotificationService final : public QObject, public Service {
    Q_OBJECT

public:
    // Uses the session bus, opened on first use (the service is built
    // before the Qt application exists).
    DesktopNotificationService();
    // Uses this connection instead (tests give a private bus).
    explicit DesktopNotificationService(QDBusConnection bus);
    ~DesktopNotificationService() override;

    QString name() const override { return QStringLiteral("notification"); }
    bool handle(const QString& word, const Call& call) override;

    // Hands a web page's notification to the daemon and keeps it until the
    // daemon or the page closes it. Main thread.
    void present(std::unique_ptr<QWebEngineNotification> notification);

private Q_SLOTS:
    void on_notification_closed(uint id, uint reason);

private:
    // Either the daemon's id of the posted notification or the error text.
    using PostDone = std::function<void(std::optional<uint> id, const QString& error)>;
    using CloseDone = std::function<void(const std::optional<QString>& error)>;

    QDBusConnection& bus();
    void query_permission(std::function<void(const QString& state)> done);
    void with_body_markup(std::function<void(std::optional<bool> markup, const QString& error)> done);
    void post(const QString& title, const QString& body, uint replaces_id, PostDone done);
    void close_notification(uint id, CloseDone done);
    void forget(uint id);
    // The daemon that gave the ids went away: nothing of it is shown any more.
    void daemon_gone();

    void notify(const Call& call);
    void batch(const Call& call);
    void cancel(const Call& call);
    void remove_active(const Call& call);

    std::optional<QDBusConnection> bus_;
    bool wired_ = false;
    QDBusServiceWatcher* watcher_ = nullptr;
    // Whether the current daemon renders markup in the body; asked once per daemon.
    std::optional<bool> body_markup_;
    // Ids posted through this service and not yet closed, oldest first.
    std::vector<uint> active_;
    // Web notifications being shown, by the daemon's id; owned by this object.
    std::map<uint, QWebEngineNotification*> web_;
};

// A page's `new Notification(...)` in this profile goes to `service`
// instead of the web engine's own presenter.
void install_notification_presenter(QWebEngineProfile* profile, DesktopNotificationService* service);

}  // namespace shell
