#pragma once

// The upload of the child's place in the book and of the hard-word book to the
// synchronisation service ("/Mivo/" on the sync service's host).

#include <QString>

namespace vobi {

// What one upload sends.
struct ProgressSnapshot {
    QString userId;      // the current user name
    int bookId = 0;      // [book] "choose"
    QString smeId;       // [book] "CurriculumName", the volume's name
    int beiUnit = 0;     // [book] "Curriculum", the position number
    QString hardWordDb;  // the hard-word database file
    QString copyFolder;  // where the upload copy "MyWord.db" is made (configuration folder)
};

// The code of a synchronisation reply: the character 7 places after the start of "code"
// ("code":"1"), as a number; -1 when there is none.
int SyncReplyCode(const QString& reply);
// The "time" value: from 7 characters after the key's start up to one character before
// the next "}".
QString SyncReplyTime(const QString& reply);

// Makes a consistent copy of an SQLite database (the online backup API, so a writer at the
// same time cannot tear it). False, with no file left, on failure.
bool CopyDatabase(const QString& source, const QString& target);

// Builds the requests and reads the replies. The operations block for up to their time-outs:
// run them on a worker. One upload at a time.
class CProgressSync {
public:
    // Empty: the configured sync service (service_url.h). timeoutMs limits each request
    // (0: 20 s for the GETs, 120 s for the hard-word upload).
    explicit CProgressSync(QString baseUrl = {}, int timeoutMs = 0);

    void Prepare(const ProgressSnapshot& snapshot);
    const QString& firstUrl() const { return firstUrl_; }
    const QString& secondUrl() const { return secondUrl_; }
    QString hardWordUrl() const;

    // The two GETs; on success `time` gets the reply's time stamp of the first one.
    bool UploadProgress(QString* time);
    // Copies the hard-word database to "MyWord.db" and posts it as multipart form data;
    // the copy is removed afterwards whatever happened.
    bool UploadHardWords();

private:
    QString baseUrl_;
    int timeoutMs_;
    ProgressSnapshot snapshot_;
    QString firstUrl_;
    QString secondUrl_;
};

}  // namespace vobi
