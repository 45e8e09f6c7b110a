/*
 * Starts the program as a child process and drives it through a local socket, one JSON object per
 * line in each direction. The constructor launches the process and connects; the click, wait and
 * lookup helpers all go through Request, which sends one line and waits for one line back. Without
 * a connection Request answers with ok set to false, so the helpers report failure instead of
 * blocking. The rest prepares sample content, copies the executable and looks at the libraries a
 * process has mapped.
 */
#include "tests/e2e/program_driver.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QThread>

#include <gtest/gtest.h>

namespace vobi::test {
namespace {

// Tests the condition before the clock, so one that already holds succeeds even with a limit of 0.
// Time spent inside `done` counts too, but is not cut short: the call can outlast `ms` by one
// round.
bool PumpUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

}  // namespace

QString BuiltProgram(const QString& name) {
    return QDir(qEnvironmentVariable("VOBI_BINARY_DIR")).filePath(QStringLiteral("bin/") + name);
}

// The first call runs the generator and later calls return the same folder, so tests must not
// change what is in it. A nonzero exit code fails the calling test, but the path is still
// returned.
QString SampleContent() {
    static TempFolder* folder = nullptr;
    if (!folder) {
        folder = new TempFolder;  // lives as long as the test process
        QProcess generator;
        generator.setProcessChannelMode(QProcess::MergedChannels);
        generator.start(BuiltProgram(QStringLiteral("vobi-content")),
                        {"--out", folder->path(), "--no-media"});
        generator.waitForFinished(120000);
        EXPECT_EQ(generator.exitCode(), 0) << generator.readAll().toStdString();
    }
    return folder->path();
}

ProgramDriver::ProgramDriver(const TempFolder& root, QStringList extraArguments,
                             const QString& dataDir, const QString& program)
    : dataDir_(dataDir.isEmpty() ? root.file(QStringLiteral("data")) : dataDir) {
    // Shared by all drivers of the test process, so two drivers on one root get different sockets,
    // such as auto-1.sock and auto-2.sock. Their default data folder is the same, which lets a
    // second start find what the first one saved.
    static int counter = 0;
    const QString socketPath = root.file(QStringLiteral("auto-%1.sock").arg(++counter));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VOBI_AUTOMATION"), socketPath);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(
        program.isEmpty() ? BuiltProgram(QStringLiteral("vobi")) : program,
        QStringList{"--app-dir", SampleContent() + QStringLiteral("/app"), "--data-dir", dataDir_} +
            extraArguments);
    // The socket can't be reached until the program listens on it, so connecting is retried. The
    // wait also ends when the process has ended, to save the 20 seconds; that is why the socket
    // state is checked afterwards.
    connected_ = PumpUntil(
                     [&] {
                         if (process_.state() == QProcess::NotRunning) {
                             return true;
                         }
                         socket_.connectToServer(socketPath);
                         return socket_.waitForConnected(50);
                     },
                     20000) &&
                 socket_.state() == QLocalSocket::ConnectedState;
}

ProgramDriver::~ProgramDriver() {
    Finish(2000);
}

QJsonObject ProgramDriver::Request(const QJsonObject& request, int timeoutMs) {
    if (!connected_) {
        return {{"ok", false}, {"error", "not connected"}};
    }
    socket_.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    socket_.flush();
    QByteArray line;
    const bool answered = PumpUntil(
        [&] {
            socket_.waitForReadyRead(5);
            buffer_ += socket_.readAll();
            const qsizetype nl = buffer_.indexOf('\n');
            if (nl < 0) {
                // A lost connection ends the wait with `line` still empty, which becomes the "no
                // answer" reply below.
                return socket_.state() != QLocalSocket::ConnectedState;
            }
            // One read can bring more than one line. With {"ok":true}, a newline and {"a in the
            // buffer, `nl` is 11: 11 bytes are taken, 12 removed, and {"a stays for the next call.
            line = buffer_.left(nl);
            buffer_.remove(0, nl + 1);
            return true;
        },
        timeoutMs);
    if (!answered || line.isEmpty()) {
        return {{"ok", false}, {"error", "no answer"}};
    }
    // Text that is no JSON object gives an empty object, whose "ok" reads as false.
    return QJsonDocument::fromJson(line).object();
}

QJsonObject ProgramDriver::Request(const char* json, int timeoutMs) {
    return Request(QJsonDocument::fromJson(QByteArray(json)).object(), timeoutMs);
}

bool ProgramDriver::EnterAsVisitor() {
    return WaitWindow(QStringLiteral("VobiWnd")) &&
           Click(QStringLiteral("VobiWnd"), QStringLiteral("BtnVisitor")) &&
           WaitWindow(QStringLiteral("VobiMainFrame"));
}

bool ProgramDriver::Click(const QString& window, const QString& control) {
    return Request(QJsonObject{{"cmd", "click"}, {"window", window}, {"control", control}})
        .value("ok")
        .toBool();
}

// Returns the first match in list order, or an empty object, whose id reads as 0.
QJsonObject ProgramDriver::Window(const QString& className) {
    const QJsonObject reply = Request(R"({"cmd":"windows"})");
    for (const QJsonValue& w : reply.value("windows").toArray()) {
        if (w.toObject().value("class").toString() == className) {
            return w.toObject();
        }
    }
    return {};
}

bool ProgramDriver::WaitWindow(const QString& className, int timeoutMs) {
    // The program gets the limit itself, and the local wait is 2 seconds longer so that its own
    // "timed out" answer can still arrive: 20000 ms there means 22000 ms here.
    return Request(QJsonObject{{"cmd", "wait"}, {"window", className}, {"timeout_ms", timeoutMs}},
                   timeoutMs + 2000)
        .value("ok")
        .toBool();
}

// Looks only at the last window of the list and polls until that is one not in `known`. The list
// is asked for at least once, even with a limit of 0; 0 as the result means that no new window
// came.
int ProgramDriver::WaitNewestWindow(const QList<int>& known, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    do {
        const QJsonArray windows = Request(R"({"cmd":"windows"})").value("windows").toArray();
        const int newest = windows.isEmpty() ? 0 : windows.last().toObject().value("id").toInt();
        if (newest != 0 && !known.contains(newest)) {
            return newest;
        }
        QThread::msleep(50);
    } while (timer.elapsed() < timeoutMs);
    return 0;
}

QJsonObject ProgramDriver::Control(const QString& window, const QString& name) {
    const QJsonObject tree = Request(QJsonObject{{"cmd", "tree"}, {"window", window}});
    for (const QJsonValue& v : tree.value("controls").toArray()) {
        if (v.toObject().value("name").toString() == name) {
            return v.toObject();
        }
    }
    return {};
}

// Copies the executable without the files beside it. QFile::copy does not overwrite, so a second
// call with the same root returns an empty path.
QString CopyProgramAlone(const TempFolder& root) {
    const QString program = root.file(QStringLiteral("alone/bin/vobi"));
    if (!QDir().mkpath(root.file(QStringLiteral("alone/bin"))) ||
        !QFile::copy(BuiltProgram(QStringLiteral("vobi")), program) ||
        !QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner)) {
        return {};
    }
    return program;
}

// Searches the whole map text for `library`, so a part of a file name is enough. A process that is
// gone has no readable map and gives false.
bool LibraryMapped(qint64 pid, const QByteArray& library) {
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

bool WaitLibraryMapped(qint64 pid, const QByteArray& library, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!LibraryMapped(pid, library)) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QThread::msleep(20);
    }
    return true;
}

// Reading empties the pipe: each call returns only what was written since the last one, standard
// error included. A caller that needs everything has to collect it.
QString ProgramDriver::Output() {
    return QString::fromUtf8(process_.readAll());
}

// May be called again, as the destructor does after an explicit call: an ended process skips the
// wait and its exit code is returned once more.
int ProgramDriver::Finish(int ms) {
    socket_.abort();
    if (process_.state() != QProcess::NotRunning && !process_.waitForFinished(ms)) {
        process_.kill();
        process_.waitForFinished(2000);
    }
    return process_.exitCode();
}

}  // namespace vobi::test
