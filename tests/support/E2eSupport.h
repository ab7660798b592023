#pragma once
// What the end-to-end tests share: ventrak-sim running for the length of one
// test (the application object QProcess and the serial backend want comes
// from QtAppEnvironment.cpp).

#include "support/WaitFor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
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
    bool stop(int signal = SIGTERM)
    {
        ::kill(pid_t(m_process.processId()), signal);
        return m_process.waitForFinished(ventrak::testing::scaledMs(3000)) && m_process.exitStatus() == QProcess::NormalExit
            && m_process.exitCode() == 0;
    }
    QString engine;
    QString gas;

private:
    QProcess m_process;
};

} // namespace ventrak::e2e
