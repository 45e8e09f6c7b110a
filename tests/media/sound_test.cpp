/*
 * Tests sound playback from file naming up to fetching over HTTP. A recording back end stands
 * under the sound device and lists the commands it receives, so most tests compare command texts
 * instead of listening to anything. The player fixtures put files into a temporary data folder or
 * serve them from a loopback server. A fetch runs in the background and its report arrives through
 * the event loop, so those tests first wait for the fetches and then pump events until the reports
 * are in.
 */
#include "media/downloader.h"
#include "media/media_paths.h"
#include "media/sound_device.h"
#include "media/sound_module.h"
#include "media/sound_player.h"
#include "platform/paths.h"
#include "tests/media/loopback_server.h"
#include "tests/media/media_bodies.h"
#include "tests/support/temp_folder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace vobi {
namespace {

// Collects the trace lines while it lives.
class TraceCapture {
public:
    // The handler is a plain function pointer and its lambda can capture nothing, which is why the
    // lines live in a static list. They are cleared here so that messages from an earlier capture
    // do not count.
    TraceCapture() {
        lines().clear();
        QLoggingCategory::setFilterRules(QStringLiteral("vobi.trace.debug=true"));
        previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&,
                                              const QString& text) { lines().append(text); });
    }
    // Puts the earlier handler back, so messages go their usual way once the capture ends.
    ~TraceCapture() { qInstallMessageHandler(previous_); }
    static QStringList& lines() {
        static QStringList list;
        return list;
    }

private:
    QtMessageHandler previous_ = nullptr;
};

// Pumps events until `done` or 10 s pass.
template <typename F>
bool WaitFor(F done) {
    // Signals from worker threads reach this thread only while it handles events, so sleeping here
    // would not do. The 20 ms limit one round of event handling, and the condition is tested once
    // more after the loop so that a success in the last round still counts.
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return done();
}

TEST(SoundDeviceTest, KeepsChannelsAndJudgesFiles) {
    test::TempFolder folder;
    // The path contains blanks and the word "alias", which is also a keyword of the open command,
    // so the text must not be split at either.
    const QString blanks = folder.write("with blanks alias x/ice cream.mp3", "ID3 data");
    auto backend = std::make_unique<RecordingSoundBackend>();
    // Taken before the move, since the device owns the back end afterwards. The pointer is good
    // until SetBackend replaces that back end near the end of the test, and it is not used past
    // that point.
    RecordingSoundBackend* recorder = backend.get();
    SoundDevice device(std::move(backend));

    using C = SoundChannel;
    // The call is wrapped in a function so that it runs in the loop and not while the table is
    // being built.
    struct Case {
        const char* step;
        std::function<int()> call;
        int result;
    };
    // The rows share one device and depend on their order: "open again" is refused because "open"
    // left the word channel open, and "close again" because "close" shut it.
    const Case cases[] = {
        {"play before open", [&] { return device.Play(C::kWord); }, kSoundUnknownAlias},
        {"open", [&] { return device.Open(C::kWord, blanks); }, kSoundOk},
        {"open again", [&] { return device.Open(C::kWord, blanks); }, kSoundAliasInUse},
        {"other channel", [&] { return device.Open(C::kSentence, blanks); }, kSoundOk},
        {"play", [&] { return device.Play(C::kWord); }, kSoundOk},
        {"stop", [&] { return device.Stop(C::kWord); }, kSoundOk},
        {"close", [&] { return device.Close(C::kWord); }, kSoundOk},
        {"close again", [&] { return device.Close(C::kWord); }, kSoundUnknownAlias},
        {"missing file", [&] { return device.Open(C::kWord, "/no/such/file.mp3"); },
         kSoundFileNotFound},
        {"folder", [&] { return device.Open(C::kWord, folder.path()); }, kSoundCannotReadFile},
        {"no path", [&] { return device.Open(C::kMark, QString()); }, kSoundMissingParameter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        EXPECT_EQ(c.call(), c.result);
    }
    EXPECT_TRUE(device.IsOpen(C::kSentence));
    EXPECT_FALSE(device.IsOpen(C::kWord));
    // What the back end saw, as the automation interface lists it.
    EXPECT_EQ(recorder->Commands().mid(0, 4),
              (QStringList{"play MySong", "open " + blanks + " alias MySong",
                           "open " + blanks + " alias MyLijuSong", "play MySong"}));
    // The path goes into the command without quotes, even with a blank in it.
    EXPECT_EQ(SoundOpenText(C::kMark, "/a b.mp3"), "open /a b.mp3 alias WriteSong");
    EXPECT_FALSE(SoundErrorText(kSoundFileNotFound).isEmpty());
    EXPECT_NE(SoundErrorText(kSoundFileNotFound), SoundErrorText(kSoundAliasInUse));

    // A new back end starts with every channel closed.
    device.SetBackend(std::make_unique<RecordingSoundBackend>());
    EXPECT_FALSE(device.IsOpen(C::kSentence));
    EXPECT_EQ(device.Open(C::kSentence, blanks), kSoundOk);
}

TEST(SoundDeviceTest, QtBackendTakesCommandsFromWorkerThreads) {
    test::TempFolder folder;
    // A short silent WAV: 8 kHz, 8 bit, mono, 0.1 s.
    QByteArray wav("RIFF");
    // Writes the lowest byte first, as WAV requires: 836 is 0x344 and becomes 44 03 00 00.
    auto le32 = [](QByteArray& b, quint32 v) {
        for (int i = 0; i < 4; ++i)
            b.append(char((v >> (8 * i)) & 0xff));
    };
    auto le16 = [](QByteArray& b, quint16 v) {
        b.append(char(v & 0xff));
        b.append(char(v >> 8));
    };
    // The RIFF size leaves out its own first 8 bytes: 44 bytes of headers and 800 of samples, less
    // 8, give 836.
    le32(wav, 36 + 800);
    wav.append("WAVEfmt ");
    // The format block has 16 bytes: PCM, one channel, 8000 samples and 8000 bytes a second, one
    // byte per sample frame, 8 bits per sample.
    le32(wav, 16);
    le16(wav, 1);
    le16(wav, 1);
    le32(wav, 8000);
    le32(wav, 8000);
    le16(wav, 1);
    le16(wav, 8);
    wav.append("data");
    le32(wav, 800);
    // At 8000 bytes a second, 800 bytes last 0.1 s. Eight-bit samples are unsigned, so silence is
    // the middle value 0x80 and not zero.
    wav.append(QByteArray(800, char(0x80)));
    const QString path = folder.write("a b.wav", wav);

    SoundDevice device(CreateSoundBackend(SoundBackendKind::kQtMultimedia));
    // The player module is loaded with the first file that is accepted, not before.
    EXPECT_EQ(device.Stop(SoundChannel::kWord), kSoundUnknownAlias);
    EXPECT_EQ(device.Close(SoundChannel::kWord), kSoundUnknownAlias);
    // A refused file must not load the player module, which is why this open comes before the
    // check that nothing is loaded.
    EXPECT_EQ(device.Open(SoundChannel::kWord, "/missing.mp3"), kSoundFileNotFound);
    EXPECT_FALSE(SoundModuleLoaded());
    int openResult = -1;
    // The locals may be captured by reference because the thread is joined before they are read;
    // the join also makes its write to openResult visible here.
    std::thread worker([&] {
        openResult = device.Open(SoundChannel::kWord, path);
        device.Play(SoundChannel::kWord);
    });
    worker.join();
    EXPECT_EQ(openResult, kSoundOk);
    EXPECT_TRUE(SoundModuleLoaded()) << SoundModulePath().toStdString();
    // Lets events that the worker's calls may have posted to this thread run before the channel is
    // stopped.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    EXPECT_EQ(device.Stop(SoundChannel::kWord), kSoundOk);
    EXPECT_EQ(device.Close(SoundChannel::kWord), kSoundOk);
    EXPECT_EQ(device.Open(SoundChannel::kWord, "/missing.mp3"), kSoundFileNotFound);
    QCoreApplication::processEvents();
}

TEST(MediaPathsTest, NameRules) {
    // The British name is put in lower case and keeps its blank, while the American one keeps its
    // capitals and turns the blank into an underscore. The letter folder is lower case for both.
    EXPECT_EQ(BritishSoundName("Ice Cream"), "sound/En/i/ice cream.mp3");
    EXPECT_EQ(BritishSoundServerPath("Ice Cream"), "/Vobi/Sound/i/ice cream.mp3");
    EXPECT_EQ(AmericanSoundName("Ice Cream"), "sound/An/i/Ice_Cream.mp3");
    EXPECT_EQ(AmericanSoundServerPath("Ice Cream"), "/Vobi/Sound/i/Ice_Cream.mp3");
    EXPECT_EQ(SentenceSoundName("ice cream", 1), "liju/LijuSound/i/ice_cream1.mp3");
    EXPECT_EQ(SentenceSoundServerPath("ice cream", 1), "/Vobi/LijuSound/i/ice_cream1.mp3");
    EXPECT_EQ(WordImageName("Ice Cream"), "image/i/Ice_Cream.png");
    EXPECT_EQ(WordImageServerPath("Ice Cream"), "/Vobi/image/i/Ice_Cream.png");
    // An apostrophe becomes a backtick in the file name, matching the way the databases write it.
    EXPECT_EQ(AmericanSoundName("don't"), "sound/An/d/don`t.mp3");

    const QString volume = QStringLiteral("三年级上册");
    // The question mark also becomes a backtick, so the name ends in one. On the server path
    // below, the backticks appear as %60.
    EXPECT_EQ(ListeningSoundName(12, volume, 3, "What's this?"),
              "Listen/12/" + volume + "/Unit3/What`s_this`.mp3");
    EXPECT_EQ(ListeningSoundServerPath(12, volume, 3, "What's this?"),
              "/Vobi/Listen/12/" + EscapeUrlPath(volume) + "/Unit3/What%60s_this%60.mp3");
    EXPECT_EQ(EscapeUrlPath(volume), "%e4%b8%89%e5%b9%b4%e7%ba%a7%e4%b8%8a%e5%86%8c");
    // Local and server names differ for a percent sign. Locally "50%?" gives "50%`", keeping the
    // sign; on the server the sign turns into two backticks and the question mark into a third,
    // hence %60 three times.
    EXPECT_EQ(ListeningSoundName(12, "Book 1", 2, "Is it 50%? Yes"),
              "Listen/12/Book_1/Unit2/Is_it_50%`_Yes.mp3");
    EXPECT_EQ(ListeningSoundServerPath(12, "Book 1", 2, "Is it 50%? Yes"),
              "/Vobi/Listen/12/Book_1/Unit2/Is_it_50%60%60%60_Yes.mp3");
    EXPECT_EQ(ListeningSoundServerPath(12, "v", 1, "50%"), "/Vobi/Listen/12/v/Unit1/50%60%60.mp3");
    // Each of these 600 characters takes three UTF-8 bytes and nine characters once escaped, 5400
    // in all, so the path has to be bounded. An empty result would pass here too.
    EXPECT_LE(ListeningSoundServerPath(1, "v", 1, QString(600, QChar(0x4e00))).size(), 1024);
}

TEST(MediaPathsTest, NamesThatWouldLeaveTheCacheAreRefused) {
    // Covers an empty name, dot names, both kinds of separator, an embedded null character and a
    // name of 300 characters.
    const QString hostile[] = {
        "", "..", ".", "a/b", "..\\..\\x", QString("x") + QChar(0) + "y", QString(300, 'a')};
    for (const QString& word : hostile) {
        SCOPED_TRACE(word.toStdString());
        EXPECT_EQ(AmericanSoundName(word), "");
        EXPECT_EQ(BritishSoundServerPath(word), "");
        EXPECT_EQ(WordImageName(word), "");
        // The item is given a slash in each round: an empty word is replaced by "/" and the others
        // get "/x" added. The next check puts the bad name in the volume's place.
        EXPECT_EQ(ListeningSoundName(1, "v", 1, word == "" ? "/" : word + "/x"), "");
        EXPECT_EQ(ListeningSoundName(1, word, 1, "ok"), "");
    }
    // Dots inside a name are ordinary characters.
    EXPECT_EQ(AmericanSoundName("x..y"), "sound/An/x/x..y.mp3");
}

// Base for the player tests: a device with a recording back end, a player on top of it and a
// temporary data folder. The player holds on to the device by reference, so the device is created
// first and declared before it.
class SoundPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto backend = std::make_unique<RecordingSoundBackend>();
        recorder_ = backend.get();
        device_ = std::make_unique<SoundDevice>(std::move(backend));
        player_ = std::make_unique<SoundPlayer>(*device_);
        // Listening paths take their book and volume from this source: 12 and "Book 1" lead to
        // Listen/12/Book_1.
        player_->SetCurrentBookSource([] { return std::make_pair(12, QStringLiteral("Book 1")); });
        root_ = AppDataFolder();
    }
    // Members of a derived fixture are destroyed before those of this class. Dropping the player
    // here ends it while the derived fixture's server and list, which its signal handler writes
    // to, still exist.
    void TearDown() override { player_.reset(); }
    // Writes a body with an ID3 header, because a cached file with unrecognisable content is
    // fetched again instead of played. The file is closed when the function returns, before the
    // player reads it.
    QString Put(const QString& relative) {
        const QString path = root_ + "/" + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(test::Id3Sound("sound")));
        return path;
    }

    test::TempAppFolders folders_;
    RecordingSoundBackend* recorder_ = nullptr;
    std::unique_ptr<SoundDevice> device_;
    std::unique_ptr<SoundPlayer> player_;
    QString root_;
};

TEST_F(SoundPlayerTest, CachedWordPlaysWithStopCloseOpenPlay) {
    const QString path = Put("sound/An/i/Ice_Cream.mp3");
    EXPECT_TRUE(player_->PlayWord("Ice Cream"));
    // The current word is kept in its file form, with the underscore.
    EXPECT_EQ(player_->currentWord(), "Ice_Cream");
    // Stop and close are sent even though nothing is open yet; the errors they give do not keep
    // the sound from playing.
    EXPECT_EQ(recorder_->Commands(),
              (QStringList{"stop MySong", "close MySong", "open " + path + " alias MySong",
                           "play MySong"}));

    // British: lower case with the blank kept, below the sound root.
    const QString british = Put("sound/En/i/ice cream.mp3");
    recorder_->Clear();
    EXPECT_TRUE(player_->PlayWordEn("Ice Cream"));
    // The open command is third of the four, after stop and close.
    EXPECT_EQ(recorder_->Commands().at(2), "open " + british + " alias MySong");
    EXPECT_EQ(player_->BritishLocalPath("Ice Cream"), british);

    // A mark uses its own alias, so the word sound is not stopped.
    const QString mark = Put("sound/Write/right.mp3");
    recorder_->Clear();
    player_->PlayMark(true);
    EXPECT_EQ(recorder_->Commands(),
              (QStringList{"stop WriteSong", "close WriteSong", "open " + mark + " alias WriteSong",
                           "play WriteSong"}));
    EXPECT_TRUE(device_->IsOpen(SoundChannel::kWord));

    const QString listening = Put("Listen/12/Book_1/Unit3/What`s_this`.mp3");
    recorder_->Clear();
    // Listening sounds share the word channel, so starting one replaces a word that is playing.
    EXPECT_TRUE(player_->PlayListening("What's this?", 3));
    EXPECT_EQ(recorder_->Commands().at(2), "open " + listening + " alias MySong");
}

TEST_F(SoundPlayerTest, FailedOpenIsTracedAndNothingPlays) {
    TraceCapture trace;
    const QString command = "open /no/such dir/x.mp3 alias MySong";
    EXPECT_FALSE(player_->Play({SoundChannel::kWord, "/no/such dir/x.mp3"}));
    // The list ends with the failed open: no play follows it.
    EXPECT_EQ(recorder_->Commands(), (QStringList{"stop MySong", "close MySong", command}));
    EXPECT_TRUE(TraceCapture::lines().contains(
        QStringLiteral("Error=%1,Id=275,Path=%2").arg(SoundErrorText(kSoundFileNotFound), command)))
        << TraceCapture::lines().join('\n').toStdString();
}

TEST_F(SoundPlayerTest, CachedSentenceIsTriedThenPlayed) {
    const QString path = Put("liju/LijuSound/i/ice_cream1.mp3");
    SentenceSoundPlayer sentences(*device_);
    EXPECT_TRUE(sentences.PlaySentence("ice cream", 1, true));
    const QString open = "open " + path + " alias MyLijuSong";
    // The file is opened twice. The first open is a trial; the sentence channel is then stopped
    // and closed, and the second open is the one that plays. The word channel is closed at the
    // start as well, so a word and a sentence do not sound together.
    EXPECT_EQ(recorder_->Commands(),
              (QStringList{"close MySong", "close MyLijuSong", open, "stop MyLijuSong",
                           "close MyLijuSong", open, "play MyLijuSong"}));
}

// Ten header bytes and the 13 of "fetched sound" make 23. Put writes 15 bytes and the garbage has
// 3000, so the size tells where a file came from.
const qint64 kFetchedSize = static_cast<qint64>(test::Id3Sound().size());

// Adds a loopback server to the player fixture and records the fetch reports. Paths without a
// handler are answered with 404, which the failure tests use.
class FetchThenPlayTest : public SoundPlayerTest {
protected:
    void SetUp() override {
        SoundPlayerTest::SetUp();
        auto serve = [](const httplib::Request&, httplib::Response& response) {
            response.set_content(test::Id3Sound(), "audio/mpeg");
        };
        auto& s = server_.server();
        s.Get("/Vobi/Sound/a/apple.mp3", serve);
        // Delayed by 100 ms so that the fetch of apple, although requested later, can end first.
        s.Get("/Vobi/Sound/b/banana.mp3", [](const httplib::Request&, httplib::Response& r) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            r.set_content(test::Id3Sound(), "audio/mpeg");
        });
        s.Get("/Vobi/Sound/i/ice cream.mp3", serve);
        // cpp-httplib matches the decoded path.
        s.Get("/Vobi/Listen/12/Book_1/Unit2/Is_it_50```_Yes.mp3", serve);
        s.Get("/Vobi/LijuSound/a/apple2.mp3", serve);
        // The counter is atomic because the handler runs on a server thread while the test reads
        // it.
        s.Get("/Vobi/Sound/h/hello.mp3", [this](const httplib::Request&, httplib::Response& r) {
            ++helloRequests_;
            r.set_content(test::Id3Sound(), "audio/mpeg");
        });
        // A faulty service: 200 with random bytes.
        auto garbage = [](const httplib::Request&, httplib::Response& r) {
            r.set_content(test::RandomBytes(3000), "audio/mpeg");
        };
        // The same garbage is served for a word sound, a sentence and a picture, so the check of
        // each kind is put to the test.
        s.Get("/Vobi/Sound/g/garbage.mp3", garbage);
        s.Get("/Vobi/LijuSound/g/garbage1.mp3", garbage);
        s.Get("/Vobi/image/g/garbage.png", garbage);
        s.Get("/Vobi/image/a/apple.png", [](const httplib::Request&, httplib::Response& r) {
            r.set_content(test::PngPicture(), "image/png");
        });
        server_.Start();
        SetResourceServer(server_.host());
        // The owner's part: play the pending request when a fetch reports.
        QObject::connect(player_.get(), &SoundPlayer::soundFetched, player_.get(),
                         [this](const SoundRequest& request) {
                             fetched_.append(request);
                             player_->PlayPending();
                         });
    }
    // The player goes first, and the server setting is changed after it is gone.
    void TearDown() override {
        SoundPlayerTest::TearDown();
        SetResourceServer({});
    }

    test::LoopbackServer server_;
    QList<SoundRequest> fetched_;
    std::atomic<int> helloRequests_{0};
};

TEST_F(FetchThenPlayTest, NewestPendingCommandPlaysWhenAFetchEnds) {
    // False means that nothing played yet. The request stays pending until the next one replaces
    // it.
    EXPECT_FALSE(player_->PlayWord("banana"));
    EXPECT_FALSE(player_->PlayWord("apple"));
    EXPECT_EQ(player_->remotePath(), "/Vobi/Sound/a/apple.mp3");
    const QString apple = root_ + "/sound/An/a/apple.mp3";
    EXPECT_EQ(player_->pending(), (SoundRequest{SoundChannel::kWord, apple}));
    // A request that has to wait sends no command, not even a stop, so a sound already playing
    // would go on.
    EXPECT_TRUE(recorder_->Commands().isEmpty());

    player_->WaitForFetches();
    // The end of a fetch does not mean that its signal has been handled; that takes a turn of the
    // event loop.
    ASSERT_TRUE(WaitFor([&] { return fetched_.size() == 2; }));
    // Each report names its own file.
    const QString banana = root_ + "/sound/An/b/banana.mp3";
    EXPECT_TRUE(fetched_.contains(SoundRequest{SoundChannel::kWord, apple}));
    EXPECT_TRUE(fetched_.contains(SoundRequest{SoundChannel::kWord, banana}));
    EXPECT_TRUE(QFile::exists(banana));
    // Both reports replay the newest request.
    const QStringList commands = recorder_->Commands();
    // Each of the two reports calls PlayPending, and the pending request names apple both times.
    // Banana is stored on disk but is no longer what the user asked for last.
    EXPECT_EQ(commands.count("open " + apple + " alias MySong"), 2);
    EXPECT_EQ(commands.last(), "play MySong");

    // Now cached: plays at once.
    recorder_->Clear();
    EXPECT_TRUE(player_->PlayWord("apple"));
    EXPECT_EQ(recorder_->Commands().size(), 4);
}

TEST_F(FetchThenPlayTest, BritishAndListeningFetchUseTheirServerPaths) {
    // True although the file is not cached, unlike PlayWord and PlayListening: the result of
    // PlayWordEn does not tell whether the sound has started.
    EXPECT_TRUE(player_->PlayWordEn("Ice Cream"));
    EXPECT_FALSE(player_->PlayListening("Is it 50%? Yes", 2));
    player_->WaitForFetches();
    ASSERT_TRUE(WaitFor([&] { return fetched_.size() == 2; }));
    EXPECT_EQ(QFile(root_ + "/sound/En/i/ice cream.mp3").size(), kFetchedSize);
    EXPECT_EQ(QFile(root_ + "/Listen/12/Book_1/Unit2/Is_it_50%`_Yes.mp3").size(), kFetchedSize);
}

TEST_F(FetchThenPlayTest, FailedFetchReportsNothingAndStoresNothing) {
    EXPECT_FALSE(player_->PlayWord("cherry"));
    player_->WaitForFetches();
    // There is no report to wait for, so events are handled twice to let a wrong one come through
    // before the list is checked.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(fetched_.isEmpty());
    EXPECT_FALSE(QFile::exists(root_ + "/sound/An/c/cherry.mp3"));
    EXPECT_TRUE(QDir(root_ + "/sound/An/c").isEmpty());
}

TEST_F(FetchThenPlayTest, SentenceIsPlayedWhenItArrivesAndPictureReported) {
    SentenceSoundPlayer sentences(*device_);
    QList<SoundRequest> sentencesFetched;
    QObject::connect(&sentences, &SentenceSoundPlayer::sentenceFetched, &sentences,
                     [&](const SoundRequest& request) { sentencesFetched.append(request); });
    // PlaySentence answers true for a cached sentence and for one that must first be fetched.
    EXPECT_TRUE(sentences.PlaySentence("apple", 2));
    sentences.WaitForFetches();
    ASSERT_TRUE(WaitFor([&] { return sentencesFetched.size() == 1; }));
    const QString path = root_ + "/liju/LijuSound/a/apple2.mp3";
    EXPECT_EQ(sentencesFetched.first(), (SoundRequest{SoundChannel::kSentence, path}));
    // The handler above only notes the report, so the sentence player itself starts the sound on
    // arrival. SoundPlayer leaves that step to its owner.
    EXPECT_EQ(recorder_->Commands().last(), "play MyLijuSong");
    EXPECT_TRUE(recorder_->Commands().contains("open " + path + " alias MyLijuSong"));

    WordImageFetcher images;
    QStringList imagesFetched;
    QObject::connect(&images, &WordImageFetcher::imageFetched, &images,
                     [&](const QString& word) { imagesFetched.append(word); });
    EXPECT_TRUE(images.EnsureWordImage("apple"));
    // The signal carries the word and no result, so a receiver has to look for the file to learn
    // whether there is a picture.
    EXPECT_TRUE(images.EnsureWordImage("missing"));  // fails, still reported
    images.WaitForFetches();
    ASSERT_TRUE(WaitFor([&] { return imagesFetched.size() == 2; }));
    // Two fetches may end in either order, so the list is sorted before the comparison.
    imagesFetched.sort();
    EXPECT_EQ(imagesFetched, (QStringList{"apple", "missing"}));
    EXPECT_TRUE(QFile::exists(root_ + "/image/a/apple.png"));
    EXPECT_FALSE(QFile::exists(root_ + "/image/m/missing.png"));
}

TEST_F(FetchThenPlayTest, GarbageRepliesAreNotCached) {
    SentenceSoundPlayer sentences(*device_);
    WordImageFetcher images;
    EXPECT_FALSE(player_->PlayWord("garbage"));
    EXPECT_TRUE(sentences.PlaySentence("garbage", 1));
    EXPECT_TRUE(images.EnsureWordImage("garbage"));
    // Each of the three objects waits for its own fetches, so all three are waited for before the
    // folders are examined.
    player_->WaitForFetches();
    sentences.WaitForFetches();
    images.WaitForFetches();
    QCoreApplication::processEvents();
    EXPECT_TRUE(fetched_.isEmpty());
    // Nothing stored, not even a temporary file.
    for (const char* folder : {"/sound/An/g", "/liju/LijuSound/g", "/image/g"}) {
        SCOPED_TRACE(folder);
        EXPECT_TRUE(QDir(root_ + folder).isEmpty());
    }
}

TEST_F(FetchThenPlayTest, BadCachedFileIsFetchedAgainOnce) {
    // Left by an earlier faulty service: random bytes under the sound's name.
    const QString hello = root_ + "/sound/An/h/hello.mp3";
    QDir().mkpath(QFileInfo(hello).absolutePath());
    QFile file(hello);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(test::RandomBytes(3000)));
    // Closing flushes the bytes to disk before the player judges the file.
    file.close();

    EXPECT_FALSE(player_->PlayWord("hello"));
    player_->WaitForFetches();
    ASSERT_TRUE(WaitFor([&] { return fetched_.size() == 1; }));
    // The size drops from 3000 to 23, which shows that the bad file was replaced.
    EXPECT_EQ(QFile(hello).size(), kFetchedSize);
    EXPECT_EQ(helloRequests_, 1);

    // The good file is used from now on.
    recorder_->Clear();
    EXPECT_TRUE(player_->PlayWord("hello"));
    EXPECT_TRUE(player_->PlayWord("hello"));
    player_->WaitForFetches();
    EXPECT_EQ(helloRequests_, 1);
    // Two cached plays of four commands each.
    EXPECT_EQ(recorder_->Commands().size(), 8);
}

}  // namespace
}  // namespace vobi
