#include "config/app_config.h"

#include "config/hosts_config.h"

#include <QUrl>
#include <QVersionNumber>
#include <cstring>

namespace tolkiva {

extern const shell::AssetTableData kAssetTableData;
extern const unsigned char kDefaultIconRgba[];
extern const int kDefaultIconWidth;
extern const int kDefaultIconHeight;

QString content_policy() {
    const QStringList connect = {
        QStringLiteral("'self'"),
        QString::fromLatin1(hosts::kGroq),
        QString::fromLatin1(hosts::kOpenAi),
        QString::fromLatin1(hosts::kOpenRouter),
        QString::fromLatin1(hosts::kGemini),
        QString::fromLatin1(hosts::kService),
        QStringLiteral("http://localhost:3000"),
        QString::fromLatin1(shell::kAssetOrigin),
        QStringLiteral("ipc:"),
    };
    return QStringLiteral(
               "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
               "img-src 'self' data: https:; font-src 'self' data:; connect-src ") +
           connect.join(QLatin1Char(' '));
}

shell::WindowSpec configured_window() {
    shell::WindowSpec w;
    w.label = QStringLiteral("settings");
    w.url = QStringLiteral("index.html");
    w.title = QString::fromLatin1(kProductName);
    w.width = 950;
    w.height = 500;
    w.centered = true;
    w.create_at_start = true;
    return w;
}

void build_app_context(shell::AppContext* context) {
    shell::AppManifest& m = context->manifest;
    m.product_name = QString::fromLatin1(kProductName);
    m.version = QString::fromLatin1(kVersion);
    m.identifier = QString::fromLatin1(kIdentifier);
    m.windows = {configured_window()};
    m.content_policy = content_policy();
    m.content_policy_hashes = true;
    m.global_page_object = true;
    m.macos_private_api = false;
    m.dev_url = QUrl(QStringLiteral("http://localhost:5173/")).toString();
    m.frontend_dist = QStringLiteral("../dist");
    m.bundle_icons = {QStringLiteral("icons/32x32.png"), QStringLiteral("icons/128x128.png"),
                      QStringLiteral("icons/128x128@2x.png"), QStringLiteral("icons/icon.ico"),
                      QStringLiteral("icons/icon.icns")};

    context->assets = shell::AssetTable(&kAssetTableData);
    shell::Image& icon = context->default_window_icon;
    icon.width = kDefaultIconWidth;
    icon.height = kDefaultIconHeight;
    icon.rgba = QByteArray(reinterpret_cast<const char*>(kDefaultIconRgba), kDefaultIconWidth * kDefaultIconHeight * 4);
    context->app_icon.reset();
    context->tray_icon.reset();

    const QVersionNumber v = QVersionNumber::fromString(QString::fromLatin1(kVersion));
    shell::PackageInfo& p = context->package;
    p.name = QString::fromLatin1(kProductName);
    p.major = v.majorVersion();
    p.minor = v.minorVersion();
    p.patch = v.microVersion();
    p.authors.clear();
    p.description.clear();
    p.package_name = QStringLiteral("tolkiva");

    context->permissions = permission_table();
    context->page_scripts = shell::page_side_scripts();
}

}  // namespace tolkiva
