#pragma once

#include <QString>
#include <QStringList>

namespace ventrak {

// Where Ventrak's files are.
//
// Portable: CONFIG lies beside the executable and that folder is writable;
//   everything (Ventrak.ini, CONFIG, HELP, LOG, ARR, TXT, FLASH) is there.
//   This is how a build tree and a copied folder run.
// Installed: CONFIG and HELP come from the install's share folder (beside
//   the executable when present there); Ventrak.ini, LOG, ARR, TXT and FLASH
//   live in the user's data folder.
// Data folder (--data-dir DIR): DIR plays the executable's folder for
//   Ventrak.ini, LOG, ARR, TXT, FLASH; CONFIG and HELP come from DIR when
//   present there, otherwise from the shipped data.
class AppPaths {
public:
    enum class Mode { Portable, Installed, DataDir };

    // shareDir: the install's data folder; userDataDir: the per-user folder
    // for the installed mode. Empty arguments take defaultShareDir(exeDir)
    // and the system's per-user data folder.
    explicit AppPaths(const QString &exeDir, const QString &dataDirOverride = {},
                      const QString &shareDir = {}, const QString &userDataDir = {});

    // The process-wide paths. init() before the first get(); get() without
    // init() resolves from the application's folder.
    static void init(const QString &exeDir, const QString &dataDirOverride = {});
    static const AppPaths &get();

    // The install's share/ventrak, found from the executable's own folder
    // (bin/../share/ventrak for the standard layout), whatever the prefix.
    static QString defaultShareDir(const QString &exeDir);

    Mode mode() const { return m_mode; }
    const QString &baseDir() const { return m_base; }
    const QString &configDir() const { return m_config; }
    const QString &helpDir() const { return m_help; }
    QString iniPath() const;
    QString logDir() const;
    // Diagnostic reports saved as PDF, beside LOG; made when the first is saved.
    QString reportDir() const;
    QString arrDir() const;
    QString txtDir() const;
    QString flashDir() const;

    // A file of CONFIG by name (may hold sub-folders). When the exact name
    // is missing, a name differing only in letter case is taken; when none
    // exists the exact path is returned, so the caller's open fails.
    QString configFile(const QString &name) const;
    QString helpFile(const QString &relativePath) const;

    // Creates the base folder and ARR, LOG, TXT, FLASH, each only when
    // missing. False when one of them could not be created.
    bool ensureFolders() const;

    // Looks up dir/relativePath component by component, ignoring letter
    // case where the exact name is missing.
    static QString findCaseInsensitive(const QString &dir, const QString &relativePath);

    // "--data-dir DIR" or "--data-dir=DIR" among the arguments; empty when
    // absent. takeDataDirArg also removes the option from `args`.
    static QString dataDirFromArgs(const QStringList &args);
    static QString takeDataDirArg(QStringList &args);

private:
    Mode m_mode = Mode::Portable;
    QString m_base;
    QString m_config;
    QString m_help;
};

} // namespace ventrak
