#pragma once

#include "FileChangeLock.h"

// For its life, a file-change lock of this process waits for another process's hold however
// long a loaded machine makes it: a test of processes writing at once judges that no value is
// lost, not how soon the lock comes round.
class LockWaitsAsLongAsHeld {
public:
    LockWaitsAsLongAsHeld() { FileChangeLock::setLongestWaitMs(600000); }
    ~LockWaitsAsLongAsHeld() { FileChangeLock::setLongestWaitMs(0); }
    LockWaitsAsLongAsHeld(const LockWaitsAsLongAsHeld&) = delete;
    LockWaitsAsLongAsHeld& operator=(const LockWaitsAsLongAsHeld&) = delete;
};
