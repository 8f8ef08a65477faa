/*
 * Spawns a program with its outputs on pipes and gathers them in two strings. ReadLine and
 * WaitForExit both fill these through Pump, which serves the two pipes together, so a program that
 * writes much to one is not blocked while the test waits for the other. m_status is set once the
 * process has been reaped; from then on its pid is no longer used.
 */
#include "tests/process-support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

extern char** environ;

namespace telvix::test {

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

ChildProcess::ChildProcess(std::vector<std::string> argv, Input input) {
    Start(std::move(argv), input, "/dev/null");
}

ChildProcess::ChildProcess(std::vector<std::string> argv, const std::string& inputPath) {
    Start(std::move(argv), Input::Empty, inputPath);
}

void ChildProcess::Start(std::vector<std::string> argv, Input input, const std::string& inputPath) {
    int in[2] = {-1, -1};
    int out[2];
    int err[2];
    // Close-on-exec keeps the pipe ends out of spawned programs; the dup2 actions below make
    // copies without that flag. A stray write end in a child would hold back the end of file.
    if (input == Input::Pipe && pipe2(in, O_CLOEXEC) != 0) {
        return;
    }
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        return;  // a test process out of descriptors fails at Started()
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input == Input::Pipe) {
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, inputPath.c_str(), O_RDONLY, 0);
    }
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    // The child starts with no signal blocked and none ignored, as from a shell, whatever the
    // test's threads have blocked or its runner ignores (an ignored SIGXFSZ or SIGPIPE would
    // hide how the program itself takes them).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&attributes, &all);
    // Without these flags the mask and the default set above would be ignored.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // The pointers lead into the strings of argv, which is this function's own copy and outlives
    // the spawn call.
    std::vector<char*> args;
    for (std::string& argument : argv) {
        args.push_back(argument.data());
    }
    args.push_back(nullptr);
    if (posix_spawnp(&m_pid, args[0], &actions, &attributes, args.data(), environ) != 0) {
        m_pid = -1;
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (in[0] >= 0) {
        close(in[0]);
    }
    // The parent must give up its copies of the write ends, or reading would never reach end of
    // file after the child exits.
    close(out[1]);
    close(err[1]);
    m_inFd = in[1];
    m_outFd = out[0];
    m_errFd = err[0];
}

ChildProcess::~ChildProcess() {
    // Once the status is known the pid may belong to another process, so it is killed and reaped
    // only before that.
    if (m_pid > 0 && !m_status) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    CloseInput();
    for (int fd : {m_outFd, m_errFd}) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

void ChildProcess::CloseInput() {
    if (m_inFd >= 0) {
        close(m_inFd);
        m_inFd = -1;
    }
}

bool ChildProcess::Pump(Clock::time_point deadline) {
    // poll skips an entry whose descriptor is -1, so an output that has ended needs no special
    // case.
    pollfd fds[2] = {{m_outFd, POLLIN, 0}, {m_errFd, POLLIN, 0}};
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // A negative timeout would make poll wait without limit. With 0.4 ms left the cast gives 0,
    // and poll only looks at what is there.
    if (left.count() < 0 || (m_outFd < 0 && m_errFd < 0)) {
        return false;
    }
    if (poll(fds, 2, static_cast<int>(left.count())) <= 0) {
        return false;
    }
    int* owners[2] = {&m_outFd, &m_errFd};
    std::string* buffers[2] = {&m_out, &m_err};
    for (int i = 0; i < 2; ++i) {
        // Any event counts, not just POLLIN: a hang-up without data is reported on its own, and
        // the read then returns 0 and closes the pipe.
        if (fds[i].fd < 0 || fds[i].revents == 0) {
            continue;
        }
        char chunk[4096];
        const ssize_t count = read(fds[i].fd, chunk, sizeof chunk);
        if (count > 0) {
            buffers[i]->append(chunk, static_cast<std::size_t>(count));
        } else {
            close(*owners[i]);
            *owners[i] = -1;
        }
    }
    return true;
}

std::optional<std::string> ChildProcess::ReadLine(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // Buffered text is searched before any waiting. With "ab\ncd" the first call returns "ab"
        // and moves the offset to 3; "cd" is not returned until its line break arrives, though
        // Output() has it.
        const std::size_t end = m_out.find('\n', m_linesTaken);
        if (end != std::string::npos) {
            std::string line = m_out.substr(m_linesTaken, end - m_linesTaken);
            m_linesTaken = end + 1;
            return line;
        }
        if (m_outFd < 0 || !Pump(deadline)) {
            return std::nullopt;
        }
    }
}

void ChildProcess::Signal(int number) {
    if (m_pid > 0 && !m_status) {
        kill(m_pid, number);
    }
}

std::optional<int> ChildProcess::WaitForExit(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    // Draining comes first because a process blocked on a full pipe would never exit.
    while ((m_outFd >= 0 || m_errFd >= 0) && Pump(deadline)) {
    }
    while (m_pid > 0 && !m_status) {
        int status = 0;
        const pid_t done = waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) {
            // Signal 15 gives 143, as a shell reports it. The stored status also lets a repeated
            // call return it without another waitpid.
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        } else if (Clock::now() >= deadline) {
            break;
        } else {
            // The outputs are closed, so the process is on its way out: only its exit is left.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return m_status;
}

namespace {

// The status is -1 when the program could not be started or ran past the timeout; the outputs then
// hold what was read so far.
Finished WaitForEnd(ChildProcess& process, std::chrono::milliseconds timeout) {
    Finished finished;
    finished.status = process.WaitForExit(timeout).value_or(-1);
    finished.output = process.Output();
    finished.errors = process.Errors();
    return finished;
}

}  // namespace

Finished RunToEnd(std::vector<std::string> argv, std::chrono::milliseconds timeout) {
    // The process is local, so one that outlasts the timeout is killed on return.
    ChildProcess process(std::move(argv));
    return WaitForEnd(process, timeout);
}

Finished RunToEnd(std::vector<std::string> argv, const std::string& inputPath,
                  std::chrono::milliseconds timeout) {
    ChildProcess process(std::move(argv), inputPath);
    return WaitForEnd(process, timeout);
}

}  // namespace telvix::test
