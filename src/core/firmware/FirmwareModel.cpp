/*
 * Keeps an editable image in memory and makes its edits reversible. open fills the image and a
 * second copy for changedSinceOpen; change, undo and redo then replace the image, and save writes
 * it to the same path and offset. Undo and redo move steps between two lists, each step carrying
 * the whole image before and after. Comparing is switched on and off separately and touches
 * neither the history nor the modified flag.
 */
#include "core/firmware/FirmwareModel.h"

#include "core/firmware/FirmwareImage.h"
#include "core/firmware/FirmwareValues.h"

namespace ventrak {

namespace {
// Steps hold full images, but QByteArray shares its data between copies, so a full history takes
// about 200 × 27008 bytes, some 5.4 MB.
constexpr int kHistoryDepth = 200;
}

FirmwareModel::FirmwareModel(QObject *parent)
    : QObject(parent)
    , m_image(kFirmwareWindowSize, '\0')
    , m_compare(kFirmwareWindowSize, '\0')
{
}

bool FirmwareModel::open(const QString &path, qint64 offset, QString *error)
{
    const auto window = readFirmwareWindow(path, offset, error);
    if (!window)
        return false;
    m_image = *window;
    // save leaves this copy alone, so changedSinceOpen still reports edits that were already
    // saved.
    m_opened = *window;
    m_offset = offset;
    m_fileName = path;
    // Old steps hold images of the previous file; undoing one would put its bytes into the new
    // file.
    m_undo.clear();
    m_redo.clear();
    setModified(false);
    emit imageChanged();
    return true;
}

bool FirmwareModel::save(QString *error)
{
    if (!isOpen()) {
        if (error)
            *error = QStringLiteral("Прошивку не відкрито.");
        return false;
    }
    if (!saveFirmwareWindow(m_fileName, m_offset, m_image, error))
        return false;
    setModified(false);
    return true;
}

bool FirmwareModel::startCompare(const QString &path, qint64 offset, QString *error)
{
    const auto window = readFirmwareWindow(path, offset, error);
    if (!window)
        return false;
    m_compare = *window;
    m_compareOffset = offset;
    m_compareFileName = path;
    m_comparing = true;
    emit compareChanged();
    return true;
}

void FirmwareModel::stopCompare()
{
    if (!m_comparing)
        return;
    m_comparing = false;
    emit compareChanged();
}

bool FirmwareModel::change(const QString &description, const std::function<bool(QByteArray &)> &edit)
{
    QByteArray next = m_image;
    // A result of another size is dropped too, because saving accepts a window of exactly
    // kFirmwareWindowSize bytes.
    if (!edit(next) || next.size() != m_image.size())
        return false;
    // An edit that changes no byte adds no step and keeps the redo list.
    if (next != m_image) {
        m_undo.append({description, m_image, next});
        if (m_undo.size() > kHistoryDepth)
            m_undo.removeFirst();
        m_redo.clear();
        m_image = next;
    }
    setModified(true);
    emit imageChanged();
    return true;
}

bool FirmwareModel::undo()
{
    if (m_undo.isEmpty())
        return false;
    Step step = m_undo.takeLast();
    m_image = step.before;
    m_redo.append(step);
    // The flag is set even if the undo brings back the bytes last saved.
    setModified(true);
    emit imageChanged();
    return true;
}

bool FirmwareModel::redo()
{
    if (m_redo.isEmpty())
        return false;
    Step step = m_redo.takeLast();
    m_image = step.after;
    m_undo.append(step);
    setModified(true);
    emit imageChanged();
    return true;
}

QList<CatalogueEntry> FirmwareModel::changedSinceOpen(const QList<CatalogueEntry> &entries) const
{
    QList<CatalogueEntry> out;
    if (m_opened.isEmpty())
        return out;
    for (const CatalogueEntry &e : entries) {
        if (!calibrationsEqual(m_image, m_opened, e))
            out.append(e);
    }
    return out;
}

void FirmwareModel::setModified(bool modified)
{
    if (m_modified == modified)
        return;
    m_modified = modified;
    emit modifiedChanged(modified);
}

} // namespace ventrak
