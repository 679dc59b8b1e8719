// The floor of the stall case: a bare QTcpSocket that connects, writes a request and blocks
// in waitForReadyRead as long as the client's read time. Nothing of the project.
#pragma once

namespace bench_sync {

// The processor time of the calling thread in ms.
double thread_cpu_ms();
// The processor time the wait took, in ms.
double stall_floor(int port, int stall_ms);

}  // namespace bench_sync
