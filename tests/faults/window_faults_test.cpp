/*
 * Drives the login window, the lesson download window and the voice-pack batches against the fault
 * servers, and checks that they end in time, keep no partial file and work once the servers are
 * healthy. The login window is taken through the faults one after another, while the downloads run
 * against all of them at once, first faulty and then healthy. The tests pump events on the UI
 * thread themselves, and a UiPulse measures how long that thread was kept from its timer. The
 * servers, the user "amy" and the short download limits are shared by the suite; settings, folders
 * and registry are new for each test.
 */
#include "account/account_client.h"
#include "account/windows/credential_store.h"
#include "account/windows/login_wnd.h"
#include "media/download_batch.h"
#include "media/downloader.h"
#include "media/windows/down_window.h"
#include "platform/registry.h"
#include "settings/settings.h"
#include "tests/faults/fault_harness.h"
#include "tests/media/media_bodies.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/ui_test_support.h"
#include "ui/window.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace vobi {
namespace {

using test::FilesBelow;
using test::ReadFile;
using test::WriteFile;

using test::Fault;

const QString kLessonPath = QStringLiteral("/read/30/1/1/1.swf");
const std::string kLessonBody = "FWS\x0a" + test::RandomBytes(3000, 11);

// The voice pack of one word, as the voice-pack window fetches it, into `folder`.
QList<DownloadEntry> VoicePack(const QString& host, const QString& folder) {
    // The entries come with local paths of their own; only the file name is kept and moved into
    // the given folder. The names within a pack must differ, as the files end up side by side.
    QList<DownloadEntry> entries = VoicePackWordEntries({QStringLiteral("apple")}, host);
    for (DownloadEntry& entry : entries) {
        entry.localPath = folder + "/" + QFileInfo(entry.localPath).fileName();
    }
    return entries;
}

std::string VoicePackBody(const QString& path) {
    if (path.endsWith(".mp3")) {
        return test::Id3Sound(std::string(2000, 's'));
    }
    if (path.endsWith(".png")) {
        return test::PngPicture() + std::string(2000, 'p');
    }
    return test::JpegPicture() + std::string(2000, 'j');
}

class WindowFaults : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        servers_ = new test::FaultServers([](const QString& content) {
            WriteFile(content + kLessonPath, kLessonBody);
            // Only the remote paths of these entries are used here, so the host and the folder
            // passed in do not matter.
            for (const DownloadEntry& entry : VoicePack("unused", content)) {
                WriteFile(content + entry.path, VoicePackBody(entry.path));
            }
        });
        ASSERT_TRUE(servers_->started());
        const QString base = servers_->service().baseUrl();
        // Registered at the service itself, past the fault servers, for the login test to use
        // later.
        ASSERT_EQ(CAccountClient(base, base).Register("amy", "secret1", {}, false), 1);
        SetDownloadLimits(test::FaultDownloadLimits());
    }
    static void TearDownTestSuite() {
        SetDownloadLimits(DownloadLimits{});
        delete servers_;
        servers_ = nullptr;
    }
    void SetUp() override {
        test::UseBuiltSkin();
        LoadAppSettings(settings_);
    }

    // Waits for the login window's message window (modal: a timer reaches it inside its
    // own event loop), keeps its text and closes it.
    QString TakeMessage(int ms) {
        // The timer's lambda refers to these locals; the timer is destroyed on return, so it
        // cannot fire after they are gone.
        QString text;
        bool taken = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (WindowImplBase* w : WindowImplBase::AllWindows()) {
                // Once a message has been taken, later ticks leave other windows alone, so one
                // call closes one message.
                if (!taken && w->GetSkinFile() == "dlg_LoginMsg.xml" && !w->IsClosed()) {
                    text = w->GetControlText("text");
                    taken = true;
                    // The return follows at once, so the window list is not walked any further
                    // after one of its windows was closed.
                    w->Close(1);
                    return;
                }
            }
        });
        poll.start(20);
        test::PumpUntil([&taken] { return taken; }, ms);
        // Stays empty if no message came within the time, which then fails the caller's comparison
        // with the expected text.
        return text;
    }

    static test::FaultServers* servers_;
    // Declared before the settings and the registry store, so it is in place before they are
    // constructed and is destroyed after them.
    test::TempAppFolders folders_;
    test::TempFolder folder_;
    AppSettings settings_;
    MemoryCredentialStore credentials_;
    RegistryStore registry_;
};

test::FaultServers* WindowFaults::servers_ = nullptr;

// The login window shows the message of each failure, stays usable, and logs in once the
// service answers again.
TEST_F(WindowFaults, LoginWindowTellsEachFailure) {
    // One window goes through all the faults, so a state left behind by one failed login would
    // show in the next round.
    CLoginWnd w(settings_, registry_, credentials_);
    w.serviceTimeoutMs = test::kFaultTimeoutMs;
    ASSERT_TRUE(w.Create(nullptr, "Lantor少儿英语"));
    w.ShowWindow();
    std::string line = "fault_table login window:";
    for (const Fault fault : test::AllFaults()) {
        SCOPED_TRACE(test::FaultName(fault));
        // Sets only this server to its fault and points the window at it; the rounds do not
        // overlap.
        servers_->server(fault).SetFault(fault);
        w.serviceUrl = servers_->server(fault).baseUrl();
        w.SetControlText("UserName", "amy");
        w.SetControlText("PassWord", "secret1");
        test::UiPulse pulse;
        QElapsedTimer clock;
        clock.start();
        // The click must return while the request is still on its way: within 200 ms and with the
        // button disabled against a second login.
        test::ClickControl(w, "BtnLogin");
        EXPECT_LT(clock.elapsed(), 200);
        EXPECT_FALSE(w.IsControlEnabled("BtnLogin"));
        // Waits up to 1500 + 3000 = 4500 ms. The message must have been closed before the next
        // round can click again.
        const QString message = TakeMessage(test::kFaultTimeoutMs + test::kFaultMarginMs);
        line += std::string(" ") + test::FaultName(fault) + "=" + std::to_string(clock.elapsed()) +
                "ms";
        EXPECT_EQ(message, fault == Fault::NeverAnswer || fault == Fault::Slow
                               ? CAccountClient::kTimeoutMessage
                               : CAccountClient::kGenericMessage);
        EXPECT_LT(pulse.longestGapMs(), test::kLongestUiStallMs);
        EXPECT_FALSE(w.IsClosed());
        // Gives the window a moment to handle the closing of its message before the button is
        // expected to be enabled.
        test::Pump(20);
        EXPECT_TRUE(w.IsControlEnabled("BtnLogin"));
    }
    servers_->SetFaulty(false);
    // Any of the servers would do now that they are healthy. Name and password are not typed
    // again, so this login also relies on the fields having kept them after the last failure.
    w.serviceUrl = servers_->server(Fault::Reset).baseUrl();
    test::ClickControl(w, "BtnLogin");
    ASSERT_TRUE(test::PumpUntil([&] { return w.IsClosed(); }, 10000));
    EXPECT_EQ(w.result, CLoginWnd::kLoggedIn);
    std::printf("%s\n", line.c_str());
}

// The lesson download window of each fault finishes with nothing downloaded (the lesson page
// then says it could not reach the service) and leaves no file; once healthy it fetches the
// lesson.
TEST_F(WindowFaults, LessonDownloadWindowFinishesWithoutAFile) {
    for (const bool faulty : {true, false}) {
        servers_->SetFaulty(faulty);
        std::map<Fault, std::unique_ptr<CDownFlash>> windows;
        test::UiPulse pulse;
        QElapsedTimer clock;
        clock.start();
        for (const Fault fault : test::AllFaults()) {
            auto w = std::make_unique<CDownFlash>();
            w->title = "lesson";
            w->urls << servers_->server(fault).baseUrl() + kLessonPath;
            // The fault and the pass are both part of the folder name: fault value 2 gives
            // lesson-2-1 when faulty and lesson-2-0 when healthy, so the second pass cannot find a
            // file of the first.
            w->localPaths << folder_.file(
                QStringLiteral("lesson-%1-%2/1.swf").arg(static_cast<int>(fault)).arg(faulty));
            w->names << "1";
            ASSERT_TRUE(w->Create(nullptr, "lesson", WindowStyle::Dialog));
            w->ShowWindow();
            windows[fault] = std::move(w);
        }
        EXPECT_LT(clock.elapsed(), 1000);
        // The result is kept, not asserted, so that after a time-out of 6000 ms the loop below can
        // still name each window that hangs.
        const bool done = test::PumpUntil(
            [&] {
                return std::all_of(windows.begin(), windows.end(),
                                   [](const auto& w) { return w.second->completed; });
            },
            test::kFaultTimeoutMs * 2 + test::kFaultMarginMs);
        std::string line = faulty ? "fault_table lesson window:" : "";
        for (const auto& [fault, w] : windows) {
            SCOPED_TRACE(std::string(faulty ? "" : "healthy after ") + test::FaultName(fault));
            EXPECT_TRUE(w->completed);
            const QString folder = QFileInfo(w->localPaths[0]).absolutePath();
            if (faulty) {
                line +=
                    std::string(" ") + test::FaultName(fault) + (w->completed ? "=done" : "=HANGS");
                EXPECT_EQ(w->downloaded(), 0);
                // Looks through the whole folder, so a partial file under a temporary name counts
                // as well.
                EXPECT_TRUE(FilesBelow(folder).isEmpty())
                    << FilesBelow(folder).join(' ').toStdString();
            } else {
                EXPECT_EQ(w->downloaded(), 1);
                EXPECT_EQ(ReadFile(w->localPaths[0]), kLessonBody);
                EXPECT_EQ(FilesBelow(folder), QStringList{"1.swf"});
            }
        }
        if (!done) {
            std::printf("after %lld ms\n", static_cast<long long>(clock.elapsed()));
        }
        std::printf("%s\n", line.c_str());
        EXPECT_LT(pulse.longestGapMs(), test::kLongestUiStallMs);
        windows.clear();
    }
}

// The voice pack's downloads (a sound, a sentence, a picture per word) end on every fault
// with no file kept, and complete once healthy.
TEST_F(WindowFaults, VoicePackDownloads) {
    for (const bool faulty : {true, false}) {
        servers_->SetFaulty(faulty);
        std::map<Fault, std::unique_ptr<DownloadBatch>> batches;
        std::map<Fault, QString> folders;
        int finished = 0;
        test::UiPulse pulse;
        for (const Fault fault : test::AllFaults()) {
            folders[fault] =
                folder_.file(QStringLiteral("pack-%1-%2").arg(static_cast<int>(fault)).arg(faulty));
            auto batch = std::make_unique<DownloadBatch>(
                VoicePack(servers_->server(fault).host(), folders[fault]));
            // Connected before Start, so that a batch that finishes early is still counted.
            QObject::connect(batch.get(), &DownloadBatch::Finished, [&finished] { ++finished; });
            batch->Start();
            batches[fault] = std::move(batch);
        }
        const int total = static_cast<int>(batches.size());
        // Allows 1500 ms for each of the three files plus the margin, 7500 ms in all. A time-out
        // is not checked here; IsRunning below shows which batch did not end.
        test::PumpUntil([&] { return finished == total; },
                        3 * test::kFaultTimeoutMs + test::kFaultMarginMs);
        std::string line = "fault_table voice pack:";
        for (const auto& [fault, batch] : batches) {
            SCOPED_TRACE(std::string(faulty ? "" : "healthy after ") + test::FaultName(fault));
            EXPECT_FALSE(batch->IsRunning());
            line += std::string(" ") + test::FaultName(fault) +
                    (batch->IsRunning() ? "=HANGS" : "=done");
            if (faulty) {
                EXPECT_EQ(batch->downloaded(), 0);
                EXPECT_TRUE(FilesBelow(folders[fault]).isEmpty())
                    << FilesBelow(folders[fault]).join(' ').toStdString();
            } else {
                // One word makes three entries; the file count also proves that no two of them
                // were saved under the same name.
                EXPECT_EQ(batch->downloaded(), 3);
                EXPECT_EQ(FilesBelow(folders[fault]).size(), 3);
            }
        }
        if (faulty) {
            std::printf("%s\n", line.c_str());
        }
        EXPECT_LT(pulse.longestGapMs(), test::kLongestUiStallMs);
        // The handlers write to finished, which is declared after batches and would be destroyed
        // before them at the end of the pass; clearing here ends the batches while the counter
        // still exists.
        batches.clear();
    }
}

}  // namespace
}  // namespace vobi
