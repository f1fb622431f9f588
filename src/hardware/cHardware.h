#pragma once

#include "cHardwareLines.h"

#include <QString>

#include <memory>

class frmHardwareManager3;

// The hardware subsystem as a program holds it: the line table as the other subsystems see it
// and the manager window that opens and polls the cards. Made at start-up after the splits;
// released after them, which unloads the window and closes the cards.
class cHardware {
public:
    // Installs the system's card drivers unless some are installed already.
    cHardware();
    ~cHardware();
    cHardware(const cHardware&) = delete;
    cHardware& operator=(const cHardware&) = delete;

    // Reads the profile's table and loads the manager window, which opens the cards and polls.
    void Start(const QString& profileName);

    cHardwareLines& Lines() { return m_lines; }
    // Absent until Start.
    frmHardwareManager3* ManagerWindow() const { return m_window.get(); }

private:
    cHardwareLines m_lines;
    std::unique_ptr<frmHardwareManager3> m_window;
};
