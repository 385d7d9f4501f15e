#include "shell/process.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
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

void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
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
    int out_pipe[2] = {-1, -1};
    int err_pipe[2] = {-1, -1};
    if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0) {
        const int e = errno;
        close_fd(out_pipe[0]); close_fd(out_pipe[1]); close_fd(err_pipe[0]); close_fd(err_pipe[1]);
        if (start_error) *start_error = os_error_text(e);
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);

    Argv argv(program, arguments);
    pid_t pid = -1;
    const int rc = ::posix_spawnp(&pid, argv.pointers[0], &actions, nullptr, argv.pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close_fd(out_pipe[1]);
    close_fd(err_pipe[1]);
    if (rc != 0) {
        close_fd(out_pipe[0]);
        close_fd(err_pipe[0]);
        if (start_error) *start_error = os_error_text(rc);
        return std::nullopt;
    }

    ProcessOutput result;
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    QByteArray* sinks[2] = {&result.standard_output, &result.standard_error};
    int open_count = 2;
    char buffer[8192];
    while (open_count > 0) {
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
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open_count;
            }
        }
    }
    close_fd(out_pipe[0]);
    close_fd(err_pipe[0]);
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
    // process table does not fill with zombies.
    std::thread([pid] { wait_for(pid); }).detach();
    return std::nullopt;
}

}  // namespace shell
