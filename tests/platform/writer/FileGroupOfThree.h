#pragma once

#include "FileReplacement.h"
#include "StoppedSave.h"
#include "TestFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include <functional>

// Three files saved together: two that exist (in the folders given) and one new to the group.
struct FileGroupOfThree {
    QString first;
    QString second;
    QString fresh;

    void prepare() const {
        TestFiles::write(first, "old first");
        TestFiles::write(second, "old second");
        QFile::remove(fresh);
    }
    bool save() const {
        FileReplacement group;
        return group.add(first, "new first") && group.add(second, "new second") &&
               group.add(fresh, "new fresh") && group.commit();
    }
    bool isOld() const {
        return TestFiles::read(first) == "old first" && TestFiles::read(second) == "old second" &&
               !QFileInfo::exists(fresh);
    }
    bool isNew() const {
        return TestFiles::read(first) == "new first" && TestFiles::read(second) == "new second" &&
               TestFiles::read(fresh) == "new fresh";
    }
    QString state() const {
        return QStringLiteral("first '%1', second '%2', fresh '%3'")
            .arg(QString::fromLatin1(TestFiles::read(first)),
                 QString::fromLatin1(TestFiles::read(second)),
                 QString::fromLatin1(TestFiles::read(fresh)));
    }

    // Saves the group again and again, stopped one step later each time and its folders
    // started again after each stop, until a save is stopped right after its first file took
    // its place.
    void stopOnceTheFirstIsReplaced(const std::function<void()>& nextStart) const {
        StoppedSave::Stop stop;
        for (int step = 1; step < 20 && !stop.step.startsWith("replaced"); ++step) {
            prepare();
            stop = StoppedSave::run(step, [this] { return save(); });
            ASSERT_TRUE(stop.stopped);
            if (!stop.step.startsWith("replaced"))
                nextStart();
        }
    }

    // In the first folder: the first and the fresh file; in the second: the second file.
    static FileGroupOfThree in(const QString& firstFolder, const QString& secondFolder) {
        return {firstFolder + "/Settings.ini", secondFolder + "/CartGroups.ini",
                firstFolder + "/Split 2.ini"};
    }
};
