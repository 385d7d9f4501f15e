// Start-up: services, hooks, the compiled-in context built on a thread of
// its own, then the shell's event loop.

#include "config/app_config.h"
#include "shell/app.h"
#include "shell/services/basic_services.h"
#include "shell/services/notification_service.h"
#include "shell/services/shortcut_service.h"
#include "shell/services/store_service.h"
#include "src/main/hooks.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>

namespace {

constexpr std::size_t kContextStackSize = 8 * 1024 * 1024;

void* build_context_thread(void* out) {
    tolkiva::build_app_context(static_cast<shell::AppContext*>(out));
    return nullptr;
}

shell::AppContext build_context_on_big_stack() {
    shell::AppContext context;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    int rc = pthread_attr_setstacksize(&attr, kContextStackSize);
    pthread_t thread{};
    if (rc == 0) rc = pthread_create(&thread, &attr, build_context_thread, &context);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        std::fprintf(stderr, "unable to create thread with 8MiB stack: %s (os error %d)\n", std::strerror(rc), rc);
        std::abort();
    }
    pthread_join(thread, nullptr);
    return context;
}

}  // namespace

int main(int argc, char** argv) {
    shell::Builder builder;
    builder.service(std::make_unique<shell::ShortcutService>())
        .service(std::make_unique<shell::ClipboardService>())
        .service(std::make_unique<shell::DesktopNotificationService>())
        .service(std::make_unique<shell::StoreService>(
            shell::StoreService::default_data_dir(QString::fromLatin1(tolkiva::kIdentifier))))
        .service(std::make_unique<shell::OpenerService>())
        .service(std::make_unique<shell::AutostartService>(QString::fromLatin1(tolkiva::kProductName),
                                                           QStringList{QStringLiteral("--minimized")}));
    builder.setup(tolkiva::setup_app)
        .on_window_event(tolkiva::handle_window_event)
        .invoke_handler(tolkiva::dispatch_command);

    shell::AppContext context = build_context_on_big_stack();

    auto built = builder.build(argc, argv, std::move(context));
    if (auto* error = std::get_if<QString>(&built))
        shell::fatal(QStringLiteral("error while running the application: %1").arg(*error));
    return std::get<std::unique_ptr<shell::Application>>(built)->run();
}
