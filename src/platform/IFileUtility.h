#pragma once

#include <QString>

// File and folder questions, on local paths (Windows paths are mapped by DataRoot::toLocalPath).
class IFileUtility {
public:
    static bool FileExists(const QString& path);
    // Length in bytes; negative when the file does not exist.
    static double FileLength(const QString& path);
    // True when the folder (and its parents) exist afterwards.
    static bool CreateFolder(const QString& path);
    static QString CommonApplicationDataFolder();
    static QString GetFolderPart(const QString& path); // without a final separator
    static QString GetFileName(const QString& path);   // name with extension
    static QString GetExtension(const QString& path);  // without the dot
    static QString ParentFolder(const QString& path);
};
