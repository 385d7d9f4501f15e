#include "shell/tray.h"

#include "shell/app.h"

#include <QAction>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace shell {

namespace {
struct TrayState {
    QSystemTrayIcon* icon = nullptr;
    QMenu* menu = nullptr;
    std::map<QString, QAction*> actions;
    std::function<void(const QString&)> handler;
};
TrayState& tray() {
    static TrayState t;
    return t;
}

QImage to_qimage(const Image& image) {
    QImage q(reinterpret_cast<const uchar*>(image.rgba.constData()), image.width, image.height, image.width * 4,
             QImage::Format_RGBA8888);
    return q.copy();  // own the pixels
}
}  // namespace

std::variant<MenuEntry, QString> make_menu_item(const QString& id, const QString& text, bool enabled,
                                                const QString& accelerator) {
    if (id.isEmpty()) return QStringLiteral("a menu item needs an id");
    return MenuEntry{false, id, text, enabled, accelerator};
}

std::variant<MenuEntry, QString> make_separator() { return MenuEntry{true, {}, {}, true, {}}; }

std::variant<Menu, QString> make_menu(std::vector<MenuEntry> entries) {
    std::map<QString, int> seen;
    for (const auto& e : entries)
        if (!e.separator && seen[e.id]++ > 0) return QStringLiteral("menu item id `%1` is used twice").arg(e.id);
    return Menu{std::move(entries)};
}

Status create_tray_icon(TraySpec spec) {
    TrayState& t = tray();
    if (t.icon) return QStringLiteral("the tray icon already exists");
    if (spec.icon.width <= 0 || spec.icon.height <= 0 ||
        spec.icon.rgba.size() != qsizetype(spec.icon.width) * spec.icon.height * 4)
        return QStringLiteral("the tray icon image is not valid RGBA");
    t.menu = new QMenu;
    for (const MenuEntry& e : spec.menu.entries) {
        if (e.separator) {
            t.menu->addSeparator();
            continue;
        }
        QAction* action = t.menu->addAction(e.text);
        action->setEnabled(e.enabled);
        if (!e.accelerator.isEmpty()) action->setShortcut(QKeySequence(e.accelerator));
        const QString id = e.id;
        QObject::connect(action, &QAction::triggered, [id] { activate_tray_menu_item(id); });
        t.actions[id] = action;
    }
    t.handler = std::move(spec.on_menu_event);
    QIcon icon(QPixmap::fromImage(to_qimage(spec.icon)));
    // A template image: the menu bar draws it in its own colours.
    icon.setIsMask(spec.icon_as_template);
    t.icon = new QSystemTrayIcon(icon);
    t.icon->setContextMenu(t.menu);
    if (spec.menu_on_left_click) {
        QObject::connect(t.icon, &QSystemTrayIcon::activated, [](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger && tray().menu && tray().icon)
                tray().menu->popup(tray().icon->geometry().bottomLeft());
        });
    }
    t.icon->show();
    return std::nullopt;
}

void activate_tray_menu_item(const QString& id) {
    if (tray().handler) tray().handler(id);
}

bool tray_icon_exists() { return tray().icon != nullptr; }

std::optional<Image> load_image_file(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    QImage q;
    // The format comes from the bytes, not the file name.
    if (!q.loadFromData(f.readAll())) return std::nullopt;
    q = q.convertToFormat(QImage::Format_RGBA8888);
    Image image{q.width(), q.height(), {}};
    image.rgba.resize(qsizetype(q.width()) * q.height() * 4);
    for (int y = 0; y < q.height(); ++y)
        std::memcpy(image.rgba.data() + qsizetype(y) * q.width() * 4, q.constScanLine(y), size_t(q.width()) * 4);
    return image;
}

std::optional<Image> default_window_icon() {
    Application* app = Application::instance();
    if (!app) return std::nullopt;
    const Image& i = app->context().default_window_icon;
    if (i.width <= 0 || i.height <= 0) return std::nullopt;
    return i;
}

[[noreturn]] void exit_process(int code) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}

}  // namespace shell
