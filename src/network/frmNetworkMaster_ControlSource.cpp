#include "frmNetworkMaster.h"

// The control source's reader (packet and RCS protocols) consumes SerialDataBuffer here.
// Until it does, the data waits in the buffer, which the link keeps bounded.
void frmNetworkMaster::ProcessSerialBuffer() {}
