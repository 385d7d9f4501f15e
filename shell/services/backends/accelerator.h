#pragma once
// Accelerator strings as the page writes them ("CommandOrControl+Alt+T"),
// parsed into a platform-neutral form that the backends translate into
// their own key codes and modifier masks.

#include <QString>
#include <QtGlobal>
#include <compare>
#include <variant>

namespace shell {

enum Modifier : quint8 {
    kControl = 1 << 0,
    kAlt = 1 << 1,
    kShift = 1 << 2,
    kSuper = 1 << 3,
};

// clang-format off
enum class NamedKey : quint8 {
    None,  // the key is a character
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    F13, F14, F15, F16, F17, F18, F19, F20, F21, F22, F23, F24,
    Space, Tab, Enter, Escape, Backspace, Delete, Insert,
    Home, End, PageUp, PageDown, Up, Down, Left, Right,
};
// clang-format on

struct Key {
    NamedKey named = NamedKey::None;
    // The character the key types when `named` is None, lower-cased so that
    // "T" and "t" are the same key.
    char32_t character = 0;
    friend auto operator<=>(const Key&, const Key&) = default;
};

struct Accelerator {
    quint8 modifiers = 0;  // Modifier bits
    Key key;
    friend auto operator<=>(const Accelerator&, const Accelerator&) = default;
};

// The accelerator, or an error text naming the string and what is wrong
// with it ("invalid shortcut `X`: unknown key `Foo`").
std::variant<Accelerator, QString> parse_accelerator(const QString& text);

}  // namespace shell
