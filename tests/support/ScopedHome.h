#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// ZELK_HOME points at a folder while this lives; whatever was there before comes back after.
class ScopedHome {
public:
    explicit ScopedHome(const QString& folder)
        : hadHome_(qEnvironmentVariableIsSet("ZELK_HOME")), previousHome_(qgetenv("ZELK_HOME"))
    {
        qputenv("ZELK_HOME", folder.toLocal8Bit());
    }
    ~ScopedHome()
    {
        if (hadHome_)
            qputenv("ZELK_HOME", previousHome_);
        else
            qunsetenv("ZELK_HOME");
    }
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;

private:
    bool hadHome_;
    QByteArray previousHome_;
};
