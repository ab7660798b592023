/*
 * Builds the main window and joins its menu, grid, charts and status panels to the Workbench,
 * which holds the shared state, ports, logs and tables. Menu actions go by object name through
 * dispatchMenu to a handler in m_handlers, which other parts fill through setMenuHandler. Engine
 * diagnostics signals drive the charts, fuel text and lamps. The first show event runs startUp,
 * which turns the menu ticks into shared state, applies the saved choices over them and loads the
 * tables. Closing runs confirmExit and then shutdown, whose steps depend on their order.
 */
#include "ui/app/MainWindow.h"
#include "ui/ObjectNames.h"

#include "core/app/StartupSettings.h"
#include "core/app/Workbench.h"
#include "core/engine/EngineDiagnostics.h"
#include "core/logs/LogActivity.h"

#include "ui/app/ChartColumn.h"
#include "ui/app/GridColorDelegate.h"
#include "ui/app/IndicatorRow.h"
#include "ui/app/NoticeBar.h"
#include "ui/app/SettingsDialog.h"
#include "ui/app/ToolWindows.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/engine/EngineSession.h"
#include "ui/gas/GasSession.h"
#include "ui/widgets/LiveGridView.h"
#include "core/settings/Ini.h"
#include "core/settings/SettingsKeys.h"
#include "core/tables/RollingSeries.h"
#include "core/tables/DescriptionTables.h"
#include "core/tables/ParamTableModel.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QHeaderView>
#include <QScrollBar>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {

// Columns 0 to 3 are shown. Columns 4 to 9 are hidden by setMainGridModel but stay in the model,
// since GridColorDelegate reads the colour codes from columns 7 and 9.
constexpr int kGridColumns = 10;
constexpr int kRowHeight = 13;

// The model items in model order (0 = 7.6 .. 3 = 11.4).
const QString *modelItem(int model)
{
    // The index is not checked here, so callers must pass 0 to 3. blokCommand tests its argument
    // before it gets this far, and the other callers loop over exactly these four values.
    static const QString *const items[4] = {&names::mmnBlok76, &names::mmnBlok103, &names::mmnBlok113,
                                            &names::mmnBlok114};
    return items[model];
}

} // namespace

MainWindow::MainWindow(Workbench &bench, QWidget *parent) : QMainWindow(parent), m_bench(bench)
{
    setObjectName(names::fmMainForm);
    setWindowTitle(u"Ventrak v 6.15"_s);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    // The window is still hidden, so Qt holds the resize event back until it is shown. By then
    // m_chartColumn and m_notices, which resizeEvent uses through applyChartHeights, have been
    // built.
    resize(816, 478);

    buildMenu();
    buildCentral();
    buildStatusBar();

    // The subsystems create and register their windows.
    m_windows.add(this, names::fmMainForm, windowTitle());
    // These receive the window itself, so they come after the menu, the central widget and the
    // status bar: whatever they look up or attach to is already there.
    createToolWindows(*this);
    m_engineSession = new EngineSession(*this, this);
    m_gasSession = new GasSession(*this, this);

    EngineDiagnostics &engine = bench.engineDiagnostics();
    // The flag is passed on as withRange: true for new points lets the value axes fit them, false
    // leaves the axes as they are. All three series are handed over on each signal.
    connect(&engine, &EngineDiagnostics::chartsChanged, this, [this](bool newPoints) {
        for (int i = 0; i < 3; ++i)
            m_chartColumn->showSeries(i, m_bench.engineDiagnostics().series(i), newPoints);
    });
    connect(&engine, &EngineDiagnostics::fuelTextChanged, this, &MainWindow::setFuelText);
    connect(&engine, &EngineDiagnostics::indicatorBitsChanged, this, &MainWindow::setIndicatorBits);
    // Both signals lead to the same slot, because refreshNotices composes the whole text anew from
    // both sources and does not need to know which one changed.
    connect(&bench, &Workbench::settingsFileNoticeChanged, this, &MainWindow::refreshNotices);
    connect(&bench, &Workbench::tableFaultsChanged, this, &MainWindow::refreshNotices);

    // Every press of "Мітка" (here or in another window) shows what it did.
    connect(this, &MainWindow::markerRequested, this, &MainWindow::noteMarker);
    // The logs are switched from several menus and open with their links;
    // a look twice a second keeps the indicator true without hooks in each.
    m_logActivityTimer = new QTimer(this);
    m_logActivityTimer->setInterval(500);
    connect(m_logActivityTimer, &QTimer::timeout, this, &MainWindow::refreshLogActivity);
    m_logActivityTimer->start();
}

MainWindow::~MainWindow()
{
    // Closing in ~QWidget hides the bar after this window's own part is gone.
    m_notices->disconnect(this);
}

SharedState &MainWindow::sharedState() { return m_bench.state(); }
const AppPaths &MainWindow::paths() const { return m_bench.paths(); }
QString MainWindow::iniPath() const { return m_bench.iniPath(); }
ParamTableModel *MainWindow::liveModel() const { return m_bench.engineDiagnostics().liveModel(); }

// confirmExit uses the two functions as a pair. Without `modified` the window closes unasked;
// without `save` a "Yes" answer counts as saved.
void MainWindow::setFirmwareGuard(std::function<bool()> modified, std::function<bool()> save)
{
    m_firmwareModified = std::move(modified);
    m_saveFirmware = std::move(save);
}

// --- menu ---------------------------------------------------------------------

QAction *MainWindow::addItem(QMenu *menu, const QString &name, const QString &caption, const QString &shortcut,
                              int tick)
{
    auto *action = new QAction(caption, this);
    action->setObjectName(name);
    if (!shortcut.isEmpty())
        action->setShortcut(QKeySequence(shortcut));
    // A negative tick makes a plain command, 0 a checkable item that starts unticked, and 1 one
    // that starts ticked.
    if (tick >= 0) {
        action->setCheckable(true);
        action->setChecked(tick == 1);
    }
    menu->addAction(action);
    m_actions.insert(name, action);
    // The handler is looked up by name at the moment of the click, so it may be set or replaced
    // long after the item was made. The signal is triggered, which setChecked does not emit: code
    // that moves ticks does not start commands.
    connect(action, &QAction::triggered, this, [this, name] { dispatchMenu(name); });
    return action;
}

void MainWindow::buildMenu()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(u"MainMenu1"_s);
    // Menus keep the desktop's font; the bold face is the window's content.
    QFont menuFont = QApplication::font();
    menuFont.setBold(false);
    bar->setFont(menuFont);
    // The ticks given below are the program's defaults. startUp copies them into the shared state
    // before it applies the settings file, so changing one here changes what is used when the file
    // holds no usable choice.
    constexpr int Unticked = 0;
    constexpr int Ticked = 1;

    QMenu *mikas = bar->addMenu(u"З`єднання (Мікас)"_s);
    mikas->setObjectName(names::mnMikas);
    addItem(mikas, names::mmnStartMikas, u"Старт"_s, u"F2"_s);
    addItem(mikas, names::mmnStopMikas, u"Стоп"_s, u"F3"_s);
    mikas->addSeparator();
    // These four behave as a radio group, but no QActionGroup joins them: blokCommand sets all
    // four ticks. The two diagnostics items below are paired in the same way by diagnCommand.
    addItem(mikas, names::mmnBlok76, u"Микас 7.6"_s, {}, Unticked);
    addItem(mikas, names::mmnBlok103, u"Микас 10.3"_s, {}, Unticked);
    addItem(mikas, names::mmnBlok113, u"Микас 10.3+ (11.3)"_s, {}, Ticked);
    addItem(mikas, names::mmnBlok114, u"Микас 11.4 (Прошивка 151 і вище)"_s, {}, Unticked);
    mikas->addSeparator();
    addItem(mikas, names::mmnDiagnSmaleM, u"Звичайна діагностика"_s, {}, Unticked);
    addItem(mikas, names::mmnDiagnBigM, u"Розширена діагностика"_s, {}, Ticked);
    mikas->addSeparator();
    addItem(mikas, names::mmnLogM, u"Вести лог діагностики"_s, {}, Unticked);
    addItem(mikas, names::mmnLogMG, u"Вести лог діагностики (Микас+ГБО)"_s, {}, Unticked);
    addItem(mikas, names::mmnLogMT, u"Технологічний лог"_s, {}, Unticked);

    QMenu *gas = bar->addMenu(u"З`єднання (Газоблок)"_s);
    gas->setObjectName(names::mnGaz);
    addItem(gas, names::mmnStartGaz, u"Старт"_s, u"F4"_s);
    addItem(gas, names::mmnStopGaz, u"Стоп"_s, u"F5"_s);
    gas->addSeparator();
    addItem(gas, names::mmnDiagnSmaleG, u"Стислі діагностичні дані"_s, {}, Ticked);
    addItem(gas, names::mmnDiagnBigG, u"Розширені діагностичні дані"_s, {}, Unticked);
    gas->addSeparator();
    addItem(gas, names::mmnLogG, u"Лог діагностики"_s, {}, Unticked);
    addItem(gas, names::mmnLogMG1, u"Вести лог діагностики (Микас+ГБО)"_s, {}, Unticked);
    addItem(gas, names::mmnLogGT, u"Технологічний лог обміну з газоблоком"_s, {}, Unticked);

    QMenu *diag = bar->addMenu(u"Діагностика"_s);
    diag->setObjectName(names::mnDiagn);
    addItem(diag, names::mmnErorM, u"Помилки (Мікас)"_s, u"Ctrl+E"_s, Unticked);
    addItem(diag, names::mmnErorMP, u"Помилки поточні (Мікас)"_s, u"Ctrl+P"_s, Unticked);
    diag->addSeparator();
    addItem(diag, names::mmnFlags, u"Режими роботи двигуна (Мікас)"_s, u"Ctrl+R"_s, Unticked);
    diag->addSeparator();
    addItem(diag, names::mmnAcpM, u"АЦП (Мікас)"_s, u"Ctrl+A"_s, Unticked);
    addItem(diag, names::mmnServiceM, u"Сервісні записи (Мікас)"_s, u"Ctrl+Z"_s, Unticked);
    addItem(diag, names::mmnPasport, u"Паспорт ЕБК"_s);
    addItem(diag, names::mmnKomplektM, u"Комплектація (Мікас)"_s);
    diag->addSeparator();
    addItem(diag, names::mmnMalGrafM, u"Малювати графіки (Мікас)"_s, {}, Unticked);
    diag->addSeparator();
    addItem(diag, names::mmnWinDiagG, u"Вікно діагностики (ГБО)"_s, u"Ctrl+D"_s);
    addItem(diag, names::mmnErorG, u"Помилки (ГБО)"_s, u"Ctrl+G"_s);
    diag->addSeparator();
    addItem(diag, names::mmnSnapshot, u"Зняти знімок"_s, u"Ctrl+Shift+S"_s);

    QMenu *control = bar->addMenu(u"Керування"_s);
    control->setObjectName(names::mnKer);
    QMenu *kerM = control->addMenu(u"Керування (Мікас)"_s);
    kerM->setObjectName(names::mnKerMikas);
    addItem(kerM, names::mmnKalibrDPDZ, u"Калібрування ДПДЗ"_s);
    kerM->addSeparator();
    addItem(kerM, names::mmnFreqXX, u"Установка обертів ХХ"_s);
    addItem(kerM, names::mmnG0XX, u"Установка паливоподачі на ХХ (G0XX)"_s);
    addItem(kerM, names::mmnG0B, u"Установка базової паливоподачі (G0B)"_s);
    kerM->addSeparator();
    addItem(kerM, names::mmnRkKZ, u"Ручне керування кутом запалювання"_s);
    addItem(kerM, names::mmnRkGt, u"Ручне керування паливоподачею (Gt)"_s);
    addItem(kerM, names::mmnRkRXX, u"Ручне керування регулятором ХХ (РХХ)"_s);
    addItem(kerM, names::mmnRkAdsorb, u"Ручне керування клапаном адсорбера"_s);
    kerM->addSeparator();
    addItem(kerM, names::mmnRkGhek, u"Лампа діагностики"_s);
    addItem(kerM, names::mmnRkBenz, u"Реле бензонасоса"_s);
    addItem(kerM, names::mmnRkKond, u"Реле кондиціонера"_s);
    addItem(kerM, names::mmnRkPidfrDros, u"Реле підігріву дроселя"_s);
    // The captions count from 1 and the array from 0: i = 3 takes injectors[2], which is mmnRkFB3,
    // and reads "Форсунка №3". The gas injectors further down follow the same pattern.
    const QString *injectors[4] = {&names::mmnRkFB1, &names::mmnRkFB2, &names::mmnRkFB3, &names::mmnRkFB4};
    for (int i = 1; i <= 4; ++i)
        addItem(kerM, *injectors[i - 1], u"Форсунка №%1"_s.arg(i));
    addItem(kerM, names::mmnRkKz1, u"Котушка запалювання №1"_s);
    addItem(kerM, names::mmnRkKz2, u"Котушка запалювання №2"_s);
    kerM->addSeparator();
    addItem(kerM, names::mmnClearTabAdapt, u"Очищення таблиць адаптації"_s);

    QMenu *kerG = control->addMenu(u"Керування (Газоблок)"_s);
    kerG->setObjectName(names::mnKerGaz);
    addItem(kerG, names::mmnKomlG, u"Комплектація/Опції"_s);
    addItem(kerG, names::mmnParamG, u"Параметри"_s);
    kerG->addSeparator();
    const QString *gasInjectors[4] = {&names::mmnKerFors1, &names::mmnKerFors2, &names::mmnKerFors3,
                                      &names::mmnKerFors4};
    for (int i = 1; i <= 4; ++i)
        addItem(kerG, *gasInjectors[i - 1], u"Керування форсункою №%1"_s.arg(i));
    addItem(kerG, names::mmnKerGazKl, u"Керування газовим клапаном"_s);
    addItem(kerG, names::mmnKerPgazD, u"Керування поправкою паливоподачі від тиску газу"_s);
    addItem(kerG, names::mmnKerAbs, u"Керування поправкою паливоподачі від абсолютного тиску в ресивері"_s);
    addItem(kerG, names::mmnKerTgaz, u"Керування поправкою паливоподачі від температури газу"_s);
    addItem(kerG, names::mmnKerFreq, u"Керування поправкою паливоподачі від обертів двигуна"_s);
    kerG->addSeparator();
    addItem(kerG, names::mmnGrafPgazD, u"2D Поправка паливоподачі від тиску газу"_s);
    addItem(kerG, names::mmnGrafPgazA, u"2D Поправка паливоподачі від абсолютного тиску в ресивері (MPX5700A)"_s);
    addItem(kerG, names::mmnGrafPgazAs, u"2D Поправка паливоподачі від абсолютного тиску в ресивері (SIMENS)"_s);
    addItem(kerG, names::mmnGrafFreq, u"2D Поправка паливоподачі від обертів двигуна"_s);
    addItem(kerG, names::mmnGrafTgaz, u"2D Поправка паливоподачі від температури газу"_s);
    kerG->addSeparator();
    addItem(kerG, names::mmnGrafPause,
            u"2D Пауза між циліндрами при переході бензин/газ від температури редуктора"_s);
    addItem(kerG, names::mmnGrafShim, u"2D Графік наповнення ШІМ від напруги мережі"_s);
    addItem(kerG, names::mmnGrafPerTgaz, u"2D Графік переходу бензин->газ від температури редуктора"_s);
    kerG->addSeparator();
    addItem(kerG, names::mmnGrafTarTgaz, u"2D Графік тарування датчика температури газу"_s);
    addItem(kerG, names::mmnGrafTarTred, u"2D Графік тарування датчика температури редуктора"_s);

    QMenu *tools = bar->addMenu(u"Інструменти"_s);
    tools->setObjectName(names::mnTools);
    addItem(tools, names::mmnLogExplorer, u"Дослідник логів Мікас / Мікас+ГБО"_s);
    // A hidden item with no action; the gas link start and stop still switch it.
    addItem(tools, names::N69, u"Дослідник логів ГБО"_s)->setVisible(false);
    addItem(tools, names::mmnChipExplorer, u"Редактор прошивок"_s);
    addItem(tools, names::mmnChipLoader, u"Завантажувач прошивок"_s)->setEnabled(false);
    addItem(tools, names::mmnReport, u"Звіт про діагностику"_s);
    tools->addSeparator();
    addItem(tools, names::mmnProperty, u"Налагодження програми"_s, u"Ctrl+N"_s);

    // This action sits on the bar itself, so addItem, which needs a QMenu, cannot make it.
    // Registering it in m_actions and connecting it to dispatchMenu by hand gives it the same
    // lookup and handling as the others.
    auto *exit = new QAction(u"Вихід"_s, this);
    exit->setObjectName(names::mmnExit);
    bar->addAction(exit);
    m_actions.insert(exit->objectName(), exit);
    connect(exit, &QAction::triggered, this, [this] { dispatchMenu(names::mmnExit); });

    // The commands of this window; every other item waits for its part.
    for (int model = 0; model < 4; ++model)
        m_handlers.insert(*modelItem(model), [this, model] { blokCommand(model); });
    m_handlers.insert(names::mmnDiagnSmaleM, [this] { diagnCommand(0); });
    m_handlers.insert(names::mmnDiagnBigM, [this] { diagnCommand(1); });
    m_handlers.insert(names::mmnDiagnSmaleG, [this] { gasDiagnCommand(0); });
    m_handlers.insert(names::mmnDiagnBigG, [this] { gasDiagnCommand(1); });
    m_handlers.insert(names::mmnMalGrafM, [this] {
        // The toolkit flips the tick before the handler runs, so isChecked already gives the new
        // choice. It is written to the settings file at once, and startUp reads it back at the
        // next start.
        const bool on = m_actions.value(names::mmnMalGrafM)->isChecked();
        sharedState().drawCharts = on;
        Ini ini(iniPath());
        write(ini, keys::MalGraf, on);
    });
    m_handlers.insert(names::mmnProperty, [this] { openSettings(); });
    // The grids as they show now, kept for the visit's report.
    m_handlers.insert(names::mmnSnapshot, [this] {
        // An invalid time in the result means that no snapshot was taken. The time in the note is
        // read from the clock after the call, not from the snapshot.
        const VisitSnapshot snap = m_bench.takeSnapshot();
        const QString time = QTime::currentTime().toString(u"HH:mm:ss"_s);
        m_indicatorRow->showMarkerNote(snap.time.isValid()
                                           ? u"Знімок параметрів о %1 збережено для звіту"_s.arg(time)
                                           : u"Знімок не знято: таблиці параметрів ще не мають значень"_s);
    });
    m_handlers.insert(names::mmnExit, [this] { close(); });
    // The empty body still counts as a handler. Without it dispatchMenu would treat the item as
    // not built and show the message box.
    m_handlers.insert(names::N69, [] {});
}

QAction *MainWindow::menuAction(const QString &objectName) const
{
    // An unknown name gives null, so callers outside this file have to test the result. The
    // commands here use names that buildMenu has registered.
    return m_actions.value(objectName, nullptr);
}

void MainWindow::setMenuHandler(const QString &objectName, std::function<void()> handler)
{
    // A handler already stored under this name is replaced, so the last caller wins, even over the
    // commands that buildMenu sets.
    m_handlers.insert(objectName, std::move(handler));
}

void MainWindow::dispatchMenu(const QString &objectName)
{
    const auto it = m_handlers.constFind(objectName);
    // An entry holding an empty std::function is treated like a missing one, because calling it
    // would throw.
    if (it != m_handlers.constEnd() && *it) {
        (*it)();
        return;
    }
    // A name without an action is possible here; the message then shows the name itself in place
    // of a caption.
    QAction *action = menuAction(objectName);
    // The toolkit has already flipped the tick; a command that did nothing
    // must not leave it flipped.
    if (action && action->isCheckable())
        action->setChecked(!action->isChecked());
    notBuiltYet(action ? action->text() : objectName);
}

void MainWindow::notBuiltYet(const QString &caption)
{
    QMessageBox::information(this, windowTitle(), u"«%1»: ще не реалізовано."_s.arg(caption));
}

// --- layout -------------------------------------------------------------------

void MainWindow::buildCentral()
{
    auto *central = new QWidget(this);
    central->setObjectName(u"centralWidget"_s);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_indicatorRow = new IndicatorRow(central);
    // The mark is registered with the bench before the signal goes out, so whatever listens to
    // markerRequested, noteMarker included, runs with the press already counted.
    connect(m_indicatorRow, &IndicatorRow::markerClicked, this, [this] {
        m_bench.marker().press();
        emit markerRequested();
    });
    column->addWidget(m_indicatorRow);
    m_notices = new NoticeBar(central);
    // applyChartHeights uses m_chartColumn without a test, and that is created further down. The
    // bar must therefore not be given a text before this method has finished.
    connect(m_notices, &NoticeBar::takenHeightChanged, this, &MainWindow::applyChartHeights);
    column->addWidget(m_notices);

    m_splitter = new QSplitter(Qt::Horizontal, central);
    m_splitter->setObjectName(u"Splitter1"_s);
    m_splitter->setHandleWidth(8);
    m_splitter->setChildrenCollapsible(false);

    m_grid = new LiveGridView(m_splitter);
    m_grid->setObjectName(u"StringGrid1"_s);
    // The heading row is the header, 13 high like every row, not fixed in
    // colour: it is drawn on the button face in black.
    m_grid->horizontalHeader()->setFixedHeight(kRowHeight);
    m_grid->horizontalHeader()->setHighlightSections(false);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Qt bounds the default section size by the minimum, and a style's own minimum may be above
    // 13. Lowering the minimum first is what lets the next line take effect.
    m_grid->verticalHeader()->setMinimumSectionSize(kRowHeight);
    m_grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setWordWrap(false);
    // Teal behind the rows, the grid lines a shade darker (the style draws
    // them in the window colour darkened): a palette, not a style sheet,
    // which would draw every cell through the style-sheet style at every
    // refresh of the live values. The header and the scroll bars keep the
    // window colour of the rest of the program.
    const QColor teal(0x00, 0x80, 0x80);
    QPalette gridPalette = m_grid->palette();
    gridPalette.setColor(QPalette::Base, teal);
    gridPalette.setColor(QPalette::Window, teal);
    m_grid->setPalette(gridPalette);
    // A palette set on the grid is inherited by its child widgets. Setting the Window role on each
    // of these parts, after the grid's own palette, keeps the teal from reaching them.
    for (QWidget *part : std::initializer_list<QWidget *>{m_grid->horizontalHeader(), m_grid->verticalHeader(),
                                                          m_grid->horizontalScrollBar(), m_grid->verticalScrollBar()}) {
        QPalette own = part->palette();
        own.setColor(QPalette::Window, QApplication::palette(part).color(QPalette::Window));
        part->setPalette(own);
    }
    // The flag is read at each paint and not copied, so the colours appear once the live table is
    // marked as loaded, without anything having to tell the delegate.
    auto *delegate = new GridColorDelegate([this] { return sharedState().liveTableLoaded.load(); }, m_grid);
    // The last values before the engine's port vanished stay, greyed, so
    // they are not taken for live ones.
    delegate->setDimmed([this](const QModelIndex &index) {
        return index.column() == LiveCol::Value && bench().engineDiagnostics().valuesStale();
    });
    m_grid->setItemDelegate(delegate);
    // Greying is decided while painting and changes nothing in the model, so the view has to be
    // asked for a repaint when the stale state flips. The viewport is the target because it is the
    // widget the cells are drawn on.
    connect(&bench().engineDiagnostics(), &EngineDiagnostics::valuesStaleChanged, m_grid->viewport(),
            qOverload<>(&QWidget::update));
    QFont gridFont = font();
    gridFont.setBold(true);
    gridFont.setPointSize(8);
    m_grid->setFont(gridFont);
    m_grid->horizontalHeader()->setFont(gridFont);

    setMainGridModel(liveModel());

    m_chartColumn = new ChartColumn(m_splitter);

    m_splitter->addWidget(m_grid);
    m_splitter->addWidget(m_chartColumn);
    // With factor 0 the grid keeps its width and the charts take the change: widening the window
    // from 816 to 1016 adds the 200 to the chart column.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    // The parts add up to the initial window width: 449 for the grid, 8 for the handle and 359 for
    // the charts. The four visible columns need 48 + 70 + 65 + 260 = 443 of the grid's 449.
    m_splitter->setSizes({449, 816 - 449 - 8});
    column->addWidget(m_splitter, 1);
    setCentralWidget(central);
}

void MainWindow::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(u"StatusBar1"_s);
    bar->setSizeGripEnabled(false);
    const int widths[4] = {195, 260, 230, 50};
    for (int i = 0; i < 4; ++i) {
        // A text longer than its panel ends in "…" and is whole in the tooltip.
        auto *panel = new ElidedLabel(bar);
        panel->setObjectName(u"StatusPanel%1"_s.arg(i));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        // The first three panels are fixed and take 685 together. The last has only a lower limit
        // and the stretch factor, so it absorbs the rest of the bar.
        if (i < 3)
            panel->setFixedWidth(widths[i]);
        else
            panel->setMinimumWidth(widths[i]);
        bar->addWidget(panel, i < 3 ? 0 : 1);
        m_statusPanels[static_cast<std::size_t>(i)] = panel;
    }
}

void MainWindow::setMainGridModel(QAbstractItemModel *model)
{
    // The model goes in first because widths and hidden flags apply to the header's sections,
    // which exist only once there is a model with columns. It is expected to have kGridColumns of
    // them.
    m_grid->setModel(model);
    const int widths[4] = {48, 70, 65, 260};
    for (int c = 0; c < 4; ++c)
        m_grid->setColumnWidth(c, widths[c]);
    for (int c = 4; c < kGridColumns; ++c)
        m_grid->setColumnHidden(c, true);
}

QAbstractItemModel *MainWindow::mainGridModel() const
{
    return m_grid->model();
}

// --- notices ----------------------------------------------------------------------

void MainWindow::refreshNotices()
{
    // The text is built from nothing each time, so a notice whose cause has gone disappears by
    // itself. With no notice at all the bar receives an empty string.
    QStringList parts;
    const QString settings = m_bench.settingsFileNotice();
    if (!settings.isEmpty())
        parts.append(settings);
    const QList<TableFault> faults = m_bench.tableFaults();
    if (!faults.isEmpty()) {
        // The same lines as `ventrak-cli tables check`; the first few are enough
        // to find the file, the command lists them all.
        constexpr int kShown = 6;
        QString text = u"Таблиці опису в %1 пошкоджено або їх немає: чого в них не прочитати, того не показано; "
                       u"решта програми працює."_s.arg(QDir::toNativeSeparators(paths().configDir()));
        for (qsizetype i = 0; i < faults.size() && i < kShown; ++i)
            text += u"\n"_s + formatFault(faults.at(i));
        // With 8 faults, six lines are listed and this adds "ще 2"; with exactly 6 all are listed
        // and nothing is added.
        if (faults.size() > kShown)
            text += u"\n… і ще %1 (усі: ventrak-cli tables check)"_s.arg(faults.size() - kShown);
        parts.append(text);
    }
    m_notices->setText(parts.join(u"\n"_s));
}

QString MainWindow::noticeText() const
{
    return m_notices->text();
}

// --- windows --------------------------------------------------------------------

QWidget *MainWindow::window(const QString &objectName) const
{
    return m_windows.find(objectName);
}

void MainWindow::openSettings()
{
    settingsDialog().execFromFile();
}

SettingsDialog &MainWindow::settingsDialog() const
{
    // The result is dereferenced without a test, so a SettingsDialog must be registered under
    // fmNastr before this is called.
    return *qobject_cast<SettingsDialog *>(m_windows.find(names::fmNastr));
}

// --- indicator, status, fuel, charts ----------------------------------------------

void MainWindow::setStatusText(int panel, const QString &text)
{
    // A panel number outside 0 to 3 is ignored, and statusText answers it with an empty string.
    if (panel < 0 || panel >= int(m_statusPanels.size()))
        return;
    m_statusPanels[static_cast<std::size_t>(panel)]->setFullText(text);
}

QString MainWindow::statusText(int panel) const
{
    if (panel < 0 || panel >= int(m_statusPanels.size()))
        return {};
    // This is the text as it was set, not the shortened form that a narrow panel may be showing.
    return m_statusPanels[static_cast<std::size_t>(panel)]->fullText();
}

void MainWindow::setIndicatorBits(std::uint16_t bits)
{
    m_indicatorRow->setIndicatorBits(bits);
}

std::uint16_t MainWindow::indicatorBits() const
{
    return m_indicatorRow->indicatorBits();
}

void MainWindow::refreshLogActivity()
{
    const LogActivity a = logActivity(m_bench.logs());
    // The namespace has to be written out: inside the class, the member logActivityText would hide
    // the free function of that name. The call comes twice a second, and the row returns early
    // when nothing has changed.
    m_indicatorRow->setLogActivity(ventrak::logActivityText(a), logActivityDetails(a));
}

QString MainWindow::logActivityText() const
{
    return m_indicatorRow->logActivityText();
}

QString MainWindow::markerNote() const
{
    return m_indicatorRow->markerNote();
}

void MainWindow::noteMarker()
{
    const LogActivity a = logActivity(m_bench.logs());
    const QString time = QTime::currentTime().toString(u"HH:mm:ss"_s);
    // One running log of the three is enough for the note to promise a record. The logs are looked
    // up afresh here, because the twice-a-second indicator may lag behind a switch just made.
    if (a.engine || a.combined || a.gas)
        m_indicatorRow->showMarkerNote(u"Мітку поставлено о %1: її матиме наступний запис логу діагностики"_s.arg(time));
    else
        m_indicatorRow->showMarkerNote(
            u"Мітку поставлено о %1, але лог діагностики не ведеться: її нікуди записати"_s.arg(time));
}

void MainWindow::setFuelText(const QString &text)
{
    m_chartColumn->setFuelText(text);
}

QCustomPlot *MainWindow::chart(int index) const
{
    return m_chartColumn->chart(index);
}

void MainWindow::resetCharts()
{
    // The points are kept by EngineDiagnostics, not by the window. The charts get their contents
    // back through chartsChanged, as they do for addChartPoints.
    m_bench.engineDiagnostics().resetCharts();
}

void MainWindow::addChartPoints(double rpm, double ignitionAngle, double idleValve)
{
    m_bench.engineDiagnostics().addChartPoints(rpm, ignitionAngle, idleValve);
}

// Runs on each resize, when the notice bar changes its height, and at the end of startUp. The
// indicator row is fixed at 29, so a bar taking 40 makes the last argument 69.
void MainWindow::applyChartHeights()
{
    // The notice bar, while shown, takes its height from the charts.
    m_chartColumn->applyChartHeights(height(), statusBar()->height(),
                                      m_indicatorRow->height() + m_notices->takenHeight());
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    applyChartHeights();
}

// --- model and diagnostics type ----------------------------------------------------

void MainWindow::blokCommand(int model)
{
    // startUp passes a number straight from the settings file, so it may be out of range.
    // Returning here keeps the model that the default ticks have already put into the shared
    // state.
    if (model < 0 || model > 3)
        return;
    // Setting all four ticks also restores the one the toolkit has just cleared when the user
    // clicks the model that is already chosen.
    for (int m = 0; m < 4; ++m)
        m_actions.value(*modelItem(m))->setChecked(m == model);
    // Stored before diagnCommand is called below, since that can start a table check, which should
    // find the new model.
    sharedState().ecuType = model;

    const ModelRule rule = modelRule(model);
    QAction *small = m_actions.value(names::mmnDiagnSmaleM);
    QAction *big = m_actions.value(names::mmnDiagnBigM);
    // The forced type's item is enabled first because diagnCommand does nothing while its own item
    // is disabled, and the previous model may have left it so. Any value other than 0 or 1 keeps
    // the current type.
    if (rule.forcedDiagType == 0) {
        // Forced normal type works like the normal-diagnostics command.
        small->setEnabled(true);
        diagnCommand(0);
    } else if (rule.forcedDiagType == 1) {
        big->setEnabled(true);
        diagnCommand(1);
    }
    // The rule's own setting comes last and overrides the temporary enabling. For a rule that
    // forces 0 and disables the items, diagType becomes 0 and both items then end up grey.
    small->setEnabled(rule.diagItemsEnabled);
    big->setEnabled(rule.diagItemsEnabled);
    tablesChoiceChanged();
}

void MainWindow::diagnCommand(int type)
{
    QAction *small = m_actions.value(names::mmnDiagnSmaleM);
    QAction *big = m_actions.value(names::mmnDiagnBigM);
    QAction *flags = m_actions.value(names::mmnFlags);
    QAction *own = type == 1 ? big : small;
    // This protects a type forced by the model: at start-up the saved type is applied after
    // blokCommand, and if the rule has disabled the items, the saved value is dropped here.
    if (!own->isEnabled())
        return;
    SharedState &state = sharedState();
    if (type == 1) {
        flags->setEnabled(true);
        // Both ticks are set outright, since clicking an item that is already ticked has just
        // unticked it.
        big->setChecked(true);
        small->setChecked(false);
        state.diagType = 1;
    } else {
        // The flags window belongs to the extended type. Leaving that type disables its menu item
        // and clears the tick together with flagsWindowOpen, so menu and shared state stay in
        // agreement.
        flags->setEnabled(false);
        flags->setChecked(false);
        state.flagsWindowOpen = false;
        big->setChecked(false);
        small->setChecked(true);
        state.diagType = 0;
    }
    tablesChoiceChanged();
}

void MainWindow::gasDiagnCommand(int type)
{
    QAction *small = m_actions.value(names::mmnDiagnSmaleG);
    QAction *big = m_actions.value(names::mmnDiagnBigG);
    QAction *own = type == 1 ? big : small;
    if (!own->isEnabled()) {
        // The item is disabled while the gas data type is fixed, so the request is dropped and the
        // tick put back to what the state holds. With gasDiagType 0 and type 1, the extended item
        // ends up unticked.
        own->setChecked(sharedState().gasDiagType == type);
        return;
    }
    big->setChecked(type == 1);
    small->setChecked(type == 0);
    sharedState().gasDiagType = type == 1 ? 1 : 0;
    tablesChoiceChanged();
}

// m_startedUp is already true while startUp makes its choices, so the second flag is needed to
// hold the checks back there. Choices made before the first show do not check the tables either.
void MainWindow::tablesChoiceChanged()
{
    // Start-up makes its three choices one after another and checks the
    // tables once, for what they chose together: each check reads the files.
    if (m_startedUp && !m_choosingAtStartUp)
        m_bench.checkTables();
}

// --- start-up and shutdown ---------------------------------------------------------

void MainWindow::showEvent(QShowEvent *event)
{
    // Show events can come again, for instance after the window was hidden, but start-up must
    // happen once.
    QMainWindow::showEvent(event);
    if (!m_startedUp)
        startUp();
}

void MainWindow::startUp()
{
    if (m_startedUp)
        return;
    // Set before any work, so that a show event arriving while the steps below run does not start
    // them a second time.
    m_startedUp = true;
    SharedState &state = sharedState();

    // 1, 3, 4. Folders, the gas-pressure axis origin, the settings the links
    // use from their next request on, and the port names.
    m_bench.startUp();

    // 2. The initial ticks become the shared state.
    for (int m = 0; m < 4; ++m) {
        if (m_actions.value(*modelItem(m))->isChecked())
            state.ecuType = m;
    }
    // With the ticks as buildMenu leaves them, this gives ecuType 2 (Микас 10.3+), diagType 1 and
    // gasDiagType 0. The settings read below may replace each of these.
    state.diagType = m_actions.value(names::mmnDiagnBigM)->isChecked() ? 1 : 0;
    state.gasDiagType = m_actions.value(names::mmnDiagnBigG)->isChecked() ? 1 : 0;
    state.errorsWindowOpen = m_actions.value(names::mmnErorM)->isChecked();
    state.currentErrorsWindowOpen = m_actions.value(names::mmnErorMP)->isChecked();
    state.flagsWindowOpen = m_actions.value(names::mmnFlags)->isChecked();
    state.adcWindowOpen = m_actions.value(names::mmnAcpM)->isChecked();
    state.serviceWindowOpen = m_actions.value(names::mmnServiceM)->isChecked();
    state.drawCharts = m_actions.value(names::mmnMalGrafM)->isChecked();

    // 5-7. Model and diagnostics types chosen in the settings.
    m_choosingAtStartUp = true;
    const Ini ini(iniPath());
    // The model comes first because its rule may force a diagnostics type or disable the items,
    // and the saved type is accepted only within that rule.
    blokCommand(read(ini, keys::BlokTyp));
    const int typDiagn = read(ini, keys::TypDiagn);
    // Any other number in the file is skipped, which leaves the type from the menu default or the
    // one the model has forced. The gas type is treated the same way.
    if (typDiagn == 0 || typDiagn == 1)
        diagnCommand(typDiagn);
    const int typDiagnG = read(ini, keys::TypDiagnG);
    if (typDiagnG == 0 || typDiagnG == 1)
        gasDiagnCommand(typDiagnG);
    m_choosingAtStartUp = false;
    // "Малювати графіки (Мікас)" as the user last left it.
    const bool drawCharts = read(ini, keys::MalGraf);
    // setChecked does not emit triggered, so the menu handler does not run and the settings file
    // is not written again. That is why the shared state is set separately on the next line.
    m_actions.value(names::mmnMalGrafM)->setChecked(drawCharts);
    state.drawCharts = drawCharts;

    // 8. Empty charts. A new chart's first drawing is queued for the event
    // loop, before the window is first painted: none is drawn here.
    resetCharts();

    // 9. The live table for the chosen diagnostics type, and what the window
    // has to tell about the tables and the settings file.
    m_bench.loadLiveTable();
    // This is the single check for the three choices above; tablesChoiceChanged has skipped its
    // own until now.
    m_bench.checkTables();
    // Called directly so that the bar is right even if neither of the notice signals was emitted
    // during start-up.
    refreshNotices();
    applyChartHeights();
    // Comes last, so listeners find the shared state, the live table and the chart heights ready.
    emit startUpFinished();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Once shutdown has run, a further close event is accepted without the question. An ignored
    // event leaves the window open with nothing stopped.
    if (!m_shutDown && !confirmExit()) {
        event->ignore();
        return;
    }
    shutdown();
    event->accept();
}

bool MainWindow::confirmExit()
{
    // Asked before anything is closed: after Cancel the links, the logs and
    // the windows go on as they were.
    if (!m_firmwareModified || !m_firmwareModified())
        return true;
    const auto answer = QMessageBox::question(this, windowTitle(),
                                              u"Ви робили зміни у прошивці, бажаєте їх зберегти?"_s,
                                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                              QMessageBox::Yes);
    if (answer == QMessageBox::No)
        return true;
    // Only Cancel is left at this point, and pressing Esc in the box gives the same answer. The
    // close is then called off.
    if (answer != QMessageBox::Yes)
        return false;
    // A save that failed has said why; the changes are not thrown away.
    return !m_saveFirmware || m_saveFirmware();
}

void MainWindow::shutdown()
{
    if (m_shutDown)
        return;
    // Set before the first step, so a close event that arrives while the steps run neither asks
    // again nor repeats them.
    m_shutDown = true;
    // A window never built has nothing to close or save.
    auto closeWindow = [this](const QString &name) {
        if (QWidget *w = m_windows.built(name))
            w->close();
    };
    // 1. Gas diagnostics window.
    closeWindow(names::fmGBODiagn);
    // 2. Both serial ports.
    m_bench.closePorts();
    // 3. Diagnostic log files (their writers ignore release errors).
    m_bench.releaseDiagnosticLogs();
    // 4. Windows that save their placement on closing.
    closeWindow(names::fmAcp);
    closeWindow(names::fmFlagss);
    closeWindow(names::fmServiseZap);
    // 5-6. Poll threads still running: their "Старт" item is disabled.
    if (!m_actions.value(names::mmnStartMikas)->isEnabled())
        m_bench.stopEnginePoll();
    // The menu item serves as the running flag here. Code that enables "Старт" while the poll is
    // still going would make this step pass it by.
    if (!m_actions.value(names::mmnStartGaz)->isEnabled())
        m_bench.stopGasPoll();
    // 7. Unsaved firmware: asked before step 1 (confirmExit).
    // The other windows go with the main one (those never built need nothing).
    for (const WindowRegistry::Entry &e : m_windows.entries()) {
        // Entries without a built window are null, and the main window is in the registry too: it
        // is the one being closed, so it is skipped. A window from step 1 or 4 that is still
        // registered gets close() a second time.
        if (e.window && e.window != this)
            e.window->close();
    }
}

} // namespace ventrak
