#include "content/content_db.h"

#include "content/db_text.h"
#include "content/sqlite_query.h"
#include "platform/paths.h"

namespace vobi {
namespace {

QString InFolder(const QString& folder, const QString& name) {
    return folder + u'/' + name;
}

// A validated table name, quoted as an identifier.
QByteArray QuotedTable(const QString& table) {
    return '"' + table.toLatin1() + '"';
}

}  // namespace

QString BookFolder() {
    return BookPath(QString());
}

QString BookCoverName(int bookId, int volumePosition) {
    return QStringLiteral("cover_%1_%2.png").arg(bookId).arg(volumePosition + 1);
}

bool IsValidTableName(const QString& name) {
    if (name.isEmpty()) {
        return false;
    }
    for (QChar c : name) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') ||
                        (u >= u'0' && u <= u'9') || u == u'_';
        if (!ok) {
            return false;
        }
    }
    return true;
}

// ---- catalog.db ----

CatalogDatabase::CatalogDatabase(const QString& bookFolder) : bookFolder_(bookFolder) {}

QString CatalogDatabase::file() const {
    return InFolder(bookFolder_, QStringLiteral("catalog.db"));
}

bool CatalogDatabase::ListCatalogs(QStringList& list) {
    SqlQuery q(file(), "SELECT Catalog From root");
    while (q.next()) {
        list.append(q.text(0));
    }
    lastResult_ = q.resultCode();
    return !list.isEmpty();
}

QString CatalogDatabase::GetCatalogTable(const QString& catalog) {
    SqlQuery q(file(), "SELECT DbName From root WHERE Catalog=?1", {catalog});
    QString table;
    if (q.next()) {
        table = q.text(0);
    }
    lastResult_ = q.resultCode();
    return table;
}

bool CatalogDatabase::ListBooks(const QString& catalog, QStringList& list) {
    const QString table = GetCatalogTable(catalog);
    if (IsValidTableName(table)) {
        const QByteArray sql = "SELECT Book From " + QuotedTable(table);
        SqlQuery q(file(), sql.constData());
        while (q.next()) {
            list.append(UnescapeDbText(q.text(0)));
        }
        lastResult_ = q.resultCode();
    }
    return !list.isEmpty();
}

QString CatalogDatabase::GetBookId(const QString& catalog, const QString& book) {
    const QString table = GetCatalogTable(catalog);
    if (!IsValidTableName(table)) {
        return {};
    }
    const QByteArray sql = "SELECT BookId From " + QuotedTable(table) + " WHERE Book=?1";
    SqlQuery q(file(), sql.constData(), {EscapeDbText(book)});
    QString id;
    if (q.next()) {
        id = q.text(0);
    }
    lastResult_ = q.resultCode();
    return id;
}

// ---- book databases ----

BookDatabase::BookDatabase(const QString& name, const QString& bookFolder)
    : name_(name), bookFolder_(bookFolder) {}

BookDatabase BookDatabase::ForBook(int bookId, const QString& bookFolder) {
    return BookDatabase(QString::number(bookId), bookFolder);
}

BookDatabase BookDatabase::ForListening(int bookId, const QString& bookFolder) {
    return BookDatabase(QString::number(bookId) + u'L', bookFolder);
}

QString BookDatabase::file() const {
    return InFolder(bookFolder_, name_ + QStringLiteral(".db"));
}

bool BookDatabase::ListVolumes(QStringList& names, QList<int>* counts) {
    SqlQuery q(file(), "SELECT SME,CA From curriculum");
    while (q.next()) {
        names.append(UnescapeDbText(q.text(0)));
        if (counts) {
            counts->append(q.integer(1));
        }
    }
    lastResult_ = q.resultCode();
    return !names.isEmpty();
}

int BookDatabase::GetUnitCount(const QString& volume) {
    SqlQuery q(file(), "SELECT CA From curriculum WHERE SME=?1", {EscapeDbText(volume)});
    int count = 0;
    if (q.next()) {
        count = q.integer(0);
    }
    lastResult_ = q.resultCode();
    return count;
}

bool BookDatabase::ListUnitWords(const QString& volume, int unit, QStringList& list) {
    SqlQuery q(file(), "SELECT Format From word WHERE SME=?1 AND CA=?2", {volume, unit});
    while (q.next()) {
        list.append(WordFromKey(q.text(0)));
    }
    lastResult_ = q.resultCode();
    return !list.isEmpty();
}

bool BookDatabase::ListAllWords(QStringList& list) {
    SqlQuery q(file(), "SELECT Format From word");
    while (q.next()) {
        list.append(q.text(0));
    }
    lastResult_ = q.resultCode();
    return !list.isEmpty();
}

bool BookDatabase::ListVolumeWords(const QString& volume, QStringList& list) {
    SqlQuery q(file(), "SELECT Format From word WHERE SME=?1", {volume});
    while (q.next()) {
        list.append(q.text(0));
    }
    lastResult_ = q.resultCode();
    return !list.isEmpty();
}

bool BookDatabase::ListUnitRows(const QString& volume, int unit, QStringList& words,
                                QStringList& texts) {
    SqlQuery q(file(), "SELECT * From word WHERE SME=?1 AND CA=?2", {volume, unit});
    while (q.next()) {
        words.append(WordFromKey(q.text(1)));
        texts.append(q.text(4));
    }
    lastResult_ = q.resultCode();
    return !words.isEmpty();
}

bool BookDatabase::ListUnitRowWords(const QString& volume, int unit, QStringList& words) {
    SqlQuery q(file(), "SELECT * From word WHERE SME=?1 AND CA=?2", {volume, unit});
    while (q.next()) {
        words.append(WordFromKey(q.text(1)));
    }
    lastResult_ = q.resultCode();
    return !words.isEmpty();
}

bool BookDatabase::GetBookWord(const QString& word, BookWordRow* row) {
    SqlQuery q(file(), "SELECT * From word WHERE Word=?1", {WordToKey(word)});
    const bool found = q.next();
    if (found && row) {
        row->text = UnescapeDbText(q.text(3));
        row->number = q.integer(4);
        row->meaning = UnescapeDbText(q.text(5));
        for (int i = 0; i < 4; ++i) {
            row->extra[i] = q.text(6 + i);
        }
    }
    lastResult_ = q.resultCode();
    return found;
}

}  // namespace vobi
