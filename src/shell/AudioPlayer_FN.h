#pragma once

#include "IPlayLogEntry.h"

#include <QByteArray>

#include <vector>

class IHardwareLineTable;

// What the program keeps of each engine player between start-up and shut-down.
struct PlayerStateRecord {
    qint16 SavedVolume = 0;      // the volume found at start-up, given back at shut-down
    qint16 PreviewRequested = 0; // -1 when the command processor asked for preview mode
};

// Index 0 is unused; player n is index n.
extern std::vector<PlayerStateRecord> gPlayerStates;

// Hosting of the audio engine: its players at start-up and shut-down, and the details of
// each play-log entry that the program adds before the entry is logged.
namespace AudioPlayer_FN {

inline constexpr int kHardwareLineCount = 300;
inline constexpr int kHardwareStateBytes = 38;
inline constexpr int kFlagItemValue = 0x2000;
inline const QString kUnknownUser = QStringLiteral("<Unknown>");

bool InitialiseAudio();
bool TerminateAudio();
void CompletePlayerLogEvent(IPlayLogEntry* entry);

// One bit per hardware line 1 to 300 (line n: bit (n - 1) mod 8 of byte (n - 1) div 8);
// all zero without a hardware table.
QByteArray HardwareStateText(const IHardwareLineTable* lines);

} // namespace AudioPlayer_FN
