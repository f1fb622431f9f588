/*
 * Reads joysticks through the Linux joystick device files, one per identifier, each opened
 * read-only and without blocking on first use and kept open in a map until the driver is
 * destroyed. The axes of the first hat are found once when a device opens. A position read drains
 * every queued event, folds button events into a 32-bit set and hat axis events into two levels,
 * then turns the hat into a point-of-view value. A device whose read fails is closed, and the next
 * call opens it again.
 */
#include "cLinuxJoystickDriver.h"

#include <QDir>

#include <cerrno>
#include <fcntl.h>
#include <linux/input.h>
#include <linux/joystick.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Finds the axes that report the first hat.
void findHatAxes(int fd, int& xAxis, int& yAxis) {
    // Both axes stay -1 when either query fails, so such a stick reports no four-direction point
    // of view.
    xAxis = yAxis = -1;
    unsigned char axes = 0;
    if (ioctl(fd, JSIOCGAXES, &axes) < 0)
        return;
    std::uint8_t map[ABS_CNT] = {};
    if (ioctl(fd, JSIOCGAXMAP, map) < 0)
        return;
    // Bounded by both the reported axis count and the size of the map, so a device claiming more
    // axes cannot read past it.
    for (int a = 0; a < axes && a < ABS_CNT; ++a) {
        if (map[a] == ABS_HAT0X)
            xAxis = a;
        else if (map[a] == ABS_HAT0Y)
            yAxis = a;
    }
}

} // namespace

cLinuxJoystickDriver::cLinuxJoystickDriver(QString deviceFolder)
    : m_deviceFolder(std::move(deviceFolder)) {}

cLinuxJoystickDriver::~cLinuxJoystickDriver() {
    for (auto& [id, stick] : m_sticks)
        close(stick);
}

int cLinuxJoystickDriver::NumDevs() {
    return static_cast<int>(
        QDir(m_deviceFolder).entryList({QStringLiteral("js*")}, QDir::System | QDir::Files).size());
}

cLinuxJoystickDriver::Stick* cLinuxJoystickDriver::open(int id) {
    // A new identifier gets a closed entry (Fd -1) here, so a failed open leaves that entry behind
    // to be retried on the next call.
    Stick& stick = m_sticks[id];
    if (stick.Fd >= 0)
        return &stick;
    const QString path = m_deviceFolder + QStringLiteral("/js") + QString::number(id);
    // Resets the buttons and hat to rest before reopening, so levels held before an unplug are not
    // carried over.
    stick = Stick{};
    stick.Fd = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (stick.Fd < 0)
        return nullptr;
    findHatAxes(stick.Fd, stick.HatXAxis, stick.HatYAxis);
    return &stick;
}

void cLinuxJoystickDriver::close(Stick& stick) {
    if (stick.Fd >= 0)
        ::close(stick.Fd);
    stick.Fd = -1;
}

bool cLinuxJoystickDriver::GetDevCaps(int id, Capabilities& caps) {
    if (id < 0)
        return false;
    Stick* stick = open(id);
    if (!stick)
        return false;
    unsigned char buttons = 0;
    if (ioctl(stick->Fd, JSIOCGBUTTONS, &buttons) < 0)
        return false;
    caps.Buttons = buttons;
    caps.FourDirectionPOV = stick->HatXAxis >= 0 && stick->HatYAxis >= 0;
    return true;
}

bool cLinuxJoystickDriver::GetPosition(int id, Position& position) {
    if (id < 0)
        return false;
    Stick* stick = open(id);
    if (!stick)
        return false;
    js_event event{};
    for (;;) {
        const ssize_t got = ::read(stick->Fd, &event, sizeof event);
        if (got == static_cast<ssize_t>(sizeof event)) {
            // Events flagged JS_EVENT_INIT report the state at open; masking the flag folds them
            // in like real changes.
            const int type = event.type & ~JS_EVENT_INIT;
            // Buttons numbered 32 and above have no bit in the set and are ignored.
            if (type == JS_EVENT_BUTTON && event.number < 32) {
                const std::uint32_t bit = 1u << event.number;
                stick->Buttons = event.value ? (stick->Buttons | bit) : (stick->Buttons & ~bit);
            } else if (type == JS_EVENT_AXIS) {
                if (event.number == stick->HatXAxis)
                    stick->HatX = event.value;
                else if (event.number == stick->HatYAxis)
                    stick->HatY = event.value;
            }
            continue;
        }
        // The queue is empty, so the kept state is current.
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (got < 0 && errno == EINTR)
            continue;
        // Unplugged or broken: closed, and opened again on a later read.
        close(*stick);
        return false;
    }
    position.Buttons = stick->Buttons;
    position.POV = POVFromHat(stick->HatX, stick->HatY);
    return true;
}

std::uint32_t cLinuxJoystickDriver::POVFromHat(int x, int y) {
    // Only the sign of each axis counts, so any deflection reads as full: x -200, y -32767 gives
    // sx -1, sy -1, which is forward-left.
    const int sx = (x > 0) - (x < 0);
    const int sy = (y > 0) - (y < 0);
    if (sx == 0 && sy == 0)
        return kPOVCentred;
    if (sx == 0)
        return sy < 0 ? kPOVForward : kPOVBackward;
    if (sy == 0)
        return sx > 0 ? kPOVRight : kPOVLeft;
    // Diagonals sit between the named directions: forward-right 4500, forward-left 31500,
    // backward-right 13500, backward-left 22500.
    if (sy < 0)
        return sx > 0 ? 4500 : 31500;
    return sx > 0 ? 13500 : 22500;
}
