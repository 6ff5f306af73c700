#pragma once

// Points XDG_RUNTIME_DIR at a fresh temporary folder for as long as it lives, so
// that the port directory of virtual boards is the test's own. Create it before
// anything asks QStandardPaths for the runtime location.

#include <QByteArray>
#include <QTemporaryDir>

namespace seq::test {

class TempRuntimeDir {
public:
    TempRuntimeDir()
        : m_old(qgetenv("XDG_RUNTIME_DIR"))
        , m_hadOld(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
    {
        qputenv("XDG_RUNTIME_DIR", m_dir.path().toLocal8Bit());
    }
    ~TempRuntimeDir()
    {
        if (m_hadOld)
            qputenv("XDG_RUNTIME_DIR", m_old);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }
    TempRuntimeDir(const TempRuntimeDir &) = delete;
    TempRuntimeDir &operator=(const TempRuntimeDir &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir; // created with owner-only permissions, as the runtime folder must be
    QByteArray m_old;
    bool m_hadOld;
};

} // namespace seq::test
