/*
 * Measures the calling thread's processor clock around a blocking local socket exchange, so time
 * asleep in the wait hardly counts.
 */
#include "stall_floor.h"

#include <ctime>

#include <QHostAddress>
#include <QTcpSocket>

namespace bench_sync {

double thread_cpu_ms()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

double stall_floor(int port, int stall_ms)
{
    QTcpSocket s;
    // Taken before connecting, so connecting and writing count too.
    const double t0 = thread_cpu_ms();
    s.connectToHost(QHostAddress(QHostAddress::LocalHost), quint16(port));
    s.waitForConnected(5000);
    s.write("POST / HTTP/1.1\r\nContent-Length: 0\r\n\r\n");
    s.waitForReadyRead(stall_ms);
    return thread_cpu_ms() - t0;
}

}  // namespace bench_sync
