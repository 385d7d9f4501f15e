#include "shell/services/backends/clipboard_changes.h"

#include <QClipboard>
#include <QGuiApplication>

#include "shell/services/backends/x11_clipboard_changes.h"

namespace shell {

#ifdef Q_OS_MACOS
std::unique_ptr<ClipboardChanges> make_mac_clipboard_changes();  // mac_clipboard_changes.mm
#endif

namespace {

// The changes Qt reports of the clipboard. Qt hears of another program's
// copy in its own time, so this count is only as timely as Qt is.
class QtClipboardChanges final : public ClipboardChanges {
public:
    explicit QtClipboardChanges(QClipboard* clipboard) {
        if (clipboard)
            connection_ = QObject::connect(clipboard, &QClipboard::changed, [this](QClipboard::Mode mode) {
                if (mode == QClipboard::Clipboard) ++changes_;
            });
    }
    ~QtClipboardChanges() override { QObject::disconnect(connection_); }

    std::variant<quint64, QString> count() override {
        if (!connection_) return QStringLiteral("the clipboard is not available");
        return changes_;
    }

private:
    quint64 changes_ = 0;
    QMetaObject::Connection connection_;
};

}  // namespace

std::unique_ptr<ClipboardChanges> make_clipboard_changes() {
#ifdef Q_OS_MACOS
    // Qt looks at the pasteboard only when the program comes to the front.
    return make_mac_clipboard_changes();
#else
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (gui && gui->nativeInterface<QNativeInterface::QX11Application>()) {
        if (auto x11 = X11ClipboardChanges::open()) return x11;
    }
    return std::make_unique<QtClipboardChanges>(gui ? QGuiApplication::clipboard() : nullptr);
#endif
}

}  // namespace shell
