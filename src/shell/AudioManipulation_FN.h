#pragma once

#include "IHDItem.h"
#include "IItemList.h"

#include <QString>

// Small helpers around the audio engine and the item store. This program has no user accounts,
// so what depends on the current user takes the branch for "no user".
namespace AudioManipulation_FN {

// The name of output device index (1-based); empty when there is no such device.
QString GetWaveOutDeviceName(int deviceIndex);
// Only a logged-on user may edit carts, and this program has none.
bool CanEditCart(const QString& cart, bool showMessage);
// The first free cart of the user's personal range; empty without a user.
QString GetFreePersonalCart();
// Whether a playing player may be stopped from its keyboard: the players' key-lock mode 0 or
// 255 allow it, any other refuses; without audio settings never.
bool PlayerKeyCommandsAllowed();
// The carts a dropped list item stands for (its first text holds their references, separated
// by commas, and it has no audio of its own); nothing for any other item.
ItemListPtr GetDroppedAudioItems(const HDItemPtr& item);
// Writes an empty WAVE file (a format chunk and no audio) of the format tag (1 PCM, 17 IMA
// ADPCM) as the encoder suggests it for 16-bit audio of that rate and channel count; an
// encoder takes its settings from such a file. False, with the reason in the debug log, when
// there is no such format or the file could not be written.
bool CreateAudioFile(const QString& filename, int sampleRate, qint16 channels, qint16 formatTag);

} // namespace AudioManipulation_FN
