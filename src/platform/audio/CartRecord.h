#pragma once

#include "IHDItem.h"

#include <QMap>
#include <QString>

// One cart as the catalogue keeps it.
struct CartRecord {
    QString Reference;
    QString File; // relative to the audio folder, or a full path
    QString Title;
    QString ExtraText1;
    QString ExtraText2;
    float IntroEnd = 0.0f;
    float ExtroPoint = 0.0f; // 0: the end
    int EndType = 0;
    QString LinkedCarts;
    QString StartCommand;
    QMap<int, HDItemAction> Actions; // by player event
    float Value1 = 0.0f;
    quint32 BackColour = 0;
    quint32 ForeColour = 0;
};
