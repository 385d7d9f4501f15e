// The compiled-in configuration: content policy, window, package facts,
// page files and the permission table.

#include "config/app_config.h"
#include "config/hosts_config.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

namespace {

shell::AppContext context() {
    shell::AppContext c;
    tolkiva::build_app_context(&c);
    return c;
}

TEST(Config, ContentPolicyText) {
    const QString expected = QStringLiteral(
                                 "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
                                 "img-src 'self' data: https:; font-src 'self' data:; connect-src 'self' ") +
                             QString::fromLatin1(tolkiva::hosts::kGroq) + QLatin1Char(' ') +
                             QString::fromLatin1(tolkiva::hosts::kOpenAi) + QLatin1Char(' ') +
                             QString::fromLatin1(tolkiva::hosts::kOpenRouter) + QLatin1Char(' ') +
                             QString::fromLatin1(tolkiva::hosts::kGemini) + QLatin1Char(' ') +
                             QString::fromLatin1(tolkiva::hosts::kService) +
                             QStringLiteral(" http://localhost:3000 https://assets.localhost ipc:");
    EXPECT_EQ(context().manifest.content_policy, expected);
    for (const char* origin : {tolkiva::hosts::kGroq, tolkiva::hosts::kOpenAi, tolkiva::hosts::kOpenRouter,
                               tolkiva::hosts::kGemini, tolkiva::hosts::kService}) {
        const QString o = QString::fromLatin1(origin);
        EXPECT_FALSE(o.endsWith(QLatin1Char('/'))) << origin;
        EXPECT_TRUE(o.startsWith(QLatin1String("https://")) || o.startsWith(QLatin1String("http://127.0.0.1:"))) << origin;
    }
}

TEST(Config, ManifestWindowAndPackage) {
    const shell::AppContext c = context();
    EXPECT_EQ(c.manifest.product_name, QStringLiteral("Tolkiva"));
    EXPECT_EQ(c.manifest.version, QStringLiteral("1.0.12"));
    EXPECT_EQ(c.manifest.identifier, QStringLiteral("app.tolkiva.desktop"));
    ASSERT_EQ(c.manifest.windows.size(), 1u);
    const shell::WindowSpec& w = c.manifest.windows[0];
    EXPECT_EQ(w.label, QStringLiteral("settings"));
    EXPECT_EQ(w.url, QStringLiteral("index.html"));
    EXPECT_EQ(w.title, QStringLiteral("Tolkiva"));
    EXPECT_EQ(w.width, 950);
    EXPECT_EQ(w.height, 500);
    EXPECT_TRUE(w.centered && w.resizable && w.decorated && w.visible && w.focused && w.create_at_start);
    EXPECT_FALSE(w.always_on_top || w.visible_on_all_workspaces);
    EXPECT_EQ(c.manifest.bundle_icons.first(), QStringLiteral("icons/32x32.png"));
    EXPECT_EQ(c.manifest.bundle_icons.size(), 5);
    EXPECT_EQ(c.package.major, 1);
    EXPECT_EQ(c.package.minor, 0);
    EXPECT_EQ(c.package.patch, 12);
    EXPECT_TRUE(c.package.authors.isEmpty() && c.package.description.isEmpty());
    EXPECT_EQ(c.package.package_name, QStringLiteral("tolkiva"));
    EXPECT_EQ(c.page_scripts.size(), 7);
    EXPECT_EQ(c.default_window_icon.width, 32);
    EXPECT_EQ(c.default_window_icon.height, 32);
    EXPECT_EQ(c.default_window_icon.rgba.size(), 4096);
}

TEST(Config, AssetLookupRules) {
    const shell::AssetTable& assets = context().assets;
    const auto index = assets.get(QStringLiteral("/index.html"));
    ASSERT_TRUE(index.has_value());
    EXPECT_EQ(assets.get(QStringLiteral("index.html")), index);
    for (const char* miss : {"/Index.html", "/INDEX.HTML", "/index.html/", "/../index.html", "/assets/",
                             "/assets/../index.html", "", "/", "/index.htm", "//index.html"})
        EXPECT_FALSE(assets.get(QString::fromLatin1(miss)).has_value()) << miss;
    EXPECT_TRUE(index->contains("<div id=\"root\"></div>"));
}

TEST(Config, UnpackedFilesMatchTheTableAndTheBuild) {
    const shell::AssetTable& assets = context().assets;
    const QDir dist(QStringLiteral(TOLKIVA_WEB_DIST));
    std::size_t files = 0;
    QDirIterator it(dist.absolutePath(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString abs = it.next();
        const QString path = QLatin1Char('/') + dist.relativeFilePath(abs);
        QFile f(abs);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray built = f.readAll();
        const shell::AssetEntry* entry = assets.find(path);
        ASSERT_NE(entry, nullptr) << path.toStdString();
        EXPECT_EQ(entry->unpacked_size, static_cast<std::size_t>(built.size()));
        EXPECT_LT(entry->size, entry->unpacked_size);
        EXPECT_EQ(assets.get(path), built) << path.toStdString();
        ++files;
    }
    EXPECT_EQ(files, assets.size());

    // The hash sources are the SHA-256 of the unpacked scripts, the entry
    // module first.
    const QStringList hashes = assets.script_hashes();
    ASSERT_FALSE(hashes.isEmpty());
    const QByteArray index = *assets.get(QStringLiteral("/index.html"));
    const qsizetype src = index.indexOf("src=\"/assets/");
    ASSERT_GE(src, 0);
    const QByteArray module_path = index.mid(src + 5, index.indexOf('"', src + 5) - src - 5);
    const QByteArray module = *assets.get(QString::fromLatin1(module_path));
    EXPECT_EQ(hashes.first(), QStringLiteral("'sha256-%1'").arg(QString::fromLatin1(
                                  QCryptographicHash::hash(module, QCryptographicHash::Sha256).toBase64())));
    for (const QString& h : hashes) EXPECT_EQ(h.size(), 53);
}

TEST(Config, PermissionTable) {
    const shell::PermissionTable table = context().permissions;
    ASSERT_EQ(table.size(), 135u);
    int one = 0, two = 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const QString key = QString::fromLatin1(table.entries()[i].key);
        const auto grants = table.grants(key);
        (grants.size() == 1 ? one : two) += 1;
        for (const auto& g : grants) {
            EXPECT_TRUE(g.local_only);
            EXPECT_EQ(g.windows, QStringList{QStringLiteral("*")});
        }
        EXPECT_TRUE(table.allows(key, QStringLiteral("popup"), true));
        EXPECT_FALSE(table.allows(key, QStringLiteral("popup"), false)) << "remote pages never match";
    }
    EXPECT_EQ(one, 95);
    EXPECT_EQ(two, 40);
    for (const char* used : {"shell.store.load", "shell.store.get", "shell.store.set", "shell.store.save",
                             "shell.shortcut.register", "shell.shortcut.unregister", "shell.shortcut.is_registered",
                             "shell.clipboard.read_text", "shell.clipboard.write_text", "shell.clipboard.change_count",
                             "shell.notification.is_permission_granted", "shell.notification.request_permission",
                             "shell.notification.notify", "shell.event.listen", "shell.event.unlisten",
                             "shell.event.emit", "shell.app.version", "shell.opener.open"})
        EXPECT_TRUE(table.allows(QString::fromLatin1(used), QStringLiteral("settings"), true)) << used;
    // The job's check that a copy brought something: one grant, to our own page only.
    const auto count_grants = table.grants(QStringLiteral("shell.clipboard.change_count"));
    ASSERT_EQ(count_grants.size(), 1u);
    EXPECT_TRUE(count_grants[0].local_only);
    EXPECT_FALSE(table.allows(QStringLiteral("shell.clipboard.change_count"), QStringLiteral("settings"), false));
    for (const char* refused : {"shell.window.start_dragging", "shell.store.Get", "shell.fs.read_file", "play_sound", ""})
        EXPECT_FALSE(table.allows(QString::fromLatin1(refused), QStringLiteral("settings"), true)) << refused;
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
