/*
 * Resolves CONFIG through a temporary AppPaths, so a command needs a QCoreApplication but no call
 * to AppPaths::init().
 */
#include "Commands.h"

#include "core/settings/AppPaths.h"

#include <QCoreApplication>

namespace ventrak::cli {

QString configDirFromArgs(QStringList &args)
{
    const QString dataDir = AppPaths::takeDataDirArg(args);
    return AppPaths(QCoreApplication::applicationDirPath(), dataDir).configDir();
}

} // namespace ventrak::cli
