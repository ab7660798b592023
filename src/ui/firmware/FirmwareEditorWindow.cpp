/*
 * Lets the user browse, edit, compare and save the calibrations of a firmware image. The group
 * tree filters the calibration list, and the FirmwareModel holds the image, the compared image and
 * the undo steps. Edits go through FirmwareModel::change(), either by applyEdit() or directly on
 * import, and the model's signals lead back to refill() and updateCommands(), which redraw the
 * list, the tree icons and the commands. m_lastSelected is the tree node last chosen by the user,
 * -1 for none and 0 for the root; painting and comparing depend on it.
 */
#include "ui/firmware/FirmwareEditorWindow.h"

#include "core/files/AtomicFile.h"
#include "core/files/RegularFile.h"
#include "core/firmware/CalibrationListModel.h"
#include "core/firmware/FirmwareImage.h"
#include "core/firmware/FirmwareModel.h"
#include "core/firmware/FirmwareValues.h"
#include "core/settings/Ini.h"
#include "core/settings/SettingsKeys.h"
#include "ui/ObjectNames.h"
#include "ui/app/DesktopOpen.h"
#include "ui/firmware/FirmwareTypeDialog.h"
#include "ui/firmware/ParameterEditDialog.h"
#include "ui/firmware/TableEditorDialog.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {

const QString kFirmwareFilter = u"Файли прошивок (*.bin)"_s;
// The order matters: export and import pick an entry by int(entry.kind) + 1, so the filters must
// follow the order of CalibrationKind.
const QString kCalibrationFilter = u"Файли калібрувань (Опція) (*.bin0);;Файли калібрувань (Константа) (*.bin1);;"
                                   u"Файли калібрувань (2Д графік) (*.Bin2);;Файли калібрувань (3Д графік) (*.Bin3)"_s;
// Shared by the menu item, the popup item and, with a question mark added, the confirmation.
const QString kMergeCaption = u"Замінити даними з прошивки що порiвнюються"_s;

// The icons of the tree and the list, drawn here; only their roles are fixed.
QIcon drawIcon(int index)
{
    QPixmap pm(16, 16);
    // A new pixmap has undefined contents, so it is cleared before anything is drawn.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The four group icons share this shape, a body with a small tab, and differ in the fill
    // colour alone.
    auto folder = [&p](const QColor &fill) {
        p.setPen(QColor(120, 90, 20));
        p.setBrush(fill);
        p.drawRect(1, 4, 14, 10);
        p.drawRect(1, 2, 6, 3);
    };
    switch (index) {
    case CalibrationListModel::RootIcon:
        p.setPen(Qt::darkGray);
        p.setBrush(QColor(70, 110, 170));
        p.drawRect(2, 2, 12, 12);
        break;
    case CalibrationListModel::GroupIcon: folder(QColor(240, 210, 110)); break;
    case CalibrationListModel::GroupSelectedIcon: folder(QColor(255, 240, 170)); break;
    case CalibrationListModel::GroupDifferIcon: folder(QColor(235, 120, 100)); break;
    case CalibrationListModel::GroupDifferSelectedIcon: folder(QColor(255, 170, 150)); break;
    case CalibrationListModel::OptionOnIcon:
    case CalibrationListModel::OptionOffIcon:
        p.setPen(Qt::darkGray);
        p.setBrush(index == CalibrationListModel::OptionOnIcon ? QColor(60, 180, 60) : QColor(200, 200, 200));
        p.drawEllipse(3, 3, 10, 10);
        break;
    case CalibrationListModel::ConstantIcon:
        p.setPen(QPen(QColor(40, 70, 160), 2));
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, u"#"_s);
        break;
    case CalibrationListModel::Table2DIcon:
        p.setPen(QPen(QColor(200, 40, 40), 2));
        p.drawPolyline(QPolygon({QPoint(1, 13), QPoint(5, 8), QPoint(10, 10), QPoint(15, 3)}));
        break;
    case CalibrationListModel::Table3DIcon:
        p.setPen(QPen(QColor(200, 40, 40), 1.5));
        p.drawPolyline(QPolygon({QPoint(1, 14), QPoint(6, 10), QPoint(15, 8)}));
        p.setPen(QPen(QColor(40, 120, 200), 1.5));
        p.drawPolyline(QPolygon({QPoint(1, 9), QPoint(6, 5), QPoint(15, 2)}));
        break;
    case CalibrationListModel::EqualIcon:
        p.setPen(QPen(QColor(40, 150, 40), 2));
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, u"="_s);
        break;
    case CalibrationListModel::DifferIcon:
        p.setPen(QPen(QColor(210, 40, 40), 2));
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, u"≠"_s);
        break;
    // An index without a drawing gives a fully transparent icon rather than an error.
    default: break;
    }
    return QIcon(pm);
}

const QIcon &icon(int index)
{
    // Each icon is drawn on first use and then reused, as the list asks for decorations on every
    // repaint.
    static QHash<int, QIcon> icons;
    auto it = icons.find(index);
    if (it == icons.end())
        it = icons.insert(index, drawIcon(index));
    // The reference points into the hash and may dangle once another icon is inserted, so callers
    // copy the icon at once instead of keeping the reference.
    return *it;
}

// The calibration list with its icon roles shown as decorations.
class IconProxy : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DecorationRole && index.column() == 0) {
            // A negative icon role means the row has no icon; an empty variant then leaves the
            // decoration out.
            const int i = QIdentityProxyModel::data(index, CalibrationListModel::IconRole).toInt();
            return i >= 0 ? QVariant(icon(i)) : QVariant();
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// The catalogue's refused lines, as the window tells them: the list shows
// every calibration but these. A long list is cut so the message fits the
// screen; `ventrak-cli fw list` prints every line.
QString skippedLinesText(const QStringList &errors)
{
    constexpr int kShown = 20;
    QString text = u"Рядки каталогу калібрувань, яких не вдалося прочитати, пропущено (%1):\n"_s.arg(errors.size());
    // With 23 refused lines the first 20 are listed and the closing line counts the other 3.
    text += errors.mid(0, kShown).join(u'\n');
    if (errors.size() > kShown)
        text += u"\n… та ще %1 (усі їх друкує «ventrak-cli fw list»)."_s.arg(errors.size() - kShown);
    return text;
}

QString selectedFilter(const QString &filters, int index)
{
    const QStringList list = filters.split(u";;"_s);
    // The index counts from 1, as the callers pass it: 3 on the calibration filters gives the 2D
    // entry with *.Bin2. Anything out of range gives an empty string, which leaves the
    // preselection to the file dialog.
    return index >= 1 && index <= list.size() ? list[index - 1] : QString();
}

} // namespace

FirmwareEditorWindow::FirmwareEditorWindow(FirmwareModel *firmware, Folders folders, QWidget *parent)
    : TrackedDialog(parent), m_firmware(firmware), m_folders(std::move(folders))
{
    setModal(true);
    resize(1000, 640);
    // Must run before the list model is created, since that is built from m_catalogue.
    loadCatalogue();
    m_list = new CalibrationListModel(m_catalogue, *m_firmware, this);
    m_typeDialog = new FirmwareTypeDialog(this);
    m_typeDialog->setObjectName(names::fmProshivka);
    m_typeDialog->setWindowTitle(u"Вибір типу прошивки"_s);
    m_paramDialog = new ParameterEditDialog(this);
    m_paramDialog->setObjectName(names::fmEditParam);
    m_paramDialog->setWindowTitle(u"Редагування значення параметру"_s);
    m_tableDialog = new TableEditorDialog(*m_firmware, this);
    m_tableDialog->setObjectName(names::fmEditGrafik2D);
    m_tableDialog->setWindowTitle(u"Редагування 2D таблиці"_s);

    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QMenuBar(this);
    top->setMenuBar(bar);
    buildMenus(bar);

    auto *tools = new QToolBar(this);
    auto tool = [this, tools](const QString &name, QStyle::StandardPixmap pixmap, const QString &hint) {
        auto *b = new QToolButton(this);
        b->setObjectName(name);
        b->setIcon(style()->standardIcon(pixmap));
        b->setToolTip(hint);
        tools->addWidget(b);
        return b;
    };
    QToolButton *openButton = tool(names::fw::BtnOpen, QStyle::SP_DialogOpenButton, u"Відкрити прошивку"_s);
    m_saveButton = tool(names::fw::BtnSave, QStyle::SP_DialogSaveButton, u"Зберегти зміни в прошивці"_s);
    m_compareButton = tool(names::fw::BtnExecute, QStyle::SP_FileDialogContentsView,
                           u"Порівняти з іншою прошивкою/режимом"_s);
    // A checkable button flips itself on a click before compareCommand() runs; updateCommands()
    // then sets it to what the model says.
    m_compareButton->setCheckable(true);
    m_compareLabel = new QLabel(this);
    m_compareLabel->setObjectName(names::fw::lbPro);
    m_compareLabel->setToolTip(u"Інформація про файл прошивки для порівняння"_s);
    m_compareLabel->setContentsMargins(12, 0, 0, 0);
    tools->addWidget(m_compareLabel);
    m_compareLabel->hide();
    top->addWidget(tools);

    auto *split = new QSplitter(Qt::Horizontal, this);
    m_tree = new QTreeWidget(split);
    m_tree->setObjectName(names::fw::RzTreeView1);
    m_tree->setHeaderHidden(true);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QList<QTreeWidgetItem *> items;
    // Node 0 is the root and nodes 1 to kGroupCount are the groups. A parent has to come before
    // its children in this numbering, because items holds just the nodes made so far.
    for (int i = 0; i <= kGroupCount; ++i) {
        const int parentIndex = groupTreeParent(i);
        auto *item = parentIndex < 0 ? new QTreeWidgetItem(m_tree) : new QTreeWidgetItem(items[parentIndex]);
        item->setText(0, groupTreeCaption(i));
        // The node number travels with the item; selection, painting and selectGroup() identify
        // nodes by it and not by caption or position.
        item->setData(0, Qt::UserRole, i);
        items.append(item);
    }
    auto *right = new QWidget(split);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    m_view = new QTableView(right);
    m_view->setObjectName(names::fw::RzListView1);
    // An identity proxy keeps rows and columns as they are, so a row number taken from the view is
    // also valid in m_list and the other way round.
    auto *proxy = new IconProxy(this);
    proxy->setSourceModel(m_list);
    m_view->setModel(proxy);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setDefaultSectionSize(20);
    m_view->setShowGrid(false);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    // Stays disabled until a tree node is chosen for the first time.
    m_view->setEnabled(false);
    rightLayout->addWidget(m_view, 1);
    rightLayout->addWidget(new QLabel(u"Змінені з моменту відкриття:"_s, right));
    m_changed = new QListWidget(right);
    m_changed->setObjectName(names::fw::lvChanged);
    m_changed->setMaximumHeight(110);
    rightLayout->addWidget(m_changed);
    split->addWidget(m_tree);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    split->setSizes({260, 740});
    top->addWidget(split, 1);

    m_popup = new QMenu(this);
    m_popupOpen = m_popup->addAction(u"Відкрити калібрування"_s, this, &FirmwareEditorWindow::openCalibration);
    m_popupOpen->setObjectName(names::fw::N20);
    m_popup->addSeparator();
    m_exportAction = m_popup->addAction(u"Вигрузити калібрування в файл"_s, this, &FirmwareEditorWindow::exportCalibration);
    m_exportAction->setObjectName(names::fw::pmSave);
    m_importAction = m_popup->addAction(u"Замінити калібруванням з файлу"_s, this, &FirmwareEditorWindow::importCalibration);
    m_importAction->setObjectName(names::fw::pmMergeFile);
    m_popup->addSeparator();
    m_mergeAction = m_popup->addAction(kMergeCaption, this, &FirmwareEditorWindow::replaceFromCompared);
    m_mergeAction->setObjectName(names::fw::pmMerge);

    connect(openButton, &QToolButton::clicked, this, &FirmwareEditorWindow::openCommand);
    connect(m_saveButton, &QToolButton::clicked, this, &FirmwareEditorWindow::saveCommand);
    connect(m_compareButton, &QToolButton::clicked, this, &FirmwareEditorWindow::compareCommand);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (!item)
            return;
        // Both the node and the group are set before refill(), which rebuilds the list for that
        // group and paints the selected folder from m_lastSelected. The view position is not kept,
        // as the old row means nothing in another group.
        m_lastSelected = item->data(0, Qt::UserRole).toInt();
        m_view->setEnabled(true);
        m_list->setGroup(m_lastSelected);
        refill(false);
    });
    connect(m_view, &QTableView::doubleClicked, this, &FirmwareEditorWindow::openCalibration);
    // For a scroll area the requested point is in viewport coordinates; mapping it from the view
    // itself would shift the menu by the header height.
    connect(m_view, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_popup->popup(m_view->viewport()->mapToGlobal(at)); });
    connect(m_list, &CalibrationListModel::marksChanged, this, &FirmwareEditorWindow::paintTree);
    // The same rows are expected after an image change, so the current row and the scroll position
    // are kept.
    connect(m_firmware, &FirmwareModel::imageChanged, this, [this] { refill(true); });
    connect(m_firmware, &FirmwareModel::modifiedChanged, this, &FirmwareEditorWindow::updateCommands);
    connect(m_firmware, &FirmwareModel::compareChanged, this, &FirmwareEditorWindow::updateCommands);
    // The edit dialogs are shown with open(), which returns at once, so their result arrives here.
    // The dialog writes its value into the image that the model hands to the edit function.
    connect(m_paramDialog, &QDialog::accepted, this, [this] {
        applyEdit(m_paramDialog->entry().name, [this](QByteArray &image) { return m_paramDialog->store(image); });
    });
    connect(m_tableDialog, &QDialog::accepted, this, [this] {
        applyEdit(m_tableDialog->entry().name, [this](QByteArray &image) { return m_tableDialog->store(image); });
    });
    auto helpHook = [this](const QString &name) { showHelp(name); };
    m_paramDialog->help = helpHook;
    m_tableDialog->help = helpHook;

    // The commands put their questions and messages through these function members and do not
    // create message or file dialogs themselves. An empty optional means the user cancelled the
    // choice of firmware type.
    chooseWindow = [this]() -> std::optional<qint64> {
        if (m_typeDialog->exec() != QDialog::Accepted)
            return std::nullopt;
        return m_typeDialog->offset();
    };
    chooseOpenFile = [this](const QString &preset, const QString &filter, int filterIndex) {
        QString chosen = selectedFilter(filter, filterIndex);
        // Without a remembered path the dialog starts in the flash folder. A cancelled dialog
        // returns an empty path, which the callers test for.
        return QFileDialog::getOpenFileName(this, windowTitle(), preset.isEmpty() ? m_folders.flash : preset, filter,
                                            &chosen);
    };
    chooseSaveFile = [this](const QString &suggested, const QString &filter, int filterIndex) {
        QString chosen = selectedFilter(filter, filterIndex);
        return QFileDialog::getSaveFileName(this, windowTitle(), suggested, filter, &chosen);
    };
    confirm = [this](const QString &q) {
        return QMessageBox::question(this, windowTitle(), q, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
    inform = [this](const QString &text) { QMessageBox::information(this, windowTitle(), text); };
    openPage = [](const QString &path) { openWithDesktop(path); };

    // Brings the commands and icons in line with the model from the start; both need the menus,
    // buttons and tree created above.
    updateCommands();
    paintTree();
}

FirmwareEditorWindow::~FirmwareEditorWindow() = default;

void FirmwareEditorWindow::buildMenus(QWidget *barWidget)
{
    // The cast is unchecked, so the caller has to pass a QMenuBar, as the constructor does.
    auto *bar = static_cast<QMenuBar *>(barWidget);
    QMenu *fw = bar->addMenu(u"Прошивка"_s);
    QAction *open = fw->addAction(u"Відкрити прошивку"_s, this, &FirmwareEditorWindow::openCommand);
    open->setObjectName(names::fw::N6);
    m_save = fw->addAction(u"Зберегти зміни в прошивці"_s, this, &FirmwareEditorWindow::saveCommand);
    m_save->setObjectName(names::fw::N18);
    fw->addSeparator();
    m_compare = fw->addAction(u"Порівняти з іншою прошивкою/режимом"_s, this, &FirmwareEditorWindow::compareCommand);
    m_compare->setObjectName(names::fw::N4);
    m_compare->setCheckable(true);

    QMenu *cal = bar->addMenu(u"Калібрування"_s);
    m_openCalibration = cal->addAction(u"Відкрити калібрування"_s, this, &FirmwareEditorWindow::openCalibration);
    m_openCalibration->setObjectName(names::fw::N13);
    cal->addSeparator();
    m_mergeMenu = cal->addAction(kMergeCaption, this, &FirmwareEditorWindow::replaceFromCompared);
    m_mergeMenu->setObjectName(names::fw::N11);
    cal->addSeparator();
    m_undo = cal->addAction(u"Скасувати зміну"_s, this, &FirmwareEditorWindow::undo);
    m_undo->setObjectName(names::fw::mmnUndo);
    m_undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    m_redo = cal->addAction(u"Повторити зміну"_s, this, &FirmwareEditorWindow::redo);
    m_redo->setObjectName(names::fw::mmnRedo);
    m_redo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
    // The keys work anywhere inside this window, not in the dialogs above it.
    for (QAction *a : {m_undo, m_redo}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // This shortcut context is judged by the widgets an action belongs to, so the actions are
        // added to the window as well as to the menu.
        addAction(a);
    }

    QMenu *win = bar->addMenu(u"Вікно"_s);
    QAction *hide = win->addAction(u"Ховати головне вікно дослідника"_s);
    hide->setObjectName(names::fw::N2);
    hide->setEnabled(false);
    QAction *exit = bar->addAction(u"Вихід"_s);
    exit->setObjectName(names::fw::N8);
    connect(exit, &QAction::triggered, this, &QDialog::close);
}

void FirmwareEditorWindow::loadCatalogue()
{
    m_catalogue = loadFirmwareCatalogue(m_folders.config);
}

void FirmwareEditorWindow::opening()
{
    // Forgets the node of the last showing, so no group folder is painted as selected and
    // compareCommand() is not refused because of it.
    m_lastSelected = -1;
    // The selection is reset with lastSelectedNode: a group left selected at
    // the last closing would still filter the list, and a comparison
    // switched on now would start from that group and mark only it.
    if (m_list->group() > 0) {
        // Blocked so that the selection handler does not run: it would set m_lastSelected to 0 and
        // refill the list on the spot. The group is therefore reset by hand below.
        const QSignalBlocker block(m_tree);
        m_tree->setCurrentItem(m_tree->topLevelItem(0));
        m_list->setGroup(0);
    }
    m_tree->expandAll();
    // updateCommands() enables the tree when an image is open, so the list is rebuilt only if
    // there are values to show and a group was chosen before.
    if (m_tree->isEnabled() && m_list->group() >= 0)
        refill(true);
    // Two different cases: the catalogue could not be read, so its errors are shown whole, or it
    // was read with some lines refused. The catalogue is loaded in the constructor, so the message
    // returns at each opening.
    if (!m_catalogue.catalogueRead)
        inform(m_catalogue.errors.join(u'\n'));
    else if (!m_catalogue.errors.isEmpty())
        inform(skippedLinesText(m_catalogue.errors));
}

void FirmwareEditorWindow::updateCommands()
{
    // Every state is derived from the model here, so calling this at any time, even twice in a
    // row, is harmless.
    const bool open = m_firmware->isOpen();
    const bool comparing = m_firmware->isComparing();
    m_tree->setEnabled(open);
    for (QAction *a : {m_save, m_compare, m_openCalibration, m_exportAction, m_importAction})
        a->setEnabled(open);
    m_saveButton->setEnabled(open);
    m_compareButton->setEnabled(open);
    m_mergeMenu->setEnabled(comparing);
    m_mergeAction->setEnabled(comparing);
    // Undoes the flip of a click that started or stopped nothing. setChecked() emits toggled but
    // neither clicked nor triggered, so compareCommand() is not entered again.
    m_compare->setChecked(comparing);
    m_compareButton->setChecked(comparing);
    m_compareLabel->setVisible(comparing);
    m_undo->setEnabled(m_firmware->canUndo());
    m_redo->setEnabled(m_firmware->canRedo());
    // The texts are asked for only when there is a step to name; otherwise the plain caption
    // returns.
    m_undo->setText(m_firmware->canUndo() ? u"Скасувати: "_s + m_firmware->undoText() : u"Скасувати зміну"_s);
    m_redo->setText(m_firmware->canRedo() ? u"Повторити: "_s + m_firmware->redoText() : u"Повторити зміну"_s);
}

void FirmwareEditorWindow::refill(bool keepView)
{
    // Both positions are read before the list is rebuilt, as they describe the old contents.
    const int top = m_view->rowAt(0);
    const int current = m_view->currentIndex().row();
    m_list->refill();
    m_view->setColumnWidth(0, 500);
    m_view->setColumnWidth(1, 145);
    // The list does not always have a third column, so its width is set only when it is there.
    if (m_list->columnCount() > 2)
        m_view->setColumnWidth(2, 145);
    // With row 12 current and 10 rows left after the refill, nothing is restored; with 13 or more
    // rows, row 12 becomes current again.
    if (keepView && current >= 0 && current < m_list->rowCount()) {
        m_view->setCurrentIndex(m_view->model()->index(current, 0));
        // Done after setCurrentIndex(), which may scroll by itself to make the current row visible
        // and would spoil the restored top row.
        if (top >= 0)
            m_view->scrollTo(m_view->model()->index(top, 0), QAbstractItemView::PositionAtTop);
    }
    // These three also run when the rows did not change, so a caller of refill() need not refresh
    // the tree, the changed list or the commands separately.
    paintTree();
    refreshChanged();
    updateCommands();
}

void FirmwareEditorWindow::paintTree()
{
    const QSet<int> &marks = m_list->differingGroups();
    // Taken from m_lastSelected and not from the tree's current item: after opening() the tree may
    // stand on the root while this is -1, and no folder is drawn as selected.
    const int selected = m_lastSelected;
    QTreeWidgetItemIterator it(m_tree);
    for (; *it; ++it) {
        const int i = (*it)->data(0, Qt::UserRole).toInt();
        int index = CalibrationListModel::RootIcon;
        if (i > 0) {
            const bool sel = i == selected;
            // A group that is both marked and selected, say node 3 with 3 in marks, gets the
            // selected variant of the differing folder, so neither fact is lost. The root keeps
            // its own icon whatever the marks say.
            if (marks.contains(i))
                index = sel ? CalibrationListModel::GroupDifferSelectedIcon : CalibrationListModel::GroupDifferIcon;
            else
                index = sel ? CalibrationListModel::GroupSelectedIcon : CalibrationListModel::GroupIcon;
        }
        (*it)->setIcon(0, icon(index));
    }
}

void FirmwareEditorWindow::refreshChanged()
{
    m_changed->clear();
    // The whole catalogue is passed, not the filtered rows, so changes in groups not on show are
    // listed too; the group name in braces tells where to look.
    for (const CatalogueEntry &e : m_firmware->changedSinceOpen(m_catalogue.entries))
        m_changed->addItem(e.name + u" {"_s + NameParam(e.group) + u'}');
}

void FirmwareEditorWindow::selectGroup(int node)
{
    QTreeWidgetItemIterator it(m_tree);
    for (; *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == node) {
            // Goes through the tree so that the selection handler filters the list just as for a
            // click. If the node is already current no signal comes and nothing is refilled; an
            // unknown number leaves the selection alone.
            m_tree->setCurrentItem(*it);
            return;
        }
}

int FirmwareEditorWindow::selectedGroup() const { return m_lastSelected; }

bool FirmwareEditorWindow::focusCalibration(const QString &id)
{
    // Searches just the rows of the current group, so the right group has to be selected first.
    // Either the short id or the full name matches, and without a match the current row stays.
    for (int r = 0; r < m_list->rowCount(); ++r) {
        const CatalogueEntry *e = m_list->entryAt(r);
        if (e && (calibrationId(e->name) == id || e->name == id)) {
            m_view->setCurrentIndex(m_view->model()->index(r, 0));
            return true;
        }
    }
    return false;
}

const CatalogueEntry *FirmwareEditorWindow::focusedEntry()
{
    const QModelIndex current = m_view->currentIndex();
    // Null when no row is current; entryAt() may give null too, so callers check the result before
    // using it.
    return current.isValid() ? m_list->entryAt(current.row()) : nullptr;
}

const CatalogueEntry *FirmwareEditorWindow::focusedSupported()
{
    const CatalogueEntry *e = focusedEntry();
    // Merging, export and import go through this check and silently do nothing on an unsupported
    // entry, while openCalibration() tells the user.
    return e && e->supported ? e : nullptr;
}

void FirmwareEditorWindow::applyEdit(const QString &description, const std::function<bool(QByteArray &)> &edit)
{
    // The edit function returns false to refuse the change, and the user is then told that the
    // calibration lies outside the firmware window.
    if (!m_firmware->change(description, edit))
        inform(u"Зміну «%1» не внесено: калібрування лежить поза вікном прошивки."_s.arg(description));
}

// --- opening, comparing, saving ---------------------------------------------------

void FirmwareEditorWindow::openCommand()
{
    // Asked before anything is chosen, and only when there are changes. Answering no goes on
    // without saving.
    if (m_firmware->isModified() && confirm(u"Ви робили зміни у прошивці, бажаєте їх зберегти?"_s))
        save();
    // The type comes first because it supplies the offset at which the chosen file is read.
    if (const auto offset = chooseWindow()) {
        Ini ini(m_folders.ini);
        const QString path = chooseOpenFile(read(ini, keys::LFile), kFirmwareFilter, 1);
        if (!path.isEmpty()) {
            // Stored before the file is opened, so the next dialog starts from this path even if
            // opening fails.
            write(ini, keys::LFile, path);
            openFirmware(path, *offset);
            return;
        }
    }
    // Reached when either of the two choices was cancelled.
    m_list->clearMarks();
    refill(false);
}

bool FirmwareEditorWindow::openFirmware(const QString &path, qint64 offset)
{
    // The model reads the whole window before it takes it: a failed open
    // leaves the previous image, file and offset as they were.
    QString error;
    const bool ok = m_firmware->open(path, offset, &error);
    // The title changes on success alone, so after a failure it still names the file whose image
    // is being edited.
    if (ok)
        setWindowTitle(u"Редактор прошивок ("_s + QFileInfo(path).fileName() + u')');
    else
        inform(kFirmwareLoadError + u'\n' + error);
    m_list->clearMarks();
    refill(false);
    return ok;
}

void FirmwareEditorWindow::compareCommand()
{
    // One command both starts and stops: a running comparison is ended without a question.
    if (m_firmware->isComparing()) {
        stopCompare();
        return;
    }
    // Only the root or no selection at all, 0 or -1, may start a comparison; with a group such as
    // 3 selected the request is refused.
    if (m_lastSelected > 0) {
        inform(u"Перед вибором прошивки для порівняння, виберіть групу \"Всі калібрування\"!"_s);
        // The button or menu item has already checked itself on the click, and this takes the
        // check mark back.
        updateCommands();
        return;
    }
    if (const auto offset = chooseWindow()) {
        Ini ini(m_folders.ini);
        // The compared file has its own remembered path, separate from that of the edited
        // firmware.
        const QString path = chooseOpenFile(read(ini, keys::LFileP), kFirmwareFilter, 1);
        if (!path.isEmpty()) {
            write(ini, keys::LFileP, path);
            startCompare(path, *offset);
            return;
        }
    }
    // After a cancelled choice the refill ends in updateCommands(), which also clears the check
    // mark set by the click.
    refill(true);
}

bool FirmwareEditorWindow::startCompare(const QString &path, qint64 offset)
{
    QString error;
    const bool ok = m_firmware->startCompare(path, offset, &error);
    if (ok)
        m_compareLabel->setText(u"Порівнюється з прошивкою - "_s + QFileInfo(path).fileName() + u" (Значення 2)"_s);
    else
        inform(kFirmwareLoadError + u'\n' + error);
    // Needed on failure too, since it sets the check marks back to the model's state.
    refill(true);
    return ok;
}

void FirmwareEditorWindow::stopCompare()
{
    m_firmware->stopCompare();
    // Cleared before the refill, which paints the tree from these marks; otherwise folders would
    // stay red after the comparison ended.
    m_list->clearMarks();
    refill(true);
}

void FirmwareEditorWindow::saveCommand()
{
    if (confirm(u"Зберегти зміни в прошивці?"_s))
        save();
}

bool FirmwareEditorWindow::save()
{
    QString error;
    // The user is told the outcome here in both cases, so callers need not report it again.
    if (!m_firmware->save(&error)) {
        inform(kFirmwareSaveError + u'\n' + error);
        return false;
    }
    inform(u"Збережено!"_s);
    return true;
}

// --- one calibration ---------------------------------------------------------------

void FirmwareEditorWindow::openCalibration()
{
    const CatalogueEntry *found = focusedEntry();
    if (!found)
        return;
    // Works on a copy, because the pointer belongs to the list and the list may be refilled while
    // a dialog is open.
    const CatalogueEntry entry = *found;
    m_currentName = entry.name;
    if (!entry.supported) {
        inform(u"В даній версії програми ще не реалізовано"_s);
        return;
    }
    switch (entry.kind) {
    case CalibrationKind::Option:
    case CalibrationKind::Constant:
        m_paramDialog->prepare(entry, m_firmware->image());
        // open() does not wait for the user; the value is stored later by the accepted handler set
        // up in the constructor.
        m_paramDialog->open();
        break;
    case CalibrationKind::Table2D:
    case CalibrationKind::Table3D: {
        // Stays null when the entry's list number is negative, past the end, or names a list that
        // was not loaded, so prepare() has to cope with a table without isolines. The pointer
        // leads into m_catalogue.
        const IsolineList *list = nullptr;
        if (entry.isolineList >= 0 && entry.isolineList < m_catalogue.isolines.size()
            && m_catalogue.isolines[entry.isolineList])
            list = &*m_catalogue.isolines[entry.isolineList];
        QString error;
        // A refused table is reported with the dialog's own error text, and the dialog does not
        // open.
        if (!m_tableDialog->prepare(entry, list, &error)) {
            inform(error);
            return;
        }
        m_tableDialog->open();
        break;
    }
    }
}

void FirmwareEditorWindow::replaceFromCompared()
{
    // The question is put only while a comparison is running, as there is nothing to take the data
    // from otherwise.
    if (!m_firmware->isComparing() || !confirm(kMergeCaption + u'?'))
        return;
    const CatalogueEntry *found = focusedSupported();
    if (!found)
        return;
    const CatalogueEntry entry = *found;
    const int isolines = m_catalogue.isolineCount(entry);
    // Held by value, so the source bytes stay put while the edit function writes to the other
    // image.
    const QByteArray from = m_firmware->compareImage();
    // The edit counts as done when replaceCalibration() returns more than 0; with 0 the lambda
    // refuses it and applyEdit() tells the user.
    applyEdit(u"Заміна: "_s + entry.name,
              [&](QByteArray &image) { return replaceCalibration(image, from, entry, isolines) > 0; });
}

void FirmwareEditorWindow::exportCalibration()
{
    const CatalogueEntry *found = focusedSupported();
    if (!found)
        return;
    const CatalogueEntry entry = *found;
    const QString extension = calibrationFileExtension(entry.kind);
    // Turns the kind into the position of its filter, counted from 1: kind 2 selects the third
    // filter, the 2D one.
    const int filterIndex = int(entry.kind) + 1;
    QString path = chooseSaveFile(QDir(m_folders.flash).filePath(ukr(entry.name).trimmed() + u'.' + extension),
                                  kCalibrationFilter, filterIndex);
    if (path.isEmpty())
        return;
    // Adds the extension when the user typed a name without one: for kind 2, "idle" becomes
    // "idle.bin2". A name that already has a suffix is kept as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += u".bin"_s + QString::number(int(entry.kind));
    QString error;
    // The namespace has to be spelled out, since the member function of the same name hides the
    // free one.
    const auto bytes = ventrak::exportCalibration(m_firmware->image(), entry, m_catalogue.isolineCount(entry), &error);
    // The opened firmware files are the inputs: a calibration never lands on them.
    if (!bytes
        || !writeFileAtomically(path, *bytes, {m_firmware->fileName(), m_firmware->compareFileName()}, &error)) {
        // A reason is added on its own line only if one was given, so no blank line follows the
        // general message.
        inform(kFirmwareSaveError + (error.isEmpty() ? QString() : u'\n' + error));
        return;
    }
    inform(u"Ok!"_s);
}

void FirmwareEditorWindow::importCalibration()
{
    const CatalogueEntry *found = focusedSupported();
    if (!found)
        return;
    const CatalogueEntry entry = *found;
    // The empty preset makes the dialog start in the flash folder; no path is remembered for
    // calibration files.
    const QString path = chooseOpenFile(QString(), kCalibrationFilter, int(entry.kind) + 1);
    if (path.isEmpty())
        return;
    QString error;
    // No calibration is larger than the window it lies in.
    const auto bytes = readRegularFile(path, kFirmwareWindowSize, &error);
    // A file that cannot be read or exceeds the limit is reported here, before the model is
    // touched.
    if (!bytes) {
        inform(error);
        return;
    }
    const int isolines = m_catalogue.isolineCount(entry);
    // A file of the wrong size is refused whole: nothing of it reaches the image.
    if (!m_firmware->change(u"Імпорт: "_s + entry.name, [&](QByteArray &image) {
            // Returning false makes the model refuse the change, and the reason left in error is
            // shown below. Without a reason a general message takes its place.
            return ventrak::importCalibration(image, entry, isolines, *bytes, &error);
        }))
        inform(error.isEmpty() ? u"Калібрування з файлу не внесено."_s : error);
}

// Nothing is redrawn here; the window follows the model's signals connected in the constructor.
void FirmwareEditorWindow::undo() { m_firmware->undo(); }

void FirmwareEditorWindow::redo() { m_firmware->redo(); }

void FirmwareEditorWindow::showHelp(const QString &calibrationName)
{
    // Recorded even when there is no help page. Both edit dialogs arrive here through their help
    // hook.
    m_currentName = calibrationName;
    const QString page = helpPageFor(calibrationName);
    if (page.isEmpty()) {
        inform(u"Відсутній файл довідки для цього параметру!"_s);
        return;
    }
    // The page name is relative to the configured help folder.
    openPage(QDir(m_folders.help).filePath(page));
}

} // namespace ventrak
