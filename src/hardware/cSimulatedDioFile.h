#pragma once

#include "cSimulatedDioDriver.h"

#include <QString>

// Simulated digital I/O cards described by a file, so that a running program can be tried on a
// card that is not there: a section per device number with the board and the input levels,
// read again at every read of a port. The output levels are written to the file of the same
// name followed by ".outputs", as "Output<port>" of the device's section.
//
//   [Device0]
//   BoardID=0          (6, 8, 9 or 39 for ports set by Ports)
//   Inputs=8
//   Outputs=8
//   Ports=0,1,3        (the configuration of each port, for those boards)
//   Port0=5            (the input levels of port 0)
class cSimulatedDioFile : public cSimulatedDioDriver {
public:
    static constexpr const char* kEnvironmentVariable = "TAVRIN_SIMULATED_DIO";

    explicit cSimulatedDioFile(QString path);

    std::int32_t DioReadPortByte(std::int32_t handle, std::int16_t port,
                                 std::uint16_t& value) override;
    std::int32_t DioWritePortByte(std::int32_t handle, std::int16_t port, std::uint16_t mask,
                                  std::uint16_t value) override;

private:
    void loadBoards();
    static QString section(std::int32_t device);

    QString m_path;
};
