#pragma once
// What the shortcut service needs from a platform: native key codes and
// modifier masks, system-wide grabs of a key combination, and a report of
// each press and release of a grabbed combination.

#include <QString>
#include <QtGlobal>
#include <compare>
#include <functional>
#include <memory>
#include <variant>

#include "shell/result.h"
#include "shell/services/backends/accelerator.h"

namespace shell {

struct NativeShortcut {
    quint32 key_code = 0;
    quint32 modifiers = 0;
    friend auto operator<=>(const NativeShortcut&, const NativeShortcut&) = default;
};

enum class KeyState { Pressed, Released };

class ShortcutBackend {
public:
    // Called on the main thread, once per physical press and once per release.
    using Listener = std::function<void(const NativeShortcut&, KeyState)>;

    virtual ~ShortcutBackend() = default;
    virtual void set_listener(Listener listener) = 0;
    // The key code of the key that types `key`, or why there is none.
    virtual std::variant<quint32, QString> native_key_code(const Key& key) = 0;
    virtual quint32 native_modifiers(quint8 modifiers) const = 0;
    // Grabs the combination system-wide, or says why not; a refused grab
    // leaves nothing of itself behind.
    virtual Status register_shortcut(const NativeShortcut& shortcut) = 0;
    virtual void unregister_shortcut(const NativeShortcut& shortcut) = 0;
};

// The backend for the running Qt platform: X11 when the application runs on
// an X11 display, else one that refuses every registration.
std::unique_ptr<ShortcutBackend> make_shortcut_backend();

// Refuses every registration with `reason`.
std::unique_ptr<ShortcutBackend> make_unavailable_shortcut_backend(QString reason);

}  // namespace shell
