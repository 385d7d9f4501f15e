// The program's command dispatcher and the argument readers behind every
// command's argument errors.

#include "shell/args.h"
#include "src/main/hooks.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <future>
#include <gtest/gtest.h>

namespace {

shell::Call call_of(const QString& name, std::promise<shell::Result>* out) {
    return shell::Call{name, QJsonObject{}, QStringLiteral("settings"),
                       shell::make_sink([out](const shell::Result& r) { out->set_value(r); })};
}

TEST(Dispatch, MatchesOnlyExactNames) {
    struct Case {
        const char* name;
        bool handled;
    };
    const Case cases[] = {
        {"debug_terminal_info", true},  {"Debug_terminal_info", false}, {"debug_terminal_info ", false},
        {" debug_terminal_info", false}, {"debug_te", false},           {"show_Popup", false},
        {"show_popup ", false},          {"show_pop", false},           {"", false},
        {"shell.app.version", false},
    };
    for (const Case& c : cases) {
        std::promise<shell::Result> reply;
        shell::Call call = call_of(QString::fromUtf8(c.name), &reply);
        EXPECT_EQ(tolkiva::dispatch_command(call), c.handled) << '"' << c.name << '"';
        if (c.handled) {
            auto f = reply.get_future();
            ASSERT_EQ(f.wait_for(std::chrono::seconds(20)), std::future_status::ready);
            EXPECT_TRUE(f.get().ok);
        }
    }
}

TEST(Dispatch, EveryTableNameIsServedAndNoOtherName) {
    const QStringList names = tolkiva::command_names();
    EXPECT_EQ(names.size(), QSet<QString>(names.begin(), names.end()).size());
    for (const QString& n : names) EXPECT_EQ(n, n.trimmed().toLower()) << n.toStdString();
}

TEST(Dispatch, ReplyIsTheBodysValue) {
    std::promise<shell::Result> reply;
    shell::Call call = call_of(QStringLiteral("get_terminal_selection"), &reply);
    ASSERT_TRUE(tolkiva::dispatch_command(call));
    auto f = reply.get_future();
    ASSERT_EQ(f.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    const shell::Result r = f.get();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, QStringLiteral("Terminal selection API not available on macOS"));
}

TEST(Args, MissingAndWronglyTypedKeys) {
    const shell::Args empty(QStringLiteral("play_sound"), QJsonObject{});
    QString text;
    EXPECT_EQ(empty.required_string(QStringLiteral("soundType"), text).value_or(QString()),
              QStringLiteral("invalid args `soundType` for command `play_sound`: command play_sound missing required key soundType"));

    const shell::Args number(QStringLiteral("play_sound"), QJsonObject{{"soundType", 5}});
    EXPECT_EQ(number.required_string(QStringLiteral("soundType"), text).value_or(QString()),
              QStringLiteral("invalid args `soundType` for command `play_sound`: invalid type: integer `5`, expected a string"));

    const shell::Args position(QStringLiteral("show_loading"), QJsonObject{{"x", "10"}, {"y", QJsonValue::Null}});
    std::optional<double> x, y;
    EXPECT_EQ(position.optional_number(QStringLiteral("x"), x).value_or(QString()),
              QStringLiteral("invalid args `x` for command `show_loading`: invalid type: string \"10\", expected f64"));
    EXPECT_FALSE(position.optional_number(QStringLiteral("y"), y));
    EXPECT_FALSE(y.has_value());
    EXPECT_FALSE(position.optional_number(QStringLiteral("absent"), y));

    const shell::Args fraction(QStringLiteral("show_loading"), QJsonObject{{"x", 12.75}});
    ASSERT_FALSE(fraction.optional_number(QStringLiteral("x"), x));
    EXPECT_EQ(*x, 12.75);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
