#pragma once

// Runs one kind of request against every network fault at once, then again once the
// service is healthy, on the workers of the service requests, while a timer on the UI thread
// measures how long the thread was ever kept from its events.

#include "account/service_request.h"
#include "media/downloader.h"
#include "tests/server/server_process.h"
#include "tests/support/fault_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace vobi::test {

// File helpers of the fault tables: content for the service, what a download left.
inline bool WriteFile(const QString& path, const std::string& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
               static_cast<qint64>(bytes.size());
}

inline std::string ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// The files below `folder` (downloads leave nothing behind but whole files).
inline QStringList FilesBelow(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files << QDir(folder).relativeFilePath(it.next());
    }
    return files;
}

// The time-out given to the requests under test, and what a finished request may take
// beyond it (the address sanitizer and a loaded machine slow everything down).
inline constexpr int kFaultTimeoutMs = 1500;
inline constexpr int kFaultMarginMs = 3000;

// Download limits that end every faulty download within the fault time-out (the stall limit
// counts whole seconds): set for a fault suite, reset to the defaults after it.
inline DownloadLimits FaultDownloadLimits() {
    DownloadLimits limits;
    limits.connectTimeoutMs = kFaultTimeoutMs;
    limits.lowSpeedSeconds = 2;
    limits.smallFileTimeoutMs = kFaultTimeoutMs;
    limits.textTimeoutMs = kFaultTimeoutMs;
    return limits;
}
// The longest the UI thread may go without handling its timer while requests wait.
inline constexpr qint64 kLongestUiStallMs = 500;

// One vobi-server and one fault server per fault in front of it.
class FaultServers {
public:
    explicit FaultServers(const std::function<void(const QString& contentDir)>& prepare)
        : service_(QStringList{}, prepare) {
        for (const Fault fault : AllFaults()) {
            servers_[fault] = std::make_unique<FaultServer>(service_.port());
        }
    }
    bool started() const {
        return service_.started() && std::all_of(servers_.begin(), servers_.end(),
                                                 [](const auto& s) { return s.second->started(); });
    }
    ServerProcess& service() { return service_; }
    FaultServer& server(Fault fault) { return *servers_.at(fault); }
    // Every server gives its own fault (true) or is healthy (false).
    void SetFaulty(bool faulty) {
        for (auto& [fault, server] : servers_) {
            server->SetFault(faulty ? fault : Fault::Healthy);
        }
    }

private:
    ServerProcess service_;
    std::map<Fault, std::unique_ptr<FaultServer>> servers_;
};

// The outcome of one row.
template <typename Result>
struct Row {
    std::optional<Result> result;
    qint64 elapsedMs = -1;
};

// Keeps a timer on the UI thread running and records the longest gap between its ticks.
class UiPulse {
public:
    UiPulse() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout,
                         [this] { longest_ = std::max(longest_, clock_.restart()); });
        clock_.start();
        timer_.start();
    }
    qint64 longestGapMs() const { return longest_; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 longest_ = 0;
};

// Runs `work(fault, baseUrl)` for every fault at the same time, each against the fault server
// of its fault, and waits for all of them (at most limitMs + the margin). Rows that did not
// finish are reported and cancelled.
template <typename Work>
auto RunRows(FaultServers& servers, bool faulty, Work work, int limitMs)
    -> std::map<Fault, Row<std::invoke_result_t<Work&, Fault, QString>>> {
    using Result = std::invoke_result_t<Work&, Fault, QString>;
    servers.SetFaulty(faulty);
    std::map<Fault, Row<Result>> rows;
    std::map<Fault, std::unique_ptr<ServiceRequest>> requests;
    UiPulse pulse;
    QElapsedTimer clock;
    clock.start();
    for (const Fault fault : AllFaults()) {
        auto request = std::make_unique<ServiceRequest>();
        const QString url = servers.server(fault).baseUrl();
        request->Start([work, fault, url]() mutable { return work(fault, url); },
                       [&rows, &clock, fault](const Result& result) {
                           rows[fault].result = result;
                           rows[fault].elapsedMs = clock.elapsed();
                       });
        requests[fault] = std::move(request);
    }
    // Starting a request returns at once: the UI thread never waits on the network.
    EXPECT_LT(clock.elapsed(), 200) << "starting the requests held the UI thread";
    const int deadline = limitMs + kFaultMarginMs;
    auto finished = [&rows] {
        return std::count_if(rows.begin(), rows.end(),
                             [](const auto& r) { return r.second.result.has_value(); });
    };
    while (clock.elapsed() < deadline &&
           finished() < static_cast<std::ptrdiff_t>(AllFaults().size())) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    for (const Fault fault : AllFaults()) {
        if (!rows[fault].result) {
            ADD_FAILURE() << (faulty ? FaultName(fault) : "healthy") << ": no result within "
                          << deadline << " ms";
        } else if (faulty) {
            EXPECT_LE(rows[fault].elapsedMs, deadline) << FaultName(fault);
        }
    }
    requests.clear();  // cancels what still waits
    EXPECT_LT(pulse.longestGapMs(), kLongestUiStallMs) << "the UI thread was kept waiting";
    return rows;
}

// The table of one request kind: every fault gives the failure `expectFailure` checks,
// within the time-out and the margin; once the servers are healthy, the same request
// succeeds (`expectSuccess`). Prints one line per kind with the time of each row.
template <typename Work, typename Failure, typename Success>
void RunFaultTable(const char* kind, FaultServers& servers, Work work, Failure expectFailure,
                   Success expectSuccess, int limitMs = kFaultTimeoutMs) {
    const auto faulty = RunRows(servers, true, work, limitMs);
    std::string line = std::string("fault_table ") + kind + ":";
    for (const Fault fault : AllFaults()) {
        const auto& row = faulty.at(fault);
        line += std::string(" ") + FaultName(fault) + "=" + std::to_string(row.elapsedMs) + "ms";
        if (row.result) {
            SCOPED_TRACE(FaultName(fault));
            expectFailure(fault, *row.result);
        }
    }
    const auto healthy = RunRows(servers, false, work, limitMs);
    for (const Fault fault : AllFaults()) {
        const auto& row = healthy.at(fault);
        if (row.result) {
            SCOPED_TRACE(std::string("healthy after ") + FaultName(fault));
            expectSuccess(fault, *row.result);
        }
    }
    std::printf("%s\n", line.c_str());
}

}  // namespace vobi::test
