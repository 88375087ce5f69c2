#pragma once

namespace tintor
{

// Sets an arbitrary input and output rate on a terminal (250 000 baud has no B-constant).
// Returns false when the driver refuses it.
bool setTerminalBaudRate(int fd, int baudRate);

} // namespace tintor
