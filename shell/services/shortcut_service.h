#pragma once
// Global shortcuts: "shell.shortcut.register" grabs accelerators for the
// whole desktop, and each press and release of one calls back the page
// that registered it.

#include <QJsonValue>
#include <QString>
#include <functional>
#include <map>
#include <memory>

#include "shell/services/backends/accelerator.h"
#include "shell/services/backends/shortcut_backend.h"
#include "shell/services/service.h"

namespace shell {

class ShortcutService final : public Service {
public:
    // Hands an event to the page callback `handler` of window `window`;
    // false when the window is gone.
    using Deliver = std::function<bool(const QString& window, qint64 handler, const QJsonValue& payload)>;

    // The platform's backend, picked when the application is attached;
    // events go to the application's pages.
    ShortcutService();
    ShortcutService(std::unique_ptr<ShortcutBackend> backend, Deliver deliver);
    ~ShortcutService() override;

    QString name() const override { return QStringLiteral("shortcut"); }
    void attach(Application& app) override;
    bool handle(const QString& word, const Call& call) override;

private:
    struct Registration {
        QString text;  // as the page wrote it; events carry it back
        QString window;
        qint64 handler = 0;
        qint64 id = 0;
        NativeShortcut native;
    };

    ShortcutBackend& backend();
    void register_shortcuts(const Call& call);
    void unregister_shortcuts(const QStringList& shortcuts);
    void on_key(const NativeShortcut& native, KeyState state);

    std::unique_ptr<ShortcutBackend> backend_;
    Deliver deliver_;
    std::map<Accelerator, Registration> registrations_;
    qint64 next_id_ = 1;
};

}  // namespace shell
