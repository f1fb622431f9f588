#pragma once

// While one lives, the n-th rename() from its making fails with EIO in this process (and in the
// children it forks), as a failing disk or a network share that drops refuses one: the test
// program's own rename() stands in front of the system's and hands every other call on.
class RenamesRefused {
public:
    explicit RenamesRefused(int nth);
    ~RenamesRefused();
    RenamesRefused(const RenamesRefused&) = delete;
    RenamesRefused& operator=(const RenamesRefused&) = delete;

    // Whether the n-th rename came, and was refused.
    bool refused() const;
};
