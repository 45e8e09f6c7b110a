#include "shell/game_page.h"

#include "content/book_selection.h"
#include "content/content_db.h"
#include "content/db_text.h"
#include "content/user_folder.h"
#include "embed/flash_player.h"
#include "embed/web_view_module.h"
#include "learning/game_data.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/trace.h"
#include "shell/app_context.h"
#include "shell/lesson_page.h"
#include "ui/automation.h"
#include "ui/controls.h"
#include "ui/window.h"

#include <QFile>
#include <QFileInfo>

namespace vobi {

CGamePage::CGamePage(PageHost& host, AppContext& context) : host_(host), context_(context) {
    SetAutomationStateField(QStringLiteral("game"), [this] { return AutomationState(); });
}

CGamePage::~CGamePage() {
    SetAutomationStateField(QStringLiteral("game"), {});
}

QString CGamePage::DataFile() {
    return UserDataPath(QStringLiteral("Game/BallGameData.dll"));
}

QString CGamePage::MovieFile() {
    return UserDataPath(QStringLiteral("Game/BallPump.swf"));
}

void CGamePage::RemoveDataFile() {
    QFile::remove(DataFile());
}

namespace {

// The system's Chinese font for the game's texts (the movie carries no glyphs of its own).
void UseChineseFont(FlashPlayerControl& player) {
    for (const char* file : {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
                             "/usr/share/fonts/noto-cjk/NotoSansCJK-Regular.ttc",
                             "/usr/share/fonts/google-noto-cjk/NotoSansCJK-Regular.ttc"}) {
        if (QFileInfo::exists(QLatin1String(file))) {
            // The collection's first face; every face of it holds all the CJK glyphs.
            player.SetDeviceFonts({QLatin1String(file)}, QStringLiteral("Noto Sans CJK JP"));
            return;
        }
    }
    DebugTrace(QStringLiteral("no Chinese font for the game: its meanings show as boxes"));
}

}  // namespace

void CGamePage::Attach() {
    DebugTrace(QStringLiteral("加载游戏控件"));
    player_ = AttachMoviePlayer(host_.Window(), QStringLiteral("FlashGameControl"));
    if (player_) {
        player_->SetBackgroundColor(0xFFBFE9FF);  // the game's sky around its stage
        QObject::connect(player_, &FlashPlayerControl::movieLoaded, &receiver_, [this](bool ok) {
            if (player_ && player_->Movie() == MovieFile()) {
                movieLoaded_ = ok ? 1 : 0;
            }
        });
    }
}

bool CGamePage::WriteGameData() {
    RemoveDataFile();
    const AppSettings& s = context_.settings;
    BookSelection& book = context_.selection;
    const int bookId = book.ReadChosenBookId();
    GameDataSource source;
    source.userName = s.loggedIn ? s.userName : QString();
    source.bookName = book.ReadBookName();
    source.volumeName = book.ReadVolumeName();
    if (s.loggedIn) {
        const QString countFile = UserCountFilePath(s.userName);
        if (!countFile.isEmpty()) {
            source.photoPath =
                GetProfileString(countFile, QStringLiteral("User"), QStringLiteral("Photo"));
        }
    }
    BookDatabase db = BookDatabase::ForBook(bookId);
    source.unitCount = db.GetUnitCount(source.volumeName);
    const QString escapedVolume = EscapeDbText(source.volumeName);
    source.unitWords = [&db, &escapedVolume](int unit) {
        QStringList words;
        db.ListUnitWords(escapedVolume, unit, words);
        return words;
    };
    DictionaryStore& dictionary = context_.dictionary;
    source.meaning = [&dictionary](const QString& word) { return dictionary.GetMeaning(word); };
    dataWritten_ = WriteGameDataFile(DataFile(), GameDataLines(source));
    if (!dataWritten_) {
        DebugTrace(QStringLiteral("game data file %s could not be written"), DataFile());
    }
    return dataWritten_;
}

void CGamePage::Enter() {
    WriteGameData();
    movieLoaded_ = -1;
    if (player_ && !QFileInfo::exists(MovieFile())) {
        // Nothing to play: the area says so instead of staying blank.
        DebugTrace(QStringLiteral("game movie %s missing"), MovieFile());
        if (auto* area =
                host_.Window().FindControl<CActiveXUI>(QStringLiteral("FlashGameControl"))) {
            area->ShowNotice(
                UnavailableNotice(QStringLiteral("没有找到游戏文件，请重新安装本软件。")));
        }
        return;
    }
    if (player_) {
        UseChineseFont(*player_);
        // The movie gets the file's lines from here: it cannot read local files itself.
        QFile data(DataFile());
        player_->SetMovieParameters(
            {{QStringLiteral("data"),
              data.open(QIODevice::ReadOnly) ? FromAnsi(data.readAll()) : QString()}});
        player_->SetMovie(MovieFile());
    }
}

void CGamePage::Leave() {
    if (player_) {
        player_->SetDeviceFonts({}, {});  // the empty movie needs none
        player_->SetMovieParameters({});
    }
    StopMoviePlayer(player_);
    RemoveDataFile();
    dataWritten_ = false;
    movieLoaded_ = -1;
}

QJsonObject CGamePage::AutomationState() const {
    return QJsonObject{{"dataFile", DataFile()},
                       {"dataWritten", dataWritten_ && QFileInfo::exists(DataFile())},
                       {"movie", player_ ? player_->Movie() : QString()},
                       {"movieLoaded", movieLoaded_}};
}

}  // namespace vobi
