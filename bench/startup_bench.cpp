// Starts the real program on the sample content and measures, as medians of 20 runs:
// process start to the login window shown, the visitor click to the main window shown,
// the same start measure for a minimal Qt window made by this benchmark, the resident
// memory with the main window shown, and a tab switch with a full repaint.
// Prints "name: value" lines: first offscreen (unless QT_QPA_PLATFORM says otherwise), then
// the same figures prefixed "xvfb_" on a private virtual X display (left out, with a note on
// stderr, when Xvfb is not installed).

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The minimal window: reports its first paint on stdout.
class BaselineWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Hello"));
        if (!reported_) {
            reported_ = true;
            std::fputs("painted\n", stdout);
            std::fflush(stdout);
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        }
    }

private:
    bool reported_ = false;
};

int RunBaselineWindow(int argc, char** argv) {
    QApplication app(argc, argv);
    BaselineWindow w;
    w.resize(440, 470);
    w.show();
    return QApplication::exec();
}

QString ProgramPath(const QString& name) {
    return QCoreApplication::applicationDirPath() + u'/' + name;
}

double BaselineStartMs(const QProcessEnvironment& env) {
    QProcess child;
    child.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    child.start(QCoreApplication::applicationFilePath(), {"--baseline-window"});
    child.waitForReadyRead(30000);
    const double ms = timer.nsecsElapsed() / 1e6;
    child.waitForFinished(5000);
    return ms;
}

class Program {
public:
    Program(QProcessEnvironment env, const QString& appDir, const QString& dataDir,
            const QString& socket) {
        env.insert("VOBI_AUTOMATION", socket);
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The socket is awaited without polling: polling every half millisecond took a good
        // part of a core from the program being measured (which uses two at start-up), and
        // the minimal window it is compared with is awaited with a blocking read.
        QFileSystemWatcher folder({QFileInfo(socket).absolutePath()});
        QEventLoop loop;
        QObject::connect(&folder, &QFileSystemWatcher::directoryChanged, &loop, &QEventLoop::quit);
        QTimer wake;  // a late look, should the program end without ever listening
        QObject::connect(&wake, &QTimer::timeout, &loop, &QEventLoop::quit);
        wake.start(100);
        timer_.start();
        process_.start(ProgramPath("vobi"), {"--app-dir", appDir, "--data-dir", dataDir,
                                             "--service-url", "http://127.0.0.1:1"});
        while (timer_.elapsed() < 30000 && process_.state() != QProcess::NotRunning) {
            socket_.connectToServer(socket);
            if (socket_.waitForConnected(2)) {
                break;
            }
            if (QFileInfo::exists(socket)) {
                // Bound and not listening yet (a matter of microseconds), or left behind by a
                // program that ended: the events tell the process's state.
                QThread::usleep(200);
                QCoreApplication::processEvents();
            } else {
                loop.exec();
            }
        }
    }
    ~Program() {
        process_.kill();
        process_.waitForFinished(5000);
    }
    double ElapsedMs() const { return timer_.nsecsElapsed() / 1e6; }
    qint64 Pid() const { return process_.processId(); }

    QJsonObject Request(const QByteArray& json) {
        socket_.write(json + '\n');
        socket_.flush();
        while (!socket_.canReadLine()) {
            if (!socket_.waitForReadyRead(30000)) {
                return {};
            }
        }
        return QJsonDocument::fromJson(socket_.readLine()).object();
    }

private:
    QProcess process_;
    QLocalSocket socket_;
    QElapsedTimer timer_;
};

double ResidentMiB(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
        }
    }
    return 0;
}

// Twenty starts of the program, each after one of the minimal window (a start's time drifts
// with the machine's load by a fifth or more: twenty keep the medians steady), on the
// platform that `env` names; prints the figures with `prefix` before each name. The start
// ratio is the ratio of the two medians; the paired start ratio, the median of the twenty
// ratios of a program start to the minimal window's start just before it, is printed beside
// it: the machine's speed can change within a run, and the ratio of the medians can then set
// a program start of a slow spell against a minimal window of a fast one.
bool Measure(const QProcessEnvironment& env, const QTemporaryDir& root, const QString& appDir,
             const QString& prefix) {
    constexpr int kRuns = 20;
    std::vector<double> baseline, login, visitor, rss, tabs;
    for (int run = 0; run < kRuns; ++run) {
        baseline.push_back(BaselineStartMs(env));
        const QString data = root.filePath(QStringLiteral("%1data%2").arg(prefix).arg(run));
        Program program(env, appDir, data,
                        root.filePath(QStringLiteral("%1s%2").arg(prefix).arg(run)));
        if (!program.Request(R"({"cmd":"wait","window":"VobiWnd","timeout_ms":30000})")
                 .value("ok")
                 .toBool()) {
            std::fprintf(stderr, "startup_bench: no login window\n");
            return false;
        }
        login.push_back(program.ElapsedMs());
        QElapsedTimer click;
        click.start();
        program.Request(R"({"cmd":"click","window":"VobiWnd","control":"BtnVisitor"})");
        program.Request(R"({"cmd":"wait","window":"VobiMainFrame","timeout_ms":30000})");
        visitor.push_back(click.nsecsElapsed() / 1e6);
        rss.push_back(ResidentMiB(program.Pid()));
        if (run == 0) {
            const QByteArray repaint = R"({"cmd":"repaint","window":"VobiMainFrame"})";
            for (int i = 0; i < 20; ++i) {
                QElapsedTimer t;
                t.start();
                program.Request(
                    i % 2 ? R"({"cmd":"click","window":"VobiMainFrame","control":"tabHome"})"
                          : R"({"cmd":"click","window":"VobiMainFrame","control":"tabWrite"})");
                program.Request(repaint);
                tabs.push_back(t.nsecsElapsed() / 1e6);
            }
        }
    }
    const double base = Median(baseline);
    const double start = Median(login);
    std::vector<double> ratios;
    for (size_t i = 0; i < login.size(); ++i) {
        if (baseline[i] > 0) {
            ratios.push_back(login[i] / baseline[i]);
        }
    }
    const QByteArray p = prefix.toUtf8();
    std::printf("%sqt_baseline_start_ms: %.1f\n", p.constData(), base);
    std::printf("%slogin_window_start_ms: %.1f\n", p.constData(), start);
    std::printf("%sstart_ratio: %.2f\n", p.constData(), base > 0 ? start / base : 0.0);
    std::printf("%spaired_start_ratio: %.2f\n", p.constData(), Median(ratios));
    std::printf("%svisitor_to_main_ms: %.1f\n", p.constData(), Median(visitor));
    std::printf("%srss_main_mib: %.1f\n", p.constData(), Median(rss));
    std::printf("%stab_switch_median_ms: %.2f\n", p.constData(), Median(tabs));
    std::fflush(stdout);
    return true;
}

// A private virtual X display for the runs under X11.
class VirtualDisplay {
public:
    ~VirtualDisplay() {
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            if (!server_.waitForFinished(3000)) {
                server_.kill();
                server_.waitForFinished(3000);
            }
        }
    }

    bool Start() {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (program.isEmpty()) {
            return false;
        }
        // A display number that no other server holds.
        for (int number = 90 + static_cast<int>(QCoreApplication::applicationPid() % 100);
             number < 400; ++number) {
            const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)) ||
                QFile::exists(socket)) {
                continue;
            }
            name_ = QStringLiteral(":%1").arg(number);
            server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            server_.start(program, {name_, "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
            if (!server_.waitForStarted(5000)) {
                return false;
            }
            QElapsedTimer waited;
            waited.start();
            while (waited.elapsed() < 10000 && server_.state() == QProcess::Running) {
                if (QFile::exists(socket)) {
                    return true;
                }
                QThread::msleep(20);
            }
            // Lost a race for the number: try the next one.
            server_.kill();
            server_.waitForFinished(3000);
        }
        return false;
    }

    QString Name() const { return name_; }

private:
    QProcess server_;
    QString name_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && QByteArray(argv[1]) == "--baseline-window") {
        return RunBaselineWindow(argc, argv);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    QProcess generator;
    generator.start(ProgramPath("vobi-content"), {"--out", root.path(), "--no-media"});
    generator.waitForFinished(120000);
    if (generator.exitCode() != 0) {
        std::fprintf(stderr, "startup_bench: vobi-content failed\n");
        return 1;
    }
    const QString appDir = root.filePath("app");

    if (!Measure(QProcessEnvironment::systemEnvironment(), root, appDir, QString())) {
        return 1;
    }

    VirtualDisplay display;
    if (!display.Start()) {
        std::fprintf(stderr, "startup_bench: no Xvfb display; the xvfb_ figures are left out\n");
        return 0;
    }
    QProcessEnvironment x11 = QProcessEnvironment::systemEnvironment();
    x11.insert("QT_QPA_PLATFORM", "xcb");
    x11.insert("DISPLAY", display.Name());
    return Measure(x11, root, appDir, QStringLiteral("xvfb_")) ? 0 : 1;
}
