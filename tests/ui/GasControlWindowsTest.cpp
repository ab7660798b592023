// The settings and control windows of the gas controller against the
// simulated controller: what each control puts on the line, what the
// answers show, and what is left when the link goes away.
#include "support/PullablePort.h"
#include "support/SimWorkbenchTest.h"
#include "support/UiTestSupport.h"
#include "ui/ObjectNames.h"

#include "core/app/Workbench.h"
#include "core/gas/GasCatalogue.h"
#include "core/logs/LogMarker.h"
#include "core/protocol/GasLineFrame.h"
#include "core/text/TextCodec.h"
#include "core/settings/AppPaths.h"
#include "core/tables/NumberFormat.h"
#include "sim/SimBench.h"
#include "ui/app/MainWindow.h"
#include "ui/gas/GasCoefficientWindow.h"
#include "ui/gas/GasConfigurationWindow.h"
#include "ui/gas/GasErrorsWindow.h"
#include "ui/gas/GasInjectorWindow.h"
#include "ui/gas/GasParametersWindow.h"
#include "ui/gas/GasSession.h"
#include "ui/gas/GasValveWindow.h"
#include "ui/widgets/RadioGroup.h"
#include "ui/widgets/UpDownButtons.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

using namespace ventrak;
using namespace ventrak::testing;
using namespace Qt::StringLiterals;

namespace {

// Spaces are dropped before decoding, so a request can be written in groups, as in
// "8710F13101000982 0005".
QByteArray hex(const char *h) { return QByteArray::fromHex(QByteArray(h).replace(' ', "")); }
// Appends the checksum as the last byte, so an expected request is compared with the whole frame
// on the line, checksum included. The first byte of these frames is 0x80 plus the count of bytes
// from the fourth up to the checksum: 82 for "01 01", 84 for "41 01 03 FF".
QByteArray framed(const char *h) { return gasline::withChecksum(hex(h)); }

class GasControlWindowsTest : public SimWorkbenchTest {
protected:
    // Guards written. The recording slot is a direct connection and runs on whichever thread emits
    // requestWritten, while the tests read the list from their own thread.
    std::mutex mutex;
    QList<QByteArray> written;
    GasSession *session = nullptr;

    // Shortens the link's timing and hooks the recorder before a test starts the link, so the list
    // holds the requests from the first one on. The link itself stays down, because some tests
    // need a window that opens without it.
    void SetUp() override
    {
        SimWorkbenchTest::SetUp();
        SharedState &s = main->sharedState();
        s.gasVzMs = 20;
        s.gasTimeoutMs = 300;
        GasLink *l = workbench->gasLink();
        QObject::connect(
            l, &GasLink::requestWritten, l,
            [this](const QByteArray &r) {
                std::lock_guard lock(mutex);
                written.append(r);
            },
            Qt::DirectConnection);
        session = &main->gasSession();
    }

    // Waiting until the passport read has been written makes a later forget() remove it for
    // certain; otherwise it could slip in afterwards and be taken for the first command. A fatal
    // assertion in here ends only this helper, not the test that called it.
    void startLink()
    {
        session->start();
        ASSERT_TRUE(waitFor([this] { return session->linkUp(); }));
        // Start queues the passport read; every test begins after it.
        ASSERT_TRUE(waitSent(framed("8210F10101")));
    }
    QList<QByteArray> sent()
    {
        // Returns a copy made under the lock, so callers can search and iterate while further
        // requests are being recorded.
        std::lock_guard lock(mutex);
        return written;
    }
    // Requests other than the diagnostic ones, in order.
    QList<QByteArray> commands()
    {
        // The fourth byte is the service; 0x21 marks the requests left out here. The size test
        // keeps that byte access in range, and a frame of three bytes or fewer stays in the list.
        // The passport read has service 01 and therefore counts as a command until forget() is
        // called.
        QList<QByteArray> out;
        for (const QByteArray &r : sent())
            if (!(r.size() > 3 && quint8(r.at(3)) == 0x21))
                out.append(r);
        return out;
    }
    void forget()
    {
        std::lock_guard lock(mutex);
        written.clear();
    }
    // Looks for an equal frame anywhere since the last forget(), not just for a new one. A test
    // that expects the same request a second time has to forget the first before it acts.
    bool waitSent(const QByteArray &request)
    {
        return waitFor([&] { return sent().contains(request); });
    }
    void menu(const QString &name) { main->menuAction(name)->trigger(); }
    template <class T>
    T *child(QWidget *w, const QString &name)
    {
        // The expectation is not fatal, but it puts the missing object name in the output before
        // the caller goes on to use the pointer.
        T *c = w->findChild<T *>(name);
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }
    QString stripText(QWidget *w) { return child<QLabel>(w, names::lbStatus)->text(); }
    // Compares the entire status sentence. It succeeds at once if the strip already shows that
    // sentence, so the action before it must have moved the strip to the pending text first.
    bool waitDone(QWidget *w)
    {
        return waitFor([&] { return stripText(w) == u"Обмін завершено, дозволено редагування!!!"_s; });
    }
    QCheckBox *box(QWidget *w, int n) { return child<QCheckBox>(w, names::CheckBoxPrefix + QString::number(n)); }
    QLineEdit *edit(QWidget *w, const char *name) { return child<QLineEdit>(w, QString::fromLatin1(name)); }
    // setText alone does not emit editingFinished, so the signal is sent by hand to make the
    // window accept the value as it would on leaving the field. Tests that call setText directly
    // leave the text uncommitted on purpose.
    void type(QLineEdit *e, const QString &text)
    {
        e->setText(text);
        emit e->editingFinished();
    }
    // sendEvent delivers the key press straight to the window and returns after it is handled, so
    // neither focus nor the event queue plays a part. No release event follows.
    void key(QWidget *w, int k, const QString &text = {})
    {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
        QApplication::sendEvent(w, &press);
    }
};

TEST_F(GasControlWindowsTest, ConfigurationWrittenReadsBackAndTicksExactlyItsBoxes)
{
    // Two round trips through the configuration: the first ticks boxes in both bytes and reads
    // them back by caption, the second finds its boxes by caption and checks the bits sent.
    startLink();
    auto *w = session->configurationWindow();
    forget();
    menu(names::mmnKomlG);
    EXPECT_TRUE(main->menuAction(names::mmnKomlG)->isChecked());
    ASSERT_TRUE(waitSent(framed("8510F13100001B02")));
    ASSERT_TRUE(waitDone(w));
    EXPECT_TRUE(child<QPushButton>(w, names::BitBtn1)->isEnabled());

    // 0x05 0x42: reducer and gas temperature sensors, Siemens sensor, adaptation without PWM.
    for (int n = 0; n < kGasConfigBits; ++n)
        box(w, n)->setChecked(n == 0 || n == 2 || n == 9 || n == 14);
    // Box n is bit n % 8 of byte n / 8. Boxes 0 and 2 give 1 + 4 = 0x05 in the first byte; boxes 9
    // and 14 are bits 1 and 6 of the second, 2 + 64 = 0x42.
    child<QPushButton>(w, names::BitBtn1)->click();
    // Checked right after the click, before events run: the boxes must be locked as soon as the
    // write begins, not when its answer arrives.
    EXPECT_FALSE(child<QGroupBox>(w, names::GroupBox1)->isEnabled());
    ASSERT_TRUE(waitSent(framed("8710F13101001B820542")));
    ASSERT_TRUE(waitDone(w));
    w->close();
    EXPECT_FALSE(main->menuAction(names::mmnKomlG)->isChecked());

    // Opened again, every box shows what the controller now holds.
    menu(names::mmnKomlG);
    // No event is processed between opening and this loop, so the answer cannot have filled the
    // boxes yet. Blank boxes here prove that the ticks found below come from the controller and
    // are not left over from the first visit.
    for (int n = 0; n < kGasConfigBits; ++n)
        EXPECT_FALSE(box(w, n)->isChecked()) << n;
    ASSERT_TRUE(waitDone(w));
    QStringList ticked;
    for (int n = 0; n < kGasConfigBits; ++n)
        if (box(w, n)->isChecked())
            ticked << box(w, n)->text();
    EXPECT_EQ(ticked, (QStringList{u"Дат. температури редуктора"_s, u"Дат. температури газу"_s, u"ДАТ Simens"_s,
                                   u"Адаптація без ШІМ"_s}));

    // Only "Тахометр" and "3D".
    for (int n = 0; n < kGasConfigBits; ++n)
        box(w, n)->setChecked(box(w, n)->text() == u"Тахометр"_s || box(w, n)->text() == u"3D"_s);
    child<QPushButton>(w, names::BitBtn1)->click();
    // The first byte is empty and 0x28 is 8 + 32, bits 3 and 5 of the second byte, so the two
    // captions belong to boxes 11 and 13.
    EXPECT_TRUE(waitSent(framed("8710F13101001B820028")));
}

TEST_F(GasControlWindowsTest, ParametersReadClampedWrittenAndReadBack)
{
    startLink();
    auto *w = session->parametersWindow();
    forget();
    menu(names::mmnParamG);
    ASSERT_TRUE(waitSent(framed("8510F1310000001A")));
    ASSERT_TRUE(waitDone(w));
    // The simulated controller's factory page.
    EXPECT_EQ(edit(w, "edPGazNom")->text(), u"1,00"_s);
    EXPECT_EQ(edit(w, "edTRedStart")->text(), u"30"_s);
    EXPECT_EQ(edit(w, "edPStart")->text(), u"155"_s);
    // The value read also reaches the shared state, from where code outside this window can take
    // it.
    EXPECT_EQ(workbench->state().gasPressureAxisStart.load(), 155);

    // A value beyond the range is held at the bound, and the range is shown.
    type(edit(w, "edPshim"), u"300"_s);
    EXPECT_EQ(edit(w, "edPshim")->text(), u"254"_s);
    const QString note = child<QLabel>(w, names::lbRange)->text();
    EXPECT_TRUE(note.contains(u"65"_s) && note.contains(u"254"_s)) << note.toStdString();

    // Every field at its minimum, edKf1 1.5: the worked example.
    for (int i = 0; i < kGasParamCount; ++i) {
        // The two tables run in parallel: entry i of gasParamEdits() holds the limits and decimals
        // of the control named by entry i of gasParamFields().
        const GasParamEdit &e = gasParamEdits()[static_cast<size_t>(i)];
        edit(w, gasParamFields()[static_cast<size_t>(i)].control)->setText(QLocale().toString(e.minimum, 'f', e.decimals));
    }
    // Set without editingFinished, like the minimums above, so the write has to collect the text
    // from the boxes itself.
    edit(w, "edKf1")->setText(u"1,5"_s);
    forget();
    child<QPushButton>(w, names::BitBtn1)->click();
    EXPECT_FALSE(edit(w, "edKf1")->isEnabled());
    // The list was emptied just before the click, so the first command to appear is the write; a
    // read that follows it comes later in the list.
    ASSERT_TRUE(waitFor([&] { return !commands().isEmpty(); }));
    const QByteArray page = commands().constFirst();
    // 35 bytes are 3 of header, 0x1F = 31 counted by the first byte, and the checksum. The 31 are
    // service, form and address (31 01 00 00), the length byte 9A, and 26 bytes of parameters,
    // which is 9A without its top bit.
    ASSERT_EQ(page.size(), 35) << page.toHex(' ').toStdString();
    // The last two bytes of this prefix are edKf1: 1.5 x 1024 = 1536 = 0x0600, sent low byte first
    // as 00 06.
    EXPECT_TRUE(page.startsWith(hex("9F10F131010000 9A 0A0A410A000006"))) << page.toHex(' ').toStdString();
    EXPECT_EQ(quint8(page.back()), gasline::checksum(page.left(34)));
    ASSERT_TRUE(waitDone(w));
    // Three decimals where "1,5" was typed show that the box was filled anew after the write and
    // not just left alone.
    EXPECT_EQ(edit(w, "edKf1")->text(), u"1,500"_s);

    // 2.55 atm stored as 255, -40 °C as 0; both read back as typed.
    type(edit(w, "edPGazNom"), u"2,55"_s);
    type(edit(w, "edTRedStart"), u"-40"_s);
    forget();
    child<QPushButton>(w, names::BitBtn1)->click();
    ASSERT_TRUE(waitFor([&] { return !commands().isEmpty(); }));
    const QByteArray second = commands().constFirst();
    ASSERT_EQ(second.size(), 35);
    // Parameter bytes start at index 8, so these are bytes 15 and 16 of the page. The pressure is
    // stored in hundredths and the temperature with 40 added, which puts the two values at
    // opposite ends of a byte: 2.55 x 100 = 255 and -40 + 40 = 0.
    EXPECT_EQ(quint8(second.at(8 + 15)), 255);
    EXPECT_EQ(quint8(second.at(8 + 16)), 0);
    ASSERT_TRUE(waitDone(w));
    child<QPushButton>(w, names::BitBtn5)->click();
    ASSERT_TRUE(waitDone(w));
    EXPECT_EQ(edit(w, "edPGazNom")->text(), u"2,55"_s);
    EXPECT_EQ(edit(w, "edTRedStart")->text(), u"-40"_s);
}

// "1,5" typed on a desktop with the C locale is 1.5, as the labels write
// "(0..25,5)", not 15; a text that is no number names its field and stops the
// write with nothing sent.
TEST_F(GasControlWindowsTest, ParametersReadADecimalCommaUnderTheCLocale)
{
    // A default-constructed QLocale copies the default in force, which is put back at the end
    // because the setting is shared by the whole process.
    const QLocale saved;
    QLocale::setDefault(QLocale::c());
    startLink();
    auto *w = session->parametersWindow();
    menu(names::mmnParamG);
    ASSERT_TRUE(waitDone(w));
    const int gasValve = gasParamIndex(u"edTGazKl"_s);
    const int reducer = gasParamIndex(u"edPGazNom"_s);
    type(edit(w, "edTGazKl"), u"1,5"_s);
    type(edit(w, "edPGazNom"), u"1,25"_s);
    // The note appears when a value has been moved to a bound. Empty, it shows that both numbers
    // were accepted as typed.
    EXPECT_TRUE(child<QLabel>(w, names::lbRange)->text().isEmpty()) << child<QLabel>(w, names::lbRange)->text().toStdString();
    forget();
    child<QPushButton>(w, names::BitBtn1)->click();
    // This name hides the fixture's list of recorded frames for the rest of the test; commands()
    // still reads that list. The command is examined before waitDone lets events run, while it is
    // still the write started by the click.
    const GasCommand &written = workbench->lastGasCommand();
    ASSERT_TRUE(written.write);
    EXPECT_DOUBLE_EQ(written.params[static_cast<size_t>(gasValve)], 1.5);
    EXPECT_DOUBLE_EQ(written.params[static_cast<size_t>(reducer)], 1.25);
    ASSERT_TRUE(waitDone(w));
    // The comma is accepted as input, but the box is written back in the current locale, here with
    // a point.
    EXPECT_EQ(edit(w, "edTGazKl")->text(), u"1.5"_s);

    // Not a number: the reason names the field, the text stays, nothing goes out.
    edit(w, "edTimp")->setText(u"1,5,0"_s);
    forget();
    child<QPushButton>(w, names::BitBtn1)->click();
    const QString note = child<QLabel>(w, names::lbRange)->text();
    EXPECT_TRUE(note.contains(QString::fromUtf16(gasParamEdits()[static_cast<size_t>(gasParamIndex(u"edTimp"_s))].label)))
        << note.toStdString();
    EXPECT_EQ(edit(w, "edTimp")->text(), u"1,5,0"_s);
    EXPECT_TRUE(child<QPushButton>(w, names::BitBtn1)->isEnabled());
    // Nothing can be waited for when no request is expected, so time is allowed for a wrong one to
    // show up. The text streamed below is evaluated only on failure, when the list has a first
    // element.
    settle(150);
    EXPECT_TRUE(commands().isEmpty()) << commands().constFirst().toHex(' ').toStdString();
    QLocale::setDefault(saved);
}

TEST_F(GasControlWindowsTest, WindowOpenedRightAfterStartGetsItsAnswer)
{
    // Calls start() directly because startLink() would wait until the passport read is out, and
    // this test needs the window's read to arrive while that one may still be queued.
    session->start();
    menu(names::mmnParamG);
    auto *w = session->parametersWindow();
    // The window's read replaces the passport read that Start queued.
    ASSERT_TRUE(waitSent(framed("8510F1310000001A")));
    ASSERT_TRUE(waitDone(w));
    EXPECT_TRUE(edit(w, "edPStart")->isEnabled());
    EXPECT_EQ(edit(w, "edPStart")->text(), u"155"_s);
}

TEST_F(GasControlWindowsTest, ParametersWithoutTheLinkStayPendingAndWriteNothing)
{
    auto *w = session->parametersWindow();
    menu(names::mmnParamG);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(stripText(w), u"Обмін даними з блоком керування!!!"_s);
    for (const GasParamField &f : gasParamFields())
        EXPECT_FALSE(edit(w, f.control)->isEnabled()) << f.control;
    EXPECT_FALSE(child<QPushButton>(w, names::BitBtn1)->isEnabled());
    // Even forced, the window's defaults never become a write.
    w->writeData();
    EXPECT_FALSE(workbench->lastGasCommand().write);
    EXPECT_EQ(workbench->lastGasCommand().command, gascmd::Params);
    // Longer waiting must not turn the strip to "done" or to an error: without a link the request
    // simply stays pending.
    settle(100);
    EXPECT_EQ(stripText(w), u"Обмін даними з блоком керування!!!"_s);
}

TEST_F(GasControlWindowsTest, ErrorsReadAndCleared)
{
    startLink();
    auto *w = session->errorsWindow();
    menu(names::mmnErorG);
    ASSERT_TRUE(waitSent(framed("8510F13100001A01")));
    ASSERT_TRUE(waitDone(w));
    // The simulated controller remembers a differential-pressure fault.
    EXPECT_TRUE(box(w, 2)->isChecked());
    // The exchange is finished and the group is still disabled, so the error boxes only display
    // what was read; the button is the one way to change them.
    EXPECT_FALSE(child<QGroupBox>(w, names::GroupBox1)->isEnabled());
    auto *clear = child<QPushButton>(w, names::BitBtn1);
    EXPECT_EQ(clear->text(), u"Очистити помилки"_s);
    clear->click();
    EXPECT_FALSE(clear->isEnabled());
    ASSERT_TRUE(waitSent(framed("8610F13101001A0100")));
    ASSERT_TRUE(waitDone(w));
    for (int n = 0; n < kGasErrorBits; ++n)
        EXPECT_FALSE(box(w, n)->isChecked()) << n;
    EXPECT_TRUE(clear->isEnabled());
}

TEST_F(GasControlWindowsTest, ClearingErrorsKeepsTheErrorsReadLastInLogBeforeTheClearGoesOut)
{
    startLink();
    // Switched on before the window opens, so the log covers the clear and the note about the
    // saved file, whose order is compared at the end.
    ASSERT_TRUE(workbench->logs().setGasTechLog(true));
    auto *w = session->errorsWindow();
    menu(names::mmnErorG);
    ASSERT_TRUE(waitDone(w));
    ASSERT_TRUE(box(w, 2)->isChecked());

    // What LOG holds at the moment the clear is written to the line.
    const QString logDir = workbench->logs().logDir();
    struct Seen {
        std::mutex m;
        QStringList files;
        QByteArray kept;
    };
    // Shared between the test and the slot, so the data stays alive as long as either still holds
    // it, on whichever thread the slot runs.
    auto seen = std::make_shared<Seen>();
    const QByteArray clearRequest = framed("8610F13101001A0100");
    GasLink *l = workbench->gasLink();
    // A direct connection stops the link inside the emit while the directory is inspected. A
    // queued one would look later and could find a file that was written after the clear.
    const auto watch = QObject::connect(
        l, &GasLink::requestWritten, l,
        [seen, logDir, clearRequest](const QByteArray &r) {
            if (r != clearRequest)
                return;
            std::lock_guard lock(seen->m);
            seen->files = QDir(logDir).entryList({u"gbo-errors-*.txt"_s}, QDir::Files);
            if (!seen->files.isEmpty())
                seen->kept = readFile(QDir(logDir).filePath(seen->files.constFirst()));
        },
        Qt::DirectConnection);
    child<QPushButton>(w, names::BitBtn1)->click();
    ASSERT_TRUE(waitSent(clearRequest));
    QObject::disconnect(watch);
    // The fixture's recorder was connected first and runs first, so waitSent can succeed while the
    // slot above is still reading the file. The results are therefore looked at only after the
    // exchange is done, and under the lock.
    ASSERT_TRUE(waitDone(w));

    std::lock_guard lock(seen->m);
    ASSERT_EQ(seen->files.size(), 1);
    const QString kept = QString::fromUtf8(seen->kept);
    EXPECT_TRUE(kept.contains(u"Помилки газоблока перед очищенням"_s));
    EXPECT_TRUE(kept.contains(u"Датчик диференційного тиску газу (Тиск газу вищий діапазону рег.)"_s))
        << kept.toStdString();
    // The window says where they went; the technology log has them too.
    const QString where = QDir::toNativeSeparators(QDir(logDir).filePath(seen->files.constFirst()));
    EXPECT_TRUE(child<QLabel>(w, u"lbClearBackup"_s)->text().contains(where));
    // Logging is stopped before the file is read, so the text being searched no longer grows.
    workbench->logs().setGasTechLog(false);
    const QString tech = decodeCp1251(readFile(QDir(logDir).filePath(u"LOG_GAZ.TXT"_s)));
    EXPECT_TRUE(tech.contains(u" Помилки газоблока перед очищенням: записано у файл "_s + where));
    // The save must be logged before the clear. If the second text were absent, its index would be
    // -1 and the comparison would fail as well.
    EXPECT_LT(tech.indexOf(u"записано у файл"_s), tech.indexOf(u"Очистка помилок в EEPROM"_s));
}

TEST_F(GasControlWindowsTest, InjectorAnswerSelectingGasBringsOneSetRequest)
{
    startLink();
    auto *w = session->injectorWindow();
    // The controller runs injector 3 on gas.
    simBench->car()->changeOverrides([](sim::EngineOverrides &o) { o.gasInjectorMode[2] = 1; });
    forget();
    menu(names::mmnKerFors3);
    ASSERT_TRUE(waitSent(framed("8410F1410103FF")));
    ASSERT_TRUE(waitDone(w));
    // Its correction set to 1.250 (00 05 in the controller).
    type(child<QLineEdit>(w, names::EditForce1Pr), u"1,25"_s);
    child<QPushButton>(w, names::BitBtn2)->click();
    // 1.25 x 1024 = 1280 = 0x0500, low byte first 00 05. The address is 0009 for injector 3 and
    // 0005 for injector 1 in the step test: two bytes for each injector.
    ASSERT_TRUE(waitSent(framed("8710F13101000982 0005")));
    ASSERT_TRUE(waitDone(w));

    // Taken again from the start: the answer reports gas and 00 05.
    forget();
    menu(names::mmnKerFors3);
    // Opening again locks the field until a new answer arrives, so the old correction cannot be
    // edited as if it were current.
    EXPECT_TRUE(child<QLineEdit>(w, names::EditForce1Pr)->isEnabled() == false);
    ASSERT_TRUE(waitSent(framed("8410F1410103FF")));
    // The answer to the FF query says gas, which selects the gas button, and that selection itself
    // sends mode 01. The answer to this second request selects the same button again and must not
    // start another round.
    ASSERT_TRUE(waitSent(framed("8410F1410103 01")));
    ASSERT_TRUE(waitDone(w));
    EXPECT_EQ(child<QGroupBox>(w, names::GroupBox1)->title(), u"Форсунка №3"_s);
    EXPECT_EQ(child<QPushButton>(w, names::Button1)->text(), u"УВІМКНЕНО"_s);
    EXPECT_TRUE(child<QRadioButton>(w, names::rbGaz)->isChecked());
    EXPECT_EQ(child<QLineEdit>(w, names::EditForce1Pr)->text(), u"1,250"_s);
    // Exactly one further request: its answer leaves "Газ" selected.
    settle(300);
    int sets = 0;
    for (const QByteArray &r : commands())
        sets += r == framed("8410F141010301");
    EXPECT_EQ(sets, 1);

    // On petrol, Button1 switches the injector off with mode 02.
    child<QRadioButton>(w, names::rbBenz)->click();
    ASSERT_TRUE(waitSent(framed("8410F141010300")));
    ASSERT_TRUE(waitDone(w));
    child<QPushButton>(w, names::Button1)->click();
    ASSERT_TRUE(waitSent(framed("8410F141010302")));
    ASSERT_TRUE(waitDone(w));
    EXPECT_EQ(child<QPushButton>(w, names::Button1)->text(), u"ВИМКНЕНО"_s);
    EXPECT_FALSE(w->outputOn());

    // Closing hands every output back.
    forget();
    // Closing does not address injector 3 alone: the request has output 00 and FF, the same one
    // the valve window sends when it closes.
    w->close();
    EXPECT_FALSE(main->menuAction(names::mmnKerFors3)->isChecked());
    EXPECT_TRUE(waitSent(framed("8410F1410000FF")));
}

TEST_F(GasControlWindowsTest, InjectorStepsSendEachClickWhenAsked)
{
    startLink();
    auto *w = session->injectorWindow();
    menu(names::mmnKerFors1);
    ASSERT_TRUE(waitDone(w));
    type(child<QLineEdit>(w, names::EditForce1Pr), u"1"_s);
    // With this box ticked a step is sent at once; otherwise a correction goes out through
    // BitBtn2, as in the test above. The list is emptied afterwards, so the request found belongs
    // to the step.
    child<QCheckBox>(w, names::CheckBox1)->setChecked(true);
    forget();
    child<UpDownButtons>(w, names::UpDown1)->step(1);
    EXPECT_EQ(child<QLineEdit>(w, names::EditForce1Pr)->text(), u"1,001"_s);
    // 1.001 x 1024 = 1025.02: 01 04.
    EXPECT_TRUE(waitSent(framed("8710F13101000582 0104")));
    ASSERT_TRUE(waitDone(w));
    // Below the range nothing goes lower than 1.000.
    child<QCheckBox>(w, names::CheckBox1)->setChecked(false);
    type(child<QLineEdit>(w, names::EditForce1Pr), u"0,5"_s);
    EXPECT_EQ(child<QLineEdit>(w, names::EditForce1Pr)->text(), u"1,000"_s);
}

TEST_F(GasControlWindowsTest, ValveFollowsTheSpaceBarLikeTheButton)
{
    startLink();
    auto *w = session->valveWindow();
    forget();
    menu(names::mmnKerGazKl);
    ASSERT_TRUE(waitSent(framed("8410F1410105FF")));
    ASSERT_TRUE(waitDone(w));
    // The starting state is taken from the controller's answer and not assumed; both expected
    // requests are derived from it. The space bar switches to the opposite state and the button
    // switches back.
    const bool wasOpen = w->outputOn();
    key(w, Qt::Key_Space, u" "_s);
    EXPECT_TRUE(waitSent(framed(wasOpen ? "8410F141010500" : "8410F141010501")));
    ASSERT_TRUE(waitDone(w));
    EXPECT_EQ(w->outputOn(), !wasOpen);
    EXPECT_EQ(w->buttonText(), !wasOpen ? u"УВІМКНЕНО"_s : u"ВИМКНЕНО"_s);
    child<QPushButton>(w, names::SpeedButton1)->click();
    EXPECT_TRUE(waitSent(framed(wasOpen ? "8410F141010501" : "8410F141010500")));
    ASSERT_TRUE(waitDone(w));
    EXPECT_EQ(w->outputOn(), wasOpen);
    forget();
    w->close();
    EXPECT_TRUE(waitSent(framed("8410F1410000FF")));
}

struct CoefCase {
    // A pointer, so the static table below needs only the address of the name and not its value,
    // whatever order static objects are initialised in. It is followed when the test runs.
    const QString *item;
    int service;
    const char16_t *caption;
};

class GasCoefficientWindowTest : public GasControlWindowsTest, public ::testing::WithParamInterface<CoefCase> {};

TEST_P(GasCoefficientWindowTest, TickStepKeyAndCloseSendTheServiceForms)
{
    const CoefCase &c = GetParam();
    // Builds the four-byte form that the coefficient services share: the service, then 01 to take
    // control, 02 with the value low byte first, or 03 to release, the unused bytes being 00.
    const auto req = [&](const char *tail) {
        return gasline::withChecksum(hex("8410F1") + QByteArray(1, char(c.service)) + hex(tail));
    };
    startLink();
    auto *w = session->coefficientWindow();
    forget();
    menu(*c.item);
    EXPECT_EQ(w->windowTitle(), QString::fromUtf16(c.caption));
    EXPECT_FALSE(child<QLineEdit>(w, names::edKoef)->isEnabled());
    // Opening sends nothing.
    settle(150);
    EXPECT_TRUE(commands().isEmpty()) << commands().constFirst().toHex(' ').toStdString();

    child<QCheckBox>(w, names::cbOnOff)->setChecked(true);
    ASSERT_TRUE(waitSent(req("010000")));
    // The field is enabled again by the answer, so this waits for the end of the exchange and not
    // just for the request.
    ASSERT_TRUE(waitFor([&] { return child<QLineEdit>(w, names::edKoef)->isEnabled(); }));
    EXPECT_EQ(child<QLineEdit>(w, names::edKoef)->text(), u"1,000"_s);

    child<RadioGroup>(w, names::RadioGroup1)->setItemIndex(1);
    key(w, Qt::Key_Plus, u"+"_s);
    EXPECT_EQ(child<QLineEdit>(w, names::edKoef)->text(), u"1,010"_s);
    // Item 1 makes the step 0.01. 1.010 x 1024 = 1034.24, truncated to 1034 = 0x040A, which goes
    // out as 0A 04.
    ASSERT_TRUE(waitSent(req("020A04")));
    ASSERT_TRUE(waitFor([&] { return child<QLineEdit>(w, names::edKoef)->isEnabled(); }));
    EXPECT_EQ(child<QLineEdit>(w, names::edKoef)->text(), u"1,010"_s);

    // The step buttons never go below zero.
    child<QLineEdit>(w, names::edKoef)->setText(u"0,5"_s);
    child<UpDownButtons>(w, names::UpDownPrefix + u"1"_s)->step(-1);
    ASSERT_TRUE(waitSent(req("020000")));
    EXPECT_EQ(child<QLineEdit>(w, names::edKoef)->text(), u"0,000"_s);
    ASSERT_TRUE(waitFor([&] { return child<QLineEdit>(w, names::edKoef)->isEnabled(); }));

    // Enter marks the next log record.
    workbench->marker().set(0);
    key(w, Qt::Key_Return);
    EXPECT_EQ(workbench->marker().value(), LogMarker::Marked);

    forget();
    w->close();
    ASSERT_TRUE(waitSent(req("030000")));
    // Time for a late value to appear: the release must stay the last command, or the coefficient
    // would be imposed again after the window is closed.
    settle(100);
    EXPECT_EQ(commands().constLast(), req("030000"));
}

// The finest step moves the stored units by exactly one at every press, up
// and down, on the line as in the box: the three-decimal text is not read
// back between presses.
TEST_F(GasControlWindowsTest, CoefficientFinestStepSendsConsecutiveUnits)
{
    startLink();
    auto *w = session->coefficientWindow();
    menu(names::mmnKerPgazD);
    child<QCheckBox>(w, names::cbOnOff)->setChecked(true);
    ASSERT_TRUE(waitFor([&] { return child<QLineEdit>(w, names::edKoef)->isEnabled(); }));
    ASSERT_EQ(w->coefficientUnits(), 1024);
    // Bytes 5 and 6 hold the units, low byte first: 01 04 is 1 + 4 x 256 = 1025.
    const auto unitsOf = [](const QByteArray &r) { return int(quint8(r.at(5)) | (quint8(r.at(6)) << 8)); };
    // One key press checked in three places: the stored units at once, the first frame sent, and
    // the text. The list is emptied at the start so that frame belongs to this press, and the wait
    // at the end keeps the next press from meeting a locked field.
    const auto press = [&](int direction, int expected) {
        forget();
        key(w, direction > 0 ? Qt::Key_Plus : Qt::Key_Minus, direction > 0 ? u"+"_s : u"-"_s);
        ASSERT_EQ(w->coefficientUnits(), expected);
        ASSERT_TRUE(waitFor([&] { return !commands().isEmpty(); }));
        const QByteArray r = commands().constFirst();
        ASSERT_EQ(r.left(5), hex("8410F16102")) << r.toHex(' ').toStdString();
        EXPECT_EQ(unitsOf(r), expected) << r.toHex(' ').toStdString();
        EXPECT_EQ(child<QLineEdit>(w, names::edKoef)->text(), formatFixed(expected / 1024.0, 3));
        ASSERT_TRUE(waitFor([&] { return child<QLineEdit>(w, names::edKoef)->isEnabled(); }));
    };
    // "Множник" at 1: the plus and minus keys step 1/1024.
    for (int k = 1; k <= 25; ++k)
        press(1, 1024 + k);
    // Counts down from 1024 + 25 = 1049 to 1019, so the value also crosses 1.000 on the way.
    for (int k = 1; k <= 30; ++k)
        press(-1, 1049 - k);
    // A typed value is taken once, truncated to units, and stepped from there.
    type(child<QLineEdit>(w, names::edKoef), u"1.5"_s);
    // 1.5 x 1024 is exactly 1536, and one step up gives 1537.
    press(1, 1537);
}

const CoefCase kCoefCases[] = {
    {&names::mmnKerPgazD, 0x61, u"Коефіцієнт від тиску газу"},
    {&names::mmnKerTgaz, 0x71, u"Коефіцієнт від температури газу"},
    {&names::mmnKerAbs, 0x81, u"Коефіцієнт від абсолютного тиску"},
    {&names::mmnKerFreq, 0x91, u"Коефіцієнт від обертів двигуна"},
};
// The service number is printed in decimal, so 0x61 becomes "service97". The four names differ and
// contain only letters and digits, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Services, GasCoefficientWindowTest, ::testing::ValuesIn(kCoefCases),
                         [](const auto &info) { return "service" + std::to_string(info.param.service); });

TEST_F(GasControlWindowsTest, LosingThePortWhileHoldingAnInjectorLeavesNothingSwitched)
{
    startLink();
    auto *w = session->injectorWindow();
    menu(names::mmnKerFors2);
    ASSERT_TRUE(waitDone(w));
    // The output may be off in the controller. It is switched on first, so that the loss has
    // something to release and outputOn() really has to change.
    if (!w->outputOn()) {
        child<QPushButton>(w, names::Button1)->click();
        ASSERT_TRUE(waitDone(w));
    }
    ASSERT_TRUE(w->outputOn());
    gasPort.load()->pull();
    // The time-out finds the port gone and cannot open it again.
    ASSERT_TRUE(waitFor([&] { return !session->linkUp(); }));
    EXPECT_FALSE(w->outputOn());
    // Without a link the real state is unknown, so the button shows neither of its two words.
    EXPECT_TRUE(child<QPushButton>(w, names::Button1)->text().isEmpty());
    EXPECT_FALSE(child<QGroupBox>(w, names::GroupBox1)->isEnabled());
    EXPECT_TRUE(stripText(w).contains(u"Немає зв`язку"_s)) << stripText(w).toStdString();
    // What waits for the controller hands control back.
    EXPECT_EQ(workbench->lastGasCommand().command, gascmd::ExternalControlOff);
}

TEST_F(GasControlWindowsTest, LosingThePortWithACoefficientImposedSwitchesItOffInVentrak)
{
    startLink();
    auto *w = session->coefficientWindow();
    menu(names::mmnKerFreq);
    child<QCheckBox>(w, names::cbOnOff)->setChecked(true);
    // Control has to be confirmed by the controller before the port is pulled, otherwise there
    // would be no imposed coefficient to drop.
    ASSERT_TRUE(waitFor([&] { return child<QLineEdit>(w, names::edKoef)->isEnabled(); }));
    gasPort.load()->pull();
    ASSERT_TRUE(waitFor([&] { return !session->linkUp(); }));
    EXPECT_FALSE(w->controlOn());
    EXPECT_FALSE(child<QLineEdit>(w, names::edKoef)->isEnabled());
    EXPECT_EQ(child<QLineEdit>(w, names::edKoef)->text(), u"1,000"_s);
    EXPECT_TRUE(stripText(w).contains(u"Немає зв`язку"_s)) << stripText(w).toStdString();
    // What waits for the controller is the "off" form of the service.
    const GasCommand &last = workbench->lastGasCommand();
    EXPECT_EQ(last.command, gascmd::CoefRpm);
    EXPECT_FALSE(last.coefficientOn);
    // Builds the frame from the waiting command, since nothing can be written with the port gone.
    // The result may be empty and is checked before its bytes are used: service 91 with form 03
    // and no value.
    const auto off = buildGasRequest(last);
    ASSERT_TRUE(off);
    EXPECT_EQ(off->bytes, framed("8410F191030000"));
}

// The injector and valve windows while the port is away and after it is back.
struct ResumeCase {
    const char *name;
    const QString *item;
    // The two windows have different types and accessors, so each case brings a function that
    // returns its window as a plain QWidget. The lambdas in the table capture nothing and
    // therefore convert to this pointer type.
    QWidget *(*window)(GasSession &);
    const char *query;           // what the window asks when it opens
    const QString *enabledAfter; // a control the answer enables again
};

class GasControlResumeTest : public GasControlWindowsTest, public ::testing::WithParamInterface<ResumeCase> {};

TEST_P(GasControlResumeTest, WindowCutOffByALostPortFollowsTheLinkBack)
{
    const ResumeCase &c = GetParam();
    startLink();
    QWidget *w = c.window(*session);
    menu(*c.item);
    ASSERT_TRUE(waitSent(framed(c.query)));
    ASSERT_TRUE(waitDone(w));
    auto *control = child<QWidget>(w, *c.enabledAfter);
    ASSERT_TRUE(control->isEnabled());
    // Measured while the short "done" sentence is shown, for comparison with the longer one that
    // appears at the loss.
    const int normalWidth = w->width();

    gasPort.load()->pull();
    ASSERT_TRUE(waitFor([&] { return !session->linkUp(); }));
    ASSERT_TRUE(stripText(w).contains(u"Немає зв`язку"_s));
    EXPECT_FALSE(control->isEnabled());
    // The sentence wraps inside the window: neither wider nor cut off.
    settle(50);
    EXPECT_EQ(w->width(), normalWidth);
    auto *label = child<QLabel>(w, names::lbStatus);
    EXPECT_LE(label->geometry().right(), w->contentsRect().right());
    // Every line shows: the label may lose at most its 2-pixel padding.
    EXPECT_GE(label->height() + 2, label->heightForWidth(label->width()));

    // The same query was sent when the window opened. Without this, waitSent below would find that
    // old frame and prove nothing about the return of the link.
    forget();
    gasPort.load()->plugIn();
    ASSERT_TRUE(waitFor([&] { return main->statusText(2).endsWith(u": ГБО з`єднання відновлено"_s); }))
        << main->statusText(2).toStdString();
    // The hand-back queued at the loss goes out first, then the window asks
    // its output's state again and is usable once the answer is in.
    ASSERT_TRUE(waitSent(framed(c.query)));
    // One snapshot, so both positions refer to the same list even if more requests arrive
    // meanwhile.
    const QList<QByteArray> cmds = commands();
    const qsizetype handBack = cmds.indexOf(framed("8410F1410000FF"));
    // A missing hand-back would have index -1 and pass the order check below, so its presence is
    // established first.
    ASSERT_GE(handBack, 0);
    EXPECT_LT(handBack, cmds.indexOf(framed(c.query)));
    ASSERT_TRUE(waitDone(w));
    EXPECT_TRUE(control->isEnabled());
    EXPECT_TRUE(session->linkUp());

    // Closed now, it says nothing of a missing link: the link is there.
    forget();
    w->close();
    settle(50);
    // The box belongs to closing with the link down, which the last test covers; here the release
    // can really be sent.
    EXPECT_EQ(main->findChild<QMessageBox *>(names::gasControlReleasedBox), nullptr);
    EXPECT_TRUE(waitSent(framed("8410F1410000FF")));
}

const ResumeCase kResumeCases[] = {
    {"valve", &names::mmnKerGazKl, [](GasSession &s) -> QWidget * { return s.valveWindow(); }, "8410F1410105FF",
     &names::SpeedButton1},
    {"injector", &names::mmnKerFors3, [](GasSession &s) -> QWidget * { return s.injectorWindow(); },
     "8410F1410103FF", &names::GroupBox1},
};
INSTANTIATE_TEST_SUITE_P(Windows, GasControlResumeTest, ::testing::ValuesIn(kResumeCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(GasControlWindowsTest, ClosingAControlWindowWithTheLinkDownSaysSo)
{
    startLink();
    auto *w = session->valveWindow();
    menu(names::mmnKerGazKl);
    ASSERT_TRUE(waitDone(w));
    if (!w->outputOn()) {
        child<QPushButton>(w, names::SpeedButton1)->click();
        ASSERT_TRUE(waitDone(w));
    }
    // Here the link is stopped from the menu and not by a lost port, and the window must drop its
    // output in the same call, since no wait stands between this and the checks.
    menu(names::mmnStopGaz);
    EXPECT_FALSE(w->outputOn());
    EXPECT_TRUE(stripText(w).contains(u"Немає зв`язку"_s));
    w->close();
    // close() has already returned while the box is open, so the box does not block, and it is
    // looked up under the main window, not under the one just closed.
    auto *note = main->findChild<QMessageBox *>(names::gasControlReleasedBox);
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->text().contains(u"нічого не ввімкнено"_s));
    EXPECT_EQ(workbench->lastGasCommand().command, gascmd::ExternalControlOff);
    note->close();
}

} // namespace
