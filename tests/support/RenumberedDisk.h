#pragma once

// The disk as a start after a restart may see it. A restart may give the same disk another device
// number (an image on another loop device, a USB or NVMe disk, an LVM volume, a btrfs subvolume,
// a network share): from renumber() on, statx() in this process (and in the children it forks)
// reports every file's device under another number. File systems differ in what else tells a
// folder across it, and one lives as a file system that keeps only what it is told to: without
// an identity of its own statfs() gives an id of 0 (a network share; XFS and FAT give the device
// number), without birth times statx() gives none (FAT, older shares). Like HardLinksRefused it
// needs no privilege and no mount: the test program's own statx() and statfs() stand in front of
// the system's and hand every other call on.
class RenumberedDisk {
public:
    struct Keeps {
        bool identity = true;
        bool birthTimes = true;
    };

    explicit RenumberedDisk(Keeps keeps);
    ~RenumberedDisk();
    RenumberedDisk(const RenumberedDisk&) = delete;
    RenumberedDisk& operator=(const RenumberedDisk&) = delete;

    // Every device under another number from now on, or under its own again.
    void renumber(bool renumbered = true);
};
