#pragma once

#include <optional>
#include <string>
#include <utility>

namespace telvix::core {

// How an operation that can fail reports: success, or the reason, as the system's error number
// (errno; 0 when the failure is not a system call's) and a text for the user. One made by default
// is a success. Not to be ignored: a caller that drops one does not compile (warnings are errors).
class [[nodiscard]] Outcome {
  public:
    static Outcome Ok() { return Outcome(); }
    static Outcome Failure(std::string text, int error = 0) {
        Outcome failure;
        failure.m_failed = true;
        failure.m_text = std::move(text);
        failure.m_error = error;
        return failure;
    }

    explicit operator bool() const { return !m_failed; }
    int Error() const { return m_error; }
    const std::string& Text() const { return m_text; }

  private:
    bool m_failed = false;
    int m_error = 0;
    std::string m_text;
};

// An Outcome that carries the operation's value on success.
template <typename T>
class [[nodiscard]] OutcomeOf {
  public:
    OutcomeOf(T value) : m_value(std::move(value)) {}
    // A failure: constructing from a successful Outcome would leave no value, so it must not be.
    OutcomeOf(Outcome failure) : m_outcome(std::move(failure)) {}

    explicit operator bool() const { return m_value.has_value(); }
    int Error() const { return m_outcome.Error(); }
    const std::string& Text() const { return m_outcome.Text(); }
    // The reason alone, for a caller that passes the failure on.
    const Outcome& Reason() const { return m_outcome; }

    // Only on success.
    T& operator*() { return *m_value; }
    const T& operator*() const { return *m_value; }
    T* operator->() { return &*m_value; }
    const T* operator->() const { return &*m_value; }

  private:
    std::optional<T> m_value;
    Outcome m_outcome;
};

}  // namespace telvix::core
