#pragma once

#include <sys/resource.h>

#include <QByteArray>
#include <csignal>
#include <functional>
#include <optional>
#include <utility>

// Undoes a test's change to process-wide state when the test ends, however it ends: a failed ASSERT returns
// early, and a hook or variable left behind would change the tests that run after it.
class Restore {
public:
    explicit Restore(std::function<void()> undo) : m_undo(std::move(undo)) {}
    Restore(Restore&& other) noexcept : m_undo(std::exchange(other.m_undo, nullptr)) {}
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;
    Restore& operator=(Restore&&) = delete;
    ~Restore() {
        if (m_undo) m_undo();
    }

private:
    std::function<void()> m_undo;
};

// Sets an environment variable (nullopt: unsets it) until the guard goes.
class EnvGuard {
public:
    EnvGuard(const char* name, std::optional<QByteArray> value) : m_name(name) {
        if (qEnvironmentVariableIsSet(name)) m_old = qgetenv(name);
        if (value) {
            qputenv(name, *value);
        } else {
            qunsetenv(name);
        }
    }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;
    ~EnvGuard() {
        if (m_old) {
            qputenv(m_name, *m_old);
        } else {
            qunsetenv(m_name);
        }
    }

private:
    const char* m_name;
    std::optional<QByteArray> m_old;
};

// Limits the size of files this process writes (RLIMIT_FSIZE) until the guard goes, and then also puts back
// how SIGXFSZ was handled: the test ignores the signal itself, as the programs do, so the limit shows as
// EFBIG instead of ending the test run.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        sigaction(SIGXFSZ, nullptr, &m_signal);
        getrlimit(RLIMIT_FSIZE, &m_limit);
        const rlimit small{bytes, m_limit.rlim_max};
        m_set = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_limit);
        sigaction(SIGXFSZ, &m_signal, nullptr);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool isSet() const { return m_set; }

private:
    struct sigaction m_signal {};
    rlimit m_limit{};
    bool m_set = false;
};
