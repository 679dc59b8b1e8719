// hqdevsim: a card terminal and a German signature device on loopback, for trying a desk
// without the real devices. The terminal accepts every card; the device signs everything.
//
//   hqdevsim [--card PORT] [--password PW] [--sign-on] [--tse PORT] [--secret S]
//
// The desk's installation points at them through its device file (card=127.0.0.1:PORT) and
// the desk's germany1 entry (client,127.0.0.1,PORT,0,device). Ends with Ctrl+C.
#include <csignal>
#include <cstdio>
#include <thread>

#include <QCommandLineParser>
#include <QCoreApplication>

#include "platform/devices/card_terminal_tcp.h"
#include "platform/devices/signature_device.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("A card terminal and a signature device on loopback."));
    p.addHelpOption();
    const QCommandLineOption card(QStringLiteral("card"), QStringLiteral("Port of the card terminal."), QStringLiteral("port"));
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("The terminal's password."), QStringLiteral("pw"));
    const QCommandLineOption sign_on(QStringLiteral("sign-on"), QStringLiteral("The terminal must be signed on first."));
    const QCommandLineOption tse(QStringLiteral("tse"), QStringLiteral("Port of the signature device."), QStringLiteral("port"));
    const QCommandLineOption secret(QStringLiteral("secret"), QStringLiteral("The device's log-on secret."), QStringLiteral("s"));
    p.addOptions({card, password, sign_on, tse, secret});
    p.process(app);
    if (!p.isSet(card) && !p.isSet(tse)) {
        std::fprintf(stderr, "hqdevsim: give --card PORT and/or --tse PORT\n");
        return 2;
    }
    devices::card_terminal_server terminal;
    devices::signature_device_server device(QStringLiteral("0A1B2C3D4E5F6071"),
                                            p.isSet(secret) ? p.value(secret) : QStringLiteral("12345"));
    QString problem;
    if (p.isSet(card)) {
        terminal.set_password(p.value(password));
        terminal.set_needs_sign_on(p.isSet(sign_on));
        if (!terminal.start(p.value(card).toInt(), &problem)) {
            std::fprintf(stderr, "hqdevsim: card terminal: %s\n", qPrintable(problem));
            return 1;
        }
        std::printf("card terminal on 127.0.0.1:%d\n", terminal.port());
    }
    if (p.isSet(tse)) {
        if (!device.start(p.value(tse).toInt(), &problem)) {
            std::fprintf(stderr, "hqdevsim: signature device: %s\n", qPrintable(problem));
            return 1;
        }
        std::printf("signature device on 127.0.0.1:%d\n", device.port());
    }
    std::fflush(stdout);
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    while (!g_stop)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return 0;
}
