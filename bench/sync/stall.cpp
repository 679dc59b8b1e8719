// stall: the processor time the client's thread uses while a channel accepts the request and
// never answers, until the read time-out (1 s), against a bare blocking socket waiting as long
// (QTcpSocket::waitForReadyRead). Goal: under 50 ms of processor time a stall.
#include <cstdio>

#include <QHostAddress>
#include <QTcpServer>

#include "bench_timing.h"
#include "platform/net/http_client.h"
#include "stall_floor.h"
#include "bench_cases.h"

namespace {

using bench_sync::thread_cpu_ms;

void run()
{
    // listens, takes the connection, never reads or answers
    QTcpServer silent;
    silent.listen(QHostAddress(QHostAddress::LocalHost), 0);
    const int port = silent.serverPort();
    constexpr int stall_ms = 1000;
    double code_cpu = 0, floor_cpu = 0;
    bool answered = false;
    const auto code = [&] {
        net::http_client c;
        c.set_timeouts(5000, stall_ms);
        net::http_client::request q;
        q.load_body(QStringLiteral("user=a&passwd=b&count=0"), "ISO-8859-1");
        const double t0 = thread_cpu_ms();
        answered = answered || c.send(QStringLiteral("127.0.0.1"), port, false, q).has_value();
        code_cpu = thread_cpu_ms() - t0;
    };
    const auto raw = [&] { floor_cpu = bench_sync::stall_floor(port, stall_ms); };
    std::vector<double> codes, floors, ratios;
    for (int round = 0; round < 5; ++round) {
        if (round % 2) {
            raw();
            code();
        } else {
            code();
            raw();
        }
        codes.push_back(code_cpu);
        floors.push_back(floor_cpu);
        ratios.push_back(floor_cpu > 0 ? code_cpu / floor_cpu : 0);
    }
    if (answered) {
        std::printf("stall: the silent peer answered\n");
        return;
    }
    std::printf("stall: http_client %.2f ms cpu, blocking socket %.2f ms cpu in %d ms stalls, ratio %.2f\n", bench::median(codes),
                bench::median(floors), stall_ms, bench::median(ratios));
}

const bool registered = bench::add_case("stall", run);

}  // namespace
