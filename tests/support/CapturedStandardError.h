#pragma once

#include <QByteArray>

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

/// Sends what the program writes to standard error into a pipe while it lives, so a test can read
/// the log lines a failure leaves. A pipe, not a file: a test that limits file sizes must still
/// see the log.
class CapturedStandardError {
public:
    CapturedStandardError()
    {
        std::fflush(stderr);
        if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(m_pipe[1], STDERR_FILENO);
    }
    ~CapturedStandardError()
    {
        std::fflush(stderr);
        if (m_saved >= 0) {
            ::dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
        }
        for (int fd : m_pipe)
            if (fd >= 0)
                ::close(fd);
    }
    CapturedStandardError(const CapturedStandardError&) = delete;
    CapturedStandardError& operator=(const CapturedStandardError&) = delete;

    /// Everything written so far.
    QByteArray text()
    {
        std::fflush(stderr);
        char buffer[4096];
        ssize_t count = 0;
        while (m_pipe[0] >= 0 && (count = ::read(m_pipe[0], buffer, sizeof buffer)) > 0)
            m_text.append(buffer, count);
        return m_text;
    }

private:
    int m_pipe[2] = {-1, -1};
    int m_saved = -1;
    QByteArray m_text;
};
