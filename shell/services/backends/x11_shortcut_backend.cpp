#include "shell/services/backends/x11_shortcut_backend.h"

#include <X11/keysym.h>

#include <QCoreApplication>
#include <algorithm>
#include <cstdlib>

namespace shell {

namespace {

constexpr uint16_t kModifierBits = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_LOCK | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 |
                                   XCB_MOD_MASK_2 | XCB_MOD_MASK_3 | XCB_MOD_MASK_4 | XCB_MOD_MASK_5;
constexpr uint8_t kBadAccess = 10;
// A release whose partner press has not come by then was the key going up;
// the partner of a repeat follows at once.
constexpr int kReleaseFlushMs = 250;

xcb_keysym_t keysym_for(const Key& key) {
    switch (key.named) {
        case NamedKey::None:
            break;
        case NamedKey::Space:
            return XK_space;
        case NamedKey::Tab:
            return XK_Tab;
        case NamedKey::Enter:
            return XK_Return;
        case NamedKey::Escape:
            return XK_Escape;
        case NamedKey::Backspace:
            return XK_BackSpace;
        case NamedKey::Delete:
            return XK_Delete;
        case NamedKey::Insert:
            return XK_Insert;
        case NamedKey::Home:
            return XK_Home;
        case NamedKey::End:
            return XK_End;
        case NamedKey::PageUp:
            return XK_Page_Up;
        case NamedKey::PageDown:
            return XK_Page_Down;
        case NamedKey::Up:
            return XK_Up;
        case NamedKey::Down:
            return XK_Down;
        case NamedKey::Left:
            return XK_Left;
        case NamedKey::Right:
            return XK_Right;
        default:
            return XK_F1 + (static_cast<int>(key.named) - static_cast<int>(NamedKey::F1));
    }
    const char32_t c = key.character;
    // Latin-1 keysyms are the code points; every other character has the
    // Unicode keysym 0x01000000 + code point.
    if ((c >= 0x20 && c <= 0x7e) || (c >= 0xa0 && c <= 0xff)) return c;
    return 0x01000000 | c;
}

}  // namespace

X11ShortcutBackend::X11ShortcutBackend(xcb_connection_t* connection)
    : connection_(connection), symbols_(xcb_key_symbols_alloc(connection)) {
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection_)); it.rem; xcb_screen_next(&it))
        roots_.push_back(it.data->root);
    read_lock_masks();
    release_flush_.setSingleShot(true);
    release_flush_.setInterval(kReleaseFlushMs);
    QObject::connect(&release_flush_, &QTimer::timeout, [this] { flush_pending_releases(); });
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11ShortcutBackend::~X11ShortcutBackend() {
    // Once the application has gone, so has its connection and every grab
    // with it; even freeing the key map could touch the connection then.
    if (!QCoreApplication::instance()) return;
    QCoreApplication::instance()->removeNativeEventFilter(this);
    release_flush_.stop();
    for (const auto& [shortcut, masks] : grabs_) ungrab(shortcut, masks);
    xcb_flush(connection_);
    xcb_key_symbols_free(symbols_);
}

void X11ShortcutBackend::read_lock_masks() {
    // NumLock is whichever modifier the server maps the Num_Lock key to.
    // Reading the key codes also fetches the keyboard map now rather than
    // leaving its reply pending.
    num_lock_mask_ = 0;
    xcb_keycode_t* num_lock = xcb_key_symbols_get_keycode(symbols_, XK_Num_Lock);
    xcb_get_modifier_mapping_reply_t* map =
        xcb_get_modifier_mapping_reply(connection_, xcb_get_modifier_mapping(connection_), nullptr);
    if (num_lock && map) {
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(map);
        const int per_modifier = map->keycodes_per_modifier;
        for (int modifier = 0; modifier < 8; ++modifier)
            for (int i = 0; i < per_modifier; ++i) {
                const xcb_keycode_t code = codes[modifier * per_modifier + i];
                for (const xcb_keycode_t* n = num_lock; code && *n; ++n)
                    if (*n == code) num_lock_mask_ |= uint16_t(1u << modifier);
            }
    }
    std::free(map);
    std::free(num_lock);
}

std::vector<uint16_t> X11ShortcutBackend::lock_variants() const {
    // A grab matches exact modifiers, so each combination is grabbed once
    // per state of the lock keys: plain, NumLock, CapsLock, both.
    std::vector<uint16_t> variants{0};
    for (uint16_t v : {num_lock_mask_, uint16_t(XCB_MOD_MASK_LOCK), uint16_t(num_lock_mask_ | XCB_MOD_MASK_LOCK)})
        if (std::find(variants.begin(), variants.end(), v) == variants.end()) variants.push_back(v);
    return variants;
}

std::variant<quint32, QString> X11ShortcutBackend::native_key_code(const Key& key) {
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols_, keysym_for(key));
    const xcb_keycode_t code = codes ? codes[0] : 0;
    std::free(codes);
    if (!code) return QStringLiteral("no key of the current keyboard layout types it");
    return quint32(code);
}

quint32 X11ShortcutBackend::native_modifiers(quint8 modifiers) const {
    quint32 mask = 0;
    if (modifiers & kControl) mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & kAlt) mask |= XCB_MOD_MASK_1;
    if (modifiers & kShift) mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & kSuper) mask |= XCB_MOD_MASK_4;
    return mask;
}

Status X11ShortcutBackend::register_shortcut(const NativeShortcut& shortcut) {
    struct Attempt {
        xcb_window_t root;
        uint16_t modifiers;
        xcb_void_cookie_t cookie;
    };
    std::vector<Attempt> attempts;
    for (xcb_window_t root : roots_)
        for (uint16_t lock : lock_variants()) {
            const uint16_t modifiers = uint16_t(shortcut.modifiers | lock);
            attempts.push_back({root, modifiers,
                                xcb_grab_key_checked(connection_, 0, root, modifiers, xcb_keycode_t(shortcut.key_code),
                                                     XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)});
        }
    // All requests go out at once; the first check waits for the server,
    // the others are answered by then.
    std::vector<const Attempt*> granted;
    std::optional<uint8_t> refused;
    for (const Attempt& a : attempts) {
        if (xcb_generic_error_t* error = xcb_request_check(connection_, a.cookie)) {
            if (!refused) refused = error->error_code;
            std::free(error);
        } else {
            granted.push_back(&a);
        }
    }
    if (!refused) {
        std::vector<uint16_t>& masks = grabs_[shortcut];
        for (const Attempt& a : attempts)
            if (std::find(masks.begin(), masks.end(), a.modifiers) == masks.end()) masks.push_back(a.modifiers);
        return std::nullopt;
    }
    for (const Attempt* a : granted)
        xcb_ungrab_key(connection_, xcb_keycode_t(shortcut.key_code), a->root, a->modifiers);
    xcb_flush(connection_);
    if (*refused == kBadAccess) return QStringLiteral("it is already taken by another application");
    return QStringLiteral("the X server refused it (error %1)").arg(*refused);
}

void X11ShortcutBackend::unregister_shortcut(const NativeShortcut& shortcut) {
    const auto it = grabs_.find(shortcut);
    if (it == grabs_.end()) return;
    ungrab(shortcut, it->second);
    grabs_.erase(it);
    xcb_flush(connection_);
    // A key held now reports nothing more.
    for (auto& [code, track] : tracks_)
        if (track.down == shortcut) track = KeyTrack{};
}

void X11ShortcutBackend::ungrab(const NativeShortcut& shortcut, const std::vector<uint16_t>& masks) {
    // The masks as grabbed: the NumLock modifier may have moved since.
    for (xcb_window_t root : roots_)
        for (uint16_t mask : masks) xcb_ungrab_key(connection_, xcb_keycode_t(shortcut.key_code), root, mask);
}

bool X11ShortcutBackend::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
    if (type != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7f) {
        case XCB_KEY_PRESS: {
            auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
            return on_press(key->detail, key->state, key->time);
        }
        case XCB_KEY_RELEASE: {
            auto* key = reinterpret_cast<xcb_key_release_event_t*>(event);
            return on_release(key->detail, key->time);
        }
        case XCB_MAPPING_NOTIFY:
            xcb_refresh_keyboard_mapping(symbols_, reinterpret_cast<xcb_mapping_notify_event_t*>(event));
            read_lock_masks();
            return false;  // Qt's keyboard wants it too
        default:
            return false;
    }
}

// X11 sends a held key as release+press pairs carrying the same time stamp
// (or, with detectable auto-repeat, as presses alone). Every release is held
// back until its partner press shows whether it was a repeat, so that a
// held shortcut is one press and one release. The key map is no judge of
// that: it may read the key as up between the two halves of a repeat.
//
// The passive grab turns into a grab of the whole keyboard for as long as
// the key is down, so the repeats, and whatever else is typed meanwhile,
// come here and never reach the window in front. Keys that the program
// sends to another window wait until the user has let go (the X11
// stand-ins do), by which time the server has ended the grab.
bool X11ShortcutBackend::on_press(xcb_keycode_t key_code, uint16_t state, xcb_timestamp_t time) {
    if (auto it = tracks_.find(key_code); it != tracks_.end()) {
        KeyTrack& track = it->second;
        if (track.release_pending) {
            track.release_pending = false;
            if (time == track.release_time) return true;  // a repeat: still held
            const NativeShortcut was = *track.down;
            track.down.reset();
            report(was, KeyState::Released);
        } else if (track.down) {
            return true;  // pressed again while held: a repeat
        } else if (track.released_once && time == track.release_time) {
            return true;  // the press of a repeat pair whose release already went out
        }
    }
    const NativeShortcut pressed{key_code, quint32(state & kModifierBits & ~(num_lock_mask_ | XCB_MOD_MASK_LOCK))};
    if (!grabs_.count(pressed)) return false;
    tracks_[key_code].down = pressed;
    report(pressed, KeyState::Pressed);
    return true;
}

bool X11ShortcutBackend::on_release(xcb_keycode_t key_code, xcb_timestamp_t time) {
    auto it = tracks_.find(key_code);
    if (it == tracks_.end() || !it->second.down) return false;
    KeyTrack& track = it->second;
    if (track.release_pending) return true;
    track.release_time = time;
    track.released_once = true;
    track.release_pending = true;
    release_flush_.start();
    return true;
}

void X11ShortcutBackend::flush_pending_releases() {
    std::vector<NativeShortcut> released;
    for (auto& [code, track] : tracks_)
        if (track.release_pending && track.down) {
            released.push_back(*track.down);
            track.release_pending = false;
            track.down.reset();
        }
    for (const NativeShortcut& s : released) report(s, KeyState::Released);
}

void X11ShortcutBackend::report(const NativeShortcut& shortcut, KeyState state) {
    if (listener_) listener_(shortcut, state);
}

}  // namespace shell
