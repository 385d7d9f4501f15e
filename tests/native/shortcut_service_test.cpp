// Global shortcuts: the accelerator grammar, the service's bookkeeping
// against a scripted backend, and the X11 backend on a private Xvfb server
// driven with xdotool.

#include "shell/services/shortcut_service.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include "support.h"
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <QAbstractNativeEventFilter>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <csignal>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "shell/services/backends/accelerator.h"
#include "shell/services/backends/shortcut_backend.h"

extern char** environ;


using shell::Accelerator;
using shell::Key;
using shell::KeyState;
using shell::NamedKey;
using shell::NativeShortcut;
using shell::Result;
using shell::ShortcutService;

namespace {

// ---------------------------------------------------------------------------
// Accelerator grammar

struct GoodAccelerator {
    const char* text;
    quint8 modifiers;
    Key key;
};

TEST(AcceleratorGrammar, ParsesThePagesFormAndItsVariants) {
    using namespace shell;
    const GoodAccelerator cases[] = {
        {"CommandOrControl+Alt+T", kControl | kAlt, {NamedKey::None, U't'}},
        {"CommandOrControl+Alt+Shift+T", kControl | kAlt | kShift, {NamedKey::None, U't'}},
        {"cmdorctrl+option+t", kControl | kAlt, {NamedKey::None, U't'}},
        {"Control+Shift+K", kControl | kShift, {NamedKey::None, U'k'}},
        {"CTRL+ALT+t", kControl | kAlt, {NamedKey::None, U't'}},
        {"Super+Space", kSuper, {NamedKey::Space, 0}},
        {"Command+Tab", kSuper, {NamedKey::Tab, 0}},
        {"Cmd+Meta+Enter", kSuper, {NamedKey::Enter, 0}},
        {"Alt+Return", kAlt, {NamedKey::Enter, 0}},
        {"Control+ ", kControl, {NamedKey::Space, 0}},  // the recorder's space bar
        {"Alt+Esc", kAlt, {NamedKey::Escape, 0}},
        {"Alt+escape", kAlt, {NamedKey::Escape, 0}},
        {"Shift+F1", kShift, {NamedKey::F1, 0}},
        {"Shift+F12", kShift, {NamedKey::F12, 0}},
        {"Shift+F24", kShift, {NamedKey::F24, 0}},
        {"Alt+ArrowUp", kAlt, {NamedKey::Up, 0}},
        {"Alt+Left", kAlt, {NamedKey::Left, 0}},
        {"Alt+PageDown", kAlt, {NamedKey::PageDown, 0}},
        {"Alt+Backspace", kAlt, {NamedKey::Backspace, 0}},
        {"Control+7", kControl, {NamedKey::None, U'7'}},
        {"Control+Plus", kControl, {NamedKey::None, U'+'}},
        {"Control++", kControl, {NamedKey::None, U'+'}},
        {"Control+Shift++", kControl | kShift, {NamedKey::None, U'+'}},
        {"Control+Minus", kControl, {NamedKey::None, U'-'}},
        {"Control+,", kControl, {NamedKey::None, U','}},
        {"Control+Period", kControl, {NamedKey::None, U'.'}},
        {"Alt+Å", kAlt, {NamedKey::None, U'å'}},
        {"F9", 0, {NamedKey::F9, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = parse_accelerator(QString::fromUtf8(c.text));
        ASSERT_TRUE(std::holds_alternative<Accelerator>(parsed)) << std::get<QString>(parsed).toStdString();
        const Accelerator& a = std::get<Accelerator>(parsed);
        EXPECT_EQ(a.modifiers, c.modifiers);
        EXPECT_EQ(a.key, c.key);
    }
}

TEST(AcceleratorGrammar, RefusesWithAnErrorNamingTheProblem) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "invalid shortcut ``: it is empty"},
        {"  ", "invalid shortcut `  `: it is empty"},
        {"CommandOrControl+Alt", "invalid shortcut `CommandOrControl+Alt`: it has modifiers but no key"},
        {"Shift", "invalid shortcut `Shift`: it has modifiers but no key"},
        {"CommandOrControl+Alt+Foo", "invalid shortcut `CommandOrControl+Alt+Foo`: unknown key `Foo`"},
        {"Alt+F25", "invalid shortcut `Alt+F25`: unknown key `F25`"},
        {"Alt+F0", "invalid shortcut `Alt+F0`: unknown key `F0`"},
        {"Alt+Dead", "invalid shortcut `Alt+Dead`: unknown key `Dead`"},
        {"Alt+A+B", "invalid shortcut `Alt+A+B`: it has more than one key (`A` and `B`)"},
        {"Alt++T", "invalid shortcut `Alt++T`: it has an empty part"},
        {"+Alt+T", "invalid shortcut `+Alt+T`: it has an empty part"},
        {"Alt+T+", "invalid shortcut `Alt+T+`: it has an empty part"},
        {"Alt+\t", "invalid shortcut `Alt+\t`: it has an empty part"},
    };
    for (const auto& [text, error] : cases) {
        SCOPED_TRACE(text);
        const auto parsed = shell::parse_accelerator(QString::fromUtf8(text));
        ASSERT_TRUE(std::holds_alternative<QString>(parsed));
        EXPECT_EQ(std::get<QString>(parsed), QString::fromUtf8(error));
    }
}

TEST(AcceleratorGrammar, SpellingsOfOneCombinationAreEqual) {
    const auto a = shell::parse_accelerator(QStringLiteral("CommandOrControl+Alt+T"));
    const auto b = shell::parse_accelerator(QStringLiteral("alt+ctrl+t"));
    const auto c = shell::parse_accelerator(QStringLiteral("Ctrl+Alt+Shift+T"));
    EXPECT_EQ(std::get<Accelerator>(a), std::get<Accelerator>(b));
    EXPECT_NE(std::get<Accelerator>(a), std::get<Accelerator>(c));
}

// ---------------------------------------------------------------------------
// The service against a scripted backend

struct FakeState {
    std::set<NativeShortcut> grabbed;
    std::map<quint32, QString> refused;  // key code -> reason
    std::set<char32_t> untypable;
    shell::ShortcutBackend::Listener listener;
    int double_grabs = 0;
};

class FakeBackend final : public shell::ShortcutBackend {
public:
    explicit FakeBackend(std::shared_ptr<FakeState> s) : s_(std::move(s)) {}
    void set_listener(Listener l) override { s_->listener = std::move(l); }
    std::variant<quint32, QString> native_key_code(const Key& key) override {
        if (key.named != NamedKey::None) return quint32(0x1000 + int(key.named));
        if (s_->untypable.count(key.character)) return QStringLiteral("no key types it");
        return quint32(key.character);
    }
    quint32 native_modifiers(quint8 m) const override { return quint32(m) << 8; }
    shell::Status register_shortcut(const NativeShortcut& n) override {
        if (auto it = s_->refused.find(n.key_code); it != s_->refused.end()) return it->second;
        if (!s_->grabbed.insert(n).second) ++s_->double_grabs;
        return std::nullopt;
    }
    void unregister_shortcut(const NativeShortcut& n) override { s_->grabbed.erase(n); }

private:
    std::shared_ptr<FakeState> s_;
};

struct Delivery {
    QString window;
    qint64 handler;
    QJsonObject payload;
};

using RecordingSink = testing_support::CountingSink;

// A service with its backend and everything it delivered.
struct Harness {
    explicit Harness(std::unique_ptr<shell::ShortcutBackend> backend = nullptr) {
        if (!backend) backend = std::make_unique<FakeBackend>(fake);
        service = std::make_unique<ShortcutService>(
            std::move(backend), [this](const QString& window, qint64 handler, const QJsonValue& payload) {
                deliveries.push_back({window, handler, payload.toObject()});
                return true;
            });
    }

    Result send(const QString& word, const QJsonObject& args, const QString& window = QStringLiteral("settings")) {
        auto sink = std::make_shared<RecordingSink>();
        const shell::Call call{QStringLiteral("shell.shortcut.") + word, args, window, sink};
        EXPECT_TRUE(service->handle(word, call)) << word.toStdString();
        EXPECT_EQ(sink->count, 1) << word.toStdString() << " must be answered exactly once";
        return sink->result;
    }
    Result register_(const QStringList& shortcuts, qint64 handler = 1,
                     const QString& window = QStringLiteral("settings")) {
        return send(QStringLiteral("register"),
                    {{"shortcuts", QJsonArray::fromStringList(shortcuts)}, {"handler", double(handler)}}, window);
    }
    Result unregister(const QStringList& shortcuts) {
        return send(QStringLiteral("unregister"), {{"shortcuts", QJsonArray::fromStringList(shortcuts)}});
    }
    bool is_registered(const QString& shortcut) {
        const Result r = send(QStringLiteral("is_registered"), {{"shortcut", shortcut}});
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        return r.value.toBool();
    }
    // What the fake backend reports for a press of a combination.
    void key(char32_t character, quint8 modifiers, KeyState state) {
        fake->listener(NativeShortcut{quint32(character), quint32(modifiers) << 8}, state);
    }

    std::shared_ptr<FakeState> fake = std::make_shared<FakeState>();
    std::unique_ptr<ShortcutService> service;
    std::vector<Delivery> deliveries;
};

TEST(ShortcutService, PressesAndReleasesReachTheRegisteringPage) {
    using namespace shell;
    Harness h;
    ASSERT_TRUE(h.register_({"CommandOrControl+Alt+T"}, 7, "settings").ok);
    ASSERT_TRUE(h.register_({"Alt+P"}, 9, "popup").ok);
    EXPECT_EQ(h.fake->grabbed.size(), 2u);

    h.key(U't', kControl | kAlt, KeyState::Pressed);
    h.key(U't', kControl | kAlt, KeyState::Released);
    h.key(U'p', kAlt, KeyState::Pressed);
    h.key(U'q', kAlt, KeyState::Pressed);  // not ours: nothing

    ASSERT_EQ(h.deliveries.size(), 3u);
    EXPECT_EQ(h.deliveries[0].window, "settings");
    EXPECT_EQ(h.deliveries[0].handler, 7);
    EXPECT_EQ(h.deliveries[0].payload.value("shortcut").toString(), "CommandOrControl+Alt+T");
    EXPECT_EQ(h.deliveries[0].payload.value("state").toString(), "Pressed");
    EXPECT_EQ(h.deliveries[1].payload.value("state").toString(), "Released");
    EXPECT_EQ(h.deliveries[1].payload.value("id"), h.deliveries[0].payload.value("id"));
    EXPECT_EQ(h.deliveries[2].window, "popup");
    EXPECT_EQ(h.deliveries[2].handler, 9);
    EXPECT_EQ(h.deliveries[2].payload.value("shortcut").toString(), "Alt+P");
    EXPECT_NE(h.deliveries[2].payload.value("id"), h.deliveries[0].payload.value("id"));

    EXPECT_TRUE(h.is_registered("CommandOrControl+Alt+T"));
    EXPECT_TRUE(h.is_registered("ctrl+alt+t"));  // the same combination
    EXPECT_FALSE(h.is_registered("CommandOrControl+Alt+Shift+T"));
    EXPECT_FALSE(h.is_registered("CommandOrControl+Alt"));  // cannot be registered at all
}

TEST(ShortcutService, AnAlreadyRegisteredCombinationRefusesTheWholeCall) {
    struct Case {
        const char* name;
        QStringList second_call;
        const char* error;
    };
    const Case cases[] = {
        {"same text", {"Alt+B", "CommandOrControl+Alt+T"}, "shortcut `CommandOrControl+Alt+T` is already registered"},
        {"other spelling", {"Alt+B", "Control+Alt+t"}, "shortcut `Control+Alt+t` is already registered"},
        {"twice in one call", {"Alt+B", "Alt+b"}, "shortcut `Alt+b` is already registered"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        ASSERT_TRUE(h.register_({"CommandOrControl+Alt+T"}, 1).ok);
        const Result r = h.register_(c.second_call, 2, "popup");
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, c.error);
        EXPECT_FALSE(h.is_registered("Alt+B"));
        EXPECT_EQ(h.fake->grabbed.size(), 1u);
        EXPECT_EQ(h.fake->double_grabs, 0);
        // The first registration still answers to its own page.
        h.key(U't', shell::kControl | shell::kAlt, KeyState::Pressed);
        ASSERT_EQ(h.deliveries.size(), 1u);
        EXPECT_EQ(h.deliveries[0].handler, 1);
    }
}

TEST(ShortcutService, ARefusedAcceleratorKeepsNothingOfTheCall) {
    struct Case {
        const char* name;
        QStringList shortcuts;
        const char* error;
    };
    const Case cases[] = {
        {"modifiers only",
         {"Alt+B", "CommandOrControl+Alt"},
         "invalid shortcut `CommandOrControl+Alt`: it has modifiers but no key"},
        {"unknown key", {"Alt+B", "Alt+Foo"}, "invalid shortcut `Alt+Foo`: unknown key `Foo`"},
        {"no key on the keyboard", {"Alt+B", "Alt+Ж"}, "cannot register shortcut `Alt+Ж`: no key types it"},
        {"grab refused",
         {"Alt+B", "Alt+C", "Alt+X"},
         "cannot register shortcut `Alt+X`: it is already taken by another application"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.fake->untypable.insert(U'ж');
        h.fake->refused[U'x'] = QStringLiteral("it is already taken by another application");
        const Result r = h.register_(c.shortcuts);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, QString::fromUtf8(c.error));
        EXPECT_TRUE(h.fake->grabbed.empty());
        for (const QString& s : c.shortcuts) EXPECT_FALSE(h.is_registered(s)) << s.toStdString();
    }
}

TEST(ShortcutService, UnregisterReleasesForTheWholeApplicationAndIgnoresUnknowns) {
    using namespace shell;
    Harness h;
    ASSERT_TRUE(h.register_({"Alt+A"}, 1, "settings").ok);
    ASSERT_TRUE(h.register_({"Alt+B", "Alt+C"}, 2, "popup").ok);
    h.key(U'a', kAlt, KeyState::Pressed);

    // Another window, another spelling, unknown and unparsable ones alongside.
    const Result r = h.unregister({"alt+a", "Alt+Z", "CommandOrControl+Alt", "Alt+B"});
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(r.value.isNull());
    EXPECT_FALSE(h.is_registered("Alt+A"));
    EXPECT_FALSE(h.is_registered("Alt+B"));
    EXPECT_TRUE(h.is_registered("Alt+C"));
    EXPECT_EQ(h.fake->grabbed.size(), 1u);

    // The release of a key held across its unregistration goes nowhere.
    h.key(U'a', kAlt, KeyState::Released);
    EXPECT_EQ(h.deliveries.size(), 1u);

    // Free again for anyone.
    EXPECT_TRUE(h.register_({"Alt+A"}, 3, "popup").ok);
    h.key(U'a', kAlt, KeyState::Pressed);
    ASSERT_EQ(h.deliveries.size(), 2u);
    EXPECT_EQ(h.deliveries[1].window, "popup");
    EXPECT_EQ(h.deliveries[1].handler, 3);

    EXPECT_TRUE(h.send("unregister_all", {}).ok);
    EXPECT_TRUE(h.fake->grabbed.empty());
    EXPECT_FALSE(h.is_registered("Alt+A"));
    EXPECT_FALSE(h.is_registered("Alt+C"));
}

TEST(ShortcutService, BadArgumentsAndUnknownWords) {
    Harness h;
    const std::pair<QJsonObject, const char*> cases[] = {
        {{{"handler", 1}},
         "invalid args `shortcuts` for command `shell.shortcut.register`: command shell.shortcut.register missing "
         "required key shortcuts"},
        {{{"shortcuts", "Alt+A"}, {"handler", 1}},
         "invalid args `shortcuts` for command `shell.shortcut.register`: invalid type: string \"Alt+A\", expected a "
         "sequence"},
        {{{"shortcuts", QJsonArray{"Alt+A"}}},
         "invalid args `handler` for command `shell.shortcut.register`: command shell.shortcut.register missing "
         "required key handler"},
    };
    for (const auto& [args, error] : cases) {
        const Result r = h.send("register", args);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, error);
    }
    EXPECT_TRUE(h.fake->grabbed.empty());
    EXPECT_FALSE(h.send("is_registered", {}).ok);
    EXPECT_FALSE(h.send("unregister", {{"shortcuts", 3}}).ok);

    auto sink = std::make_shared<RecordingSink>();
    EXPECT_FALSE(h.service->handle("press", shell::Call{"shell.shortcut.press", {}, "settings", sink}));
    EXPECT_EQ(sink->count, 0);
}

TEST(ShortcutService, WithoutAnX11DisplayEveryRegistrationIsRefused) {
    Harness h(shell::make_unavailable_shortcut_backend(
        QStringLiteral("global shortcuts need an X11 display, and the `offscreen` platform has none")));
    const Result r = h.register_({"CommandOrControl+Alt+T"});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error,
              "cannot register shortcut `CommandOrControl+Alt+T`: global shortcuts need an X11 display, and the "
              "`offscreen` platform has none");
    EXPECT_FALSE(h.is_registered("CommandOrControl+Alt+T"));
    EXPECT_TRUE(h.unregister({"CommandOrControl+Alt+T"}).ok);
}

// ---------------------------------------------------------------------------
// The X11 backend on a private X server

// Set by main() when it could start Xvfb.
bool g_have_display = false;

constexpr uint16_t kNumLock = XCB_MOD_MASK_2;  // where Xvfb's default map puts Num_Lock
constexpr uint16_t kCtrlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;

bool xdotool(const QStringList& args) { return QProcess::execute(QStringLiteral("xdotool"), args) == 0; }

template <typename Pred>
bool wait_until(Pred pred) {
    QDeadlineTimer deadline(std::chrono::seconds(30));
    while (!pred()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Sees every key event before the backend does (filters run newest first).
class RawKeys final : public QAbstractNativeEventFilter {
public:
    RawKeys() { QCoreApplication::instance()->installNativeEventFilter(this); }
    ~RawKeys() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        auto* e = static_cast<xcb_generic_event_t*>(message);
        if ((e->response_type & 0x7f) == XCB_KEY_PRESS) {
            auto* k = reinterpret_cast<xcb_key_press_event_t*>(e);
            ++presses[k->detail];
            states_seen |= k->state;
        }
        return false;
    }
    std::map<xcb_keycode_t, int> presses;
    uint16_t states_seen = 0;
};

// A second X client, to hold grabs of its own.
class Rival {
public:
    Rival() : c_(xcb_connect(nullptr, nullptr)), symbols_(xcb_key_symbols_alloc(c_)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    }
    ~Rival() {
        xcb_key_symbols_free(symbols_);
        xcb_disconnect(c_);
    }
    xcb_keycode_t code(xcb_keysym_t sym) {
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols_, sym);
        const xcb_keycode_t c = codes ? codes[0] : 0;
        std::free(codes);
        return c;
    }
    bool grab(xcb_keycode_t code, uint16_t modifiers) {
        xcb_generic_error_t* e = xcb_request_check(
            c_, xcb_grab_key_checked(c_, 0, root_, modifiers, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        std::free(e);
        return !e;
    }
    // Only possible when no other client holds any lock variant of it.
    bool grab_every_variant(xcb_keycode_t code, uint16_t modifiers) {
        bool all = true;
        for (uint16_t lock :
             {uint16_t(0), kNumLock, uint16_t(XCB_MOD_MASK_LOCK), uint16_t(kNumLock | XCB_MOD_MASK_LOCK)})
            all = grab(code, modifiers | lock) && all;
        return all;
    }
    void ungrab_all(xcb_keycode_t code) {
        xcb_ungrab_key(c_, code, root_, XCB_MOD_MASK_ANY);
        xcb_aux_sync();
    }

private:
    void xcb_aux_sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }
    xcb_connection_t* c_;
    xcb_key_symbols_t* symbols_;
    xcb_window_t root_ = 0;
};

class X11Shortcuts : public testing::Test {
protected:
    void SetUp() override {
        if (!g_have_display) GTEST_SKIP() << "Xvfb is not installed: the X11 backend is not exercised";
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "xdotool is not installed: no key presses can be sent";
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        h = std::make_unique<Harness>(shell::make_shortcut_backend());
        raw = std::make_unique<RawKeys>();
        rival = std::make_unique<Rival>();
        t_code = rival->code(XK_t);
        // Each scenario ends with a press of this one: once it has arrived,
        // everything the scenario caused has arrived too.
        ASSERT_TRUE(h->register_({"CommandOrControl+Alt+S"}).ok);
    }

    // The states delivered for one accelerator, in order.
    std::vector<QString> states_of(const QString& shortcut) const {
        std::vector<QString> out;
        for (const Delivery& d : h->deliveries)
            if (d.payload.value("shortcut").toString() == shortcut) out.push_back(d.payload.value("state").toString());
        return out;
    }
    void settle() {
        const std::size_t before = states_of("CommandOrControl+Alt+S").size();
        ASSERT_TRUE(xdotool({"key", "ctrl+alt+s"}));
        ASSERT_TRUE(wait_until([&] { return states_of("CommandOrControl+Alt+S").size() >= before + 2; }));
    }

    std::unique_ptr<Rival> rival;
    std::unique_ptr<Harness> h;
    std::unique_ptr<RawKeys> raw;
    xcb_keycode_t t_code = 0;
};

const std::vector<QString> kOnePressOneRelease{"Pressed", "Released"};

TEST_F(X11Shortcuts, AKeyStrokeIsOnePressAndOneRelease) {
    ASSERT_TRUE(h->register_({"CommandOrControl+Alt+T"}, 5).ok);
    ASSERT_TRUE(xdotool({"key", "ctrl+alt+t"}));
    ASSERT_TRUE(wait_until([&] { return states_of("CommandOrControl+Alt+T").size() >= 2; }));
    settle();
    EXPECT_EQ(states_of("CommandOrControl+Alt+T"), kOnePressOneRelease);
    EXPECT_EQ(h->deliveries.front().handler, 5);
    EXPECT_EQ(h->deliveries.front().window, "settings");

    // Other modifiers are another combination.
    ASSERT_TRUE(xdotool({"key", "ctrl+t", "ctrl+alt+shift+t"}));
    settle();
    EXPECT_EQ(states_of("CommandOrControl+Alt+T"), kOnePressOneRelease);
}

TEST_F(X11Shortcuts, LockKeysDoNotHideThePress) {
    ASSERT_TRUE(h->register_({"CommandOrControl+Alt+T"}).ok);
    const std::pair<QStringList, uint16_t> cases[] = {
        {{"Num_Lock"}, kNumLock},
        {{"Caps_Lock"}, XCB_MOD_MASK_LOCK},
        {{"Num_Lock", "Caps_Lock"}, kNumLock | XCB_MOD_MASK_LOCK},
    };
    std::size_t expected = 0;
    for (const auto& [locks, bits] : cases) {
        SCOPED_TRACE(locks.join('+').toStdString());
        raw->states_seen = 0;
        ASSERT_TRUE(xdotool(QStringList{"key"} + locks));  // on
        // Off again however this case ends, so later tests start unlocked.
        struct Unlock {
            QStringList keys;
            ~Unlock() { xdotool(QStringList{"key"} + keys); }
        } unlock{locks};
        ASSERT_TRUE(xdotool({"key", "ctrl+alt+t"}));
        expected += 2;
        ASSERT_TRUE(wait_until([&] { return states_of("CommandOrControl+Alt+T").size() >= expected; }));
        settle();
        EXPECT_EQ(raw->states_seen & bits, bits) << "the locks were not on during the press";
        EXPECT_EQ(states_of("CommandOrControl+Alt+T").size(), expected);
    }
}

TEST_F(X11Shortcuts, AHeldKeyIsOnePressDespiteAutoRepeat) {
    ASSERT_TRUE(h->register_({"CommandOrControl+Alt+T"}).ok);
    ASSERT_TRUE(xdotool({"keydown", "ctrl+alt+t"}));
    // The server repeats a held key; wait until it has done so a few times.
    const bool repeated = wait_until([&] { return raw->presses[t_code] >= 4; });
    ASSERT_TRUE(xdotool({"keyup", "ctrl+alt+t"}));
    ASSERT_TRUE(repeated) << "the held key was never repeated";
    ASSERT_TRUE(wait_until([&] { return states_of("CommandOrControl+Alt+T").size() >= 2; }));
    settle();
    EXPECT_EQ(states_of("CommandOrControl+Alt+T"), kOnePressOneRelease);
}

TEST_F(X11Shortcuts, ACombinationAnotherClientHoldsFailsAndLeavesNothingGrabbed) {
    const xcb_keycode_t g = rival->code(XK_g);
    // The rival holds only the CapsLock variant, so our plain and NumLock
    // grabs succeed before the refusal and have to be undone.
    ASSERT_TRUE(rival->grab(g, kCtrlAlt | XCB_MOD_MASK_LOCK));
    const Result r = h->register_({"CommandOrControl+Alt+G"});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "cannot register shortcut `CommandOrControl+Alt+G`: it is already taken by another application");
    EXPECT_FALSE(h->is_registered("CommandOrControl+Alt+G"));

    rival->ungrab_all(g);
    EXPECT_TRUE(rival->grab_every_variant(g, kCtrlAlt)) << "a grab of the failed registration was left behind";
    rival->ungrab_all(g);
}

TEST_F(X11Shortcuts, UnregisterGivesTheCombinationBack) {
    const xcb_keycode_t u = rival->code(XK_u);
    ASSERT_TRUE(h->register_({"CommandOrControl+Alt+U"}).ok);
    EXPECT_FALSE(rival->grab(u, kCtrlAlt | kNumLock));
    ASSERT_TRUE(h->unregister({"CommandOrControl+Alt+U"}).ok);
    EXPECT_TRUE(rival->grab_every_variant(u, kCtrlAlt));
    rival->ungrab_all(u);

    ASSERT_TRUE(h->register_({"CommandOrControl+Alt+U"}).ok);
    ASSERT_TRUE(h->send("unregister_all", {}).ok);
    EXPECT_TRUE(rival->grab_every_variant(u, kCtrlAlt));
    rival->ungrab_all(u);
}

TEST_F(X11Shortcuts, AKeyTheLayoutCannotTypeIsRefused) {
    const Result r = h->register_({"CommandOrControl+Alt+Ж"});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, QString::fromUtf8(
                           "cannot register shortcut `CommandOrControl+Alt+Ж`: no key of the current keyboard layout "
                           "types it"));
}

// ---------------------------------------------------------------------------

// A private Xvfb on a free display, for the life of the test program.
class Xvfb {
public:
    Xvfb() {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) return;
        int fds[2];
        if (::pipe(fds) != 0) return;
        const std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb",    "-displayfd", fd.c_str(),   "-nolisten", "tcp",
                              "-screen", "0",          "640x480x24", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        const int rc = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (rc != 0) {
            pid_ = -1;
            ::close(fds[0]);
            return;
        }
        // Xvfb writes the display number once it accepts connections.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (::poll(&p, 1, 60000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (!number.empty()) display = ":" + number;
    }
    ~Xvfb() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    std::string display;

private:
    pid_t pid_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
    Xvfb xvfb;
    g_have_display = !xvfb.display.empty();
    if (g_have_display) {
        qputenv("DISPLAY", QByteArray::fromStdString(xvfb.display));
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int code = 0;
    {
        QGuiApplication app(argc, argv);
        testing::InitGoogleTest(&argc, argv);
        code = RUN_ALL_TESTS();
    }
    return code;
}
