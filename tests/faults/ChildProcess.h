#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace telvix::faults {

// Another program, started with a plain fork and exec, its standard input and output piped to
// us. (QProcess starts programs in a way ThreadSanitizer cannot follow: afterwards it loses
// track of this process's locks and reports races that are none.)
class ChildProcess {
  public:
    // `arguments[0]` is looked up on the PATH.
    explicit ChildProcess(const std::vector<std::string>& arguments) {
        int input[2];
        int output[2];
        if (pipe2(input, O_CLOEXEC) != 0) {
            return;
        }
        if (pipe2(output, O_CLOEXEC) != 0) {
            close(input[0]);
            close(input[1]);
            return;
        }
        std::vector<char*> argv;
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        m_pid = fork();
        if (m_pid == 0) {
            dup2(input[0], STDIN_FILENO);
            dup2(output[1], STDOUT_FILENO);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        close(input[0]);
        close(output[1]);
        m_input = input[1];
        m_output = output[0];
    }
    ~ChildProcess() {
        if (Running()) {
            kill(m_pid, SIGKILL);
            WaitForExit(std::chrono::seconds(10));
        }
        CloseInput();
        if (m_output >= 0) {
            close(m_output);
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    bool Running() const { return Started() && !m_status; }

    // True once its standard output has something to read (or has ended).
    bool HasOutput(std::chrono::milliseconds wait) const {
        pollfd entry{m_output, POLLIN, 0};
        return poll(&entry, 1, static_cast<int>(wait.count())) > 0;
    }
    void CloseInput() {
        if (m_input >= 0) {
            close(m_input);
            m_input = -1;
        }
    }
    void Terminate() const { kill(m_pid, SIGTERM); }

    // The wait status once it has ended within `timeout`.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (Running()) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_status = status;
            } else if (std::chrono::steady_clock::now() >= deadline) {
                break;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        return m_status;
    }

  private:
    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
    std::optional<int> m_status;
};

}  // namespace telvix::faults
