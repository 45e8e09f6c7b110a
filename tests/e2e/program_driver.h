#pragma once

// Runs the real program as a separate process on the sample content and drives it through
// its automation interface, as a user would.

#include "tests/support/temp_folder.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace vobi::test {

// The build's programs (bin/ next to the tests folder).
QString BuiltProgram(const QString& name);
// A copy of the built program in <root>/alone/bin, with no module next to it nor in its
// module folder; empty when it cannot be made.
QString CopyProgramAlone(const TempFolder& root);

// A library whose file name contains `library` is mapped into process `pid`.
bool LibraryMapped(qint64 pid, const QByteArray& library);
// Waits up to `timeoutMs` for LibraryMapped.
bool WaitLibraryMapped(qint64 pid, const QByteArray& library, int timeoutMs = 20000);

// Sample content made once per test process by vobi-content; returns the folder that holds
// app/ (and server/ when the generator makes it).
QString SampleContent();

class ProgramDriver {
public:
    // Starts `vobi` (the build's, unless `program` names another copy) with its own data folder
    // below `root`; extra arguments are appended.
    explicit ProgramDriver(const TempFolder& root, QStringList extraArguments = {},
                           const QString& dataDir = {}, const QString& program = {});
    ~ProgramDriver();

    bool Started() const { return connected_; }
    // One request; the answer, or {"ok":false,"error":"no answer"} after `timeoutMs`.
    QJsonObject Request(const QJsonObject& request, int timeoutMs = 10000);
    QJsonObject Request(const char* json, int timeoutMs = 10000);
    // Answers the login window with "BtnVisitor" and waits for the main window.
    bool EnterAsVisitor();
    // Shortcuts.
    bool Click(const QString& window, const QString& control);
    QJsonObject State() { return Request(R"({"cmd":"state"})"); }
    QJsonObject Window(const QString& className);  // {} when not open
    bool WaitWindow(const QString& className, int timeoutMs = 10000);
    QJsonObject Control(const QString& window, const QString& name);
    // The id of the newest open window once it is none of `known` (a window that opens when
    // a service call has answered); 0 when none came within `timeoutMs`.
    int WaitNewestWindow(const QList<int>& known, int timeoutMs = 20000);

    QProcess& Process() { return process_; }
    QString DataDir() const { return dataDir_; }
    QString Output();
    // Ends the program (kills it when it does not end by itself within `ms`).
    int Finish(int ms = 5000);

private:
    QProcess process_;
    QLocalSocket socket_;
    QByteArray buffer_;
    QString dataDir_;
    bool connected_ = false;
};

}  // namespace vobi::test
