#include "shell/services/backends/accelerator.h"

#include <QStringList>
#include <array>
#include <optional>
#include <utility>

namespace shell {

namespace {

std::optional<quint8> modifier_named(const QString& word) {
    static const std::array<std::pair<const char*, quint8>, 11> kModifiers{{
        {"commandorcontrol", kControl},
        {"cmdorctrl", kControl},
        {"control", kControl},
        {"ctrl", kControl},
        {"command", kSuper},
        {"cmd", kSuper},
        {"super", kSuper},
        {"meta", kSuper},
        {"alt", kAlt},
        {"option", kAlt},
        {"shift", kShift},
    }};
    const QString lower = word.toLower();
    for (const auto& [name, bit] : kModifiers)
        if (lower == QLatin1String(name)) return bit;
    return std::nullopt;
}

std::optional<Key> key_named(const QString& word) {
    struct Name {
        const char* name;
        NamedKey named;
        char32_t character;
    };
    static const std::array<Name, 33> kNames{{
        {"space", NamedKey::Space, 0},
        {"tab", NamedKey::Tab, 0},
        {"enter", NamedKey::Enter, 0},
        {"return", NamedKey::Enter, 0},
        {"escape", NamedKey::Escape, 0},
        {"esc", NamedKey::Escape, 0},
        {"backspace", NamedKey::Backspace, 0},
        {"delete", NamedKey::Delete, 0},
        {"insert", NamedKey::Insert, 0},
        {"home", NamedKey::Home, 0},
        {"end", NamedKey::End, 0},
        {"pageup", NamedKey::PageUp, 0},
        {"pagedown", NamedKey::PageDown, 0},
        {"up", NamedKey::Up, 0},
        {"arrowup", NamedKey::Up, 0},
        {"down", NamedKey::Down, 0},
        {"arrowdown", NamedKey::Down, 0},
        {"left", NamedKey::Left, 0},
        {"arrowleft", NamedKey::Left, 0},
        {"right", NamedKey::Right, 0},
        {"arrowright", NamedKey::Right, 0},
        {"plus", NamedKey::None, U'+'},
        {"minus", NamedKey::None, U'-'},
        {"equal", NamedKey::None, U'='},
        {"comma", NamedKey::None, U','},
        {"period", NamedKey::None, U'.'},
        {"slash", NamedKey::None, U'/'},
        {"backslash", NamedKey::None, U'\\'},
        {"semicolon", NamedKey::None, U';'},
        {"quote", NamedKey::None, U'\''},
        {"backquote", NamedKey::None, U'`'},
        {"bracketleft", NamedKey::None, U'['},
        {"bracketright", NamedKey::None, U']'},
    }};

    const QList<uint> points = word.toUcs4();
    if (points.size() == 1) {
        const char32_t c = QChar::toLower(points.front());
        if (c == U' ') return Key{NamedKey::Space, 0};
        // Control characters and other invisible code points are no key a
        // user could have recorded.
        if (!QChar::isPrint(c)) return std::nullopt;
        return Key{NamedKey::None, c};
    }
    const QString lower = word.toLower();
    for (const Name& n : kNames)
        if (lower == QLatin1String(n.name)) return Key{n.named, n.character};
    if (lower.size() >= 2 && lower.size() <= 3 && lower.front() == QLatin1Char('f')) {
        bool ok = false;
        const int number = lower.mid(1).toInt(&ok);
        if (ok && number >= 1 && number <= 24 && lower.at(1) != QLatin1Char('0'))
            return Key{static_cast<NamedKey>(static_cast<int>(NamedKey::F1) + number - 1), 0};
    }
    return std::nullopt;
}

}  // namespace

std::variant<Accelerator, QString> parse_accelerator(const QString& text) {
    auto invalid = [&text](const QString& why) { return QStringLiteral("invalid shortcut `%1`: %2").arg(text, why); };
    if (text.trimmed().isEmpty()) return invalid(QStringLiteral("it is empty"));

    QStringList parts = text.split(QLatin1Char('+'));
    // The plus key itself: "CommandOrControl++" or a lone "+".
    if (text == QLatin1String("+")) {
        parts = QStringList{QStringLiteral("+")};
    } else if (text.endsWith(QLatin1String("++"))) {
        parts.removeLast();
        parts.last() = QStringLiteral("+");
    }

    Accelerator accelerator;
    std::optional<QString> key_part;
    for (const QString& raw : parts) {
        // A part of spaces only is the space bar as the page records it.
        const bool spaces = !raw.isEmpty() && raw.count(QLatin1Char(' ')) == raw.size();
        const QString part = spaces ? QStringLiteral(" ") : raw.trimmed();
        if (part.isEmpty()) return invalid(QStringLiteral("it has an empty part"));
        if (auto bit = modifier_named(part)) {
            accelerator.modifiers |= *bit;
            continue;
        }
        if (key_part) return invalid(QStringLiteral("it has more than one key (`%1` and `%2`)").arg(*key_part, part));
        const auto key = key_named(part);
        if (!key) return invalid(QStringLiteral("unknown key `%1`").arg(part));
        key_part = part;
        accelerator.key = *key;
    }
    if (!key_part) return invalid(QStringLiteral("it has modifiers but no key"));
    return accelerator;
}

}  // namespace shell
