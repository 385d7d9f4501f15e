#pragma once
// Global shortcuts on X11: passive key grabs on the root windows over the
// application's own xcb connection, and a native event filter that turns
// the grabbed key events into presses and releases.
//
// A passive grab turns into an active grab of the whole keyboard for as long
// as the key is held. The backend keeps it: the key's repeats and its
// release come here, whichever of the chord's modifiers are let go first,
// and nothing of the chord types into the window in front. Keystrokes the
// program sends to another window meanwhile would come back here too, so
// they wait until the user has let go of the keys.

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <QAbstractNativeEventFilter>
#include <QTimer>
#include <map>
#include <optional>
#include <vector>

#include "shell/services/backends/shortcut_backend.h"

namespace shell {

class X11ShortcutBackend final : public ShortcutBackend, public QAbstractNativeEventFilter {
public:
    // `connection` stays owned by Qt; the backend must go before the
    // application does (or after it, when it does nothing more).
    explicit X11ShortcutBackend(xcb_connection_t* connection);
    ~X11ShortcutBackend() override;
    X11ShortcutBackend(const X11ShortcutBackend&) = delete;
    X11ShortcutBackend& operator=(const X11ShortcutBackend&) = delete;

    void set_listener(Listener listener) override { listener_ = std::move(listener); }
    std::variant<quint32, QString> native_key_code(const Key& key) override;
    quint32 native_modifiers(quint8 modifiers) const override;
    Status register_shortcut(const NativeShortcut& shortcut) override;
    void unregister_shortcut(const NativeShortcut& shortcut) override;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

private:
    // What the backend knows of one key code that went down as a grab.
    struct KeyTrack {
        std::optional<NativeShortcut> down;  // the grab it pressed, while held
        bool release_pending = false;        // a release that may be auto-repeat
        xcb_timestamp_t release_time = 0;
        bool released_once = false;
    };

    bool on_press(xcb_keycode_t key_code, uint16_t state, xcb_timestamp_t time);
    bool on_release(xcb_keycode_t key_code, xcb_timestamp_t time);
    void flush_pending_releases();
    void ungrab(const NativeShortcut& shortcut, const std::vector<uint16_t>& masks);
    void read_lock_masks();
    std::vector<uint16_t> lock_variants() const;
    void report(const NativeShortcut& shortcut, KeyState state);

    xcb_connection_t* connection_;
    xcb_key_symbols_t* symbols_ = nullptr;
    std::vector<xcb_window_t> roots_;
    uint16_t num_lock_mask_ = 0;
    std::map<NativeShortcut, std::vector<uint16_t>> grabs_;  // with the modifier masks grabbed
    std::map<xcb_keycode_t, KeyTrack> tracks_;
    QTimer release_flush_;
    Listener listener_;
};

}  // namespace shell
