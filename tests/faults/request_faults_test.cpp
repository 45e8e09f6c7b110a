/*
 * Sends the client's request kinds through fault servers that stand in front of one real service,
 * and checks what a caller is given on a network fault and again once the servers are healthy. A
 * test hands RunFaultTable its work, which runs on request workers and copies what it saw into a
 * plain outcome, and two checks that run on the test's own thread. The tests share the servers,
 * the user "amy" registered directly at the service, and shortened download limits. Rows run at
 * the same time, so those that write to disk or create users take a folder or name of their own.
 */
#include "account/account_client.h"
#include "account/http_text.h"
#include "account/progress_sync.h"
#include "maintenance/push_messages.h"
#include "maintenance/updater.h"
#include "media/downloader.h"
#include "media/media_paths.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "tests/content/content_fixture.h"
#include "tests/faults/fault_harness.h"
#include "tests/media/media_bodies.h"
#include "tests/support/temp_folder.h"
#include "wordtools/translation.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

#include <atomic>

namespace vobi {
namespace {

using test::FilesBelow;
using test::ReadFile;
using test::WriteFile;

using test::Fault;

// The files the service serves to the download rows.
const QString kSoundPath = QStringLiteral("/Vobi/sound/a/apple.mp3");
// The leading slash lets one constant serve both as a path below the content folder and as the
// remote path of a download.
const QString kPicturePath = QStringLiteral("/Vobi/picture/a/apple.png");
// The same constants are written to the service and compared with the downloaded bytes, so a cut
// or altered file shows up as a difference.
const std::string kSoundBody = test::Id3Sound(std::string(3000, 's'));
const std::string kPictureBody = test::PngPicture() + std::string(3000, 'p');
const std::string kPushBody = "[msg1]\r\nid=1\r\ntitle=hello\r\n";

// What the account client tells the user when a request got no usable reply: the time-out
// text when the service did not answer in time, else the generic network text.
QString NetworkMessage(Fault fault) {
    // A slow answer counts as no answer in time: Slow and NeverAnswer expect the time-out text,
    // while a fault such as Reset expects the generic one.
    return fault == Fault::NeverAnswer || fault == Fault::Slow ? CAccountClient::kTimeoutMessage
                                                               : CAccountClient::kGenericMessage;
}

class RequestFaults : public ::testing::Test {
protected:
    // The content is written by the callback given to the servers. The user is registered at the
    // service's own address, so no fault server has a part in it and a failure here is not
    // mistaken for a failing row.
    static void SetUpTestSuite() {
        servers_ = new test::FaultServers([](const QString& content) {
            WriteFile(content + kSoundPath, kSoundBody);
            WriteFile(content + kPicturePath, kPictureBody);
            WriteFile(content + "/Vobi/Update/newversion.htm", "version=9.9.9");
            WriteFile(content + "/Vobi/Push/msg.html", kPushBody);
            test::MakeDatabase(content + "/book/word.db",
                               {"CREATE TABLE word(Word TEXT, Ph1 TEXT, Ph2 TEXT, Meaning TEXT)",
                                "INSERT INTO word VALUES('apple','0','0','n. 苹果')"});
        });
        ASSERT_TRUE(servers_->started());
        CAccountClient direct(servers_->service().baseUrl(), servers_->service().baseUrl());
        ASSERT_EQ(direct.Register("amy", "secret1", {}, false), 1)
            << direct.message().toStdString();
        // The download rows build their downloader without a time-out argument, so the shorter
        // limits have to be in force before the first of them runs.
        SetDownloadLimits(test::FaultDownloadLimits());
    }
    static void TearDownTestSuite() {
        // The limits outlive this suite, so the defaults are put back for tests that run later in
        // the same process.
        SetDownloadLimits(DownloadLimits{});
        delete servers_;
        servers_ = nullptr;
    }
    // A name no earlier request used.
    static QString FreshName(const char* prefix) {
        // Workers call this at the same time, hence the atomic. The counter is shared by the
        // prefixes and runs on through both passes: if four numbers are taken, the next call with
        // "flower" gives flower5.
        static std::atomic<int> counter{0};
        return QStringLiteral("%1%2").arg(prefix).arg(++counter);
    }

    // Owned by the suite: created in SetUpTestSuite and deleted in TearDownTestSuite, while
    // folder_ is new for each test.
    static test::FaultServers* servers_;
    test::TempFolder folder_;
};

test::FaultServers* RequestFaults::servers_ = nullptr;

// What a row saw of its client, which itself lives only inside the work. A test fills just the
// fields it checks; result starts at 0, so a row that never got as far as its request cannot pass
// as a success, which is 1.
struct AccountOutcome {
    int result = 0;
    QString message;
    QString text;  // a code, a phone
    int points = 0;
    bool answered = false;
    QStringList items;
};

TEST_F(RequestFaults, Login) {
    test::RunFaultTable(
        "login", *servers_,
        [](Fault, const QString& url) {
            // Each row has a client of its own, so message() belongs to that row's request alone.
            // Both addresses lead to the row's fault server.
            CAccountClient client(url, url, test::kFaultTimeoutMs);
            AccountOutcome o;
            o.result = client.Login("amy", "secret1");
            o.message = client.message();
            return o;
        },
        [](Fault fault, const AccountOutcome& o) {
            EXPECT_NE(o.result, 1);
            EXPECT_EQ(o.message, NetworkMessage(fault));
        },
        [](Fault, const AccountOutcome& o) { EXPECT_EQ(o.result, 1); });
}

TEST_F(RequestFaults, Registration) {
    test::RunFaultTable(
        "registration", *servers_,
        [](Fault, const QString& url) {
            CAccountClient client(url, url, test::kFaultTimeoutMs);
            AccountOutcome o;
            // The work runs twice per fault, and each call takes a new name, so the healthy pass
            // does not depend on what the faulty pass may have left at the service.
            o.result = client.Register(FreshName("kid"), "secret1", {}, false);
            o.message = client.message();
            return o;
        },
        [](Fault fault, const AccountOutcome& o) {
            EXPECT_NE(o.result, 1);
            EXPECT_EQ(o.message, NetworkMessage(fault));
        },
        [](Fault, const AccountOutcome& o) { EXPECT_EQ(o.result, 1); });
}

TEST_F(RequestFaults, RegistrationCode) {
    // A static local can be used in the work without a capture, and it is atomic because the rows
    // count it up at the same time.
    static std::atomic<int> phone{0};
    test::RunFaultTable(
        "registration code", *servers_,
        [](Fault, const QString& url) {
            CAccountClient client(url, url, test::kFaultTimeoutMs);
            AccountOutcome o;
            // Pads the counter to eight digits, so the numbers keep a length of eleven: the first
            // is 13800000001, the twelfth 13800000012.
            o.text = client.RegCode(QStringLiteral("138%1").arg(++phone, 8, 10, QLatin1Char('0')));
            o.message = client.message();
            return o;
        },
        [](Fault fault, const AccountOutcome& o) {
            // The failure value is the text "0", not an empty string; a real code has six
            // characters.
            EXPECT_EQ(o.text, "0");
            EXPECT_EQ(o.message, NetworkMessage(fault));
        },
        [](Fault, const AccountOutcome& o) {
            EXPECT_EQ(o.text.size(), 6) << o.text.toStdString();
        });
}

// The look-up that password recovery starts with.
TEST_F(RequestFaults, PasswordRecovery) {
    test::RunFaultTable(
        "password recovery", *servers_,
        [](Fault, const QString& url) {
            CAccountClient client(url, url, test::kFaultTimeoutMs);
            AccountOutcome o;
            int points = 0;
            // The second and third arguments are filled by the call. Only the return value, the
            // answered flag and the message are checked afterwards.
            o.result = client.GetUserInfo("amy", o.text, points);
            o.answered = client.userInfoAnswered();
            o.message = client.message();
            return o;
        },
        [](Fault fault, const AccountOutcome& o) {
            // Checks the flag rather than the result code, because recovery has to tell a service
            // that did not answer from one that answered about the user.
            EXPECT_FALSE(o.answered);
            EXPECT_EQ(o.message, NetworkMessage(fault));
        },
        [](Fault, const AccountOutcome& o) {
            EXPECT_TRUE(o.answered);
            EXPECT_EQ(o.result, 1);
        });
}

TEST_F(RequestFaults, Rewards) {
    // A user of its own per row and pass: the daily reward is given once per user.
    test::RunFaultTable(
        "rewards", *servers_,
        [base = servers_->service().baseUrl()](Fault, const QString& url) {
            // The user is registered straight at the service, so that the reward is the only
            // request of the row to meet the fault.
            const QString user = FreshName("flower");
            AccountOutcome o;
            if (CAccountClient(base, base).Register(user, "secret1", {}, false) != 1) {
                // Fails the row in either pass: the result stays 0 for the success check, and this
                // text is not one of the network messages for the failure check.
                o.message = "registration failed";
                return o;
            }
            CAccountClient client(url, url, test::kFaultTimeoutMs);
            o.result = client.OperBeiScore(user, "sign", &o.points);
            o.message = client.message();
            return o;
        },
        [](Fault fault, const AccountOutcome& o) {
            EXPECT_NE(o.result, 1);
            // The points are written through a pointer; a failed request must leave the initial 0
            // there.
            EXPECT_EQ(o.points, 0);
            EXPECT_EQ(o.message, NetworkMessage(fault));
        },
        [](Fault, const AccountOutcome& o) {
            EXPECT_EQ(o.result, 1) << o.message.toStdString();
            EXPECT_GT(o.points, 0);
        });
}

TEST_F(RequestFaults, Rankings) {
    test::RunFaultTable(
        "rankings", *servers_,
        [](Fault, const QString& url) {
            CAccountClient client(url, url, test::kFaultTimeoutMs);
            AccountOutcome o;
            client.GetRedFlowerRank("amy", 1, o.items);
            o.message = client.message();
            return o;
        },
        [](Fault fault, const AccountOutcome& o) {
            EXPECT_TRUE(o.items.isEmpty());
            EXPECT_EQ(o.message, NetworkMessage(fault));
        },
        [](Fault, const AccountOutcome& o) { EXPECT_EQ(o.items.size(), 10); });
}

// copyLeft is expected to be false in both passes: the copy of the hard-word database must go
// whether or not the upload worked.
struct UploadOutcome {
    bool progress = false;
    bool hardWords = false;
    bool copyLeft = false;
};

TEST_F(RequestFaults, ProgressUpload) {
    const QString hardWords = folder_.file("hard.db");
    ASSERT_TRUE(test::MakeDatabase(
        hardWords, {"CREATE TABLE word(Word TEXT)", "INSERT INTO word VALUES('apple')"}));
    const QString copies = folder_.file("copies");
    // The work is copied for each row and an atomic cannot be, so it is captured by reference and
    // the copies draw from one counter.
    std::atomic<int> row{0};
    test::RunFaultTable(
        "progress upload", *servers_,
        [hardWords, copies, &row](Fault, const QString& url) {
            ProgressSnapshot snapshot;
            snapshot.userId = "amy";
            snapshot.bookId = 30;
            snapshot.smeId = "四年级上册";
            snapshot.beiUnit = 2;
            snapshot.hardWordDb = hardWords;
            // The rows share the source database, but each has a folder for its copy, since the
            // copy's name, MyWord.db, is the same for all of them.
            snapshot.copyFolder = copies + "/" + QString::number(++row);
            QDir().mkpath(snapshot.copyFolder);
            CProgressSync sync(url, test::kFaultTimeoutMs);
            sync.Prepare(snapshot);
            UploadOutcome o;
            QString time;
            // Each of the two uploads may use up its own 1500 ms, so the table is given 3000 ms
            // and the rows must end within 6000 ms including the margin.
            o.progress = sync.UploadProgress(&time);
            o.hardWords = sync.UploadHardWords();
            // The sync object is still alive here, so the copy has to be gone when the uploads
            // return, not just after the object is destroyed.
            o.copyLeft = QFile::exists(snapshot.copyFolder + "/MyWord.db");
            return o;
        },
        [](Fault, const UploadOutcome& o) {
            EXPECT_FALSE(o.progress);
            EXPECT_FALSE(o.hardWords);
            EXPECT_FALSE(o.copyLeft);
        },
        [](Fault, const UploadOutcome& o) {
            EXPECT_TRUE(o.progress);
            EXPECT_TRUE(o.hardWords);
            EXPECT_FALSE(o.copyLeft);
        },
        // Two requests one after the other.
        2 * test::kFaultTimeoutMs);
}

TEST_F(RequestFaults, Translation) {
    test::RunFaultTable(
        "translation", *servers_,
        [](Fault, const QString& url) {
            const HttpTextResult reply =
                FetchText(TranslationRequestUrl(url, QStringLiteral("4613502846"), "apple"),
                          test::kFaultTimeoutMs);
            // A failed fetch is handed to the parser as an empty text, which is why faults other
            // than GarbageBody are expected to give Kind::Empty.
            return ParseTranslationReply(reply.ok() ? reply.body : QString());
        },
        [](Fault fault, const TranslationReply& reply) {
            if (fault == Fault::GarbageBody) {
                // A whole reply is cut by text search as it stands: garbage gives a result
                // with nothing in it, which the window shows as an empty translation.
                EXPECT_TRUE(ComposeTranslationText(reply).trimmed().isEmpty());
            } else {
                EXPECT_EQ(reply.kind, TranslationReply::Kind::Empty);
            }
        },
        [](Fault, const TranslationReply& reply) {
            EXPECT_EQ(reply.kind, TranslationReply::Kind::Result)
                << static_cast<int>(reply.kind) << " " << reply.errorCode;
            // The same text that the set-up stored as the meaning of "apple" in the service's word
            // database.
            EXPECT_EQ(reply.translation, "n. 苹果");
        });
}

TEST_F(RequestFaults, UpdateCheck) {
    const QString root = folder_.path();
    std::atomic<int> row{0};
    test::RunFaultTable(
        "update check", *servers_,
        [root, &row](Fault, const QString& url) {
            const QString folder = root + "/update" + QString::number(++row);
            QDir().mkpath(folder);
            // Registry, ini file and data folder belong to one row, so nothing a check stores can
            // change the outcome of another. The environment holds a pointer to this local store,
            // which lives until the check has returned.
            RegistryStore registry(folder + "/registry.ini");
            UpdateEnvironment env;
            env.registry = &registry;
            env.configIni = folder + "/config.ini";
            env.userDataFolder = folder;
            env.updateServer = url;
            env.statisticsServer = url;
            env.resourceServer = url;
            // Lower than the 9.9.9 served in newversion.htm, so a healthy check must report a
            // newer version.
            env.builtInVersion = "1.0.0";
            env.machineId = [] { return QStringLiteral("machine"); };
            return RunUserCheck(env);
        },
        [](Fault fault, const UserCheckResult& check) {
            // Garbage arrives as a complete reply and is turned down for its content; with the
            // other faults there is no version text to judge.
            EXPECT_EQ(check.outcome, fault == Fault::GarbageBody ? UserCheckResult::NotVersionFile
                                                                 : UserCheckResult::NoVersion);
        },
        [](Fault, const UserCheckResult& check) {
            EXPECT_EQ(check.outcome, UserCheckResult::Newer);
            EXPECT_EQ(check.newVersion, "9.9.9");
        });
}

struct PushOutcome {
    QString file;
    QStringList files;
    std::string body;
};

TEST_F(RequestFaults, PushMessageCheck) {
    const QString root = folder_.path();
    std::atomic<int> row{0};
    test::RunFaultTable(
        "push message check", *servers_,
        [root, &row](Fault, const QString& url) {
            const QString folder = root + "/push" + QString::number(++row);
            QDir().mkpath(folder + "/pushsoft");
            RegistryStore registry(folder + "/registry.ini");
            WriteProfileString(folder + "/cfg.ini", "main", "version", "2.0");
            PushEnvironment env;
            env.registry = &registry;
            env.pushFolder = folder + "/pushsoft";
            env.homePageIni = folder + "/cfg.ini";
            env.updateServer = url;
            PushOutcome o;
            o.file = UpdateMessageFile(env);
            // Listing the whole folder, not just message.dat, also catches a partial or temporary
            // file left under another name.
            o.files = FilesBelow(env.pushFolder);
            o.body = ReadFile(env.pushFolder + "/message.dat");
            return o;
        },
        [](Fault, const PushOutcome& o) {
            EXPECT_TRUE(o.file.isEmpty());
            EXPECT_TRUE(o.files.isEmpty()) << o.files.join(' ').toStdString();
        },
        [](Fault, const PushOutcome& o) {
            EXPECT_FALSE(o.file.isEmpty());
            EXPECT_EQ(o.body, kPushBody);
        });
}

// A code of 0 means success, so the initial -1 cannot be taken for a finished download.
struct DownloadOutcome {
    int code = -1;
    QStringList files;
    std::string body;
};

// A cache download of the kind the sound player and the picture preload make.
void DownloadTable(const char* kind, test::FaultServers& servers, const QString& root,
                   const QString& remote, const std::string& body) {
    std::atomic<int> row{0};
    const QString name = QFileInfo(remote).fileName();
    test::RunFaultTable(
        kind, servers,
        [root, remote, name, &row](Fault, const QString& url) {
            // Both passes keep counting, so a folder is used once: the third row for apple.mp3
            // saves to "apple.mp33/apple.mp3". A file found there can only come from that row.
            const QString folder = root + "/" + name + QString::number(++row);
            QDir().mkpath(folder);
            DownloadOutcome o;
            o.code = HttpFileDownloader().Download(url.mid(7), remote, folder + "/" + name);
            o.files = FilesBelow(folder);
            o.body = ReadFile(folder + "/" + name);
            return o;
        },
        [](Fault, const DownloadOutcome& o) {
            EXPECT_NE(o.code, 0);
            EXPECT_TRUE(o.files.isEmpty()) << o.files.join(' ').toStdString();
        },
        [name, body](Fault, const DownloadOutcome& o) {
            EXPECT_EQ(o.code, 0);
            // Compares the full list, so an extra file beside the finished one fails the row too.
            EXPECT_EQ(o.files, QStringList{name});
            EXPECT_EQ(o.body, body);
        });
}

TEST_F(RequestFaults, SoundDownload) {
    DownloadTable("sound download", *servers_, folder_.path(), kSoundPath, kSoundBody);
}

TEST_F(RequestFaults, PictureDownload) {
    DownloadTable("picture download", *servers_, folder_.path(), kPicturePath, kPictureBody);
}

}  // namespace
}  // namespace vobi
