/*
 * Settles once where configuration, help and user files live, then answers path questions from the
 * three folders it chose. The constructor picks the mode by testing folders on disk, and the path
 * getters append fixed names to the base folder. One process-wide object sits behind a mutex:
 * init() sets it, and get() creates a default one when there is none. Lookups in CONFIG and HELP
 * go through findCaseInsensitive(), so data files spelled in another letter case are still found.
 */
#include "core/settings/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

#include <memory>

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {

#ifndef VENTRAK_SHARE_DIR
// Absolute fallback, used by defaultShareDir() when the folder relative to the executable has no
// CONFIG. A build may define both macros for its own layout.
#define VENTRAK_SHARE_DIR "/usr/local/share/ventrak"
#endif
#ifndef VENTRAK_SHARE_FROM_BIN
#define VENTRAK_SHARE_FROM_BIN "../share/ventrak"
#endif

// The result is absolute and free of ".." parts: "/opt/v/bin/../share/ventrak" becomes
// "/opt/v/share/ventrak". A relative argument is taken from the current directory at the time of
// the call.
QString clean(const QString &dir)
{
    return QDir::cleanPath(QDir(dir).absolutePath());
}

bool isDir(const QString &path)
{
    return QFileInfo(path).isDir();
}

// CONFIG or HELP as shipped: beside the executable when there, else in the
// install's share folder.
QString shippedFolder(const QString &exeDir, const QString &shareDir, const QString &name)
{
    const QString beside = QDir(exeDir).filePath(name);
    if (isDir(beside))
        return beside;
    // Returned without a check that it exists, so a missing install shows up only when a file is
    // opened.
    return QDir(shareDir).filePath(name);
}

// Guards the pointer in globalPaths(). QMutex is not recursive, so code holding it must not call
// init() or get().
QMutex &globalLock()
{
    static QMutex lock;
    return lock;
}

std::unique_ptr<AppPaths> &globalPaths()
{
    static std::unique_ptr<AppPaths> paths;
    return paths;
}

} // namespace

// A share folder counts only if it holds CONFIG. When neither candidate does, the one relative to
// the executable is returned, so the result is not empty but may not exist.
QString AppPaths::defaultShareDir(const QString &exeDir)
{
    const QString fromBin = clean(QDir(exeDir).filePath(QString::fromUtf8(VENTRAK_SHARE_FROM_BIN)));
    if (isDir(QDir(fromBin).filePath(u"CONFIG"_s)))
        return fromBin;
    const QString configured = QString::fromUtf8(VENTRAK_SHARE_DIR);
    return isDir(QDir(configured).filePath(u"CONFIG"_s)) ? configured : fromBin;
}

// The order of the cases is the priority: an explicit data folder beats the portable layout, which
// beats the installed one.
AppPaths::AppPaths(const QString &exeDirIn, const QString &dataDirOverride, const QString &shareDirIn,
                   const QString &userDataDirIn)
{
    const QString exeDir = clean(exeDirIn);
    const QString shareDir = shareDirIn.isEmpty() ? defaultShareDir(exeDir) : clean(shareDirIn);

    if (!dataDirOverride.isEmpty()) {
        m_mode = Mode::DataDir;
        m_base = clean(dataDirOverride);
        const QString ownConfig = QDir(m_base).filePath(u"CONFIG"_s);
        const QString ownHelp = QDir(m_base).filePath(u"HELP"_s);
        // CONFIG and HELP are decided separately, so a data folder may bring its own CONFIG and
        // still use the shipped HELP.
        m_config = isDir(ownConfig) ? ownConfig : shippedFolder(exeDir, shareDir, u"CONFIG"_s);
        m_help = isDir(ownHelp) ? ownHelp : shippedFolder(exeDir, shareDir, u"HELP"_s);
        return;
    }

    const QString besideConfig = QDir(exeDir).filePath(u"CONFIG"_s);
    // Without write access the settings and logs could not be kept here, so such a copy runs as
    // Installed; shippedFolder() still finds the CONFIG beside it.
    if (isDir(besideConfig) && QFileInfo(exeDir).isWritable()) {
        m_mode = Mode::Portable;
        m_base = exeDir;
        m_config = besideConfig;
        m_help = QDir(exeDir).filePath(u"HELP"_s);
        return;
    }

    m_mode = Mode::Installed;
    QString userDir = userDataDirIn;
    if (userDir.isEmpty())
        userDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // writableLocation() returns an empty string when it cannot determine a location.
    if (userDir.isEmpty())
        userDir = QDir::home().filePath(u".ventrak"_s);
    m_base = clean(userDir);
    m_config = shippedFolder(exeDir, shareDir, u"CONFIG"_s);
    m_help = shippedFolder(exeDir, shareDir, u"HELP"_s);
}

// Replaces the whole object, which would leave references from an earlier get() dangling; hence it
// must run first.
void AppPaths::init(const QString &exeDir, const QString &dataDirOverride)
{
    QMutexLocker locker(&globalLock());
    globalPaths() = std::make_unique<AppPaths>(exeDir, dataDirOverride);
}

const AppPaths &AppPaths::get()
{
    QMutexLocker locker(&globalLock());
    auto &paths = globalPaths();
    if (!paths) {
        // applicationDirPath() needs an application object; without one the current directory
        // stands in.
        const QString exeDir =
            QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
        paths = std::make_unique<AppPaths>(exeDir);
    }
    return *paths;
}

QString AppPaths::iniPath() const
{
    return QDir(m_base).filePath(u"Ventrak.ini"_s);
}

QString AppPaths::logDir() const
{
    return QDir(m_base).filePath(u"LOG"_s);
}

QString AppPaths::reportDir() const
{
    return QDir(m_base).filePath(u"REPORT"_s);
}

QString AppPaths::arrDir() const
{
    return QDir(m_base).filePath(u"ARR"_s);
}

QString AppPaths::txtDir() const
{
    return QDir(m_base).filePath(u"TXT"_s);
}

QString AppPaths::flashDir() const
{
    return QDir(m_base).filePath(u"FLASH"_s);
}

QString AppPaths::configFile(const QString &name) const
{
    return findCaseInsensitive(m_config, name);
}

QString AppPaths::helpFile(const QString &relativePath) const
{
    return findCaseInsensitive(m_help, relativePath);
}

bool AppPaths::ensureFolders() const
{
    bool ok = true;
    QDir base(m_base);
    if (!base.exists())
        ok = QDir().mkpath(m_base) && ok;
    // REPORT is left out, as it is made on first use. mkpath() stands before "&& ok" so that one
    // failure does not stop the remaining folders from being tried.
    for (const QString &dir : {arrDir(), logDir(), txtDir(), flashDir()}) {
        if (!isDir(dir))
            ok = QDir().mkpath(dir) && ok;
    }
    return ok;
}

QString AppPaths::findCaseInsensitive(const QString &dir, const QString &relativePath)
{
    QString rel = relativePath;
    // Relative names may be written with Windows separators; the walk below splits on "/" only.
    rel.replace(u'\\', u'/');
    const QString exact = QDir(dir).filePath(rel);
    if (QFileInfo::exists(exact))
        return exact;

    QString current = dir;
    const QStringList parts = rel.split(u'/', Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const QString direct = QDir(current).filePath(part);
        if (QFileInfo::exists(direct)) {
            current = direct;
            continue;
        }
        // entryList() skips hidden and system entries unless asked for them, and such a file would
        // then seem missing.
        const QStringList entries =
            QDir(current).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        QString match;
        for (const QString &e : entries) {
            if (e.compare(part, Qt::CaseInsensitive) == 0) {
                match = e;
                break;
            }
        }
        // One unmatched component ends the search with the path as requested, not a half-corrected
        // one.
        if (match.isEmpty())
            return exact;
        current = QDir(current).filePath(match);
    }
    return current;
}

QString AppPaths::dataDirFromArgs(const QStringList &args)
{
    QStringList copy = args;
    return takeDataDirArg(copy);
}

QString AppPaths::takeDataDirArg(QStringList &args)
{
    static const QString option = u"--data-dir"_s;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        // A trailing "--data-dir" with no value matches neither form and stays in the list.
        if (a == option && i + 1 < args.size()) {
            // Copied before the removal, since the list element goes away with it. Only the first
            // occurrence of the option is taken.
            const QString dir = args.at(i + 1);
            args.remove(i, 2);
            return dir;
        }
        if (a.startsWith(option + u'=')) {
            // Skips the 10 characters of the option and the "=": "--data-dir=/tmp/v" gives
            // "/tmp/v".
            const QString dir = a.mid(option.size() + 1);
            args.removeAt(i);
            return dir;
        }
    }
    return {};
}

} // namespace ventrak
