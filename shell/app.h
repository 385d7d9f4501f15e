#pragma once
// The application builder: services, hooks and the context go in; the
// built application runs the event loop.

#include "shell/call.h"
#include "shell/context.h"
#include "shell/result.h"
#include "shell/windows.h"

#include <functional>
#include <memory>
#include <variant>
#include <vector>

namespace shell {

class Service;
class Application;

using SetupHook = std::function<Status(Application&)>;
using WindowEventHook = std::function<void(WindowEvent&)>;
// Answers true when it took the call (and will answer it), false when the
// name is not the program's.
using CommandHook = std::function<bool(Call&)>;

class Builder {
public:
    Builder();
    ~Builder();
    Builder(Builder&&) noexcept;
    Builder& operator=(Builder&&) = delete;

    Builder& service(std::unique_ptr<Service> s);
    Builder& setup(SetupHook hook);
    Builder& on_window_event(WindowEventHook hook);
    Builder& invoke_handler(CommandHook hook);

    // Creates the Qt application (argc/argv are Qt's) and everything the
    // context describes; windows are created when the loop starts.
    std::variant<std::unique_ptr<Application>, QString> build(int& argc, char** argv, AppContext context);

private:
    friend class Application;
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

class Application {
public:
    ~Application();
    // Runs the event loop. Before it, the configured windows are created
    // and the setup hook runs; a failure of either is fatal.
    int run();
    // What run() does before the loop: create the configured windows and
    // run the setup hook (fatal on failure). Tests call it and pump events.
    void start();

    const AppContext& context() const;
    Service* find_service(const QString& name) const;

    // Delivers an event to every window's page (emit from the page uses it).
    void emit_to_all(const QString& event, const QJsonValue& payload);
    void emit_to_window(const QString& label, const QString& event, const QJsonValue& payload);

    static Application* instance();

    // Calls a page-side callback (from transformCallback) in the window with
    // this label; main thread. False when the window is gone.
    bool fire_callback(const QString& window_label, qint64 handler, const QJsonValue& payload);

    // "shell.resources.close": asks every service to drop the resource.
    bool close_resource(qint64 rid);

private:
    friend class Builder;
    friend struct ShellCore;
    Application();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Fatal failure: message on standard error, then abort.
[[noreturn]] void fatal(const QString& message);

}  // namespace shell
