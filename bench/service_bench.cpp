// Drives a vobi-server with many concurrent clients (the service client library on
// threads) for a fixed time: logins, sign-ins, study rewards and rank reads. Prints
// requests_per_s, p50_ms, p99_ms and lost_updates (points granted to the clients that
// the database does not show, or the reverse).
// Then the HTTP load tool wrk runs against the same service for --wrk-seconds each: a
// static file (wrk_requests_per_s) and a signed read, getUserInfo with a fresh stamp and
// signature every second (wrk_signed_requests_per_s, script wrk_signed.lua beside the
// executable); wrk_errors counts non-2xx replies, socket errors and refused signatures of
// both runs. Without wrk installed these lines are skipped with a note.
//
// Usage: service_bench [--seconds N] [--threads N] [--users N] [--wrk-seconds N]
//                      [--server PATH]

#include "account/account_client.h"
#include "account/protocol.h"
#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

using namespace vobi;

namespace {

// Starts a vobi-server on a loopback port with a new data directory, registers the users and lets
// worker threads send a fixed mix of requests until the time is up. Each worker writes only to its
// own ThreadResult, and these are merged after the threads are joined, so no lock is needed. The
// points the replies granted are then compared with the balances the server returns, and wrk is
// run against the same server before it is stopped. Lost updates and failed requests are only
// printed; the exit code reflects set-up and the wrk runs.
struct ThreadResult {
    std::vector<double> latenciesMs;
    // Indexed like the list of user names; the worker sizes it before its first request.
    std::vector<long long> grantedPerUser;
    long long failures = 0;
};

// While `ok` is false the other figures are just their zero defaults and not a measurement.
struct WrkRun {
    bool ok = false;
    double requestsPerSecond = 0;
    long long errors = 0;  // non-2xx replies, socket errors, refused signatures
};

// Adds up every captured number of every match, starting at group 1 because group 0 is the whole
// match. For "Socket errors: connect 0, read 3, write 0, timeout 2" the four-group pattern gives
// 5. No match gives 0, which suits wrk, as it leaves out its error lines when there is nothing to
// report.
long long CountAfter(const QString& output, const QString& pattern) {
    long long sum = 0;
    QRegularExpressionMatchIterator it = QRegularExpression(pattern).globalMatch(output);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        for (int group = 1; group <= match.lastCapturedIndex(); ++group) {
            sum += match.captured(group).toLongLong();
        }
    }
    return sum;
}

// One wrk run of `seconds` with two threads and 16 connections; its figures from wrk's
// report ("Requests/sec:", "Non-2xx or 3xx responses:", "Socket errors:") and the script's
// "rejected:" line.
WrkRun RunWrk(const QString& wrk, const QString& url, int seconds, const QStringList& script) {
    QProcess process;
    // Merges stderr into stdout, so one text holds everything that is searched below or printed on
    // failure.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The first two entries of `script` are wrk's own option and its value and go before the URL;
    // the rest, from "--" on, must follow it. An empty list adds nothing on either side, which
    // gives the plain run.
    process.start(wrk, QStringList{QStringLiteral("-t2"), QStringLiteral("-c16"),
                                   QStringLiteral("-d%1s").arg(seconds),
                                   QStringLiteral("--timeout"), QStringLiteral("5s")} +
                           script.mid(0, 2) + QStringList{url} + script.mid(2));
    WrkRun run;
    // Allows 30 s beyond the run itself, so a 5 s run is given up after 35 s. The second wait,
    // after the kill, collects the ended process before its QProcess is destroyed.
    if (!process.waitForFinished((seconds + 30) * 1000)) {
        process.kill();
        process.waitForFinished();
        std::fprintf(stderr, "service_bench: wrk did not finish\n");
        return run;
    }
    const QString output = QString::fromLocal8Bit(process.readAll());
    const QRegularExpressionMatch rate =
        QRegularExpression(QStringLiteral("Requests/sec:\\s*([0-9.]+)")).match(output);
    // A zero exit code is not enough: without the rate line there is no figure to return, and `ok`
    // stays false.
    if (process.exitCode() != 0 || !rate.hasMatch()) {
        std::fprintf(stderr, "service_bench: wrk failed: %s\n", qPrintable(output));
        return run;
    }
    run.ok = true;
    run.requestsPerSecond = rate.captured(1).toDouble();
    run.errors = CountAfter(output, QStringLiteral("Non-2xx or 3xx responses:\\s*(\\d+)")) +
                 CountAfter(output, QStringLiteral("Socket errors: connect (\\d+), read (\\d+), "
                                                   "write (\\d+), timeout (\\d+)")) +
                 CountAfter(output, QStringLiteral("rejected: (\\d+)"));
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int seconds = 20;
    int threads = 8;
    int users = 16;
    int wrkSeconds = 5;
    QString serverPath = QCoreApplication::applicationDirPath() + QStringLiteral("/vobi-server");
    const QStringList args = app.arguments();
    // Options are read as name and value pairs. A last argument without a value is ignored, and an
    // unknown name is skipped together with its value. Text that is no number converts to 0 and is
    // raised to 1, so "--threads x" runs one thread and not the default eight.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--seconds")) {
            seconds = std::max(1, args[i + 1].toInt());
        } else if (args[i] == QLatin1String("--threads")) {
            threads = std::max(1, args[i + 1].toInt());
        } else if (args[i] == QLatin1String("--users")) {
            users = std::max(1, args[i + 1].toInt());
        } else if (args[i] == QLatin1String("--wrk-seconds")) {
            wrkSeconds = std::max(1, args[i + 1].toInt());
        } else if (args[i] == QLatin1String("--server")) {
            serverPath = args[i + 1];
        }
    }

    QTemporaryDir temp;
    InitAppFolders({temp.filePath(QStringLiteral("app")), temp.filePath(QStringLiteral("user"))});
    // The static file of the wrk run: the update page the program asks for.
    const QString content = temp.filePath(QStringLiteral("content"));
    QDir().mkpath(content + QStringLiteral("/Vobi/Update"));
    QFile page(content + QStringLiteral("/Vobi/Update/newversion.htm"));
    if (!page.open(QIODevice::WriteOnly) || page.write(QByteArray(2048, 'v')) != 2048) {
        std::fprintf(stderr, "service_bench: cannot write the static file\n");
        return 1;
    }
    // Closing flushes the buffered bytes, so the whole file is on disk before the server starts.
    page.close();
    QProcess server;
    // Port 0 lets the system pick a free port, which the server then reports in its output. The
    // server gets eight threads more than there are client threads, but at least 16: 8 clients
    // give 16, 20 clients give 28.
    server.start(serverPath,
                 {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data-dir"),
                  temp.filePath(QStringLiteral("data")), QStringLiteral("--content-dir"), content,
                  QStringLiteral("--threads"), QString::number(std::max(16, threads + 8))});
    QByteArray output;
    // Output can arrive in pieces, so it is collected until a line is complete. The loop also ends
    // when 10 s pass without output or the server exits.
    while (!output.contains('\n') && server.waitForReadyRead(10000)) {
        output += server.readAllStandardOutput();
    }
    const qsizetype at = output.indexOf(':', output.indexOf("listening on"));
    if (at < 0) {
        std::fprintf(stderr, "service_bench: vobi-server did not start (%s)\n",
                     qPrintable(serverPath));
        return 1;
    }
    const QString base =
        QStringLiteral("http://127.0.0.1:%1").arg(output.mid(at + 1).trimmed().toInt());

    QStringList names;
    for (int u = 0; u < users; ++u) {
        // Name and password both derive from the index, for example bench3 and secret3, so a
        // worker can rebuild the password from `u` alone.
        names << QStringLiteral("bench%1").arg(u);
        if (CAccountClient(base, base)
                .Register(names.back(), QStringLiteral("secret%1").arg(u), QString(), false) != 1) {
            std::fprintf(stderr, "service_bench: registration failed\n");
            return 1;
        }
    }

    std::atomic<bool> stop{false};
    // Sized before the threads start and not resized afterwards, because each worker keeps a
    // reference to its element.
    std::vector<ThreadResult> results(static_cast<std::size_t>(threads));
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // `t` is captured by value since the loop goes on changing it. The rest is captured by
        // reference and outlives the workers, which are joined below.
        workers.emplace_back([&, t] {
            ThreadResult& result = results[static_cast<std::size_t>(t)];
            result.grantedPerUser.assign(static_cast<std::size_t>(users), 0);
            result.latenciesMs.reserve(100000);
            long long n = 0;
            // Relaxed order is enough: the flag only ends the loop, and it is join that makes the
            // results visible to the main thread.
            while (!stop.load(std::memory_order_relaxed)) {
                // Threads start at different users and move on by one with each request. With 16
                // users, thread 2 begins at user 2 and reaches user 1 at n = 15. More threads than
                // users means that several work on the same account at once.
                const int u = static_cast<int>((t + n) % users);
                const QString& name = names[u];
                // A new client for each request, created before the clock starts so that its
                // construction is not timed.
                CAccountClient client(base, base);
                const auto start = std::chrono::steady_clock::now();
                bool ok = true;
                // Ten requests make one round: two logins, two study rewards, one sign-in, two
                // reads each of the rank and of the user's info, and one read of the user's own
                // rank through the default branch, which only 9 reaches.
                switch (n % 10) {
                    case 0:
                    case 5:
                        ok = client.Login(name, QStringLiteral("secret%1").arg(u)) == 1;
                        break;
                    case 1:
                    case 6: {
                        // With t = 0 and n = 1 the user index is 1 and the rule below reads
                        // "study&name=1-2-2". The pair of t and n does not recur within a run.
                        int points = 0;
                        // A unit of its own per request: every reward is granted once.
                        const QString rule =
                            QStringLiteral("study&name=%1-%2-%3").arg(t + 1).arg(u + 1).arg(n + 1);
                        ok = client.OperBeiScore(name, rule, &points) == 1;
                        result.grantedPerUser[static_cast<std::size_t>(u)] += points;
                        break;
                    }
                    case 2: {
                        int points = 0;
                        ok = client.OperBeiScore(name, QStringLiteral("sign"), &points) == 1;
                        // The sign rule is the same in each call, so the tally relies on the
                        // points the reply reports and not on a fixed amount per call.
                        result.grantedPerUser[static_cast<std::size_t>(u)] += points;
                        break;
                    }
                    case 3:
                    case 7: {
                        QStringList items;
                        client.GetRedFlowerRank(name, 0, items);
                        // The rank calls are judged by the length of the list they fill.
                        ok = items.size() == 10;
                        break;
                    }
                    case 4:
                    case 8: {
                        UserVobiInfo info;
                        ok = client.GetUserVobiInfo(name, info) == 1;
                        break;
                    }
                    default: {
                        QStringList items;
                        client.GetUserRedFlowerRank(name, items);
                        ok = items.size() == 10;
                        break;
                    }
                }
                const auto end = std::chrono::steady_clock::now();
                // Failed requests are recorded too, so they count in the percentiles and in
                // requests_per_s as well as in `failures`.
                result.latenciesMs.push_back(
                    std::chrono::duration<double, std::milli>(end - start).count());
                if (!ok) {
                    ++result.failures;
                }
                ++n;
            }
        });
    }
    QElapsedTimer timer;
    timer.start();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    stop = true;
    for (auto& w : workers) {
        w.join();
    }
    // Read after the joins, so the time includes the requests still under way when `stop` was set;
    // those are in the request count too.
    const double elapsed = static_cast<double>(timer.elapsed()) / 1000.0;

    std::vector<double> all;
    long long failures = 0;
    std::vector<long long> granted(static_cast<std::size_t>(users), 0);
    for (const auto& r : results) {
        all.insert(all.end(), r.latenciesMs.begin(), r.latenciesMs.end());
        failures += r.failures;
        for (int u = 0; u < users; ++u) {
            granted[static_cast<std::size_t>(u)] += r.grantedPerUser[static_cast<std::size_t>(u)];
        }
    }
    long long lost = 0;
    for (int u = 0; u < users; ++u) {
        QString mobile;
        int points = 0;
        if (CAccountClient(base, base).GetUserInfo(names[u], mobile, points) != 1) {
            // If the balance cannot be read, everything granted to that user counts as lost.
            lost += granted[static_cast<std::size_t>(u)];
            continue;
        }
        // The absolute difference keeps a surplus of one user from hiding a shortfall of another:
        // 5 too many and 5 too few add up to 10, not 0.
        lost += std::llabs(static_cast<long long>(points) - granted[static_cast<std::size_t>(u)]);
    }

    // The HTTP load tool against the same service.
    const QString wrk = QStandardPaths::findExecutable(QStringLiteral("wrk"));
    WrkRun plain;
    WrkRun signedRead;
    if (wrk.isEmpty()) {
        std::printf(
            "wrk: not installed, wrk_requests_per_s and wrk_signed_requests_per_s "
            "skipped\n");
    } else {
        const QString script =
            QCoreApplication::applicationDirPath() + QStringLiteral("/wrk_signed.lua");
        // Handed to the script as arguments, after the "--" that separates them from wrk's own
        // options.
        const protocol::SignatureParams params = protocol::CurrentSignatureParams();
        plain = RunWrk(wrk, base + QStringLiteral("/Vobi/Update/newversion.htm"), wrkSeconds, {});
        signedRead = RunWrk(
            wrk, base, wrkSeconds,
            {QStringLiteral("-s"), script, QStringLiteral("--"), QString::number(params.addend),
             QString::number(params.firstStart), QString::number(params.firstLength),
             QString::number(params.secondStart), names.front()});
    }
    // Stopped only now, because the balance check and both wrk runs need the server.
    server.terminate();
    server.waitForFinished(15000);

    std::sort(all.begin(), all.end());
    // Expects `all` to be sorted, and rounds the position down without interpolating. For 1000
    // values and p = 0.99, 0.99 * 999 = 989.01 selects index 989. Without values it returns 0.
    auto percentile = [&all](double p) {
        if (all.empty()) {
            return 0.0;
        }
        const auto index = static_cast<std::size_t>(p * static_cast<double>(all.size() - 1));
        return all[index];
    };
    std::printf("requests_per_s: %.0f\n", static_cast<double>(all.size()) / elapsed);
    std::printf("p50_ms: %.2f\n", percentile(0.50));
    std::printf("p99_ms: %.2f\n", percentile(0.99));
    std::printf("lost_updates: %lld\n", lost);
    std::printf("failed_requests: %lld\n", failures);
    if (!wrk.isEmpty()) {
        if (plain.ok) {
            std::printf("wrk_requests_per_s: %.0f\n", plain.requestsPerSecond);
        }
        if (signedRead.ok) {
            std::printf("wrk_signed_requests_per_s: %.0f\n", signedRead.requestsPerSecond);
        }
        std::printf("wrk_errors: %lld\n", plain.errors + signedRead.errors);
    }
    std::fflush(stdout);
    // The condition groups as (no wrk, or both runs ok) ? 0 : 1, so a machine without wrk still
    // reports success.
    return wrk.isEmpty() || (plain.ok && signedRead.ok) ? 0 : 1;
}
