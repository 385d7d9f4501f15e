#include "shell/services/shortcut_service.h"

#include <QJsonObject>
#include <vector>

#include "shell/app.h"
#include "shell/args.h"

namespace shell {

ShortcutService::ShortcutService()
    : deliver_([](const QString& window, qint64 handler, const QJsonValue& payload) {
          Application* app = Application::instance();
          return app && app->fire_callback(window, handler, payload);
      }) {}

ShortcutService::ShortcutService(std::unique_ptr<ShortcutBackend> backend, Deliver deliver)
    : backend_(std::move(backend)), deliver_(std::move(deliver)) {
    backend_->set_listener([this](const NativeShortcut& native, KeyState state) { on_key(native, state); });
}

ShortcutService::~ShortcutService() = default;

void ShortcutService::attach(Application&) { backend(); }

ShortcutBackend& ShortcutService::backend() {
    // The platform is known only once the Qt application exists.
    if (!backend_) {
        backend_ = make_shortcut_backend();
        backend_->set_listener([this](const NativeShortcut& native, KeyState state) { on_key(native, state); });
    }
    return *backend_;
}

bool ShortcutService::handle(const QString& word, const Call& call) {
    Args args(call.command, call.args);
    if (word == QLatin1String("register")) {
        register_shortcuts(call);
        return true;
    }
    if (word == QLatin1String("unregister")) {
        QStringList shortcuts;
        if (auto e = args.required_string_list(QStringLiteral("shortcuts"), shortcuts)) return call.reject(*e), true;
        unregister_shortcuts(shortcuts);
        call.resolve();
        return true;
    }
    if (word == QLatin1String("unregister_all")) {
        for (const auto& [accelerator, r] : registrations_) backend().unregister_shortcut(r.native);
        registrations_.clear();
        call.resolve();
        return true;
    }
    if (word == QLatin1String("is_registered")) {
        QString shortcut;
        if (auto e = args.required_string(QStringLiteral("shortcut"), shortcut)) return call.reject(*e), true;
        // A string that does not parse cannot have been registered.
        const auto parsed = parse_accelerator(shortcut);
        const auto* accelerator = std::get_if<Accelerator>(&parsed);
        call.resolve(accelerator && registrations_.count(*accelerator) > 0);
        return true;
    }
    return false;
}

void ShortcutService::register_shortcuts(const Call& call) {
    Args args(call.command, call.args);
    QStringList shortcuts;
    qint64 handler = 0;
    if (auto e = args.required_string_list(QStringLiteral("shortcuts"), shortcuts)) return call.reject(*e);
    if (auto e = args.required_integer(QStringLiteral("handler"), handler)) return call.reject(*e);

    // Everything is checked before anything is grabbed, and a grab refused
    // part-way undoes the ones before it: a failed call keeps nothing.
    std::vector<std::pair<Accelerator, Registration>> wanted;
    for (const QString& text : shortcuts) {
        const auto parsed = parse_accelerator(text);
        if (const auto* error = std::get_if<QString>(&parsed)) return call.reject(*error);
        const Accelerator accelerator = std::get<Accelerator>(parsed);

        const auto code = backend().native_key_code(accelerator.key);
        if (const auto* error = std::get_if<QString>(&code))
            return call.reject(QStringLiteral("cannot register shortcut `%1`: %2").arg(text, *error));
        const NativeShortcut native{std::get<quint32>(code), backend().native_modifiers(accelerator.modifiers)};

        // Two spellings of one combination ("Ctrl+T", "Control+t") are one
        // registration, and so are two keys the keyboard types with one key.
        auto taken = [&](const Accelerator& a, const Registration& r) {
            return a == accelerator || r.native == native;
        };
        for (const auto& [a, r] : registrations_)
            if (taken(a, r)) return call.reject(QStringLiteral("shortcut `%1` is already registered").arg(text));
        for (const auto& [a, r] : wanted)
            if (taken(a, r)) return call.reject(QStringLiteral("shortcut `%1` is already registered").arg(text));
        wanted.push_back({accelerator, Registration{text, call.window_label, handler, 0, native}});
    }

    for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (auto error = backend().register_shortcut(wanted[i].second.native)) {
            for (std::size_t j = 0; j < i; ++j) backend().unregister_shortcut(wanted[j].second.native);
            return call.reject(QStringLiteral("cannot register shortcut `%1`: %2").arg(wanted[i].second.text, *error));
        }
    }
    for (auto& [accelerator, registration] : wanted) {
        registration.id = next_id_++;
        registrations_.emplace(accelerator, std::move(registration));
    }
    call.resolve();
}

void ShortcutService::unregister_shortcuts(const QStringList& shortcuts) {
    for (const QString& text : shortcuts) {
        const auto parsed = parse_accelerator(text);
        const auto* accelerator = std::get_if<Accelerator>(&parsed);
        if (!accelerator) continue;  // never registered
        const auto it = registrations_.find(*accelerator);
        if (it == registrations_.end()) continue;
        backend().unregister_shortcut(it->second.native);
        registrations_.erase(it);
    }
}

void ShortcutService::on_key(const NativeShortcut& native, KeyState state) {
    for (const auto& [accelerator, r] : registrations_) {
        if (r.native != native) continue;
        const QJsonObject payload{
            {QStringLiteral("shortcut"), r.text},
            {QStringLiteral("id"), double(r.id)},
            {QStringLiteral("state"),
             state == KeyState::Pressed ? QStringLiteral("Pressed") : QStringLiteral("Released")},
        };
        // Copies: the page's callback may come back and change the registrations.
        const QString window = r.window;
        const qint64 handler = r.handler;
        deliver_(window, handler, payload);
        return;
    }
}

}  // namespace shell
