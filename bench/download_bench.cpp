// Downloads 200 sample files (about 2 MB) from a loopback server through
// HttpFileDownloader::Download and with the curl command-line tool, and times PlayWord on
// a cached file up to the back end's play call.
//   download_ms, curl_ms, download_ratio_vs_curl, play_cached_median_ms
#include "media/downloader.h"
#include "media/media_paths.h"
#include "media/sound_device.h"
#include "media/sound_player.h"

#include <httplib.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

using namespace vobi;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kFiles = 200;
constexpr int kFileBytes = 10 * 1024;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }

    std::vector<std::string> bodies;
    for (int i = 0; i < kFiles; ++i) {
        std::string body(kFileBytes, '\0');
        for (int j = 0; j < kFileBytes; ++j) {
            body[j] = static_cast<char>((i * 31 + j * 7) & 0xff);
        }
        bodies.push_back(std::move(body));
    }
    httplib::Server server;
    server.Get(R"(/Vobi/Sound/s/word(\d+)\.mp3)",
               [&](const httplib::Request& request, httplib::Response& response) {
                   const int index = std::stoi(request.matches[1].str());
                   if (index < 0 || index >= kFiles) {
                       response.status = 404;
                       return;
                   }
                   response.set_content(bodies[index], "audio/mpeg");
               });
    // Without it, replies on a reused connection wait for delayed acknowledgements.
    server.set_tcp_nodelay(true);
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serverThread([&] { server.listen_after_bind(); });
    while (!server.is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const QString host = QStringLiteral("127.0.0.1:%1").arg(port);
    auto path = [](int i) { return QStringLiteral("/Vobi/Sound/s/word%1.mp3").arg(i); };

    // Through Download, one file after the other as the fetch workers do; then the curl
    // tool fetching the same files in one run. Three rounds each, interleaved; medians.
    QDir().mkpath(dir.filePath("ours"));
    QDir().mkpath(dir.filePath("curl"));
    QStringList arguments{"-s", "-f"};
    for (int i = 0; i < kFiles; ++i) {
        arguments << "-o" << dir.filePath(QStringLiteral("curl/%1.mp3").arg(i))
                  << QStringLiteral("http://") + host + path(i);
    }
    int failures = 0;
    bool curlOk = true;
    std::vector<double> ours;
    std::vector<double> theirs;
    for (int round = 0; round < 3; ++round) {
        const auto oursStart = Clock::now();
        for (int i = 0; i < kFiles; ++i) {
            HttpFileDownloader downloader;
            failures += downloader.Download(
                            host, path(i), dir.filePath(QStringLiteral("ours/%1.mp3").arg(i))) != 0;
        }
        ours.push_back(Ms(Clock::now() - oursStart));

        QProcess curl;
        const auto curlStart = Clock::now();
        curl.start("curl", arguments);
        curlOk = curl.waitForFinished(60000) && curl.exitCode() == 0 && curlOk;
        theirs.push_back(Ms(Clock::now() - curlStart));
    }
    std::sort(ours.begin(), ours.end());
    std::sort(theirs.begin(), theirs.end());
    const double downloadMs = ours[1];
    const double curlMs = theirs[1];

    server.stop();
    serverThread.join();
    if (failures != 0 || !curlOk) {
        std::fprintf(stderr, "failed downloads: %d, curl ok: %d\n", failures, curlOk ? 1 : 0);
    }

    // PlayWord on a cached file up to the back end's play call.
    SetSoundRootOverride(dir.filePath("root"));
    {
        QDir().mkpath(dir.filePath("root/sound/An/a"));
        QFile file(dir.filePath("root/sound/An/a/apple.mp3"));
        file.open(QIODevice::WriteOnly);
        file.write(bodies[0].data(), static_cast<qint64>(bodies[0].size()));
    }
    auto backend = std::make_unique<RecordingSoundBackend>();
    std::atomic<int64_t> playedAt{0};
    backend->SetObserver([&](const QString& command) {
        if (command.startsWith(QLatin1String("play "))) {
            playedAt = Clock::now().time_since_epoch().count();
        }
    });
    RecordingSoundBackend* recorder = backend.get();
    SoundDevice device(std::move(backend));
    SoundPlayer player(device);
    std::vector<double> samples;
    for (int i = 0; i < 201; ++i) {
        recorder->Clear();
        const auto start = Clock::now();
        player.PlayWord(QStringLiteral("apple"));
        samples.push_back(Ms(Clock::duration(playedAt.load()) - start.time_since_epoch()));
    }
    std::sort(samples.begin(), samples.end());

    std::printf("download_ms: %.1f\n", downloadMs);
    std::printf("curl_ms: %.1f\n", curlMs);
    std::printf("download_ratio_vs_curl: %.2f\n", curlMs > 0 ? downloadMs / curlMs : 0.0);
    std::printf("play_cached_median_ms: %.3f\n", samples[samples.size() / 2]);
    return failures == 0 && curlOk ? 0 : 1;
}
