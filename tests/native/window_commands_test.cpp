// The window commands against a running shell (offscreen Qt): the windows
// they create, show again and hide, and what a close does to each.

#include "src/commands/window_commands.h"

#include <gtest/gtest.h>

#include "support.h"

#include <QApplication>
#include <QGuiApplication>
#include <QJsonObject>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QWebEngineView>
#include <QWidget>
#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <limits>

#include "config/app_config.h"
#include "shell/app.h"
#include "shell/args.h"
#include "shell/runtime.h"
#include "shell/windows.h"
#include "src/main/hooks.h"

namespace {

using namespace std::chrono_literals;

const QString kSettings = QStringLiteral("settings");
const QString kPopup = QStringLiteral("popup");
const QString kLoading = QStringLiteral("loading");
const QString kLoopClosed = QStringLiteral("runtime error: failed to send message to the webview");

bool wait_until(const std::function<bool()>& done, std::chrono::seconds timeout = 60s) {
    return testing_support::pump_until(done, timeout);
}

void settle() { ASSERT_TRUE(testing_support::settle_main_queue()); }

// Command bodies run on worker threads; the main thread keeps its loop going
// meanwhile, as it does in the program.
shell::Result on_worker(std::function<shell::Result()> body) {
    std::future<shell::Result> reply = std::async(std::launch::async, std::move(body));
    const bool ready = wait_until([&] { return reply.wait_for(0s) == std::future_status::ready; });
    EXPECT_TRUE(ready) << "the command did not answer";
    if (!ready) return shell::Result::failure(QStringLiteral("no answer"));
    const shell::Result r = reply.get();
    settle();
    return r;
}

shell::Result show_loading_with(const QJsonObject& args) {
    return on_worker([args] { return tolkiva::show_loading(shell::Args(QStringLiteral("show_loading"), args)); });
}

QWidget* widget(const QString& label) { return shell::find_window_widget(label); }

void destroy(const QString& label) {
    settle();
    delete widget(label);
    ASSERT_TRUE(wait_until([&] { return !shell::window_exists(label); }));
}

void expect_centred(const QWidget* w) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint offset = w->geometry().center() - area.center();
    EXPECT_LE(std::abs(offset.x()), 1) << "x " << w->x();
    EXPECT_LE(std::abs(offset.y()), 1) << "y " << w->y();
}

void expect_ok(const shell::Result& r) {
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(r.value.isNull());
}

class WindowCommands : public ::testing::Test {
protected:
    void SetUp() override {
        shell::open_main_queue();
        settle();
        for (const QString& label : {kPopup, kLoading})
            if (shell::window_exists(label)) destroy(label);
        if (!shell::window_exists(kSettings)) expect_ok(on_worker(tolkiva::show_settings_window));
    }
    void TearDown() override { shell::open_main_queue(); }
};

TEST_F(WindowCommands, CreatesEachWindowFromItsDefinition) {
    struct Case {
        QString label;
        std::function<shell::Result()> show;
        QString title;
        QSize size;
        QString fragment;
        bool fixed_size;
        bool frameless;
        bool on_top;
    };
    const auto loading = [] { return tolkiva::show_loading(shell::Args(QStringLiteral("show_loading"), {})); };
    // clang-format off
    const Case cases[] = {
        // Made again after it has gone: 850 wide, not the 950 of the start.
        {kSettings, tolkiva::show_settings_window, QStringLiteral("Tolkiva"), {850, 500}, QString(), false, false, false},
        {kPopup, tolkiva::show_popup, QStringLiteral("Translation"), {420, 450}, QStringLiteral("/popup"), false, false, true},
        {kLoading, loading, QString(), {150, 160}, QStringLiteral("/loading"), true, true, true},
    };
    // clang-format on
    destroy(kSettings);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        ASSERT_FALSE(shell::window_exists(c.label));
        expect_ok(on_worker(c.show));
        QWidget* w = widget(c.label);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->windowTitle(), c.title);
        EXPECT_EQ(w->size(), c.size);
        expect_centred(w);
        EXPECT_EQ(w->minimumSize() == w->maximumSize(), c.fixed_size) << "resizable";
        EXPECT_EQ(w->windowFlags().testFlag(Qt::FramelessWindowHint), c.frameless) << "decorated";
        EXPECT_EQ(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint), c.on_top) << "always on top";
        auto* view = w->findChild<QWebEngineView*>();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->url().path(), QStringLiteral("/index.html"));
        EXPECT_EQ(view->url().fragment(), c.fragment);
    }
    // Offscreen has no workspaces to look at; the definition has to ask for it.
    EXPECT_TRUE(tolkiva::loading_window_spec(std::nullopt, std::nullopt).visible_on_all_workspaces);
    EXPECT_FALSE(tolkiva::popup_window_spec().visible_on_all_workspaces);
    EXPECT_FALSE(tolkiva::settings_window_spec().visible_on_all_workspaces);
}

TEST_F(WindowCommands, ShowAgainBringsBackTheSameWindowWhereTheUserLeftIt) {
    expect_ok(on_worker(tolkiva::show_popup));
    QPointer<QWidget> popup = widget(kPopup);
    ASSERT_TRUE(popup);
    // The user moves and resizes it, then it is hidden.
    popup->move(37, 41);
    popup->resize(300, 320);
    expect_ok(on_worker(tolkiva::hide_popup));
    ASSERT_TRUE(popup);
    EXPECT_FALSE(popup->isVisible());

    for (int n = 0; n < 2; ++n) {
        expect_ok(on_worker(tolkiva::show_popup));
        ASSERT_TRUE(popup) << "the hidden popup was replaced";
        EXPECT_EQ(widget(kPopup), popup.data());
        EXPECT_TRUE(popup->isVisible());
        EXPECT_EQ(popup->pos(), QPoint(37, 41));
        EXPECT_EQ(popup->size(), QSize(300, 320));
    }
    int popups = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == kPopup) ++popups;
    EXPECT_EQ(popups, 1);
}

TEST_F(WindowCommands, HideOnAMissingWindowIsNullAndCreatesNothing) {
    destroy(kSettings);
    for (auto hide : {tolkiva::hide_settings_window, tolkiva::hide_popup, tolkiva::hide_loading})
        expect_ok(on_worker(hide));
    for (const QString& label : {kSettings, kPopup, kLoading})
        EXPECT_FALSE(shell::window_exists(label)) << label.toStdString();
}

TEST_F(WindowCommands, HideKeepsTheWindowAndItsPage) {
    expect_ok(on_worker(tolkiva::show_popup));
    expect_ok(show_loading_with({}));
    struct Case {
        QString label;
        shell::Result (*hide)();
    };
    for (const Case& c : {Case{kSettings, tolkiva::hide_settings_window}, Case{kPopup, tolkiva::hide_popup},
                          Case{kLoading, tolkiva::hide_loading}}) {
        SCOPED_TRACE(c.label.toStdString());
        QPointer<QWidget> w = widget(c.label);
        ASSERT_TRUE(w);
        ASSERT_TRUE(w->isVisible());
        auto* view = w->findChild<QWebEngineView*>();
        expect_ok(on_worker(c.hide));
        ASSERT_TRUE(w) << "hidden, not destroyed";
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(w->findChild<QWebEngineView*>(), view);
        EXPECT_TRUE(shell::window_exists(c.label));
    }
}

TEST_F(WindowCommands, ShowSettingsRestoresAHiddenOrMinimisedWindow) {
    QPointer<QWidget> settings = widget(kSettings);
    ASSERT_TRUE(settings);
    settings->showMinimized();
    expect_ok(on_worker(tolkiva::show_settings_window));
    EXPECT_TRUE(wait_until([&] { return settings && !settings->isMinimized() && settings->isVisible(); }));

    expect_ok(on_worker(tolkiva::hide_settings_window));
    EXPECT_FALSE(settings->isVisible());
    expect_ok(on_worker(tolkiva::show_settings_window));
    ASSERT_TRUE(settings);
    EXPECT_EQ(widget(kSettings), settings.data());
    EXPECT_TRUE(settings->isVisible());
}

TEST_F(WindowCommands, ShowSettingsAndShowPopupGiveTheirWindowTheFocus) {
    // Both windows stay visible throughout, so only the focus request of
    // each show can move the focus.
    expect_ok(on_worker(tolkiva::show_popup));
    QPointer<QWidget> settings = widget(kSettings);
    QPointer<QWidget> popup = widget(kPopup);
    ASSERT_TRUE(settings && popup);
    ASSERT_TRUE(wait_until([&] { return popup && popup->isActiveWindow(); }));
    for (int round = 0; round < 2; ++round) {
        expect_ok(on_worker(tolkiva::show_settings_window));
        EXPECT_TRUE(wait_until([&] { return settings && settings->isActiveWindow(); })) << "show_settings_window";
        expect_ok(on_worker(tolkiva::show_popup));
        EXPECT_TRUE(wait_until([&] { return popup && popup->isActiveWindow(); })) << "show_popup";
    }
}

TEST_F(WindowCommands, ANewLoadingWindowIsPlacedOnlyWithBothCoordinates) {
    struct Case {
        const char* what;
        QJsonObject args;
        std::optional<QPoint> at;  // nothing: centred
    };
    const Case cases[] = {
        {"no arguments", {}, std::nullopt},
        {"both null", {{"x", QJsonValue::Null}, {"y", QJsonValue::Null}}, std::nullopt},
        {"only x", {{"x", 100}}, std::nullopt},
        {"only y", {{"y", 200}}, std::nullopt},
        {"x and a null y", {{"x", 100}, {"y", QJsonValue::Null}}, std::nullopt},
        {"both", {{"x", 100}, {"y", 200}}, QPoint(100, 200)},
        {"negative", {{"x", -40}, {"y", 30}}, QPoint(-40, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (shell::window_exists(kLoading)) destroy(kLoading);
        expect_ok(show_loading_with(c.args));
        QWidget* w = widget(kLoading);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->size(), QSize(150, 160));
        if (c.at)
            EXPECT_EQ(w->pos(), *c.at);
        else
            expect_centred(w);
    }
}

TEST_F(WindowCommands, AnExistingLoadingWindowMovesOnlyWithBothCoordinates) {
    expect_ok(show_loading_with({}));
    QPointer<QWidget> w = widget(kLoading);
    ASSERT_TRUE(w);
    const QPoint centred = w->pos();
    // The platform keeps a window within its own coordinate range, so the
    // clamped request lands where a direct move to the 32-bit bound lands.
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    auto landing = [&](int x, int y) {
        // The same steps a hidden window goes through in show_loading.
        const QPoint before = w->pos();
        w->hide();
        w->move(x, y);
        w->show();
        settle();
        const QPoint at = w->pos();
        w->setGeometry(QRect(before, QSize(150, 160)));
        settle();
        return at;
    };
    const QPoint far_right = landing(kMax, 5);
    const QPoint far_left_up = landing(kMin, kMin);
    struct Case {
        const char* what;
        QJsonObject args;
        QPoint expected;  // physical, which is logical at scale 1
    };
    const Case cases[] = {
        {"no arguments", {}, centred},
        {"both null", {{"x", QJsonValue::Null}, {"y", QJsonValue::Null}}, centred},
        {"only x", {{"x", 10}}, centred},
        {"only y", {{"y", 10}}, centred},
        // Fractions are cut toward zero, not rounded or floored.
        {"fractions", {{"x", 10.9}, {"y", -20.9}}, QPoint(10, -20)},
        {"only x after a move", {{"x", 500}}, QPoint(10, -20)},
        {"whole", {{"x", 64}, {"y", 48}}, QPoint(64, 48)},
        {"far right", {{"x", 1e12}, {"y", 5}}, far_right},
        {"far left and up", {{"x", -1e12}, {"y", -3e9}}, far_left_up},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expect_ok(on_worker(tolkiva::hide_loading));
        expect_ok(show_loading_with(c.args));
        ASSERT_TRUE(w) << "the existing window was replaced";
        EXPECT_EQ(widget(kLoading), w.data());
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // At the edge of its range a platform may squeeze the window; that
        // is its own affair.
        if (c.expected != far_right && c.expected != far_left_up)
            EXPECT_EQ(w->size(), QSize(150, 160)) << "not resized";
        EXPECT_EQ(w->pos(), c.expected) << w->x() << ',' << w->y();
    }
    EXPECT_NE(far_right, far_left_up);
}

TEST(PhysicalCoordinate, CutsTowardZeroAndClampsToThe32BitRange) {
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    const std::pair<double, int> cases[] = {
        {0.0, 0},
        {12.99, 12},
        {-12.99, -12},
        {2147483646.9, 2147483646},
        {2147483647.0, kMax},
        {2147483647.5, kMax},
        {1e12, kMax},
        {-2147483648.0, kMin},
        {-2147483648.9, kMin},
        {-1e12, kMin},
        {std::numeric_limits<double>::infinity(), kMax},
        {-std::numeric_limits<double>::infinity(), kMin},
        {std::nan(""), 0},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(tolkiva::to_physical_coordinate(value), expected) << value;
}

TEST_F(WindowCommands, UnreadableCoordinatesTouchNoWindow) {
    const QString x_error = QStringLiteral("invalid args `x` for command `show_loading`: ");
    const QString y_error = QStringLiteral("invalid args `y` for command `show_loading`: ");
    struct Case {
        const char* what;
        QJsonObject args;
        QString error;
    };
    const Case cases[] = {
        {"x a string", {{"x", "10"}, {"y", 20}}, x_error + QStringLiteral("invalid type: string \"10\", expected f64")},
        // y is never read once x has failed.
        {"both strings",
         {{"x", "10"}, {"y", "20"}},
         x_error + QStringLiteral("invalid type: string \"10\", expected f64")},
        {"x a boolean", {{"x", false}}, x_error + QStringLiteral("invalid type: boolean `false`, expected f64")},
        {"y a boolean",
         {{"x", 1}, {"y", true}},
         y_error + QStringLiteral("invalid type: boolean `true`, expected f64")},
    };
    // No window yet: none is made.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const shell::Result r = show_loading_with(c.args);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, c.error);
        EXPECT_FALSE(shell::window_exists(kLoading));
    }
    // A hidden window stays hidden and in place.
    expect_ok(show_loading_with({{"x", 70}, {"y", 80}}));
    expect_ok(on_worker(tolkiva::hide_loading));
    QPointer<QWidget> w = widget(kLoading);
    ASSERT_TRUE(w);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(show_loading_with(c.args).error, c.error);
        ASSERT_TRUE(w);
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(w->pos(), QPoint(70, 80));
    }
}

TEST_F(WindowCommands, ClosingPopupOrLoadingDestroysItAndTheNextShowMakesANewOne) {
    struct Case {
        QString label;
        std::function<shell::Result()> show;
        QSize size;
    };
    const Case cases[] = {
        {kPopup, tolkiva::show_popup, {420, 450}},
        {kLoading, [] { return tolkiva::show_loading(shell::Args(QStringLiteral("show_loading"), {})); }, {150, 160}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        expect_ok(on_worker(c.show));
        QPointer<QWidget> old = widget(c.label);
        ASSERT_TRUE(old);
        old->move(5, 6);
        ASSERT_FALSE(shell::close_window(c.label));
        ASSERT_TRUE(wait_until([&] { return !old && !shell::window_exists(c.label); })) << "closed, not destroyed";

        expect_ok(on_worker(c.show));
        QWidget* fresh = widget(c.label);
        ASSERT_NE(fresh, nullptr);
        EXPECT_TRUE(fresh->isVisible());
        EXPECT_EQ(fresh->size(), c.size);
        expect_centred(fresh);
    }
}

TEST_F(WindowCommands, ClosingSettingsOnlyHidesIt) {
    QPointer<QWidget> settings = widget(kSettings);
    ASSERT_TRUE(settings);
    ASSERT_TRUE(settings->isVisible());
    ASSERT_FALSE(shell::close_window(kSettings));
    settle();
    ASSERT_TRUE(settings) << "destroyed by a close";
    EXPECT_FALSE(settings->isVisible());
    EXPECT_TRUE(shell::window_exists(kSettings));
    expect_ok(on_worker(tolkiva::show_settings_window));
    EXPECT_EQ(widget(kSettings), settings.data());
    EXPECT_TRUE(settings->isVisible());
}

TEST_F(WindowCommands, ReturnsTheShellsErrorOnceTheLoopIsGone) {
    expect_ok(on_worker(tolkiva::show_popup));
    expect_ok(show_loading_with({}));
    const QJsonObject position{{"x", 1}, {"y", 2}};
    shell::close_main_queue();
    const std::pair<const char*, std::function<shell::Result()>> failing[] = {
        {"show_settings_window", tolkiva::show_settings_window},
        {"hide_settings_window", tolkiva::hide_settings_window},
        {"show_popup", tolkiva::show_popup},
        {"hide_popup", tolkiva::hide_popup},
        {"show_loading", [] { return tolkiva::show_loading(shell::Args(QStringLiteral("show_loading"), {})); }},
        {"show_loading moved",
         [position] { return tolkiva::show_loading(shell::Args(QStringLiteral("show_loading"), position)); }},
        {"hide_loading", tolkiva::hide_loading},
    };
    for (const auto& [what, body] : failing) {
        const shell::Result r = body();
        EXPECT_FALSE(r.ok) << what;
        EXPECT_EQ(r.error, kLoopClosed) << what;
    }
    shell::open_main_queue();
    destroy(kPopup);
    shell::close_main_queue();
    // Creating fails the same way; hiding what is not there is still fine.
    EXPECT_EQ(tolkiva::show_popup().error, kLoopClosed);
    EXPECT_FALSE(shell::window_exists(kPopup));
    EXPECT_TRUE(tolkiva::hide_popup().ok);
    shell::open_main_queue();
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return testing_support::run_tests_in_shell(argc, argv, {QStringLiteral("app.tolkiva.window-test")});
}
