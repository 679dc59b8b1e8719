// signature_device: the German signature device (a security module that signs every cash
// event) as the program uses it. A desk's device is named by its configuration, the control
// text of the desk's entry of code list "germany1": client id, address, port, TLS flag,
// device id and vendor, separated by commas.
//
// The operations: start and finish a transaction (the finish signs it and hands back the
// signature record's parts), log on with the installation's secret, set the time, log off,
// the storage information (serial, public key, algorithm, counters), the log certificate,
// and the export of a client's signed data of a period (a TAR archive on real devices).
// Every operation returns false with error() saying why in the device's or transport's
// words.
//
// signature_device_tcp talks to a device over TCP in the line protocol of
// line_protocol.h, one connection per operation; signature_device_server is a device for
// tests and for trying a desk: it signs with a key of its own, counts transactions and
// signatures, and fails the operations a test names (with a text, after a delay, or by
// dropping the line).
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include "platform/devices/line_protocol.h"

namespace devices {

struct tse_config {
    QString client_id, address;
    int port = 0;
    bool tls = false;
    QString device_id, vendor;
    // The configuration in a germany1 control text; nothing when it names no client, no
    // address or no port.
    static std::optional<tse_config> parse(const QString& control);
};

// What a finished transaction gives for the signature record.
struct tse_transaction {
    long long number = 0;             // the device's transaction number
    long long signature_counter = 0;
    QString start_time, log_time;     // as the device writes them (ISO 8601, UTC)
    QString algorithm;
    QString signature;                // Base64
    QString public_key;               // Base64
};

struct tse_storage {
    QString serial;                   // the device's serial, as bytes in hexadecimal (upper case)
    QString public_key;               // Base64
    QString algorithm;
    QString time_format;
    long long signature_counter = 0;
    long long capacity = 0, used = 0; // bytes of its storage
    QString certificate_expiry;       // ISO date
};

class signature_device {
public:
    virtual ~signature_device();

    virtual bool start_transaction(const QString& client, const QString& process_type, const QString& process_data,
                                   long long& number, QString& start_time) = 0;
    virtual bool finish_transaction(const QString& client, long long number, const QString& process_type,
                                    const QString& process_data, tse_transaction& out) = 0;
    virtual bool log_in(const QString& secret) = 0;
    virtual bool set_time(const QDateTime& utc) = 0;
    virtual bool log_out() = 0;
    virtual bool storage_info(tse_storage& out) = 0;
    virtual bool log_certificate(QByteArray& pem) = 0;
    virtual bool export_data(const QString& client, const QDateTime& from, const QDateTime& to, QByteArray& data) = 0;

    QString error() const { return error_; }

protected:
    QString error_;
};

// How the program reaches a configured device; tests put another in its place. Empty:
// back to the TCP device.
using signature_device_opener = std::function<std::unique_ptr<signature_device>(const tse_config&)>;
void install_signature_device_opener(signature_device_opener open);
std::unique_ptr<signature_device> open_signature_device(const tse_config& config);

class signature_device_tcp : public signature_device {
public:
    explicit signature_device_tcp(tse_config config, int answer_ms = 30000, int connect_ms = 5000);

    bool start_transaction(const QString& client, const QString& process_type, const QString& process_data,
                           long long& number, QString& start_time) override;
    bool finish_transaction(const QString& client, long long number, const QString& process_type,
                            const QString& process_data, tse_transaction& out) override;
    bool log_in(const QString& secret) override;
    bool set_time(const QDateTime& utc) override;
    bool log_out() override;
    bool storage_info(tse_storage& out) override;
    bool log_certificate(QByteArray& pem) override;
    bool export_data(const QString& client, const QDateTime& from, const QDateTime& to, QByteArray& data) override;

private:
    std::optional<wire::message> call(const wire::message& request);
    tse_config config_;
    int answer_ms_, connect_ms_;
    QByteArray session_;   // the log-on's token, sent with the time
};

class signature_device_server {
public:
    // A failure of the next call of `operation` ("start", "finish", "login", "settime",
    // "logout", "info", "certificate", "export").
    struct failure {
        QString operation;
        QString text;          // the device's error text; empty with `drop`
        int delay_ms = 0;
        bool drop = false;     // the line is cut instead of answering
    };
    struct signed_record {
        QString client, process_type, process_data;
        long long number = 0, counter = 0;
    };

    explicit signature_device_server(QString serial_hex = QStringLiteral("0A1B2C3D4E5F6071"),
                                     QString secret = QStringLiteral("12345"));
    ~signature_device_server();

    bool start(int port = 0, QString* error = nullptr);
    void stop();
    int port() const { return server_.port(); }

    void fail(failure f);
    // Delays every answer (a slow device).
    void set_delay(int ms);
    std::vector<signed_record> signed_records() const;
    QStringList operations() const;      // every request's kind, in order
    QDateTime time_set() const;          // the last time set, invalid before
    // The public key and the signature of a record as the device makes them, so a test
    // can check a signature without trusting the program.
    QString public_key() const;
    QString signature_of(const signed_record& r) const;

private:
    std::vector<wire::line_server::step> answer(const wire::message& request);

    mutable std::mutex m_;
    QString serial_, secret_;
    QByteArray key_;
    std::deque<failure> failures_;
    int delay_ms_ = 0;
    long long transactions_ = 0, counter_ = 0;
    std::map<long long, QString> open_;           // transaction -> its start time
    std::vector<signed_record> signed_;
    QStringList operations_;
    QDateTime time_set_;
    QByteArray session_;
    wire::line_server server_;
};

}  // namespace devices
