#include "support/UiTestSupport.h"
#include "support/TableLines.h"
#include "ui/ObjectNames.h"

#include "core/app/WindowLayout.h"
#include "ui/app/ChartColumn.h"
#include "ui/app/IndicatorRow.h"
#include "ui/app/GridColorDelegate.h"
#include "ui/app/SettingsDialog.h"
#include "ui/app/MainWindow.h"
#include "ui/app/PendingWindow.h"
#include "core/serial/SerialPort.h"
#include "core/settings/Ini.h"
#include "core/settings/SettingsKeys.h"
#include "core/tables/ParamTableModel.h"
#include "ui/widgets/LiveChart.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>

#include <array>

using namespace ventrak;
using namespace ventrak::test;
using namespace ventrak::testing;
using namespace Qt::StringLiterals;

namespace {

class MainWindowTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString data() const { return tmp.filePath(u"data"_s); }
    QString exeDir() const { return tmp.filePath(u"bin"_s); }
    AppPaths paths() const { return AppPaths(exeDir(), data(), tmp.filePath(u"share"_s)); }

    void SetUp() override
    {
        QDir().mkpath(exeDir());
        QDir().mkpath(data());
    }
    void writeIni(const QByteArray &text) { writeFile(data() + u"/Ventrak.ini"_s, text); }
    void writeTables()
    {
        const QString heading = u"Парам. Од.вим.  Поз К Код Б Фон Тк Назва"_s;
        const QString extended = heading + u"\n"_s +
                                 liveLine(u"TWAT"_s, u"°C"_s, u"12"_s, u"1"_s, u"1"_s, u"0"_s, u"12"_s, u"0"_s, u"Температура"_s) +
                                 u"\n"_s + liveLine(u"UOZ"_s, u"град"_s, u"20"_s, u"1"_s, u"2"_s, u"0"_s, u""_s, u""_s, u"Кут"_s) +
                                 u"\n"_s;
        const QString normal = heading + u"\n"_s +
                               liveLine(u"FREQ"_s, u"об/хв"_s, u"14"_s, u"2"_s, u"3"_s, u"0"_s, u"2"_s, u"13"_s, u"Оберти"_s) + u"\n"_s;
        writeFile(data() + u"/CONFIG/Table103.cfg"_s, extended.toUtf8());
        writeFile(data() + u"/CONFIG/Table103S.cfg"_s, normal.toUtf8());
    }
    std::unique_ptr<TestMainWindow> start()
    {
        auto form = std::make_unique<TestMainWindow>(paths());
        form->show();
        return form;
    }
};

bool ticked(const MainWindow &f, const char16_t *name)
{
    return f.menuAction(QString::fromUtf16(name))->isChecked();
}

bool enabled(const MainWindow &f, const char16_t *name)
{
    return f.menuAction(QString::fromUtf16(name))->isEnabled();
}

} // namespace

// --- start-up -------------------------------------------------------------------------

struct StartCase {
    const char *ini;
    int ecuType;
    int diagType;
    bool diagItemsEnabled;
    int gasDiagType;
};

void PrintTo(const StartCase &c, std::ostream *os)
{
    *os << (c.ini ? QByteArray(c.ini).replace('\n', ' ').toStdString() : std::string("no file"));
}

class StartUp : public MainWindowTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartUp, ModelAndDiagnosticsTypeFollowTheSettings)
{
    const StartCase c = GetParam();
    if (c.ini)
        writeIni(c.ini);
    auto f = start();
    ASSERT_TRUE(f->startedUp());
    SharedState &s = f->sharedState();
    EXPECT_EQ(s.ecuType.load(), c.ecuType);
    EXPECT_EQ(s.diagType.load(), c.diagType);
    EXPECT_EQ(s.gasDiagType.load(), c.gasDiagType);
    const char16_t *models[4] = {u"mmnBlok76", u"mmnBlok103", u"mmnBlok113", u"mmnBlok114"};
    for (int m = 0; m < 4; ++m)
        EXPECT_EQ(ticked(*f, models[m]), m == c.ecuType) << m;
    EXPECT_EQ(ticked(*f, u"mmnDiagnBigM"), c.diagType == 1);
    EXPECT_EQ(ticked(*f, u"mmnDiagnSmaleM"), c.diagType == 0);
    EXPECT_EQ(enabled(*f, u"mmnDiagnBigM"), c.diagItemsEnabled);
    EXPECT_EQ(enabled(*f, u"mmnDiagnSmaleM"), c.diagItemsEnabled);
    EXPECT_EQ(enabled(*f, u"mmnFlags"), c.diagType == 1);
    EXPECT_EQ(ticked(*f, u"mmnDiagnBigG"), c.gasDiagType == 1);
    EXPECT_EQ(ticked(*f, u"mmnDiagnSmaleG"), c.gasDiagType == 0);
    EXPECT_TRUE(s.liveTableLoaded.load());
}

INSTANTIATE_TEST_SUITE_P(
    Settings, StartUp,
    ::testing::Values(
        // No settings file: model 11.3 and the normal type (TypDiagn defaults to 0).
        StartCase{nullptr, 2, 0, true, 0},
        // Model 7.6 forces extended diagnostics even with TypDiagn = 0.
        StartCase{"[SYSTEM]\nBlokTyp=0\nTypDiagn=0\n", 0, 1, false, 0},
        // Model 11.4 forces normal diagnostics whatever TypDiagn says.
        StartCase{"[SYSTEM]\nBlokTyp=3\nTypDiagn=1\n", 3, 0, false, 0},
        StartCase{"[SYSTEM]\nBlokTyp=1\nTypDiagn=1\nTypDiagnG=1\n", 1, 1, true, 1},
        // A model value out of range changes nothing; so does a type out of range.
        StartCase{"[SYSTEM]\nBlokTyp=7\nTypDiagn=5\nTypDiagnG=9\n", 2, 1, true, 0},
        StartCase{"[system]\nbloktyp=garbage\ntypdiagn=1\n", 2, 1, true, 0}),
    [](const ::testing::TestParamInfo<StartCase> &info) {
        return "Model" + std::to_string(info.param.ecuType) + "Diag" + std::to_string(info.param.diagType) +
               "Case" + std::to_string(info.index);
    });

TEST_F(MainWindowTest, StartUpAppliesTimingsAndFuelSettings)
{
    writeIni("[CONNECT]\nTimeOut=700\nVZ=60\nTimeOut2=900\nVZ2=30\nTiniL=300\nedTWuP=50\n"
             "[SYSTEM]\nVprysk=1\nFors=200\n");
    auto f = std::make_unique<TestMainWindow>(paths());
    f->show();
    const SharedState &s = f->sharedState();
    EXPECT_EQ(s.timeoutMs.load(), 700);
    EXPECT_EQ(s.vzMs.load(), 60);
    EXPECT_EQ(s.gasTimeoutMs.load(), 900);
    EXPECT_EQ(s.gasVzMs.load(), 30);
    EXPECT_EQ(s.tiniL.load(), 44);
    EXPECT_EQ(s.twupRest.load(), 6);
    EXPECT_EQ(s.injectionType.load(), 1);
    EXPECT_EQ(s.injectorFlow.load(), 200);
    EXPECT_EQ(s.gasPressureAxisStart.load(), 155);
    EXPECT_DOUBLE_EQ(s.ecuKlav.load(), 1.0);
    EXPECT_DOUBLE_EQ(s.ecuAlam1.load(), 0.46);
    EXPECT_FALSE(s.drawCharts.load());
}

TEST_F(MainWindowTest, StopBeforeTheFirstStartNamesThePortsOfTheSettings)
{
    writeIni("[CONNECT]\nComport=/dev/ttyUSB3\nComport2=/dev/ttyUSB4\n");
    auto f = start();
    f->menuAction(names::mmnStopMikas)->trigger();
    f->menuAction(names::mmnStopGaz)->trigger();
    ASSERT_TRUE(waitFor([&] { return f->statusText(0) == u"/dev/ttyUSB3: Розрив з`єднання."_s; }))
        << f->statusText(0).toStdString();
    EXPECT_EQ(f->statusText(2), u"/dev/ttyUSB4: ГБО розрив з`єднання"_s);
}

TEST_F(MainWindowTest, StopAfterAPortChangeInTheSettingsNamesTheNewPort)
{
    writeIni("[CONNECT]\nComport=/dev/ttyUSB3\nComport2=/dev/ttyUSB4\n");
    auto f = start();
    SettingsDialog &d = f->settingsDialog();
    d.loadFromFile();
    d.setQuietMessages(true);
    d.findChild<QComboBox *>(u"cbComPort"_s)->setEditText(u"/dev/ttyUSB7"_s);
    d.findChild<QComboBox *>(u"cbComPort2"_s)->setEditText(u"/dev/ttyUSB8"_s);
    ASSERT_TRUE(d.store());
    f->menuAction(names::mmnStopMikas)->trigger();
    f->menuAction(names::mmnStopGaz)->trigger();
    ASSERT_TRUE(waitFor([&] { return f->statusText(0) == u"/dev/ttyUSB7: Розрив з`єднання."_s; }))
        << f->statusText(0).toStdString();
    EXPECT_EQ(f->statusText(2), u"/dev/ttyUSB8: ГБО розрив з`єднання"_s);
}

TEST_F(MainWindowTest, LiveTableOfTheDiagnosticsTypeFillsTheGrid)
{
    writeTables();
    writeIni("[SYSTEM]\nTypDiagn=1\n");
    {
        auto f = start();
        ASSERT_EQ(f->mainGridModel()->rowCount(), 2);
        EXPECT_EQ(f->mainGridModel()->index(0, 0).data().toString(), u"TWAT"_s);
        EXPECT_EQ(f->mainGridModel()->index(1, 3).data().toString(), u"Кут"_s);
    }
    writeIni("[SYSTEM]\nTypDiagn=0\n");
    auto f = start();
    ASSERT_EQ(f->mainGridModel()->rowCount(), 1);
    EXPECT_EQ(f->mainGridModel()->index(0, 0).data().toString(), u"FREQ"_s);
}

TEST_F(MainWindowTest, MissingLiveTableLeavesAUsableWindow)
{
    auto f = start();
    EXPECT_EQ(f->mainGridModel()->rowCount(), 0);
    EXPECT_TRUE(f->sharedState().liveTableLoaded.load());
    EXPECT_TRUE(f->isVisible());
}

TEST_F(MainWindowTest, GridLayoutAndHiddenAttributeColumns)
{
    writeTables();
    auto f = start();
    QTableView *grid = f->findChild<QTableView *>(u"StringGrid1"_s);
    ASSERT_EQ(grid, f->mainGrid());
    const int widths[4] = {48, 70, 65, 260};
    for (int c = 0; c < 4; ++c) {
        EXPECT_FALSE(grid->isColumnHidden(c));
        EXPECT_EQ(grid->columnWidth(c), widths[c]);
    }
    for (int c = 4; c < 10; ++c)
        EXPECT_TRUE(grid->isColumnHidden(c)) << c;
    EXPECT_EQ(grid->rowHeight(0), 13);
    EXPECT_EQ(grid->horizontalHeader()->height(), 13);
    const QStringList headings = {u"Парам."_s, u"Знач."_s, u"Од.вим."_s, u"Назва параметру"_s};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(grid->model()->headerData(c, Qt::Horizontal).toString(), headings.at(c));
}

TEST_F(MainWindowTest, FoldersAreCreatedAndExistingOnesLeftAlone)
{
    writeFile(data() + u"/LOG/old.log0"_s, "keep");
    const QDateTime logTime = QFileInfo(data() + u"/LOG"_s).lastModified();
    auto f = start();
    for (const QString &name : {u"ARR"_s, u"LOG"_s, u"TXT"_s, u"FLASH"_s})
        EXPECT_TRUE(QFileInfo(data() + u'/' + name).isDir()) << name.toStdString();
    EXPECT_EQ(readFile(data() + u"/LOG/old.log0"_s), QByteArray("keep"));
    EXPECT_EQ(QFileInfo(data() + u"/LOG"_s).lastModified(), logTime);
}

// --- the 25 windows ---------------------------------------------------------------------

TEST_F(MainWindowTest, TwentyFiveWindowsInTheirOrderAllHiddenButTheMainOne)
{
    auto f = start();
    const QList<QPair<QString, QString>> expected = {
        {names::fmMainForm, u"Ventrak v 6.15"_s},
        {names::fmNastr, u"Налагодження"_s},
        {names::fmProshivka, u"Вибір типу прошивки"_s},
        {names::fmAcp, u"АЦП (Мікас)"_s},
        {names::fmFlagss, u"Ознаки роботи двигуна (Мікас)"_s},
        {names::fmServiseZap, u"Сервісні записи"_s},
        {names::fmExplorer, u"Редактор прошивок"_s},
        {names::fmKerZminn, u"Керування"_s},
        {names::fmKerOnOff, u"Керування"_s},
        {names::fmEror, u"Помилки (Мікас)"_s},
        {names::fmKalibrDBDZ, u"Калібрування ДПДЗ"_s},
        {names::fmErrorrP, u"Помилки поточні (Мікас)"_s},
        {names::fmLogExplorer, u"Дослідник логів"_s},
        {names::fmEditGrafik2D, u"Редагування графіка"_s},
        {names::fmEditParam, u"Редагування значення параметру"_s},
        {names::fmGBOKomplekt, u"Комплектація/Опції"_s},
        {names::fmGBOEditGrafik, u"Редагування графіка"_s},
        {names::fmGBODiagn, u"Діагностика газоблока"_s},
        {names::fmGBOParam, u"Параметри"_s},
        {names::fmGBOKerForce1, u"Керування форсунками"_s},
        {names::fmGBOKerOnOff, u"Керування"_s},
        {names::fmGBOEditKoef, u"-"_s},
        {names::fmGBOError, u"Помилки в ЕЕПРОМ"_s},
        {names::fmAuto, u"Параметри автокорегування"_s},
        {names::fmLogExport, u"Експорт логфайлу"_s},
    };
    // Each window registered once, under its name, with its caption.
    ASSERT_EQ(f->windows().entries().size(), expected.size());
    for (const auto &[name, caption] : expected) {
        QWidget *w = f->window(name);
        ASSERT_NE(w, nullptr) << name.toStdString();
        EXPECT_EQ(w->objectName(), name);
        EXPECT_EQ(w->windowTitle(), caption);
        EXPECT_EQ(w->isVisible(), name == names::fmMainForm) << name.toStdString();
        EXPECT_EQ(std::count_if(f->windows().entries().cbegin(), f->windows().entries().cend(),
                                [&](const WindowRegistry::Entry &e) { return e.name == name; }),
                  1);
    }
    EXPECT_EQ(f->window(u"fmNothing"_s), nullptr);
    EXPECT_TRUE(f->window(names::fmNastr)->inherits("ventrak::SettingsDialog"));
}

// --- menu -----------------------------------------------------------------------------

struct MenuCase {
    const char16_t *name;
    const char16_t *caption;
    const char *shortcut;
    int tick; // -1 not tickable, 0 unticked, 1 ticked
    bool enabled;
};

TEST_F(MainWindowTest, EveryMenuItemWithCaptionShortcutTickAndState)
{
    auto f = std::make_unique<TestMainWindow>(paths()); // the initial menu, before start-up
    const MenuCase items[] = {
        {u"mmnStartMikas", u"Старт", "F2", -1, true},
        {u"mmnStopMikas", u"Стоп", "F3", -1, true},
        {u"mmnBlok76", u"Микас 7.6", "", 0, true},
        {u"mmnBlok103", u"Микас 10.3", "", 0, true},
        {u"mmnBlok113", u"Микас 10.3+ (11.3)", "", 1, true},
        {u"mmnBlok114", u"Микас 11.4 (Прошивка 151 і вище)", "", 0, true},
        {u"mmnDiagnSmaleM", u"Звичайна діагностика", "", 0, true},
        {u"mmnDiagnBigM", u"Розширена діагностика", "", 1, true},
        {u"mmnLogM", u"Вести лог діагностики", "", 0, true},
        {u"mmnLogMG", u"Вести лог діагностики (Микас+ГБО)", "", 0, true},
        {u"mmnLogMT", u"Технологічний лог", "", 0, true},
        {u"mmnStartGaz", u"Старт", "F4", -1, true},
        {u"mmnStopGaz", u"Стоп", "F5", -1, true},
        {u"mmnDiagnSmaleG", u"Стислі діагностичні дані", "", 1, true},
        {u"mmnDiagnBigG", u"Розширені діагностичні дані", "", 0, true},
        {u"mmnLogG", u"Лог діагностики", "", 0, true},
        {u"mmnLogMG1", u"Вести лог діагностики (Микас+ГБО)", "", 0, true},
        {u"mmnLogGT", u"Технологічний лог обміну з газоблоком", "", 0, true},
        {u"mmnErorM", u"Помилки (Мікас)", "Ctrl+E", 0, true},
        {u"mmnErorMP", u"Помилки поточні (Мікас)", "Ctrl+P", 0, true},
        {u"mmnFlags", u"Режими роботи двигуна (Мікас)", "Ctrl+R", 0, true},
        {u"mmnAcpM", u"АЦП (Мікас)", "Ctrl+A", 0, true},
        {u"mmnServiceM", u"Сервісні записи (Мікас)", "Ctrl+Z", 0, true},
        {u"mmnPasport", u"Паспорт ЕБК", "", -1, true},
        {u"mmnKomplektM", u"Комплектація (Мікас)", "", -1, true},
        {u"mmnMalGrafM", u"Малювати графіки (Мікас)", "", 0, true},
        {u"mmnWinDiagG", u"Вікно діагностики (ГБО)", "Ctrl+D", -1, true},
        {u"mmnErorG", u"Помилки (ГБО)", "Ctrl+G", -1, true},
        {u"mmnKalibrDPDZ", u"Калібрування ДПДЗ", "", -1, true},
        {u"mmnFreqXX", u"Установка обертів ХХ", "", -1, true},
        {u"mmnG0XX", u"Установка паливоподачі на ХХ (G0XX)", "", -1, true},
        {u"mmnG0B", u"Установка базової паливоподачі (G0B)", "", -1, true},
        {u"mmnRkKZ", u"Ручне керування кутом запалювання", "", -1, true},
        {u"mmnRkGt", u"Ручне керування паливоподачею (Gt)", "", -1, true},
        {u"mmnRkRXX", u"Ручне керування регулятором ХХ (РХХ)", "", -1, true},
        {u"mmnRkAdsorb", u"Ручне керування клапаном адсорбера", "", -1, true},
        {u"mmnRkGhek", u"Лампа діагностики", "", -1, true},
        {u"mmnRkBenz", u"Реле бензонасоса", "", -1, true},
        {u"mmnRkKond", u"Реле кондиціонера", "", -1, true},
        {u"mmnRkPidfrDros", u"Реле підігріву дроселя", "", -1, true},
        {u"mmnRkFB1", u"Форсунка №1", "", -1, true},
        {u"mmnRkFB2", u"Форсунка №2", "", -1, true},
        {u"mmnRkFB3", u"Форсунка №3", "", -1, true},
        {u"mmnRkFB4", u"Форсунка №4", "", -1, true},
        {u"mmnRkKz1", u"Катушка запалювання №1", "", -1, true},
        {u"mmnRkKz2", u"Катушка запалювання №2", "", -1, true},
        {u"mmnClearTabAdapt", u"Очищення таблиць адаптації", "", -1, true},
        {u"mmnKomlG", u"Комплектація/Опції", "", -1, true},
        {u"mmnParamG", u"Параметри", "", -1, true},
        {u"mmnKerFors1", u"Керування форсункою №1", "", -1, true},
        {u"mmnKerFors2", u"Керування форсункою №2", "", -1, true},
        {u"mmnKerFors3", u"Керування форсункою №3", "", -1, true},
        {u"mmnKerFors4", u"Керування форсункою №4", "", -1, true},
        {u"mmnKerGazKl", u"Керування газовим клапаном", "", -1, true},
        {u"mmnKerPgazD", u"Керування поправкою паливоподачі від тиску газу", "", -1, true},
        {u"mmnKerAbs", u"Керування поправкою паливоподачі від абсолютного тиску в ресивері", "", -1, true},
        {u"mmnKerTgaz", u"Керування поправкою паливоподачі від температури газу", "", -1, true},
        {u"mmnKerFreq", u"Керування поправкою паливоподачі від обертів двигуна", "", -1, true},
        {u"mmnGrafPgazD", u"2D Поправка паливоподачі від тиску газу", "", -1, true},
        {u"mmnGrafPgazA", u"2D Поправка паливоподачі від абсолютного тиску в ресивері (MPX5700A)", "", -1, true},
        {u"mmnGrafPgazAs", u"2D Поправка паливоподачі від абсолютного тиску в ресивері (SIMENS)", "", -1, true},
        {u"mmnGrafFreq", u"2D Поправка паливоподачі від обертів двигуна", "", -1, true},
        {u"mmnGrafTgaz", u"2D Поправка паливоподачі від температури газу", "", -1, true},
        {u"mmnGrafPause", u"2D Пауза між циліндрами при переході бензин/газ від температури редуктора", "", -1,
         true},
        {u"mmnGrafShim", u"2D Графік наповнення ШІМ від напруги мережі", "", -1, true},
        {u"mmnGrafPerTgaz", u"2D Графік переходу бензин->газ від температури редуктора", "", -1, true},
        {u"mmnGrafTarTgaz", u"2D Графік тарування датчика температури газу", "", -1, true},
        {u"mmnGrafTarTred", u"2D Графік тарування датчика температури редуктора", "", -1, true},
        {u"mmnLogExplorer", u"Дослідник логів Мікас / Мікас+ГБО", "", -1, true},
        {u"mmnChipExplorer", u"Редактор прошивок", "", -1, true},
        {u"mmnChipLoader", u"Завантажувач прошивок", "", -1, false},
        {u"mmnProperty", u"Налагодження програми", "Ctrl+N", -1, true},
        {u"mmnExit", u"Вихід", "", -1, true},
    };
    for (const MenuCase &m : items) {
        const QString name = QString::fromUtf16(m.name);
        QAction *a = f->menuAction(name);
        ASSERT_NE(a, nullptr) << name.toStdString();
        EXPECT_EQ(a->objectName(), name);
        EXPECT_EQ(a->text(), QString::fromUtf16(m.caption)) << name.toStdString();
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(m.shortcut))) << name.toStdString();
        EXPECT_EQ(a->isCheckable(), m.tick >= 0) << name.toStdString();
        EXPECT_EQ(a->isChecked(), m.tick == 1) << name.toStdString();
        EXPECT_EQ(a->isEnabled(), m.enabled) << name.toStdString();
        EXPECT_TRUE(a->isVisible()) << name.toStdString();
    }
    // The hidden "Дослідник логів ГБО" exists for the gas link to switch.
    ASSERT_NE(f->menuAction(u"N69"_s), nullptr);
    EXPECT_FALSE(f->menuAction(u"N69"_s)->isVisible());
    EXPECT_EQ(f->menuAction(u"N69"_s)->text(), u"Дослідник логів ГБО"_s);

    QStringList titles;
    for (QAction *a : f->menuBar()->actions())
        titles.append(a->text());
    EXPECT_EQ(titles, (QStringList{u"З`єднання (Мікас)"_s, u"З`єднання (Газоблок)"_s, u"Діагностика"_s,
                                   u"Керування"_s, u"Інструменти"_s, u"Вихід"_s}));
    QMenu *control = f->menuBar()->actions().at(3)->menu();
    ASSERT_NE(control, nullptr);
    QStringList subs;
    for (QAction *a : control->actions())
        subs.append(a->text());
    EXPECT_EQ(subs, (QStringList{u"Керування (Мікас)"_s, u"Керування (Газоблок)"_s}));
}

TEST_F(MainWindowTest, MenuOrderWithSeparators)
{
    auto f = std::make_unique<TestMainWindow>(paths());
    auto names = [](QMenu *menu) {
        QStringList out;
        for (QAction *a : menu->actions())
            out.append(a->isSeparator() ? u"-"_s : a->objectName());
        return out;
    };
    const auto menus = f->menuBar()->actions();
    EXPECT_EQ(names(menus.at(0)->menu()),
              (QStringList{names::mmnStartMikas, names::mmnStopMikas, u"-"_s, names::mmnBlok76, names::mmnBlok103,
                           names::mmnBlok113, names::mmnBlok114, u"-"_s, names::mmnDiagnSmaleM, names::mmnDiagnBigM,
                           u"-"_s, names::mmnLogM, names::mmnLogMG, names::mmnLogMT}));
    EXPECT_EQ(names(menus.at(1)->menu()),
              (QStringList{names::mmnStartGaz, names::mmnStopGaz, u"-"_s, names::mmnDiagnSmaleG, names::mmnDiagnBigG,
                           u"-"_s, names::mmnLogG, names::mmnLogMG1, names::mmnLogGT}));
    EXPECT_EQ(names(menus.at(2)->menu()),
              (QStringList{names::mmnErorM, names::mmnErorMP, u"-"_s, names::mmnFlags, u"-"_s, names::mmnAcpM,
                           names::mmnServiceM, names::mmnPasport, names::mmnKomplektM, u"-"_s, names::mmnMalGrafM, u"-"_s,
                           names::mmnWinDiagG, names::mmnErorG}));
    EXPECT_EQ(names(menus.at(4)->menu()),
              (QStringList{names::mmnLogExplorer, u"N69"_s, names::mmnChipExplorer, names::mmnChipLoader, u"-"_s,
                           names::mmnProperty}));
}

// --- model and diagnostics-type rules -------------------------------------------------------

struct RuleStep {
    char command; // 'b' model, 'd' diagnostics type
    int arg;
    int ecuType;
    int diagType;
    bool diagItemsEnabled;
};

TEST_F(MainWindowTest, ModelAndDiagnosticsCommandsFollowTheRules)
{
    auto f = start(); // no settings: model 11.3, normal diagnostics
    const RuleStep steps[] = {
        {'d', 1, 2, 1, true},  // extended allowed on 11.3
        {'b', 3, 3, 0, false}, // 11.4 forces normal and locks the items
        {'d', 1, 3, 0, false}, // a disabled command does nothing
        {'b', 1, 1, 0, true},  // 10.3 unlocks, the type stays
        {'d', 1, 1, 1, true},
        {'b', 0, 0, 1, false}, // 7.6 forces extended
        {'d', 0, 0, 1, false},
        {'b', 2, 2, 1, true},
        {'d', 0, 2, 0, true},
        {'b', 9, 2, 0, true}, // no such model: nothing changes
    };
    int i = 0;
    for (const RuleStep &s : steps) {
        if (s.command == 'b')
            f->blokCommand(s.arg);
        else
            f->diagnCommand(s.arg);
        EXPECT_EQ(f->sharedState().ecuType.load(), s.ecuType) << "step " << i;
        EXPECT_EQ(f->sharedState().diagType.load(), s.diagType) << "step " << i;
        EXPECT_EQ(ticked(*f, u"mmnDiagnBigM"), s.diagType == 1) << "step " << i;
        EXPECT_EQ(ticked(*f, u"mmnDiagnSmaleM"), s.diagType == 0) << "step " << i;
        EXPECT_EQ(enabled(*f, u"mmnDiagnSmaleM"), s.diagItemsEnabled) << "step " << i;
        EXPECT_EQ(enabled(*f, u"mmnFlags"), s.diagType == 1) << "step " << i;
        int tickedModels = 0;
        for (const char16_t *m : {u"mmnBlok76", u"mmnBlok103", u"mmnBlok113", u"mmnBlok114"})
            tickedModels += ticked(*f, m) ? 1 : 0;
        EXPECT_EQ(tickedModels, 1) << "step " << i;
        ++i;
    }
}

TEST_F(MainWindowTest, NormalDiagnosticsClosesTheFlagsItem)
{
    writeIni("[SYSTEM]\nTypDiagn=1\n");
    auto f = start();
    f->menuAction(names::mmnFlags)->setChecked(true);
    f->sharedState().flagsWindowOpen = true;
    f->menuAction(names::mmnDiagnSmaleM)->trigger();
    EXPECT_FALSE(ticked(*f, u"mmnFlags"));
    EXPECT_FALSE(enabled(*f, u"mmnFlags"));
    EXPECT_FALSE(f->sharedState().flagsWindowOpen.load());
    EXPECT_EQ(f->sharedState().diagType.load(), 0);
}

TEST_F(MainWindowTest, ClickingTheTickedModelKeepsItTicked)
{
    auto f = start();
    f->menuAction(names::mmnBlok113)->trigger();
    EXPECT_TRUE(ticked(*f, u"mmnBlok113"));
    EXPECT_EQ(f->sharedState().ecuType.load(), 2);
    f->menuAction(names::mmnDiagnSmaleG)->trigger();
    EXPECT_TRUE(ticked(*f, u"mmnDiagnSmaleG"));
    f->menuAction(names::mmnDiagnBigG)->trigger();
    EXPECT_TRUE(ticked(*f, u"mmnDiagnBigG"));
    EXPECT_FALSE(ticked(*f, u"mmnDiagnSmaleG"));
    EXPECT_EQ(f->sharedState().gasDiagType.load(), 1);
}

TEST_F(MainWindowTest, ChartTickSwitchesDrawing)
{
    auto f = start();
    f->addChartPoints(800, 10, 30);
    auto *rpm = qobject_cast<LiveChart *>(f->chart(0));
    ASSERT_NE(rpm, nullptr);
    EXPECT_EQ(rpm->values(), QVector<double>(51, 0.0)); // drawCharts off: ignored

    f->menuAction(names::mmnMalGrafM)->trigger();
    ASSERT_TRUE(f->sharedState().drawCharts.load());
    f->addChartPoints(800, 10, 30);
    f->addChartPoints(900, 12, 31);
    const QVector<double> v = rpm->values();
    ASSERT_EQ(v.size(), 51);
    EXPECT_DOUBLE_EQ(v.at(49), 800);
    EXPECT_DOUBLE_EQ(v.at(50), 900);
    EXPECT_DOUBLE_EQ(rpm->yAxis->range().lower, -5);
    EXPECT_DOUBLE_EQ(rpm->yAxis->range().upper, 905);
    auto *uoz = qobject_cast<LiveChart *>(f->chart(1));
    EXPECT_DOUBLE_EQ(uoz->values().at(50), 12);

    f->menuAction(names::mmnMalGrafM)->trigger(); // frozen
    f->addChartPoints(1000, 1, 1);
    EXPECT_DOUBLE_EQ(rpm->values().at(50), 900);
}

TEST_F(MainWindowTest, CombinedLogKeepsTheGasDataTypeThroughLinkStops)
{
    auto f = start();
    // A second log file of another record length must never be opened
    // under the combined log: its gas data type stays fixed.
    f->menuAction(names::mmnLogMG)->trigger();
    ASSERT_TRUE(f->menuAction(names::mmnLogMG)->isChecked());
    const auto locked = [&] {
        return !f->menuAction(names::mmnDiagnSmaleG)->isEnabled() && !f->menuAction(names::mmnDiagnBigG)->isEnabled();
    };
    EXPECT_TRUE(locked());
    f->menuAction(names::mmnStopGaz)->trigger();
    EXPECT_TRUE(locked()) << "gas Стоп";
    f->menuAction(names::mmnStopMikas)->trigger();
    ASSERT_TRUE(waitFor([&] { return f->statusText(0).endsWith(u": Розрив з`єднання."_s); }));
    EXPECT_TRUE(locked()) << "engine Стоп";
    f->menuAction(names::mmnDiagnBigG)->trigger();
    EXPECT_EQ(f->sharedState().gasDiagType.load(), 0);

    // Off again: the choice is free.
    f->menuAction(names::mmnLogMG)->trigger();
    f->menuAction(names::mmnStopGaz)->trigger();
    EXPECT_TRUE(f->menuAction(names::mmnDiagnBigG)->isEnabled());
}

TEST_F(MainWindowTest, NotBuiltCommandSaysSoAndLeavesTheTick)
{
    auto f = start();
    ModalAnswerer answer;
    // The gas parameters window is still to come.
    QAction *log = f->menuAction(names::mmnParamG);
    log->trigger();
    EXPECT_FALSE(log->isChecked());
    ASSERT_EQ(answer.texts().size(), 1);
    EXPECT_TRUE(answer.texts().first().contains(u"ще не реалізовано"_s));

    bool ran = false;
    f->setMenuHandler(names::mmnParamG, [&ran] { ran = true; });
    log->trigger();
    EXPECT_TRUE(ran);
    EXPECT_EQ(answer.texts().size(), 1);
}

// --- indicator row, marker, status bar, fuel panel -------------------------------------------

TEST_F(MainWindowTest, IndicatorLabelsCaptionsAndHints)
{
    auto f = start();
    const struct {
        const char16_t *name, *caption, *hint;
    } lamps[] = {
        {u"lbPrg", u"ПРГ", u""},
        {u"lbStb", u"СТБ", u""},
        {u"lbXx", u"ХХ", u""},
        {u"lbPxx", u"ПХХ", u""},
        {u"lbPrv", u"ПРВ", u""},
        {u"lbPtn", u"ПТН", u"Ознака забагачення по птужності"},
        {u"lbPrs", u"ПРС", u"Ознака збагачення при прискоренні"},
        {u"lbDtn", u"ДТН", u"Ознака виявлення детонації"},
        {u"lbErr", u"ERR", u"Ознака наявності несправностей"},
        {u"lbTab", u"ТАБ", u"Ознака переключения на таблиці №2"},
        {u"lbObm", u"ОБМ", u"Ознака Ознака обміну даними з ЕБК"},
        {u"lbForce", u"ФРС", u"Ознака OnLine керування форсунками"},
        {u"lbUoz", u"УОЗ", u"Ознака OnLine керування кутом запалювання"},
        {u"lbRxx", u"РХХ", u"Ознака OnLine керування регулятором холостого ходу"},
    };
    QWidget *row = f->findChild<QWidget *>(u"Panel1"_s);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->height(), 29);
    int i = 0;
    for (const auto &l : lamps) {
        auto *label = row->findChild<QLabel *>(QString::fromUtf16(l.name));
        ASSERT_NE(label, nullptr) << i;
        EXPECT_EQ(label->text(), QString::fromUtf16(l.caption));
        EXPECT_EQ(label->toolTip(), QString::fromUtf16(l.hint));
        EXPECT_EQ(label->size(), QSize(34, 20));
        EXPECT_EQ(label->alignment(), Qt::AlignCenter);
        ++i;
    }
    auto *marker = row->findChild<QToolButton *>(u"sbMitka"_s);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->text(), u"Мітка"_s);
    EXPECT_EQ(marker->size(), QSize(61, 25));
}

TEST_F(MainWindowTest, IndicatorBitsLightTheirLamps)
{
    auto f = start();
    auto colourOf = [&f](const char16_t *name) {
        auto *label = f->findChild<QLabel *>(QString::fromUtf16(name));
        return label->grab().toImage().pixelColor(2, 2);
    };
    EXPECT_EQ(colourOf(u"lbPrg"), QColor(0xC0, 0xC0, 0xC0));
    f->setIndicatorBits(0b10000000000001); // ПРГ and РХХ
    EXPECT_EQ(colourOf(u"lbPrg"), QColor(0xFF, 0xFF, 0x00));
    EXPECT_EQ(colourOf(u"lbRxx"), QColor(0xFF, 0xFF, 0x00));
    EXPECT_EQ(colourOf(u"lbStb"), QColor(0xC0, 0xC0, 0xC0));
    f->setIndicatorBits(0);
    EXPECT_EQ(colourOf(u"lbPrg"), QColor(0xC0, 0xC0, 0xC0));
}

// Counts the palette changes of a widget: a lamp repainted for nothing is one.
class PaletteChanges : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::PaletteChange)
            ++count;
        return false;
    }
};

TEST_F(MainWindowTest, LampsChangeOnlyWhenTheirBitDoes)
{
    auto f = start();
    auto *row = f->findChild<IndicatorRow *>(u"Panel1"_s);
    ASSERT_NE(row, nullptr);
    std::array<PaletteChanges, 14> changes;
    for (int i = 0; i < 14; ++i)
        row->lamp(i)->installEventFilter(&changes[static_cast<std::size_t>(i)]);
    auto counts = [&changes] {
        QList<int> out;
        for (const PaletteChanges &c : changes)
            out.append(c.count);
        return out;
    };
    f->setIndicatorBits(0b101);
    EXPECT_EQ(counts(), (QList<int>{1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    f->setIndicatorBits(0b101); // the same answer again
    f->setIndicatorBits(0b101);
    EXPECT_EQ(counts(), (QList<int>{1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    f->setIndicatorBits(0b110);
    EXPECT_EQ(counts(), (QList<int>{2, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(f->indicatorBits(), 0b110);
}

TEST_F(MainWindowTest, ChartsRedrawOncePerFrameAndOnlyWhenChanged)
{
    auto f = start();
    f->menuAction(names::mmnMalGrafM)->trigger();
    ASSERT_TRUE(f->sharedState().drawCharts.load());
    std::array<int, 3> replots{};
    for (int i = 0; i < 3; ++i)
        QObject::connect(f->chart(i), &QCustomPlot::afterReplot, f.get(),
                         [&replots, i] { ++replots[static_cast<std::size_t>(i)]; });
    auto settle = [] {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 5 * ChartColumn::kReplotIntervalMs)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    settle(); // whatever start-up left to draw
    replots = {};

    // Answers faster than the screen: one redraw carries them all.
    for (int k = 0; k < 10; ++k)
        f->addChartPoints(800 + k, 10, 30);
    QElapsedTimer t;
    t.start();
    while (replots[0] == 0 && t.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_EQ(replots[0], 1);
    settle();
    EXPECT_EQ(replots, (std::array<int, 3>{1, 1, 1}));
    EXPECT_DOUBLE_EQ(qobject_cast<LiveChart *>(f->chart(0))->values().at(50), 809);

    // Nothing new, nothing drawn; drawing switched off, nothing either.
    settle();
    f->menuAction(names::mmnMalGrafM)->trigger();
    f->addChartPoints(1000, 1, 1);
    settle();
    EXPECT_EQ(replots, (std::array<int, 3>{1, 1, 1}));
}

TEST_F(MainWindowTest, MarkerButtonMarksExactlyOneRecord)
{
    auto f = start();
    int requests = 0;
    QObject::connect(f.get(), &MainWindow::markerRequested, f.get(), [&requests] { ++requests; });
    auto *marker = f->findChild<QToolButton *>(u"sbMitka"_s);
    EXPECT_EQ(f->bench().marker().value(), 0);
    marker->click();
    marker->click();
    EXPECT_EQ(requests, 2);
    EXPECT_EQ(f->bench().marker().takeForRecord(LogMarker::AfterSingleRecord), 240);
    EXPECT_EQ(f->bench().marker().takeForRecord(LogMarker::AfterSingleRecord), 255);
}

TEST_F(MainWindowTest, StatusPanelsAndFuelPanel)
{
    auto f = start();
    QStatusBar *bar = f->findChild<QStatusBar *>(u"StatusBar1"_s);
    ASSERT_NE(bar, nullptr);
    const int widths[4] = {195, 260, 230, 50};
    for (int i = 0; i < 4; ++i) {
        auto *panel = bar->findChild<QLabel *>(u"StatusPanel%1"_s.arg(i));
        ASSERT_NE(panel, nullptr);
        EXPECT_GE(panel->width(), widths[i]);
        if (i < 3) {
            EXPECT_EQ(panel->width(), widths[i]);
        }
        f->setStatusText(i, u"текст %1"_s.arg(i));
        EXPECT_EQ(panel->text(), u"текст %1"_s.arg(i));
        EXPECT_EQ(f->statusText(i), u"текст %1"_s.arg(i));
    }
    f->setStatusText(7, u"нікуди"_s); // out of range: ignored
    auto *fuel = f->findChild<QLabel *>(u"Panel5"_s);
    ASSERT_NE(fuel, nullptr);
    EXPECT_EQ(fuel->text(), u"0,00 л/год "_s);
    EXPECT_EQ(fuel->height(), 33);
    f->setFuelText(u"7,35 л/100 км "_s);
    EXPECT_EQ(fuel->text(), u"7,35 л/100 км "_s);
}

TEST_F(MainWindowTest, ChartsTitlesAndRanges)
{
    auto f = start();
    const struct {
        const char16_t *name, *title;
        double hi;
    } charts[] = {{u"Chart1", u"Оберти двигуна (об/хв)", 15000},
                  {u"Chart3", u"Кут запалювання (град.)", 50},
                  {u"Chart2", u"Регулятор ХХ (крок)", 256}};
    for (int i = 0; i < 3; ++i) {
        auto *c = qobject_cast<LiveChart *>(f->chart(i));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->objectName(), QString::fromUtf16(charts[i].name));
        EXPECT_EQ(c->title(), QString::fromUtf16(charts[i].title));
        EXPECT_DOUBLE_EQ(c->yAxis->range().lower, 0);
        EXPECT_DOUBLE_EQ(c->yAxis->range().upper, charts[i].hi);
        EXPECT_EQ(c->values(), QVector<double>(51, 0.0));
        EXPECT_FALSE(c->legend->visible());
        EXPECT_EQ(c->series()->pen().color(), QColor(0, 0, 255));
        EXPECT_EQ(c->series()->pen().width(), 2);
    }
}

// --- chart resizing -------------------------------------------------------------------------

TEST_F(MainWindowTest, ChartsFollowTheWindowHeight)
{
    auto f = start();
    for (int h : {478, 700, 900}) {
        f->showNormal();
        f->resize(816, h);
        QApplication::processEvents();
        // No tables here: the notice bar saying so takes its height too.
        const QWidget *notice = f->findChild<QWidget *>(names::pnNotice);
        const int noticeHeight = notice && notice->isVisible() ? notice->height() : 0;
        const int expected = chartHeightFor(f->height(), f->statusBar()->height(),
                                            f->findChild<QWidget *>(u"Panel5"_s)->height(),
                                            f->findChild<QWidget *>(u"Panel1"_s)->height() + noticeHeight);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(f->chart(i)->height(), expected) << h;
    }
}

// --- cell colours ---------------------------------------------------------------------------

TEST(GridColours, CodesGiveTheirColours)
{
    const QColor face = GridColorDelegate::buttonFace();
    const struct {
        const char *code;
        QColor background, text;
    } cases[] = {
        {"", face, Qt::black},           // empty: black on the button face
        {"2", face, face},               // code 2 has no colour of its own
        {"0", Qt::black, Qt::black},     {"7", QColor(0x00, 0x80, 0x80), QColor(0x00, 0x80, 0x80)},
        {"12", QColor(0xFF, 0xFF, 0x00), QColor(0xFF, 0xFF, 0x00)},
        {"20", QColor(0xA0, 0xA0, 0xA4), QColor(0xA0, 0xA0, 0xA4)},
        {"24", face, face},              // the heading row's code
        {"abc", face, Qt::black},        {"-1", face, face},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(GridColorDelegate::backgroundFor(QString::fromLatin1(c.code)).rgb(), c.background.rgb()) << c.code;
        EXPECT_EQ(GridColorDelegate::textFor(QString::fromLatin1(c.code)).rgb(), c.text.rgb()) << c.code;
    }
}

TEST_F(MainWindowTest, GridCellsArePaintedInTheirRowColours)
{
    writeTables();
    writeIni("[SYSTEM]\nTypDiagn=1\n");
    auto f = start();
    QTableView *grid = f->mainGrid();
    grid->clearSelection();
    grid->setCurrentIndex({});
    QApplication::processEvents();
    const QImage image = grid->viewport()->grab().toImage();
    // Row 0 has background code 12 (yellow); row 1 has empty codes (button face).
    const QRect r0 = grid->visualRect(grid->model()->index(0, 3));
    const QRect r1 = grid->visualRect(grid->model()->index(1, 3));
    EXPECT_EQ(image.pixelColor(r0.right() - 2, r0.bottom() - 1), QColor(0xFF, 0xFF, 0x00));
    EXPECT_EQ(image.pixelColor(r1.right() - 2, r1.bottom() - 1).rgb(), GridColorDelegate::buttonFace().rgb());
}

// --- shutdown -------------------------------------------------------------------------------

TEST_F(MainWindowTest, ShutdownRunsItsStepsInOrder)
{
    const struct {
        bool engineRunning, gasRunning, firmwareModified;
        QMessageBox::StandardButton answer;
        bool saved;
    } cases[] = {
        {false, false, false, QMessageBox::Yes, false},
        {true, false, false, QMessageBox::Yes, false},
        {true, true, true, QMessageBox::Yes, true},
        {false, true, true, QMessageBox::No, false},
    };
    for (const auto &c : cases) {
        auto f = start();
        f->bench().logs().setEngineTechLog(true);
        int asked = 0;
        int saved = 0;
        f->setFirmwareGuard(
            [&] {
                ++asked;
                // By now the ports, logs and poll threads are closed.
                EXPECT_EQ(f->bench().engineLink(), nullptr);
                EXPECT_FALSE(f->bench().logs().engineTech().isOpen() && c.engineRunning);
                return c.firmwareModified;
            },
            [&] { ++saved; });
        f->menuAction(names::mmnStartMikas)->setEnabled(!c.engineRunning);
        f->menuAction(names::mmnStartGaz)->setEnabled(!c.gasRunning);
        f->window(names::fmGBODiagn)->show();
        f->window(names::fmAcp)->show();
        ModalAnswerer answer(c.answer);
        EXPECT_TRUE(f->close()); // never refused
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(saved, c.saved ? 1 : 0);
        EXPECT_EQ(answer.texts().size(), c.firmwareModified ? 1 : 0);
        if (c.firmwareModified) {
            EXPECT_EQ(answer.texts().first(), u"Ви робили зміни у прошивці, бажаєте їх зберегти?"_s);
        }
        EXPECT_FALSE(f->window(names::fmGBODiagn)->isVisible());
        EXPECT_FALSE(f->window(names::fmAcp)->isVisible());
    }
}

TEST_F(MainWindowTest, ExitItemClosesTheWindow)
{
    auto f = start();
    f->menuAction(names::mmnExit)->trigger();
    EXPECT_FALSE(f->isVisible());
}

TEST_F(MainWindowTest, SettingsItemOpensTheDialogFilledFromTheFile)
{
    auto f = start();
    writeIni("[CONNECT]\nTimeOut=1234\n");
    QString shownTimeOut;
    bool wasModal = false;
    QTimer::singleShot(50, f.get(), [&] {
        auto *dialog = qobject_cast<SettingsDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        wasModal = dialog->isModal();
        shownTimeOut = dialog->findChild<QSpinBox *>(u"seTimeOut"_s)->text();
        dialog->findChild<QSpinBox *>(u"seTimeOut"_s)->setValue(2000);
        dialog->findChild<QPushButton *>(u"btnSave"_s)->click();
    });
    f->menuAction(names::mmnProperty)->trigger();
    EXPECT_TRUE(wasModal);
    EXPECT_EQ(shownTimeOut, u"1234"_s);
    EXPECT_EQ(read(Ini(data() + u"/Ventrak.ini"_s), keys::TimeOut), 2000);
    EXPECT_EQ(f->sharedState().timeoutMs.load(), 2000);
}
