#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace telvix::test {

// A program run as a separate process with its standard output and error on pipes, started with
// posix_spawn (QProcess starts programs in a way ThreadSanitizer cannot follow). Reading waits
// for the output itself, never for a fixed time. A process still running when the object goes
// is killed.
class ChildProcess {
  public:
    // Standard input reads nothing, or comes from a pipe that stays open until CloseInput.
    enum class Input { Empty, Pipe };

    // `argv[0]` is a path, or a name looked up on the PATH.
    explicit ChildProcess(std::vector<std::string> argv, Input input = Input::Empty);
    // Standard input reads the file at `inputPath`.
    ChildProcess(std::vector<std::string> argv, const std::string& inputPath);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }
    // The next line of standard output without its line break; nothing when none came within
    // the timeout or the output ended.
    std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);
    void Signal(int number);
    // Ends a piped standard input: the program reads end of file.
    void CloseInput();
    // Reads both outputs to their end, then waits for the exit. The status (128 + signal for a
    // process killed by a signal), or nothing when that took longer than the timeout.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout);

    // All standard output so far, read lines included.
    const std::string& Output() const { return m_out; }
    const std::string& Errors() const { return m_err; }

  private:
    void Start(std::vector<std::string> argv, Input input, const std::string& inputPath);
    // Reads what is there, waiting until the deadline for something; false at the deadline.
    bool Pump(std::chrono::steady_clock::time_point deadline);

    pid_t m_pid = -1;
    int m_inFd = -1;
    int m_outFd = -1;
    int m_errFd = -1;
    std::string m_out;
    std::string m_err;
    std::size_t m_linesTaken = 0;  // offset in m_out of the next line
    std::optional<int> m_status;
};

// Runs a program to its end and returns its exit status and outputs.
struct Finished {
    int status = -1;
    std::string output;
    std::string errors;
};
Finished RunToEnd(std::vector<std::string> argv,
                  std::chrono::milliseconds timeout = std::chrono::seconds(30));
// The same with standard input read from the file at `inputPath`.
Finished RunToEnd(std::vector<std::string> argv, const std::string& inputPath,
                  std::chrono::milliseconds timeout = std::chrono::seconds(30));

}  // namespace telvix::test
