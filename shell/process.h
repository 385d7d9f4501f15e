#pragma once
// Starting outside programs by bare name through the executable search
// path, without a shell: every argument reaches the program as it is.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace shell {

// The system's text for an error number, as "Description (os error N)".
QString os_error_text(int error_number);

struct ProcessOutput {
    bool exited_normally = false;  // false when ended by a signal
    int exit_code = -1;
    QByteArray standard_output;
    QByteArray standard_error;
    bool succeeded() const { return exited_normally && exit_code == 0; }
};

// Runs `program` with `arguments`, empty standard input, both outputs
// captured, and waits for it. Returns the output, or the start failure as
// os_error_text() in `start_error`.
std::optional<ProcessOutput> run_process(const QString& program, const QStringList& arguments,
                                         QString* start_error);

// Starts `program` with the caller's standard streams and does not wait.
// The child is collected in the background once it ends, so none is left a
// zombie. Returns the start failure as os_error_text(), or nothing.
std::optional<QString> spawn_detached(const QString& program, const QStringList& arguments);

}  // namespace shell
