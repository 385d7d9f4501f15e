#include "shell/services/backends/shortcut_backend.h"

#include <QGuiApplication>

#include "shell/services/backends/x11_shortcut_backend.h"

namespace shell {

namespace {

class UnavailableShortcutBackend final : public ShortcutBackend {
public:
    explicit UnavailableShortcutBackend(QString reason) : reason_(std::move(reason)) {}
    void set_listener(Listener) override {}
    std::variant<quint32, QString> native_key_code(const Key&) override { return reason_; }
    quint32 native_modifiers(quint8) const override { return 0; }
    Status register_shortcut(const NativeShortcut&) override { return reason_; }
    void unregister_shortcut(const NativeShortcut&) override {}

private:
    QString reason_;
};

}  // namespace

std::unique_ptr<ShortcutBackend> make_unavailable_shortcut_backend(QString reason) {
    return std::make_unique<UnavailableShortcutBackend>(std::move(reason));
}

std::unique_ptr<ShortcutBackend> make_shortcut_backend() {
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!gui) return make_unavailable_shortcut_backend(QStringLiteral("global shortcuts need a graphical session"));
    if (auto* x11 = gui->nativeInterface<QNativeInterface::QX11Application>()) {
        if (xcb_connection_t* connection = x11->connection()) return std::make_unique<X11ShortcutBackend>(connection);
    }
    return make_unavailable_shortcut_backend(
        QStringLiteral("global shortcuts need an X11 display, and the `%1` platform has none")
            .arg(QGuiApplication::platformName()));
}

}  // namespace shell
