/*
 * Runs the program in a throwaway home directory and ends it, by SIGTERM with a timed wait or by
 * SIGKILL at destruction.
 */
#include "tests/e2e/terminalprocess.h"

#include "tests/e2e/builtprogram.h"

#include <QFile>
#include <QTest>

TerminalProcess::TerminalProcess(const QStringList& arguments)
{
    QFile asoundrc(home_.filePath(QStringLiteral(".asoundrc")));
    asoundrc.open(QIODevice::WriteOnly);
    asoundrc.write("pcm.!default { type null }\n");
    asoundrc.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home_.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       home_.filePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process_.setProcessEnvironment(environment);
    // Standard error joins standard output, so output() returns both.
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(QString::fromStdString(builtProgram(QUELLON_TERMINAL)), arguments);
    process_.waitForStarted();
}

TerminalProcess::~TerminalProcess()
{
    // Waiting after the kill means nothing writes to home_ any more when it is removed.
    if (!running())
        return;
    process_.kill();
    process_.waitForFinished();
}

std::chrono::milliseconds TerminalProcess::terminate(int timeoutMs)
{
    const auto start = std::chrono::steady_clock::now();
    process_.terminate();
    // QProcess learns of the exit through the event loop, which this wait keeps running. The -1
    // stays distinct from 0, an exit within the first millisecond.
    if (!QTest::qWaitFor([this] { return !running(); }, timeoutMs))
        return std::chrono::milliseconds(-1);
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start);
}

bool TerminalProcess::endedCleanly() const
{
    // Ask only once running() is false. A death by signal counts as CrashExit, whatever the exit
    // code.
    return process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
}
