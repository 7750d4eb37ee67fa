#pragma once

// For tests: a forked child that tells the test once it has reached the state the test waits
// for, and is killed and reaped with the object, so that no failed assertion leaves it running.

#include <functional>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

class ChildProcess {
public:
    // The body runs in the child and calls its argument once it is ready; it should not return.
    explicit ChildProcess(const std::function<void(const std::function<void()>&)>& body) {
        int pipe[2];
        if (::pipe(pipe) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(pipe[0]);
            bool told = false;
            body([&] {
                if (!told) {
                    told = ::write(pipe[1], "r", 1) == 1;
                    ::close(pipe[1]);
                }
            });
            ::_exit(0);
        }
        ::close(pipe[1]);
        char byte = 0;
        ready_ = pid_ > 0 && ::read(pipe[0], &byte, 1) == 1;
        ::close(pipe[0]);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() { killed(); }

    bool ready() const { return ready_; }
    pid_t id() const { return pid_; }

    // Waits for the child's end and gives its status, as waitpid gives it; -1 with no child.
    int ended() {
        int status = -1;
        if (pid_ > 0 && ::waitpid(pid_, &status, 0) != pid_) {
            status = -1;
        }
        pid_ = -1;
        return status;
    }

    // Whether the kill, and not an end of its own, ended the child.
    bool killed() {
        if (pid_ <= 0) {
            return false;
        }
        ::kill(pid_, SIGKILL);
        int status = 0;
        const bool reaped = ::waitpid(pid_, &status, 0) == pid_;
        pid_ = -1;
        return reaped && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

private:
    pid_t pid_ = -1;
    bool ready_ = false;
};
