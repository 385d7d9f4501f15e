#pragma once
// The shell's own command areas ("shell.<area>.<word>" that no service
// answers): application facts, events, windows, web views, paths and
// resources. Main thread only.

#include "shell/call.h"

#include <QPointer>
#include <QString>
#include <vector>

namespace shell {

class Application;
class Bridge;

struct Listener {
    qint64 id;
    QPointer<Bridge> bridge;
    QString event;
    qint64 handler;
};

// The pages' event listeners; the application owns them.
struct EventListeners {
    std::vector<Listener> list;
    qint64 next_id = 1;
};

// Answers the call and returns true when the area holds the word; false
// leaves the call unanswered for the router's "not available" error.
bool handle_core_command(Application& app, EventListeners& events, const QString& area, const QString& word,
                         const Call& call);

}  // namespace shell
