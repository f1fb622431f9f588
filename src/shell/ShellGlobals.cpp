/*
 * Storage of the shared shell pointers; each starts empty.
 */
#include "ShellGlobals.h"

std::unique_ptr<IPlayers> gPlayers;
IAudioSettings* gAudioSettings = nullptr;
IPlayoutGeneral* gPlayoutGeneral = nullptr;
IHardwareLineTable* gHardwareLines = nullptr;
