#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

// Files that people and other programs keep in the folders the program writes into, named as
// leftovers of a save are often named (the program's own once were): older and newer than the
// program, and in the first folder one that another process is still writing. The program must
// never remove or change any of them.
class ForeignFiles {
public:
    explicit ForeignFiles(const QStringList& folders);
    ~ForeignFiles(); // the writing process stops
    ForeignFiles(const ForeignFiles&) = delete;
    ForeignFiles& operator=(const ForeignFiles&) = delete;

    // Fails the test for each file that is gone or changed (the one being written may grow).
    void expectUntouched() const;

private:
    struct Planted {
        QString path;
        QByteArray stamp;
    };
    QList<Planted> m_planted;
    QString m_growing;
    std::unique_ptr<QProcess> m_writer;
};
