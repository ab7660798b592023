/*
 * Turns errno values into phrases for file messages, and makes an oversized write return an error
 * instead of ending the process.
 */
#include "core/files/FileErrors.h"

#include <cerrno>
#include <csignal>
#include <cstring>

using namespace Qt::StringLiterals;

namespace ventrak {

QString fileErrorText(int error)
{
    switch (error) {
    case ENOSPC:
        return u"на диску немає вільного місця"_s;
    case EDQUOT:
        return u"вичерпано дискову квоту"_s;
    case EFBIG:
        return u"перевищено найбільший дозволений розмір файлу"_s;
    case EACCES:
    case EPERM:
        return u"немає прав доступу"_s;
    case EROFS:
        return u"носій доступний лише для читання"_s;
    case EIO:
        return u"помилка введення-виведення"_s;
    case ENOENT:
        return u"немає такого файлу або теки"_s;
    case ENOTDIR:
        return u"частина шляху не є текою"_s;
    case EISDIR:
        return u"це тека"_s;
    case ELOOP:
        return u"забагато символьних посилань"_s;
    case ENAMETOOLONG:
        return u"задовга назва"_s;
    case EMFILE:
    case ENFILE:
        return u"відкрито забагато файлів"_s;
    default:
        // The system's text goes in last, so a percent sign in it is not taken for a placeholder.
        return u"системна помилка %1 (%2)"_s.arg(error).arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

// The setting holds for the whole process and is inherited by programs it starts, so it must be in
// place before the first large write.
void ignoreFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace ventrak
