/*
 * Explains to the user why a port did not open. examinePortFailure collects the facts while the
 * failure is fresh, and portOpenMessage picks a text from them without asking the system again.
 * portOpenFailureText then joins such a reason with the port's name for a link's status.
 */
#include "core/serial/PortMessages.h"

#ifdef Q_OS_UNIX
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {

// The group that owns serial devices on Debian and its relatives.
const QString kDefaultSerialGroup = u"dialout"_s;

} // namespace

bool isPermissionRefusal(const PortOpenFailure &f)
{
    if (f.error != QSerialPort::PermissionError)
        return false;
    // The result of the access check outweighs the error text, which depends on the backend's
    // wording and is used only when the device could not be examined.
    if (f.userMayOpen.has_value())
        return !*f.userMayOpen;
    // Qt reports both a denied device and one held by another program as a
    // permission error; only the first carries the system's "Permission denied".
    return f.backendText.contains(u"Permission denied"_s, Qt::CaseInsensitive);
}

QString portOpenMessage(const PortOpenFailure &f)
{
    if (f.error == QSerialPort::DeviceNotFoundError) {
        if (f.present.isEmpty())
            return u"Порт %1 не знайдено, і жодного послідовного порту в системі немає: під`єднайте адаптер "
                   "і виберіть його порт у налагодженні."_s.arg(f.path);
        QStringList labels;
        for (const PortDescription &p : f.present)
            labels.append(portLabel(p));
        return u"Порт %1 не знайдено. Наявні порти: %2. Виберіть один із них у налагодженні."_s.arg(
            f.path, labels.join(u"; "_s));
    }
    // Must come before the check for a held port, which accepts the same PermissionError: what
    // gets past this point is taken as held by another program.
    if (isPermissionRefusal(f)) {
        const QString group = f.deviceGroup.isEmpty() ? kDefaultSerialGroup : f.deviceGroup;
        return u"Немає дозволу відкрити порт %1: ним володіє група %2, а ваш користувач до неї не входить. "
               "Виконайте в терміналі «sudo usermod -aG %2 $USER», потім вийдіть із сеансу й увійдіть знову."_s
            .arg(f.path, group);
    }
    if (f.error == QSerialPort::PermissionError || f.error == QSerialPort::OpenError) {
        QString text = u"Порт %1 зайнятий іншою програмою"_s.arg(f.path);
        if (!f.backendText.isEmpty())
            text += u" (%1)"_s.arg(f.backendText);
        return text + u". Закрийте її і спробуйте знову."_s;
    }
    if (f.backendText.isEmpty())
        return u"Не вдалося відкрити порт %1."_s.arg(f.path);
    return u"Не вдалося відкрити порт %1: %2."_s.arg(f.path, f.backendText);
}

// An empty reason gives just the name and the general phrase. A reason that lacks the name gets it
// in front, and one that has it gets at most the general phrase.
QString portOpenFailureText(const QString &port, const QString &reason)
{
    const QString lead = u"Не вдалося відкрити порт"_s;
    const QString why = reason.trimmed();
    if (why.isEmpty())
        return port + u": "_s + lead + u"."_s;
    if (port.isEmpty() || !why.contains(port))
        return port + u": "_s + lead + u". "_s + why;
    // A reason that opens with this phrase, as the last texts of portOpenMessage do, is returned
    // as it is, so the phrase is not said twice.
    if (why.startsWith(lead))
        return why;
    return lead + u". "_s + why;
}

PortOpenFailure examinePortFailure(QSerialPort::SerialPortError error, const QString &backendText,
                                   const QString &path)
{
    PortOpenFailure f;
    f.error = error;
    f.backendText = backendText;
    f.path = path;
#ifdef Q_OS_UNIX
    const QByteArray native = path.toLocal8Bit();
    struct stat st {};
    // When stat fails, the group stays empty and userMayOpen unset, and isPermissionRefusal falls
    // back to the error text.
    if (::stat(native.constData(), &st) == 0) {
        // A group id without an entry gives null; the name then stays empty and the message uses
        // the default group.
        if (const struct group *g = ::getgrgid(st.st_gid))
            f.deviceGroup = QString::fromLocal8Bit(g->gr_name);
        f.userMayOpen = ::access(native.constData(), R_OK | W_OK) == 0;
    }
#endif
    // Only the message for a missing port lists the others, so the system is not asked for them on
    // other errors.
    if (error == QSerialPort::DeviceNotFoundError)
        f.present = presentPorts();
    return f;
}

} // namespace ventrak
