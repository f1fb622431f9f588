#pragma once

#include "IAudioSettings.h"
#include "IHardwareLineTable.h"
#include "IPlayers.h"
#include "IPlayoutGeneral.h"

#include <memory>

// The engine and play-out objects that the network program creates at start-up and shares.
// gPlayers is owned here (made and released by AudioPlayer_FN); the others belong to whoever
// creates them and are only borrowed.
extern std::unique_ptr<IPlayers> gPlayers;
extern IAudioSettings* gAudioSettings;
extern IPlayoutGeneral* gPlayoutGeneral;
// The hardware lines' current states; absent until the hardware subsystem is up.
extern IHardwareLineTable* gHardwareLines;
