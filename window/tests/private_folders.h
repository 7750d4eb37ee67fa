#pragma once

// For the window's test programs: the user's settings and cache in folders of the run's own,
// never the user's, so that what an earlier run remembered (the demand Mu, the fitted font
// sizes) cannot change what a test sees. Call before the application is made.

#include <QByteArray>
#include <QTemporaryDir>

inline void usePrivateUserFolders() {
    static const QTemporaryDir folders;
    qputenv("XDG_CONFIG_HOME", (folders.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (folders.path() + QStringLiteral("/cache")).toUtf8());
}
