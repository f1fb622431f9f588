#pragma once

// While one lives, link() fails with EPERM in this process (and in the children it forks), as
// on a file system without hard links: FAT and exFAT media, many network shares. Like the full
// disk of FileSizeLimit it needs no privilege and no mount: the test program's own link() stands
// in front of the system's and hands every other call on.
class HardLinksRefused {
public:
    HardLinksRefused();
    ~HardLinksRefused();
    HardLinksRefused(const HardLinksRefused&) = delete;
    HardLinksRefused& operator=(const HardLinksRefused&) = delete;

    // How many links were refused since it was made.
    int refused() const;
};
