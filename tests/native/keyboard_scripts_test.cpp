// The fixed AppleScript texts, name escaping, and the text rules the tracker
// applies to names (decoding, trimming, recognising the program itself).

#include "src/keyboard/applescript.h"
#include "src/keyboard/keyboard.h"
#include "src/keyboard/text.h"
#include "src/keyboard/tracker.h"
#include "support.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

// Readable failure messages for Qt text.

using namespace tolkiva;

namespace {

// A script as its lines are written down: blanks in front, then the text;
// joined by single line feeds, nothing after the last line.
QByteArray script_of(const std::vector<std::pair<int, QByteArray>>& lines) {
    QByteArray out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) out += '\n';
        out += QByteArray(lines[i].first, ' ') + lines[i].second;
    }
    return out;
}

QByteArray quoted_tell(const QByteArray& escaped) { return "tell application \"" + escaped + "\""; }

}  // namespace

TEST(Scripts, FixedTextsByteForByte) {
    const struct {
        const char* label;
        QString actual;
        QByteArray expected;
        int length;
    } cases[] = {
        {"frontmost", frontmost_app_script(),
         script_of({{0, ""},
                    {8, "tell application \"System Events\""},
                    {12, "set frontApp to name of first application process whose frontmost is true"},
                    {12, "return frontApp"},
                    {8, "end tell"},
                    {4, ""}}),
         177},
        {"copy", copy_script(),
         script_of({{0, ""},
                    {16, "tell application \"System Events\""},
                    {20, "keystroke \"c\" using command down"},
                    {16, "end tell"},
                    {16, "delay 0.15"},
                    {12, ""}}),
         167},
        {"paste", paste_script(),
         script_of({{0, ""},
                    {16, "tell application \"System Events\""},
                    {20, "keystroke \"v\" using command down"},
                    {16, "end tell"},
                    {12, ""}}),
         140},
        {"front copy", front_copy_script(),
         script_of({{0, ""},
                    {12, "tell application \"System Events\""},
                    {16, "keystroke \"c\" using command down"},
                    {12, "end tell"},
                    {12, "delay 0.15"},
                    {8, ""}}),
         147},
        {"terminal replace", terminal_replace_script(),
         script_of({{0, ""},
                    {12, "tell application \"System Events\""},
                    {16, "keystroke \"c\" using control down"},
                    {16, "delay 0.1"},
                    {16, "keystroke \"v\" using command down"},
                    {12, "end tell"},
                    {8, ""}}),
         199},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.actual.toUtf8(), c.expected);
        EXPECT_EQ(c.actual.toUtf8().size(), c.length);
        EXPECT_FALSE(c.actual.contains(QLatin1Char('\r')));
    }
}

TEST(Scripts, TargetedScriptsActivateTheEscapedName) {
    const struct {
        QString name;
        QByteArray escaped;
    } names[] = {
        {QStringLiteral("TextEdit"), "TextEdit"},
        {QStringLiteral("Visual Studio Code"), "Visual Studio Code"},
        {QStringLiteral("Café ☕"), "Café ☕"},
        {QStringLiteral("My \"Notes\""), "My \\\"Notes\\\""},
        {QStringLiteral("back\\slash"), "back\\\\slash"},
        // An already escaped quote must not collapse into a closing quote.
        {QStringLiteral("a\\\"b"), "a\\\\\\\"b"},
        // A name written to end the string early stays inside it.
        {QStringLiteral("x\" to quit\ndo shell script \"touch pwned"),
         "x\\\" to quit\ndo shell script \\\"touch pwned"},
    };
    for (const auto& n : names) {
        SCOPED_TRACE(n.name.toStdString());
        EXPECT_EQ(escape_applescript_string(n.name).toUtf8(), n.escaped);

        const QByteArray activate = script_of({{0, ""},
                                               {16, quoted_tell(n.escaped)},
                                               {20, "activate"},
                                               {16, "end tell"},
                                               {16, "delay 0.2"}});
        const QByteArray copy = copy_script_for(n.name).toUtf8();
        EXPECT_EQ(copy, activate + copy_script().toUtf8());
        EXPECT_EQ(copy.size(), 283 + n.escaped.size());

        const QByteArray activate_paste = script_of({{0, ""},
                                                     {16, quoted_tell(n.escaped)},
                                                     {20, "activate"},
                                                     {16, "end tell"},
                                                     {16, "delay 0.15"}});
        const QByteArray paste = paste_script_for(n.name).toUtf8();
        EXPECT_EQ(paste, activate_paste + paste_script().toUtf8());
        EXPECT_EQ(paste.size(), 257 + n.escaped.size());
    }
}

TEST(OwnAppName, RecognisesTheProgramAndItsDeveloperTools) {
    const struct {
        QString name;
        bool own;
    } cases[] = {
        {QString(), true},
        {QStringLiteral("   "), true},
        {QStringLiteral("\t\u3000\u00a0"), true},
        {QStringLiteral("X"), true},
        {QStringLiteral("Xy"), true},
        {QStringLiteral(" Xy "), true},     // two bytes once trimmed
        {QStringLiteral("é"), true},        // one character, two bytes
        {QStringLiteral("Xyz"), false},
        {QStringLiteral("日"), false},      // one character, three bytes
        {QStringLiteral("tolkiva"), true},
        {QStringLiteral("Tolkiva"), true},
        {QStringLiteral("TOLKIVA"), true},
        {QStringLiteral("tOlKiVa"), true},
        {QStringLiteral("Tol Kiva"), true},
        {QStringLiteral("tol kiva"), true},
        {QStringLiteral("Tolkiva Helper"), true},
        {QStringLiteral("tolkiva settings window"), true},
        {QStringLiteral("tol kiva x"), false},
        {QStringLiteral("Tolkivax"), false},
        {QStringLiteral("My Tolkiva"), false},
        {QStringLiteral("Tolkiva\tHelper"), false},  // only a blank counts after the name
        {QStringLiteral(" Tolkiva"), false},         // compared as given, not trimmed
        {QStringLiteral("Chrome DevTools"), true},
        {QStringLiteral("Safari Developer Tools"), true},
        {QStringLiteral("page at LOCALHOST:1420"), true},
        {QStringLiteral("http://127.0.0.1:5173/"), true},
        {QStringLiteral("localhost"), false},
        {QStringLiteral("127.0.0.1"), false},
        {QStringLiteral("Developer"), false},
        {QStringLiteral("Safari"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(is_own_app_name(c.name), c.own);
    }
}

TEST(Text, DecodesInvalidUtf8AsReplacementCharacters) {
    const struct {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"plain", QStringLiteral("plain")},
        {"Caf\xc3\xa9 \xe2\x98\x95 \xf0\x9f\x98\x80", QStringLiteral("Café ☕ 😀")},
        {"a\xffz", QStringLiteral("a\uFFFDz")},
        {"a\xf0\x9f\x98z", QStringLiteral("a\uFFFDz")},             // truncated character: one
        {"a\xe1\x80" "Az", QStringLiteral("a\uFFFDAz")},
        {"a\xc0\x80z", QStringLiteral("a\uFFFD\uFFFDz")},           // overlong: each byte
        {"a\xed\xa0\x80z", QStringLiteral("a\uFFFD\uFFFD\uFFFDz")}, // surrogate
        {"a\xf4\x90\x80\x80z", QStringLiteral("a\uFFFD\uFFFD\uFFFD\uFFFDz")},  // above U+10FFFF
        {"end\xe2\x98", QStringLiteral("end\uFFFD")},
        {QByteArray("nul\0byte", 8), QString::fromUtf8("nul\0byte", 8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        EXPECT_EQ(decode_utf8_lenient(c.bytes), c.text);
    }
}

TEST(Text, TrimsUnicodeWhiteSpaceOnly) {
    EXPECT_EQ(trim_white_space(QStringLiteral("\n\t Safari \r\n")), QStringLiteral("Safari"));
    EXPECT_EQ(trim_white_space(QStringLiteral("\u00a0\u2003\u3000Notes\u2028\u0085")), QStringLiteral("Notes"));
    EXPECT_EQ(trim_white_space(QStringLiteral("  Visual Studio  Code ")), QStringLiteral("Visual Studio  Code"));
    // Not White_Space: zero-width space, byte-order mark, Mongolian vowel separator.
    EXPECT_EQ(trim_white_space(QStringLiteral("\u200bA\ufeff\u180e")), QStringLiteral("\u200bA\ufeff\u180e"));
    EXPECT_EQ(trim_white_space(QStringLiteral(" \n ")), QString());
}

TEST(FixedCommands, AnswerWithoutStartingAProcess) {
    testing_support::FakeTool fake(QStringLiteral("osascript"));
    const shell::Result selection = get_terminal_selection();
    EXPECT_FALSE(selection.ok);
    EXPECT_EQ(selection.error, QStringLiteral("Terminal selection API not available on macOS"));
    const shell::Result info = debug_terminal_info();
    EXPECT_TRUE(info.ok);
    EXPECT_EQ(info.value, QJsonValue(QStringLiteral("Debug terminal info only available on Windows")));
    EXPECT_EQ(fake.call_count(), 0);
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
