/*
 * Numeric codes for what a hardware line is used for, with the parameter values some usages take:
 * player commands and display states, log modes, and miscellaneous inputs and outputs. They are
 * fixed 32-bit integers because writeLine stores a line's Action and ActionData as registry
 * numbers, and SetHardwareItem compares them as numbers.
 */
#pragma once

#include <cstdint>

// Line usages: what an input triggers or an output shows.
enum HWAction : std::int32_t {
    hwaNotAssigned = 0,
    hwaICTrigger = 1,
    hwaICDisplay = 2,
    hwaPlayerControl = 3,
    hwaPlayerDisplay = 4,
    hwaLogOther = 5,
    hwaSetTime = 6,
    hwaCartControl = 64,
    hwaOnAirControl = 80,
    hwaLogMode = 96,
    hwaCommand = 112,
    hwaMiscInput = 144,
    hwaTavrinMaster = 148,
    hwaSelectMaster = 149,
    hwaSelectMasterBCD = 150,
    hwaMiscOutput = 151,
    hwaPlayGroup = 257,
    hwaGroupActive = 258,
    hwaKillAllAudio = 272,
};

enum HWPlayerCommand : std::int32_t {
    hwpPlay = 0,
    hwpPause = 1,
    hwpCue = 2,
    hwpEject = 3,
    hwpForward = 4,
    hwpRewind = 5,
    hwpPreviewMode = 240,
};

enum HWPlayerDisplayState : std::int32_t {
    hwpdPlaying = 0,
    hwpdCuedPaused = 1,
    hwpdDuringIntro = 2,
    hwpdAfterExtro = 3,
    hwpdCuedPausedExtroFlashing = 4,
    hwpdPlayingExtroFlashing = 5,
};

enum HWLogMode : std::int32_t {
    hwlmStandby = 1,
    hwlmLiveAssist = 2,
    hwlmAutoMation = 3,
    hwlmAutoFade = 4,
    hwlmUseLogMode = 255, // "Running" on an output line
};

enum HWMiscInput : std::int32_t {
    hwmExitLoopingCarts = 1,
    hwmGenerateRecLogs = 2,
    hwmIgnoreRS232Commands = 3,
    hwmTagAllPlayingAudio = 4,
};

// StartHeartbeat passes hwmHeartbeatPulse as the first parameter when it looks for hwaMiscOutput
// lines.
enum HWMiscOutput : std::int32_t {
    hwmHeartbeatPulse = 1,
    hwmAudioRunEnded = 2,
    hwmAudioRunning = 3,
};
