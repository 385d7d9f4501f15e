#pragma once
// The record of the target application and how it is kept up to date.

#include <QString>
#include <optional>

namespace tolkiva {

// LAST_APP: the last frontmost application that is not this program. Absent
// until a first name is stored; from then on only ever replaced.
std::optional<QString> last_app();
void store_last_app(const QString& name);

// The frontmost application's name, or why it could not be had.
struct Frontmost {
    bool ok = false;
    QString name;   // trimmed; may be empty
    QString error;  // when !ok
};

// Asks System Events for the frontmost application's name.
Frontmost get_frontmost_app();

// True for names under which this program (or a developer tool showing its
// page) can be in front; those are never recorded.
bool is_own_app_name(const QString& name);

// One pass of the tracker: query, filter, record, and print a line when the
// recorded name changed. Errors are dropped.
void app_tracker_pass();

// The tracker thread's body: a pass, 300 ms of sleep, forever.
[[noreturn]] void run_app_tracker();

}  // namespace tolkiva
