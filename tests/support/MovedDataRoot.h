#pragma once

#include <QString>

// While one lives, the test's data root stands at another path, moved there whole (a rename, as
// a station moves its data to another disk and points the program at the new place), and the
// program's folders are derived from there. It goes back when this goes.
class MovedDataRoot {
public:
    MovedDataRoot();
    ~MovedDataRoot();
    MovedDataRoot(const MovedDataRoot&) = delete;
    MovedDataRoot& operator=(const MovedDataRoot&) = delete;

private:
    QString m_from;
    QString m_to;
};
