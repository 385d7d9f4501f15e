#include "shell/process.h"

#include "shell/unique_fd.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <system_error>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace shell {

QString os_error_text(int error_number) {
    return QStringLiteral("%1 (os error %2)").arg(QString::fromLocal8Bit(std::strerror(error_number))).arg(error_number);
}

namespace {

struct Argv {
    std::vector<QByteArray> storage;
    std::vector<char*> pointers;
    Argv(const QString& program, const QStringList& arguments) {
        storage.push_back(program.toLocal8Bit());
        for (const auto& a : arguments) storage.push_back(a.toUtf8());
        for (auto& s : storage) pointers.push_back(s.data());
        pointers.push_back(nullptr);
    }
};

// Both ends close on exec, so a tool started by another thread never holds
// our write end open (and our read would never see its end).
std::optional<Pipe> make_pipe(int& error_number) {
    int fds[2] = {-1, -1};
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        error_number = errno;
        return std::nullopt;
    }
    return Pipe{UniqueFd(fds[0]), UniqueFd(fds[1])};
}

int wait_for(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

}  // namespace

std::optional<ProcessOutput> run_process(const QString& program, const QStringList& arguments,
                                         QString* start_error) {
    int error_number = 0;
    std::optional<Pipe> out = make_pipe(error_number);
    std::optional<Pipe> err = out ? make_pipe(error_number) : std::nullopt;
    if (!out || !err) {
        if (start_error) *start_error = os_error_text(error_number);
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out->write_end.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err->write_end.get(), STDERR_FILENO);

    Argv argv(program, arguments);
    pid_t pid = -1;
    const int rc = ::posix_spawnp(&pid, argv.pointers[0], &actions, nullptr, argv.pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The child has its copies; ours must go, or the reads never see the end.
    out->write_end.reset();
    err->write_end.reset();
    if (rc != 0) {
        if (start_error) *start_error = os_error_text(rc);
        return std::nullopt;
    }

    ProcessOutput result;
    UniqueFd* ends[2] = {&out->read_end, &err->read_end};
    QByteArray* sinks[2] = {&result.standard_output, &result.standard_error};
    // poll() only borrows the numbers; an end that is done is closed by its
    // owner and left out of the set (a negative number is ignored).
    pollfd fds[2] = {{ends[0]->get(), POLLIN, 0}, {ends[1]->get(), POLLIN, 0}};
    char buffer[8192];
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, n);
            } else if (n == 0 || errno != EINTR) {
                fds[i].fd = -1;
                ends[i]->reset();
            }
        }
    }
    // Whatever is still open (poll itself failed) closes with its owner,
    // before the wait, so a child blocked on a full pipe can end.
    out->read_end.reset();
    err->read_end.reset();
    const int status = wait_for(pid);
    result.exited_normally = WIFEXITED(status);
    result.exit_code = result.exited_normally ? WEXITSTATUS(status) : -1;
    return result;
}

std::optional<QString> spawn_detached(const QString& program, const QStringList& arguments) {
    Argv argv(program, arguments);
    pid_t pid = -1;
    const int rc = ::posix_spawnp(&pid, argv.pointers[0], nullptr, nullptr, argv.pointers.data(), environ);
    if (rc != 0) return os_error_text(rc);
    // Nobody waits for the result; a small thread collects the child so the
    // process table does not fill with zombies. It owns nothing but the pid,
    // which it collects exactly once.
    try {
        std::thread([pid] { wait_for(pid); }).detach();
    } catch (const std::system_error&) {
        // Out of threads: the child has started and runs; it stays a zombie
        // until we exit, which is better than taking the program down with it.
    }
    return std::nullopt;
}

}  // namespace shell
