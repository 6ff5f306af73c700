#pragma once

// A file that cannot grow past a size, for tests of a write the system
// refuses part-way: while it lives, the process's file size limit is `bytes`
// and a write past it fails (SIGXFSZ is ignored) instead of ending the
// process. Both are put back when it goes.

#include <QString>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <sys/resource.h>

namespace seq::test {

class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes)
    {
        if (getrlimit(RLIMIT_FSIZE, &before_) != 0) {
            whyNot_ = QStringLiteral("getrlimit: ") + QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        handler_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{rlim_t(bytes), before_.rlim_max};
        if (setrlimit(RLIMIT_FSIZE, &small) != 0) {
            whyNot_ = QStringLiteral("setrlimit: ") + QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        set_ = true;
    }
    ~FileSizeLimit()
    {
        if (set_)
            setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, handler_);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool isSet() const { return set_; }
    // Why it could not be set.
    QString whyNot() const { return whyNot_; }

private:
    rlimit before_{};
    void (*handler_)(int) = SIG_DFL;
    bool set_ = false;
    QString whyNot_;
};

} // namespace seq::test
