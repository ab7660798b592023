#pragma once

#include "core/firmware/FirmwareCatalogueFiles.h"
#include "ui/widgets/TrackedDialog.h"

#include <functional>
#include <optional>

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QTableView;
class QToolButton;
class QTreeWidget;

namespace ventrak {

class CalibrationListModel;
class FirmwareModel;
class FirmwareTypeDialog;
class ParameterEditDialog;
class TableEditorDialog;

// `fmExplorer`: the firmware calibration editor. Opens the calibration
// window of a firmware file, lists the catalogue's calibrations by group
// with their values (and the compared file's), opens the value and table
// editors, replaces from the compared file, exports and imports single
// calibrations and saves. Every change goes through the FirmwareModel, so
// Ctrl+Z / Ctrl+Y undo and redo it.
class FirmwareEditorWindow : public TrackedDialog {
    Q_OBJECT
public:
    struct Folders {
        QString config; // EKSPL103.cfg and the isoline lists
        QString help;   // the help pages
        QString flash;  // where firmware files are looked for first
        QString ini;    // Ventrak.ini (the last files chosen)
    };
    FirmwareEditorWindow(FirmwareModel *firmware, Folders folders, QWidget *parent = nullptr);
    ~FirmwareEditorWindow() override;

    FirmwareModel *firmware() const { return m_firmware; }
    const FirmwareCatalogueFiles &catalogue() const { return m_catalogue; }
    CalibrationListModel *listModel() const { return m_list; }
    FirmwareTypeDialog *typeDialog() const { return m_typeDialog; }
    ParameterEditDialog *parameterDialog() const { return m_paramDialog; }
    TableEditorDialog *tableDialog() const { return m_tableDialog; }
    QTreeWidget *tree() const { return m_tree; }
    QTableView *list() const { return m_view; }
    QListWidget *changedList() const { return m_changed; }
    QString currentCalibrationName() const { return m_currentName; }

    // What the dialogs would ask, replaceable by the tests: the firmware
    // type dialog (the chosen window's offset, or nothing), a file to open
    // (with the preset name and filter), a file to save, a Yes/No question,
    // a message, a help page handed to the desktop.
    std::function<std::optional<qint64>()> chooseWindow;
    std::function<QString(const QString &preset, const QString &filter, int filterIndex)> chooseOpenFile;
    std::function<QString(const QString &suggested, const QString &filter, int filterIndex)> chooseSaveFile;
    std::function<bool(const QString &question)> confirm;
    std::function<void(const QString &text)> inform;
    std::function<void(const QString &path)> openPage;

    // Selects tree node 0..25 (the list follows).
    void selectGroup(int node);
    int selectedGroup() const;
    // Focuses the list row of the calibration named `id` (its first word)
    // in the current list; false when it is not listed.
    bool focusCalibration(const QString &id);

public slots:
    // The commands of the menus, the tool bar and the list's pop-up menu.
    void openCommand();
    void saveCommand();
    void compareCommand();
    void openCalibration();
    void replaceFromCompared();
    void exportCalibration();
    void importCalibration();
    void undo();
    void redo();

public:
    // Opening and comparing without the dialogs; false with a message shown.
    bool openFirmware(const QString &path, qint64 offset);
    bool startCompare(const QString &path, qint64 offset);
    void stopCompare();
    // Saving without the question (the main window's close already asked).
    bool save();
    // The help page of a calibration by its name (or the message).
    void showHelp(const QString &calibrationName);

protected:
    void opening() override;

private:
    void buildMenus(QWidget *bar);
    void loadCatalogue();
    void updateCommands();
    void refill(bool keepView);
    void paintTree();
    void refreshChanged();
    const CatalogueEntry *focusedEntry();
    const CatalogueEntry *focusedSupported();
    void applyEdit(const QString &description, const std::function<bool(QByteArray &)> &edit);

    FirmwareModel *m_firmware;
    Folders m_folders;
    FirmwareCatalogueFiles m_catalogue;
    CalibrationListModel *m_list = nullptr;
    FirmwareTypeDialog *m_typeDialog = nullptr;
    ParameterEditDialog *m_paramDialog = nullptr;
    TableEditorDialog *m_tableDialog = nullptr;
    QString m_currentName; // currentCalibrationName
    int m_lastSelected = -1; // lastSelectedNode

    QTreeWidget *m_tree = nullptr;
    QTableView *m_view = nullptr;
    QListWidget *m_changed = nullptr;
    QLabel *m_compareLabel = nullptr;
    QToolButton *m_saveButton = nullptr;
    QToolButton *m_compareButton = nullptr;
    QAction *m_save = nullptr;
    QAction *m_compare = nullptr;
    QAction *m_openCalibration = nullptr;
    QAction *m_mergeMenu = nullptr;
    QAction *m_popupOpen = nullptr;
    QAction *m_exportAction = nullptr;
    QAction *m_importAction = nullptr;
    QAction *m_mergeAction = nullptr;
    QAction *m_undo = nullptr;
    QAction *m_redo = nullptr;
    QMenu *m_popup = nullptr;
};

} // namespace ventrak
