#pragma once
// The platform services besides the settings store.

#include "shell/services/service.h"

#include <QStringList>
#include <memory>

#include "shell/services/backends/clipboard_changes.h"

namespace shell {

// Plain-text clipboard, and how many times its content has changed.
class ClipboardService final : public Service {
public:
    ClipboardService() = default;
    // With a count of its own (tests); otherwise the platform's, made when first asked.
    explicit ClipboardService(std::unique_ptr<ClipboardChanges> changes) : changes_(std::move(changes)) {}
    QString name() const override { return QStringLiteral("clipboard"); }
    bool handle(const QString& word, const Call& call) override;

private:
    std::unique_ptr<ClipboardChanges> changes_;
};

// Opens an address with the default application (or a named one).
class OpenerService final : public Service {
public:
    QString name() const override { return QStringLiteral("opener"); }
    bool handle(const QString& word, const Call& call) override;
};

// Launch at login as a per-user agent started with the given arguments.
class AutostartService final : public Service {
public:
    AutostartService(QString app_name, QStringList arguments)
        : app_name_(std::move(app_name)), arguments_(std::move(arguments)) {}
    QString name() const override { return QStringLiteral("autostart"); }
    bool handle(const QString& word, const Call& call) override;

private:
    QString entry_path() const;
    QString app_name_;
    QStringList arguments_;
};

}  // namespace shell
