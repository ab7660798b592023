#include "Commands.h"

#include "report/ReportModule.h"

#include <QByteArray>
#include <QStringList>

#include <dlfcn.h>
#include <unistd.h>

namespace ventrak::cli {

namespace {

// The folder of the running executable, before any application object
// (which the module makes) could tell it.
QByteArray executableDir()
{
    char self[4096] = {};
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return {};
    const QByteArray path(self, qsizetype(n));
    return path.left(path.lastIndexOf('/'));
}

} // namespace

const ReportModule *reportModule(QString *error)
{
    static const ReportModule *loaded = nullptr;
    if (loaded)
        return loaded;
    const QByteArray dir = executableDir();
    // Beside the executable in a build tree or a copied folder; otherwise
    // where the install put it, found from the executable as the data is.
    const QByteArray candidates[] = {dir + '/' + kReportModuleFile,
                                     dir + '/' + VENTRAK_REPORT_MODULE_DIR + '/' + kReportModuleFile};
    QStringList failures;
    for (const QByteArray &path : candidates) {
        void *handle = ::dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            failures.append(QString::fromLocal8Bit(::dlerror()));
            continue;
        }
        using Entry = const ReportModule *(*)();
        const auto entry = reinterpret_cast<Entry>(::dlsym(handle, kReportModuleEntry));
        if (entry && (loaded = entry()) != nullptr)
            return loaded;
        failures.append(QString::fromLocal8Bit(path) + QStringLiteral(": no ") + QLatin1StringView(kReportModuleEntry));
        ::dlclose(handle);
    }
    if (error)
        *error = QStringLiteral("не вдалося завантажити модуль звітів %1 (перевстановіть Ventrak): %2")
                     .arg(QLatin1StringView(kReportModuleFile), failures.join(QStringLiteral("; ")));
    return nullptr;
}

} // namespace ventrak::cli
