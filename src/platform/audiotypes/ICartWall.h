#pragma once

#include "IAudioFormat.h"
#include "IHDItem.h"

#include <QString>

// The cart wall of the play-out system: its output formats and export naming.
class ICartWall {
public:
    virtual ~ICartWall() = default;

    virtual IAudioFormat* OutputFormat(int index) = 0;
    // The file name (without folder and extension) for exporting an item. The format may hold
    // the tags "<REF>" and "<TITLE>"; an empty format gives the reference.
    virtual QString MakeExportName(const IHDItem& item, const QString& filenameFormat) const = 0;
    // The global settings dialog; true when changed.
    virtual bool ShowGlobalSettings(quint32 backColour) = 0;
};
