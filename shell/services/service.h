#pragma once
// A platform service: the shell routes "shell.<name>.<word>" calls that
// the permission table allows to the service registered under <name>.

#include "shell/call.h"

#include <QString>

namespace shell {

class Application;

class Service {
public:
    virtual ~Service() = default;
    virtual QString name() const = 0;
    // Called once the application is built, on the main thread.
    virtual void attach(Application&) {}
    // Main thread. Answer the call exactly once (now or later, any thread).
    // Return false when the word is not one this service serves.
    virtual bool handle(const QString& word, const Call& call) = 0;
    // "shell.resources.close": drop the resource with this id if it is ours.
    virtual bool close_resource(qint64 /*rid*/) { return false; }
};

}  // namespace shell
