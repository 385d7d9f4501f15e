// The clipboard service as the page drives it: plain text in and out, and
// the count of the clipboard's changes that tells the job whether its copy
// brought anything.

#include "shell/services/basic_services.h"

#include <gtest/gtest.h>

#include "support.h"

#include <QGuiApplication>

namespace {

using testing_support::call_service;

double change_count(shell::ClipboardService& clipboard) {
    const auto r = call_service(clipboard, QStringLiteral("change_count"), {});
    EXPECT_TRUE(r.handled);
    EXPECT_EQ(r.answers, 1);
    EXPECT_TRUE(r.result.ok) << r.result.error.toStdString();
    return r.result.value.toDouble(-1);
}

TEST(Clipboard, EveryWriteIsAChangeAndReadingIsNone) {
    shell::ClipboardService clipboard;
    const double start = change_count(clipboard);
    ASSERT_GE(start, 0);

    struct Step {
        const char* what;
        const char* write;  // null: a read
        double moved;       // since the start
    };
    const Step steps[] = {
        {"a write", "Alter Text", 1},
        {"a read", nullptr, 1},
        {"the same text again", "Alter Text", 2},
        {"another text", "Neuer Text", 3},
        {"the empty text", "", 4},
    };
    for (const Step& s : steps) {
        if (s.write) {
            const auto r = call_service(clipboard, QStringLiteral("write_text"), {{"text", s.write}});
            ASSERT_TRUE(r.result.ok) << s.what;
        } else {
            const auto r = call_service(clipboard, QStringLiteral("read_text"), {});
            EXPECT_EQ(r.result.value.toString(), QStringLiteral("Alter Text")) << s.what;
        }
        EXPECT_EQ(change_count(clipboard) - start, s.moved) << s.what;
    }
}

TEST(Clipboard, ACountThatCannotBeHadIsRefusedWithItsReason) {
    struct Lost final : shell::ClipboardChanges {
        std::variant<quint64, QString> count() override { return QStringLiteral("the display went away"); }
    };
    shell::ClipboardService clipboard(std::make_unique<Lost>());
    const auto r = call_service(clipboard, QStringLiteral("change_count"), {});
    EXPECT_EQ(r.answers, 1);
    EXPECT_FALSE(r.result.ok);
    EXPECT_EQ(r.result.error, QStringLiteral("the display went away"));
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
