#pragma once

// The numbers through which players, the recorder and their listeners talk: player and
// recorder statuses, the phase of the playing item and the event codes of PlayerEvent.
namespace PlayerCodes {

// Player statuses. Above 9 a player is not playing; 18 and above it is free.
inline constexpr int kStatusPlaying = 5;
inline constexpr int kStatusPaused = 9;
inline constexpr int kStatusCued = 11;
inline constexpr int kStatusLoaded = 14; // a list is loaded but not cued yet
inline constexpr int kStatusEmpty = 18;

// Playing or paused: the one test of "playing" for a player's status (or the lowest status of
// several players).
constexpr bool IsPlaying(int status) {
    return status <= kStatusPaused;
}

// Recorder statuses, on the same scale.
inline constexpr int kRecorderRecording = kStatusPlaying;
inline constexpr int kRecorderPaused = kStatusPaused;
inline constexpr int kRecorderCued = kStatusCued;
inline constexpr int kRecorderIdle = kStatusEmpty;

// Phase of the item in a player (PlayPhase): 10 or less in the intro, 20 or more past the extro.
inline constexpr int kPhaseIntro = 10;
inline constexpr int kPhaseBody = 15;
inline constexpr int kPhaseExtro = 20;

// Player events. 5, 9, 11, 14 and 18 report the new status.
inline constexpr int kEventPlaying = kStatusPlaying;
inline constexpr int kEventPaused = kStatusPaused;
inline constexpr int kEventCued = kStatusCued;
inline constexpr int kEventLoaded = kStatusLoaded;
inline constexpr int kEventEmpty = kStatusEmpty;
inline constexpr int kEventIntroStarted = 31;
inline constexpr int kEventIntroEnded = 32;
inline constexpr int kEventExtroReached = 61;
inline constexpr int kEventVolumeChanged = 102;
inline constexpr int kEventTimeReport = 111;       // sValue1: position, sValue2: seconds remaining
inline constexpr int kEventListItemStarted = 224;  // sValue1: item number
inline constexpr int kEventListItemFinished = 225; // sValue1: item number
inline constexpr int kEventError = 255;            // sValue1: item number, sValue2: error code

// Recorder events.
inline constexpr int kRecorderEventStarted = 11;
inline constexpr int kRecorderEventClosed = 18; // sValue1: 1 kept, 0 discarded

// Error codes carried by kEventError.
inline constexpr int kErrorUnreadableFile = 1;
inline constexpr int kErrorOutputFailed = 2; // the sound device did not start or stopped

// Key commands asked through CheckPlayerKeyCommand.
inline constexpr int kKeyCommandEject = 18;

// Save modes of IRecorder::Close.
inline constexpr int kSaveDiscard = 0;
inline constexpr int kSaveKeep = 1;
inline constexpr int kSaveAsk = 2;

} // namespace PlayerCodes
