#pragma once
// One owner for one file descriptor. The web engine's threads open and
// close descriptors all the time, so a number closed twice may well be
// somebody else's by the second time; the holder closes it exactly once and
// forgets it, and everyone else only borrows the number.

#include <unistd.h>

namespace shell {

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = other.fd_;
            other.fd_ = -1;
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    void reset() {
        // Even when close() fails (EINTR included) the number is released on
        // Linux; closing it again could only hit another owner's file.
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

// A pipe's two ends, each with its own owner.
struct Pipe {
    UniqueFd read_end;
    UniqueFd write_end;
};

}  // namespace shell
