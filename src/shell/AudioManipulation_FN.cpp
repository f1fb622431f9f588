#include "AudioManipulation_FN.h"

#include "IPlayoutGeneral.h"
#include "ShellGlobals.h"

#include <QAudioDevice>
#include <QMediaDevices>

namespace AudioManipulation_FN {

QString GetWaveOutDeviceName(int deviceIndex) {
    const QList<QAudioDevice> devices = QMediaDevices::audioOutputs();
    if (deviceIndex < 1 || deviceIndex > devices.size())
        return QString();
    return devices.at(deviceIndex - 1).description();
}

bool CanEditCart(const QString&, bool) {
    return false;
}

QString GetFreePersonalCart() {
    return QString();
}

bool PlayerKeyCommandsAllowed() {
    if (!gAudioSettings)
        return false;
    const int mode = gAudioSettings->KeyLockMode();
    return mode == 0 || mode == 255;
}

ItemListPtr GetDroppedAudioItems(const HDItemPtr& item) {
    if (!item || item->ExtraText(1).isEmpty() || item->Length() != 0.0f)
        return nullptr;
    IPlayoutAudio* store = gPlayoutGeneral ? gPlayoutGeneral->Audio() : nullptr;
    ItemListPtr list = IItemList::Create();
    for (const QString& reference : item->ExtraText(1).split(QLatin1Char(','))) {
        if (HDItemPtr found = store ? store->GetItem(reference, 3) : nullptr)
            list->Add(found, 1, 0, QString(), 0);
    }
    return list->Count() > 0 ? list : nullptr;
}

} // namespace AudioManipulation_FN
