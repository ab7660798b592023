#pragma once
// What the end-to-end tests share: ventrak-sim running for the length of one
// test (the application object QProcess and the serial backend want comes
// from QtAppEnvironment.cpp).

#include "support/WaitFor.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <csignal>
#include <sys/types.h>

namespace ventrak::e2e {

// ventrak-sim running for one test, with the paths it announced.
class SimProcess {
public:
    // `lines`: how many "engine:"/"gas:" lines to wait for; by default one
    // for each of --engine and --gas among the arguments.
    explicit SimProcess(const QStringList &args, int lines = -1)
    {
        m_process.setProgram(QStringLiteral(VENTRAK_BIN_DIR "/ventrak-sim"));
        m_process.setArguments(args);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start();
        QElapsedTimer t;
        t.start();
        QByteArray out;
        const int wanted = lines >= 0 ? lines
                                      : int(args.contains(QStringLiteral("--gas"))) + int(args.contains(QStringLiteral("--engine")));
        while (t.elapsed() < ventrak::testing::scaledMs(5000) && out.count('\n') < wanted) {
            m_process.waitForReadyRead(100);
            out += m_process.readAllStandardOutput();
        }
        for (const QByteArray &line : out.split('\n')) {
            if (line.startsWith("engine: "))
                engine = QString::fromLocal8Bit(line.mid(8)).trimmed();
            else if (line.startsWith("gas: "))
                gas = QString::fromLocal8Bit(line.mid(5)).trimmed();
        }
    }
    ~SimProcess()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(ventrak::testing::scaledMs(2000))) {
            m_process.kill();
            m_process.waitForFinished(ventrak::testing::scaledMs(2000));
        }
    }
    SimProcess(const SimProcess &) = delete;
    SimProcess &operator=(const SimProcess &) = delete;

    // SIGTERM (or another signal); true when it ended by itself with status 0.
    // Otherwise stopReport() says how it ended and what it wrote to stderr.
    bool stop(int signal = SIGTERM)
    {
        ::kill(pid_t(m_process.processId()), signal);
        QElapsedTimer t;
        t.start();
        const bool finished = m_process.waitForFinished(ventrak::testing::scaledMs(3000));
        const bool ok = finished && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
        if (!ok) {
            m_stopReport = !finished ? QStringLiteral("still running after %1 ms").arg(t.elapsed())
                : m_process.exitStatus() == QProcess::CrashExit ? QStringLiteral("crashed")
                                                                : QStringLiteral("exit code %1").arg(m_process.exitCode());
            m_stopReport += QStringLiteral("; stderr: ") + QString::fromLocal8Bit(m_process.readAllStandardError().right(4000));
        }
        return ok;
    }
    std::string stopReport() const { return m_stopReport.toStdString(); }
    QString engine;
    QString gas;

private:
    QProcess m_process;
    QString m_stopReport;
};

// One run of a program of the build (ventrak, ventrak-cli, ventrak-sim) to
// its end: exit code -1 when it crashed or had to be killed after `timeoutMs`.
struct ProgramRun {
    bool finished = false;
    int exitCode = -1;
    QString out;
    QString err;
};

inline ProgramRun runProgram(const QString &program, const QStringList &args,
                             const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(),
                             int timeoutMs = 30000)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QDir(QString::fromUtf8(VENTRAK_BIN_DIR)).filePath(program), args);
    ProgramRun run;
    if (!p.waitForFinished(ventrak::testing::scaledMs(timeoutMs))) {
        p.kill();
        p.waitForFinished(ventrak::testing::scaledMs(3000));
        return run;
    }
    run.finished = true;
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

// The system's environment with LC_ALL set: what the programs print must not
// depend on the machine's locale.
inline QProcessEnvironment environmentWithLocale(const QString &locale)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), locale);
    return env;
}

// `ventrak-cli record` ends by naming every file it wrote, one
// "Записано: FILE" line each, after all it said about the links.
inline QStringList recordedFiles(const QString &out)
{
    QStringList files;
    const QString prefix = QStringLiteral("Записано: ");
    for (const QString &line : out.split(QLatin1Char('\n')))
        if (line.startsWith(prefix))
            files.append(line.mid(prefix.size()));
    return files;
}

// What the recorder printed before its list of files (or before the line
// that says it has none).
inline QString beforeRecordedFiles(const QString &out)
{
    qsizetype at = out.indexOf(QStringLiteral("Записано: "));
    if (at < 0)
        at = out.indexOf(QStringLiteral("Нічого не записано."));
    return at < 0 ? out : out.left(at);
}

} // namespace ventrak::e2e
