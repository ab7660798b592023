// The main window tells what is wrong with the settings file and the
// description tables, and keeps working for everything else.
#include "support/UiTestSupport.h"

#include "ui/ObjectNames.h"
#include "ui/app/SettingsDialog.h"
#include "core/settings/Ini.h"
#include "core/settings/SettingsKeys.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace ventrak;
using namespace ventrak::testing;
using namespace Qt::StringLiterals;

namespace {

// Gives each test its own temporary tree with the shipped tables copied in, so a test damages a
// copy and not the source files. The order within a test matters: first spoil a table or write the
// settings, then call start(), because the window takes both in while it starts.
class MainWindowNotices : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString data() const { return tmp.filePath(u"data"_s); }
    QString ini() const { return data() + u"/Ventrak.ini"_s; }
    AppPaths paths() const { return AppPaths(tmp.filePath(u"bin"_s), data(), tmp.filePath(u"share"_s)); }

    void SetUp() override
    {
        QDir().mkpath(tmp.filePath(u"bin"_s));
        // VENTRAK_SOURCE_DIR has to expand to a string literal, since it is joined to the rest of
        // the path by literal concatenation.
        const QDir shipped(QString::fromUtf8(VENTRAK_SOURCE_DIR "/data/CONFIG"));
        QDir().mkpath(data() + u"/CONFIG"_s);
        // QFile::copy() does not overwrite, which is no obstacle here: the CONFIG folder is new
        // for each test.
        for (const QString &name : shipped.entryList({u"*.cfg"_s}, QDir::Files))
            QFile::copy(shipped.filePath(name), data() + u"/CONFIG/"_s + name);
    }
    std::unique_ptr<TestMainWindow> start()
    {
        auto form = std::make_unique<TestMainWindow>(paths());
        form->show();
        return form;
    }
    // Looked up by object name on each call and null when there is no such child, hence the
    // ASSERT_NE before the first use.
    static QWidget *bar(const MainWindow &f) { return f.findChild<QWidget *>(names::pnNotice); }
};

TEST_F(MainWindowNotices, MissingLiveTableIsToldAndGoesWithTheModelChange)
{
    ASSERT_TRUE(QFile::remove(data() + u"/CONFIG/Table103S.cfg"_s));
    // Model 2 leaves both diagnostics types open, so the test can switch between the two tables.
    // TypDiagn=0 starts it on Table103S.cfg, the one just removed.
    writeFile(ini(), "[SYSTEM]\r\nBlokTyp=2\r\nTypDiagn=0\r\n");
    auto f = start();
    ASSERT_NE(bar(*f), nullptr);
    EXPECT_TRUE(bar(*f)->isVisible());
    EXPECT_TRUE(f->noticeText().contains(u"Table103S.cfg: файл відсутній"_s)) << f->noticeText().toStdString();
    EXPECT_EQ(f->findChild<QLabel *>(names::lbNotice)->text(), f->noticeText());
    EXPECT_EQ(f->mainGridModel()->rowCount(), 0);
    // The rest works: the menus answer.
    EXPECT_TRUE(f->menuAction(names::mmnStartMikas)->isEnabled());

    // Extended diagnostics use Table103.cfg, which is whole.
    f->menuAction(names::mmnDiagnBigM)->trigger();
    // The notice belongs to the table in use and is not a history: the switch to a whole table
    // empties the text and hides the bar.
    EXPECT_TRUE(f->noticeText().isEmpty()) << f->noticeText().toStdString();
    EXPECT_FALSE(bar(*f)->isVisible());
    // Back to the damaged one: told again.
    f->menuAction(names::mmnDiagnSmaleM)->trigger();
    EXPECT_TRUE(f->noticeText().contains(u"Table103S.cfg"_s));
    EXPECT_TRUE(bar(*f)->isVisible());
}

TEST_F(MainWindowNotices, JunkTableShowsNoJunkRows)
{
    QByteArray junk = "heading\n";
    for (int i = 0; i < 40; ++i)
        junk += "\xFF\xFE junk junk " + QByteArray::number(i * 7919) + " zz ~~~~~~~~~~~~ qq\n";
    writeFile(data() + u"/CONFIG/Table103.cfg"_s, junk);
    // With model 1 the diagnostics type is free, so TypDiagn=1 selects Table103.cfg, the file
    // filled with junk.
    writeFile(ini(), "[SYSTEM]\r\nBlokTyp=1\r\nTypDiagn=1\r\n");
    auto f = start();
    EXPECT_EQ(f->mainGridModel()->rowCount(), 0);
    EXPECT_TRUE(f->noticeText().contains(u"Table103.cfg:2: "_s)) << f->noticeText().toStdString();
    // Forty bad lines: a few are shown, the command lists them all.
    EXPECT_TRUE(f->noticeText().contains(u"ventrak-cli tables check"_s)) << f->noticeText().toStdString();
    // Closing the notice hides it; the faults stay in the core.
    f->findChild<QToolButton *>(names::btnNoticeClose)->click();
    EXPECT_FALSE(bar(*f)->isVisible());
    EXPECT_FALSE(f->bench().tableFaults().isEmpty());
}

TEST_F(MainWindowNotices, GoodTablesAndSettingsTellNothing)
{
    writeFile(ini(), "[CONNECT]\r\nTimeOut=700\r\n");
    auto f = start();
    EXPECT_TRUE(f->noticeText().isEmpty()) << f->noticeText().toStdString();
    EXPECT_FALSE(bar(*f)->isVisible());
    // An empty grid together with an empty notice would be a silent failure, so the rows are
    // checked as well.
    EXPECT_GT(f->mainGridModel()->rowCount(), 0);
}

TEST_F(MainWindowNotices, UnparsableSettingsFileIsToldKeptAndMovedAsideOnlyBySaving)
{
    // Broken in several ways at once: a lone carriage return inside the TimeOut line, a section
    // heading without its closing bracket and a stray 0x98 byte.
    const QByteArray broken("[CONNECT]\r\nTimeOut=900\rVZ=60\r\n[WINDOWS\r\nAcpTop=\x98\r\n");
    writeFile(ini(), broken);
    auto f = start();
    EXPECT_TRUE(f->noticeText().contains(u"не розпізнано"_s)) << f->noticeText().toStdString();
    EXPECT_TRUE(bar(*f)->isVisible());

    // Windows that keep their placement close without writing over it.
    for (const QString &name : {names::fmAcp, names::fmFlagss, names::fmErrorrP}) {
        if (QWidget *w = f->window(name)) {
            w->show();
            w->close();
        }
    }
    // Compared byte for byte, so even a rewrite that kept the meaning of the file would fail here.
    EXPECT_EQ(readFile(ini()), broken);

    // The user's save moves it aside and writes a new one.
    SettingsDialog &d = f->settingsDialog();
    d.setQuietMessages(true);
    d.loadFromFile();
    // Both checks on the moved file need a successful store, so a failure stops the test here and
    // prints the reason.
    ASSERT_TRUE(d.store()) << d.storeError().toStdString();
    ASSERT_FALSE(d.movedAside().isEmpty());
    EXPECT_EQ(readFile(d.movedAside()), broken);
    EXPECT_EQ(Ini(ini()).check().state, Ini::State::Parsed);
    // The successful save also clears the notice, without a restart of the window.
    EXPECT_TRUE(f->noticeText().isEmpty()) << f->noticeText().toStdString();
}

TEST_F(MainWindowNotices, SpinFieldsTakeTheirRangesFromTheKeys)
{
    // Covers a value far too low, one far too high, text in place of a number and, with VZ2 and
    // Fors, keys that are absent. They show as 500, 5000, 500, 100 and 128.
    writeFile(ini(), "[CONNECT]\r\nTimeOut=-5000\r\nVZ=2147483647\r\nTimeOut2=abc\r\n");
    auto f = start();
    SettingsDialog &d = f->settingsDialog();
    d.loadFromFile();
    const struct {
        const char16_t *name;
        // A reference to the key itself, so the limits of the field are compared with the key's
        // own lo and hi and not with numbers repeated here.
        const IntKey &key;
        int shown;
    } spins[] = {{u"seTimeOut", keys::TimeOut, 500}, {u"seVZ", keys::VZ, 5000},
                 {u"seTimeOut2", keys::TimeOut2, 500}, {u"seVZ2", keys::VZ2, 100},
                 {u"seFors", keys::Fors, 128}};
    for (const auto &s : spins) {
        auto *spin = d.findChild<QSpinBox *>(QString::fromUtf16(s.name));
        ASSERT_NE(spin, nullptr);
        EXPECT_EQ(spin->minimum(), s.key.lo) << QString::fromUtf16(s.name).toStdString();
        EXPECT_EQ(spin->maximum(), s.key.hi) << QString::fromUtf16(s.name).toStdString();
        EXPECT_EQ(spin->value(), s.shown) << QString::fromUtf16(s.name).toStdString();
    }
    // The running state holds the corrected numbers too, although nothing has been saved: -5000
    // became 500 and 2147483647 became 5000.
    EXPECT_EQ(f->sharedState().timeoutMs.load(), 500);
    EXPECT_EQ(f->sharedState().vzMs.load(), 5000);
}

} // namespace
