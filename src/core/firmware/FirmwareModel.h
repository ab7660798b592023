#pragma once

#include "core/firmware/FirmwareCatalogue.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

namespace ventrak {

// The firmware editor's state for the whole run: the open image, the
// compared image, the file they came from, the modified flag and the
// undo/redo history of every change of the image.
class FirmwareModel : public QObject {
    Q_OBJECT
public:
    explicit FirmwareModel(QObject *parent = nullptr);

    bool isOpen() const { return !m_fileName.isEmpty(); }
    const QByteArray &image() const { return m_image; }
    const QByteArray &compareImage() const { return m_compare; }
    qint64 imageOffset() const { return m_offset; }
    qint64 compareOffset() const { return m_compareOffset; }
    QString fileName() const { return m_fileName; }
    QString compareFileName() const { return m_compareFileName; }
    bool isModified() const { return m_modified; }
    bool isComparing() const { return m_comparing; }

    // Reads the window; on failure nothing of the current state changes.
    bool open(const QString &path, qint64 offset, QString *error = nullptr);
    // Writes the window back (atomically); clears the modified flag on success.
    bool save(QString *error = nullptr);
    bool startCompare(const QString &path, qint64 offset, QString *error = nullptr);
    void stopCompare();

    // Runs `edit` on a copy of the image and keeps the result as one step of
    // the history. The image counts as modified even when no byte changed.
    // `edit` returning false drops the copy and changes nothing.
    bool change(const QString &description, const std::function<bool(QByteArray &)> &edit);

    bool canUndo() const { return !m_undo.isEmpty(); }
    bool canRedo() const { return !m_redo.isEmpty(); }
    QString undoText() const { return canUndo() ? m_undo.last().description : QString(); }
    QString redoText() const { return canRedo() ? m_redo.last().description : QString(); }
    bool undo();
    bool redo();

    // Catalogue entries whose bytes differ from the image as it was opened.
    QList<CatalogueEntry> changedSinceOpen(const QList<CatalogueEntry> &entries) const;

signals:
    void imageChanged();
    void modifiedChanged(bool modified);
    void compareChanged();

private:
    struct Step {
        QString description;
        QByteArray before;
        QByteArray after;
    };
    void setModified(bool modified);

    QByteArray m_image;
    QByteArray m_opened;
    QByteArray m_compare;
    qint64 m_offset = 0;
    qint64 m_compareOffset = 0;
    QString m_fileName;
    QString m_compareFileName;
    bool m_modified = false;
    bool m_comparing = false;
    QList<Step> m_undo;
    QList<Step> m_redo;
};

} // namespace ventrak
