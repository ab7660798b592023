#include "core/logs/LogFile.h"

#include "core/files/RegularFile.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <limits>

using namespace Qt::StringLiterals;

namespace ventrak {

LogFile::LogFile() = default;

LogFile::~LogFile()
{
    close();
}

void LogFile::close()
{
    if (m_file && m_data && !m_copy)
        m_file->unmap(const_cast<uchar *>(m_data));
    m_file.reset();
    delete m_copy;
    m_copy = nullptr;
    m_data = nullptr;
    m_size = 0;
    m_records = 0;
    m_path.clear();
    m_kind = {};
}

bool recordLooksValid(const LogKind &kind, const unsigned char *r)
{
    const int L = kind.recordLength;
    if (!kind.hasEngine())
        return r[0] == 0x80 + kind.gasLength - 4 && r[L - 1] == 0xFF;
    if (!kind.hasGas())
        return r[L - 1] == 0xFF;
    return r[kind.engineLength + 1] == 0xFE && r[L - 2] == 0xFF && r[L - 1] == 0xFF;
}

bool LogFile::open(const QString &path, QString *error)
{
    close();
    auto fail = [&](const QString &text) {
        close();
        if (error)
            *error = text;
        return false;
    };
    const QString name = QFileInfo(path).fileName();
    const QString ext = logExtensionOf(path);
    const auto kind = logKindForExtension(ext);
    if (!kind)
        return fail(u"Файл \"%1\" не є логом діагностики: розширення \"%2\" невідоме "
                    "(логи мають розширення від .log0 до .log9 або від .logs00 до .logs17)."_s
                        .arg(name, ext.isEmpty() ? u"(немає)"_s : ext.toLower()));
    auto file = std::make_unique<QFile>();
    // Read-only: a log is never written, whatever medium it lies on. A FIFO
    // or a device in a log's place would block or never end.
    QString refused;
    if (!openRegularFile(*file, path, &refused))
        return fail(refused);
    const qint64 size = file->size();
    const qint64 records = size / kind->recordLength;
    if (records <= 0)
        return fail(u"Файл \"%1\" не містить жодного цілого запису (запис %2 байт, у файлі %3 байт)."_s
                        .arg(name)
                        .arg(kind->recordLength)
                        .arg(size));
    if (records > std::numeric_limits<int>::max())
        return fail(u"Файл \"%1\" завеликий: понад %2 записів."_s.arg(name).arg(std::numeric_limits<int>::max()));

    m_file = std::move(file);
    m_kind = *kind;
    m_path = path;
    m_size = size;
    m_records = int(records);
    if (uchar *mapped = m_file->map(0, size)) {
        m_data = mapped;
    } else {
        m_copy = new QByteArray(m_file->readAll());
        if (m_copy->size() != size)
            return fail(u"Не вдалося прочитати файл \"%1\": %2"_s.arg(name, m_file->errorString()));
        m_data = reinterpret_cast<const unsigned char *>(m_copy->constData());
    }
    if (!recordLooksValid(m_kind, record(0)) || !recordLooksValid(m_kind, record(lastRecord())))
        return fail(u"Файл \"%1\" не схожий на лог діагностики типу \"%2\": роздільники записів "
                    "не на своїх місцях (файл іншого типу або пошкоджений)."_s
                        .arg(name, ext.toLower()));
    return true;
}

QString LogFile::baseName() const
{
    return logBaseNameOf(m_path);
}

const unsigned char *LogFile::record(int i) const
{
    if (!m_data || i < 0 || i >= m_records)
        return nullptr;
    return m_data + qint64(i) * m_kind.recordLength;
}

bool LogFile::isMarked(int i) const
{
    const unsigned char *r = record(i);
    return r && r[m_kind.markerByte()] == 240;
}

int LogFile::markedCount() const
{
    int n = 0;
    for (int i = 0; i < m_records; ++i)
        n += isMarked(i) ? 1 : 0;
    return n;
}

} // namespace ventrak
