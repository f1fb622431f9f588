#pragma once

// The engine's own settings object. Its debug mode holds for the whole engine: when it is
// not 0 the engine also writes its own progress lines (outputs started) to the debug log.
class VelmarSettings {
public:
    int DebugMode() const;
    void SetDebugMode(int mode);
};
