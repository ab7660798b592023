// ventrak-cli report against ventrak-sim: the PDF's text, as a PDF reader
// extracts it, holds the passports, the stored codes with their
// descriptions before and after the clearing, and the snapshot's values.
#include "support/E2eSupport.h"
#include "support/WaitFor.h"

#include "core/tables/DescriptionTables.h"
#include "sim/EcuModel.h"
#include "sim/EngineAnswerLayout.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ventrak::e2e;

namespace {

// The text of a PDF by pdftotext in content order, every run of blanks and
// line breaks one blank (a cell's text may wrap anywhere).
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(u"pdftotext"_s, {u"-raw"_s, u"-enc"_s, u"UTF-8"_s, pdf, u"-"_s});
    if (!p.waitForFinished(ventrak::testing::scaledMs(20000)) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

void writeIni(const QTemporaryDir &dir, const QString &text)
{
    QFile ini(dir.filePath(u"Ventrak.ini"_s));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(text.toUtf8());
}

// The catalogue line the stored-errors window shows for a code.
QString catalogueLine(quint8 hi, quint8 lo)
{
    QFile f(QStringLiteral(VENTRAK_SOURCE_DIR "/data/CONFIG/ErrorList.cfg"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return ventrak::lookupTroubleCode(QString::fromUtf8(f.readAll()).split(u'\n'), hi, lo).trimmed();
}

class ReportCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
            GTEST_SKIP() << "pdftotext (poppler-utils) is not installed; scripts/setup-deps installs it";
    }
};

} // namespace

TEST_F(ReportCli, HoldsWhatTheUnitsToldBeforeAndAfterClearing)
{
    SimProcess sim({u"--engine"_s, u"10.3"_s, u"--gas"_s, u"--seed"_s, u"7"_s});
    ASSERT_FALSE(sim.engine.isEmpty());
    ASSERT_FALSE(sim.gas.isEmpty());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeIni(dir, u"[CONNECT]\r\nComport=%1\r\nComport2=%2\r\n[SYSTEM]\r\nBlokTyp=1\r\nTypDiagn=1\r\n"
                  u"[REPORT]\r\nWorkshop=СТО «Дельта»\r\nTechnician=Іван Петренко\r\n"_s.arg(sim.engine, sim.gas));
    const QString pdf = dir.filePath(u"visit.pdf"_s);
    const ProgramRun run = runProgram(
        u"ventrak-cli"_s,
        {u"report"_s, u"--data-dir"_s, dir.path(), u"--engine"_s, u"--gas"_s, u"--seconds"_s, u"2"_s, u"--pdf"_s, pdf,
         u"--clear-errors"_s, u"--registration"_s, u"AA 1234 BC"_s, u"--conclusion"_s, u"Замінити давач кисню."_s},
        environmentWithLocale(u"uk_UA.UTF-8"_s), 90000);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString() << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(u"Записано: "_s + pdf)) << run.out.toStdString();
    const QString text = pdfText(pdf);
    ASSERT_FALSE(text.isEmpty());

    EXPECT_TRUE(text.contains(u"Звіт про діагностику"_s));
    EXPECT_TRUE(text.contains(u"СТО «Дельта»"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Іван Петренко"_s));
    EXPECT_TRUE(text.contains(u"AA 1234 BC"_s));
    EXPECT_TRUE(text.contains(u"Замінити давач кисню."_s));

    // The ECU's passport, every identification the simulator gives.
    for (const int id : {0x91, 0x92, 0x94, 0x95, 0x99, 0x9A}) {
        const QString part = QString::fromLatin1(ventrak::sim::identificationText(id, ventrak::sim::EcuModel::M103)).trimmed();
        ASSERT_FALSE(part.isEmpty());
        EXPECT_TRUE(text.contains(part)) << part.toStdString();
    }
    // The gas controller's passport as the status bar shows it.
    EXPECT_TRUE(text.contains(u"Блок керування ГБО: \"GBO-4\""_s)) << text.toStdString();

    // The simulator's two stored codes (P0130 and P0505) with their
    // descriptions before the clearing, none after it.
    const QString p0130 = catalogueLine(0x01, 0x30);
    const QString p0505 = catalogueLine(0x05, 0x05);
    ASSERT_TRUE(p0130.startsWith(u"P0130"_s));
    ASSERT_TRUE(p0505.startsWith(u"P0505"_s));
    EXPECT_TRUE(text.contains(u"ЕБК (збережені) "_s + p0130 + u" "_s + p0505 + u" Помилок немає"_s))
        << text.toStdString();

    // Every value of the snapshot as the grid showed it, with its units.
    int values = 0;
    static const QRegularExpression snapshotLine(u"^Знімок (ЕБК|ГБО): (\\S+) = (.*)$"_s);
    for (const QString &line : run.out.split(u'\n')) {
        const auto m = snapshotLine.match(line);
        if (!m.hasMatch())
            continue;
        const QString expected = (m.captured(2) + u" "_s + m.captured(3)).simplified();
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString();
        ++values;
    }
    EXPECT_GT(values, 40) << run.out.toStdString();
    // The grid's numbers in the Ukrainian form.
    EXPECT_TRUE(text.contains(QRegularExpression(u"UBat \\d+,\\d+ В"_s))) << text.toStdString();
}

TEST_F(ReportCli, AVisitWithNothingReadSaysSo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeIni(dir, u"[CONNECT]\r\nComport=%1\r\n"_s.arg(dir.filePath(u"no-such-port"_s)));
    const QString pdf = dir.filePath(u"empty.pdf"_s);
    const ProgramRun run = runProgram(u"ventrak-cli"_s,
                                      {u"report"_s, u"--data-dir"_s, dir.path(), u"--engine"_s, u"--seconds"_s,
                                       u"1"_s, u"--pdf"_s, pdf},
                                      environmentWithLocale(u"uk_UA.UTF-8"_s), 60000);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1) << "the link failed: " << run.out.toStdString();
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(u"нічого не прочитано"_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"Прочитані помилки"_s));
}

TEST_F(ReportCli, RefusesOptionsItCannotUse)
{
    for (const QStringList &args : {QStringList{u"report"_s, u"--engine"_s},
                                    QStringList{u"report"_s, u"--pdf"_s, u"x.pdf"_s},
                                    QStringList{u"report"_s, u"--engine"_s, u"--pdf"_s, u"x.pdf"_s, u"--seconds"_s,
                                                u"0"_s}}) {
        const ProgramRun run = runProgram(u"ventrak-cli"_s, args);
        EXPECT_EQ(run.exitCode, 2) << args.join(u' ').toStdString();
    }
}
