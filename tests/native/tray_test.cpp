// The tray against a running shell (offscreen Qt): its menu, the icon it
// picks, "Open" in every state of the settings window, and "Quit".

#include "shell/tray.h"

#include <gtest/gtest.h>

#include "support.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <functional>

#include "config/app_config.h"
#include "shell/app.h"
#include "shell/runtime.h"
#include "shell/windows.h"
#include "src/commands/window_commands.h"
#include "src/main/hooks.h"
#include "src/tray/tray.h"

namespace {

using namespace std::chrono_literals;

const QString kSettings = QStringLiteral("settings");

// Every pixel of the default icon is this colour, so it is told apart from
// any file's.
QByteArray default_icon_pixels() {
    QByteArray rgba;
    for (int i = 0; i < 32 * 32; ++i) rgba.append("\x11\x22\x33\xff", 4);
    return rgba;
}

bool wait_until(const std::function<bool()>& done, std::chrono::seconds timeout = 60s) {
    return testing_support::pump_until(done, timeout);
}

void settle() { ASSERT_TRUE(testing_support::settle_main_queue()); }

QMenu* tray_menu() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(w)) return menu;
    return nullptr;
}

QAction* menu_action(const QString& text) {
    QMenu* menu = tray_menu();
    if (!menu) return nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == text) return a;
    return nullptr;
}

QWidget* settings_window() { return shell::find_window_widget(kSettings); }

void expect_centred(const QWidget* w) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint offset = w->geometry().center() - area.center();
    EXPECT_LE(std::abs(offset.x()), 1);
    EXPECT_LE(std::abs(offset.y()), 1);
}

TEST(TrayMenu, IsOpenThenSeparatorThenQuit) {
    EXPECT_TRUE(shell::tray_icon_exists());
    QMenu* menu = tray_menu();
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Open"));
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[2]->text(), QStringLiteral("Quit"));
    for (QAction* a : {actions[0], actions[2]}) {
        EXPECT_TRUE(a->isEnabled());
        EXPECT_TRUE(a->shortcut().isEmpty());
    }
}

TEST(TrayMenu, ASecondTrayIsRefusedWithTheShellsError) {
    const shell::Status error = tolkiva::create_tray();
    ASSERT_TRUE(error.has_value());
    EXPECT_FALSE(error->isEmpty());
    EXPECT_EQ(tray_menu()->actions().size(), 3) << "the first tray is left as it was";
}

class TrayIconFile : public ::testing::Test {
protected:
    void SetUp() override {
        old_cwd_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    }
    void TearDown() override { QDir::setCurrent(old_cwd_); }
    void put(const QByteArray& bytes) {
        QDir().mkpath(QStringLiteral("icons"));
        QFile f(QString::fromLatin1(tolkiva::kTrayIconPath));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static QByteArray encoded(const QImage& image, const char* format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return bytes;
    }
    QTemporaryDir dir_;
    QString old_cwd_;
};

TEST_F(TrayIconFile, AnUnusableFileFallsBackToTheDefaultIcon) {
    struct Case {
        const char* what;
        std::function<void()> prepare;
    };
    const Case cases[] = {
        {"no icons folder", [] {}},
        {"empty file", [this] { put({}); }},
        {"not an image", [this] { put("this is no picture\n"); }},
        {"a cut-off PNG",
         [this] {
             QImage image(8, 8, QImage::Format_RGBA8888);
             image.fill(Qt::red);
             put(encoded(image, "PNG").left(40));
         }},
        {"a folder by that name", [] { QDir().mkpath(QString::fromLatin1(tolkiva::kTrayIconPath)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(QStringLiteral("icons")).removeRecursively();
        c.prepare();
        const shell::Image icon = tolkiva::tray_icon_image();
        EXPECT_EQ(icon.width, 32);
        EXPECT_EQ(icon.height, 32);
        EXPECT_EQ(icon.rgba, default_icon_pixels());
    }
}

TEST_F(TrayIconFile, AGoodFileIsDecodedAtItsOwnSizeWhateverItsFormat) {
    QImage image(3, 2, QImage::Format_RGBA8888);
    image.fill(QColor(200, 100, 50, 255));
    image.setPixelColor(0, 0, QColor(1, 2, 3, 128));
    for (const char* format : {"PNG", "BMP"}) {
        SCOPED_TRACE(format);
        // The bytes tell the format, not the ".png" of the name.
        put(encoded(image, format));
        const shell::Image icon = tolkiva::tray_icon_image();
        ASSERT_EQ(icon.width, 3);
        ASSERT_EQ(icon.height, 2);
        ASSERT_EQ(icon.rgba.size(), 3 * 2 * 4);
        EXPECT_EQ(icon.rgba.mid(4, 4), QByteArray("\xc8\x64\x32\xff", 4));
        if (QByteArray(format) == "PNG") EXPECT_EQ(icon.rgba.left(4), QByteArray("\x01\x02\x03\x80", 4));
    }
}

TEST_F(TrayIconFile, TheShippedIconIsNotScaled) {
    ASSERT_TRUE(QDir::setCurrent(QStringLiteral(TOLKIVA_SOURCE_DIR)));
    const QImage shipped(QString::fromLatin1(tolkiva::kTrayIconPath));
    ASSERT_FALSE(shipped.isNull());
    const shell::Image icon = tolkiva::tray_icon_image();
    EXPECT_EQ(icon.width, shipped.width());
    EXPECT_EQ(icon.height, shipped.height());
    EXPECT_NE(icon.rgba, default_icon_pixels());
}

class TrayOpen : public ::testing::Test {
protected:
    void SetUp() override {
        settle();
        if (!shell::window_exists(kSettings)) tolkiva::handle_tray_menu_event(kSettings);
        ASSERT_TRUE(wait_until([] { return settings_window() && settings_window()->isVisible(); }));
    }
    // The menu's own action, so the id it carries is checked as well.
    static void click_open() {
        QAction* open = menu_action(QStringLiteral("Open"));
        ASSERT_NE(open, nullptr);
        open->trigger();
        settle();
    }
};

TEST_F(TrayOpen, ShowsTheSameWindowAgainAfterAClose) {
    QPointer<QWidget> w = settings_window();
    ASSERT_FALSE(shell::close_window(kSettings));
    settle();
    ASSERT_TRUE(w) << "a close must only hide the settings window";
    ASSERT_FALSE(w->isVisible());
    click_open();
    ASSERT_TRUE(w);
    EXPECT_EQ(settings_window(), w.data());
    EXPECT_TRUE(w->isVisible());
}

TEST_F(TrayOpen, RestoresAMinimisedWindowAndLeavesAVisibleOneInPlace) {
    QPointer<QWidget> w = settings_window();
    w->showMinimized();
    click_open();
    EXPECT_TRUE(wait_until([&] { return w && !w->isMinimized() && w->isVisible(); }));

    w->move(12, 34);
    click_open();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->pos(), QPoint(12, 34));
}

TEST_F(TrayOpen, GivesAVisibleWindowBehindAnotherTheFocus) {
    QPointer<QWidget> w = settings_window();
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(wait_until([&] { return other.isActiveWindow(); }));
    ASSERT_TRUE(w && w->isVisible());
    click_open();
    EXPECT_TRUE(wait_until([&] { return w && w->isActiveWindow(); }));
}

TEST_F(TrayOpen, MakesTheWindowAnewWhenItIsGone) {
    delete settings_window();
    ASSERT_TRUE(wait_until([] { return !shell::window_exists(kSettings); }));
    click_open();
    QWidget* w = settings_window();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Tolkiva"));
    EXPECT_EQ(w->size(), QSize(850, 500)) << "the 850 wide definition, not the 950 of the start";
    expect_centred(w);
}

TEST_F(TrayOpen, OtherIdsDoNothing) {
    QPointer<QWidget> w = settings_window();
    w->hide();
    for (const char* id : {"Settings", "settings ", "open", "QUIT", "quit ", ""}) {
        tolkiva::handle_tray_menu_event(QString::fromLatin1(id));
        settle();
        ASSERT_TRUE(w);
        EXPECT_FALSE(w->isVisible()) << '"' << id << '"';
    }
}

TEST(TrayQuit, EndsTheProcessAtOnceWithStatusZero) {
    // A normal exit would run this; ending "at once" must not.
    auto quit = [](const std::function<void()>& activate) {
        std::atexit([] { std::_Exit(3); });
        // Also while the loading window is up.
        (void)tolkiva::show_loading(shell::Args(QStringLiteral("show_loading"), {}));
        settle();
        activate();
        std::_Exit(4);  // still here: "Quit" did not end the process
    };
    EXPECT_EXIT(quit([] { shell::activate_tray_menu_item(QStringLiteral("quit")); }), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(quit([] { menu_action(QStringLiteral("Quit"))->trigger(); }), ::testing::ExitedWithCode(0), "");
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The shell runs threads; a death test starts this program afresh.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The icon file is looked up in the current directory; start where none is.
    QTemporaryDir start_dir;
    QDir::setCurrent(start_dir.path());
    testing_support::TestShell how{QStringLiteral("app.tolkiva.tray-test"), default_icon_pixels(), {}};
    how.setup = [](shell::Application&) { return tolkiva::create_tray(); };
    return testing_support::run_tests_in_shell(argc, argv, how);
}
