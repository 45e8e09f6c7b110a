#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace vobi::test {

// A temporary folder for one test, removed afterwards.
class TempFolder {
public:
    TempFolder();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

    // Writes bytes to a file below the folder (creating subfolders); returns its path.
    QString write(const QString& name, const QByteArray& bytes) const;
    QByteArray read(const QString& name) const;

private:
    QTemporaryDir dir_;
};

// Points every program folder at a fresh temporary root: <root>/app and <root>/data.
class TempAppFolders {
public:
    TempAppFolders();
    const TempFolder& root() const { return root_; }
    QString appDir() const { return root_.file(QStringLiteral("app")); }
    QString dataDir() const { return root_.file(QStringLiteral("data")); }

private:
    TempFolder root_;
};

}  // namespace vobi::test
