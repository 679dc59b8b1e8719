#include "platform/devices/signature_device.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace devices {

namespace {

signature_device_opener& opener()
{
    static signature_device_opener o;
    return o;
}

QString iso(const QDateTime& t) { return t.toUTC().toString(Qt::ISODateWithMs); }

const QString k_algorithm = QStringLiteral("ecdsa-plain-SHA256");

}  // namespace

std::optional<tse_config> tse_config::parse(const QString& control)
{
    const QStringList p = control.trimmed().split(u',');
    tse_config c;
    auto part = [&](int i) { return i < p.size() ? p[i].trimmed() : QString(); };
    c.client_id = part(0);
    c.address = part(1);
    bool ok = false;
    c.port = part(2).toInt(&ok);
    const QString tls = part(3).toUpper();
    c.tls = tls == u"1" || tls == u"Y" || tls == u"TRUE";
    c.device_id = part(4);
    c.vendor = part(5);
    if (c.client_id.isEmpty() || c.address.isEmpty() || !ok || c.port <= 0 || c.port > 65535)
        return std::nullopt;
    return c;
}

signature_device::~signature_device() = default;

void install_signature_device_opener(signature_device_opener open) { opener() = std::move(open); }

std::unique_ptr<signature_device> open_signature_device(const tse_config& config)
{
    if (opener())
        return opener()(config);
    return std::make_unique<signature_device_tcp>(config);
}

// --- the device over TCP ---------------------------------------------------------------------

signature_device_tcp::signature_device_tcp(tse_config config, int answer_ms, int connect_ms)
    : config_(std::move(config)), answer_ms_(answer_ms), connect_ms_(connect_ms)
{
}

std::optional<wire::message> signature_device_tcp::call(const wire::message& request)
{
    error_.clear();
    if (config_.tls) {
        // The line protocol is spoken in clear on the machine's own loopback only.
        error_ = QStringLiteral("TSE %1: TLS-Verbindung wird nicht unterstützt").arg(config_.address);
        return std::nullopt;
    }
    wire::message r = request;
    if (!config_.device_id.isEmpty())
        r.set(QStringLiteral("device"), config_.device_id);
    wire::line_client line(config_.address, config_.port, connect_ms_);
    auto a = line.call(r, answer_ms_);
    if (!a) {
        error_ = QStringLiteral("TSE %1:%2 nicht erreichbar: %3").arg(config_.address).arg(config_.port).arg(line.last_error());
        return std::nullopt;
    }
    if (a->kind != u"ok") {
        error_ = a->kind == u"error" ? a->text(QStringLiteral("text")) : QStringLiteral("TSE: unverständliche Antwort");
        return std::nullopt;
    }
    return a;
}

bool signature_device_tcp::start_transaction(const QString& client, const QString& type, const QString& data,
                                             long long& number, QString& start_time)
{
    auto a = call(wire::message(QStringLiteral("start"))
                      .set(QStringLiteral("client"), client)
                      .set(QStringLiteral("type"), type)
                      .set(QStringLiteral("data"), data));
    if (!a)
        return false;
    number = a->number(QStringLiteral("number"));
    start_time = a->text(QStringLiteral("start"));
    return true;
}

bool signature_device_tcp::finish_transaction(const QString& client, long long number, const QString& type,
                                              const QString& data, tse_transaction& out)
{
    auto a = call(wire::message(QStringLiteral("finish"))
                      .set(QStringLiteral("client"), client)
                      .set(QStringLiteral("number"), number)
                      .set(QStringLiteral("type"), type)
                      .set(QStringLiteral("data"), data));
    if (!a)
        return false;
    out.number = a->number(QStringLiteral("number"));
    out.signature_counter = a->number(QStringLiteral("counter"));
    out.start_time = a->text(QStringLiteral("start"));
    out.log_time = a->text(QStringLiteral("log"));
    out.algorithm = a->text(QStringLiteral("algorithm"));
    out.signature = a->text(QStringLiteral("signature"));
    out.public_key = a->text(QStringLiteral("publickey"));
    return true;
}

bool signature_device_tcp::log_in(const QString& secret)
{
    auto a = call(wire::message(QStringLiteral("login")).set(QStringLiteral("secret"), secret));
    if (!a)
        return false;
    session_ = a->bytes(QStringLiteral("session"));
    return true;
}

bool signature_device_tcp::set_time(const QDateTime& utc)
{
    return call(wire::message(QStringLiteral("settime"))
                    .set(QStringLiteral("session"), session_)
                    .set(QStringLiteral("time"), iso(utc)))
        .has_value();
}

bool signature_device_tcp::log_out()
{
    const bool ok = call(wire::message(QStringLiteral("logout")).set(QStringLiteral("session"), session_)).has_value();
    session_.clear();
    return ok;
}

bool signature_device_tcp::storage_info(tse_storage& out)
{
    auto a = call(wire::message(QStringLiteral("info")));
    if (!a)
        return false;
    out.serial = a->text(QStringLiteral("serial")).toUpper();
    out.public_key = a->text(QStringLiteral("publickey"));
    out.algorithm = a->text(QStringLiteral("algorithm"));
    out.time_format = a->text(QStringLiteral("timeformat"));
    out.signature_counter = a->number(QStringLiteral("counter"));
    out.capacity = a->number(QStringLiteral("capacity"));
    out.used = a->number(QStringLiteral("used"));
    out.certificate_expiry = a->text(QStringLiteral("expiry"));
    return true;
}

bool signature_device_tcp::log_certificate(QByteArray& pem)
{
    auto a = call(wire::message(QStringLiteral("certificate")));
    if (!a)
        return false;
    pem = a->bytes(QStringLiteral("pem"));
    return true;
}

bool signature_device_tcp::export_data(const QString& client, const QDateTime& from, const QDateTime& to, QByteArray& data)
{
    auto a = call(wire::message(QStringLiteral("export"))
                      .set(QStringLiteral("client"), client)
                      .set(QStringLiteral("from"), iso(from))
                      .set(QStringLiteral("to"), iso(to)));
    if (!a)
        return false;
    data = a->bytes(QStringLiteral("data"));
    return true;
}

// --- the device for tests and trials ------------------------------------------------------

signature_device_server::signature_device_server(QString serial_hex, QString secret)
    : serial_(std::move(serial_hex)),
      secret_(std::move(secret)),
      server_([this](const wire::message& r) { return answer(r); })
{
    key_.resize(32);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(key_.data()), 8);
}

signature_device_server::~signature_device_server() { server_.stop(); }

bool signature_device_server::start(int port, QString* error) { return server_.start(port, error); }
void signature_device_server::stop() { server_.stop(); }

void signature_device_server::fail(failure f)
{
    std::lock_guard hold(m_);
    failures_.push_back(std::move(f));
}

void signature_device_server::set_delay(int ms)
{
    std::lock_guard hold(m_);
    delay_ms_ = ms;
}

std::vector<signature_device_server::signed_record> signature_device_server::signed_records() const
{
    std::lock_guard hold(m_);
    return signed_;
}

QStringList signature_device_server::operations() const
{
    std::lock_guard hold(m_);
    return operations_;
}

QDateTime signature_device_server::time_set() const
{
    std::lock_guard hold(m_);
    return time_set_;
}

QString signature_device_server::public_key() const
{
    return QString::fromLatin1(QCryptographicHash::hash(key_, QCryptographicHash::Sha256).toBase64());
}

QString signature_device_server::signature_of(const signed_record& r) const
{
    const QByteArray text = (r.client + u'\x1f' + r.process_type + u'\x1f' + r.process_data + u'\x1f'
                             + QString::number(r.number) + u'\x1f' + QString::number(r.counter))
                                .toUtf8();
    return QString::fromLatin1(QMessageAuthenticationCode::hash(text, key_, QCryptographicHash::Sha256).toBase64());
}

std::vector<wire::line_server::step> signature_device_server::answer(const wire::message& r)
{
    std::lock_guard hold(m_);
    operations_ << r.kind;
    const int delay = delay_ms_;
    for (auto it = failures_.begin(); it != failures_.end(); ++it) {
        if (it->operation != r.kind)
            continue;
        const failure f = *it;
        failures_.erase(it);
        if (f.drop)
            return {{f.delay_ms + delay, std::nullopt, true}};
        return {{f.delay_ms + delay, wire::message(QStringLiteral("error")).set(QStringLiteral("text"), f.text), false}};
    }
    auto refuse = [&](const QString& text) {
        return std::vector<wire::line_server::step>{{delay, wire::message(QStringLiteral("error")).set(QStringLiteral("text"), text), false}};
    };
    wire::message ok(QStringLiteral("ok"));
    const QString now = iso(QDateTime::currentDateTimeUtc());
    if (r.kind == u"start") {
        if (r.text(QStringLiteral("client")).isEmpty())
            return refuse(QStringLiteral("ERROR_CLIENT_NOT_REGISTERED"));
        const long long n = ++transactions_;
        open_[n] = now;
        ok.set(QStringLiteral("number"), n).set(QStringLiteral("start"), now);
    } else if (r.kind == u"finish") {
        const long long n = r.number(QStringLiteral("number"));
        const auto it = open_.find(n);
        if (it == open_.end())
            return refuse(QStringLiteral("ERROR_NO_TRANSACTION"));
        signed_record rec{r.text(QStringLiteral("client")), r.text(QStringLiteral("type")), r.text(QStringLiteral("data")), n, ++counter_};
        signed_.push_back(rec);
        ok.set(QStringLiteral("number"), n)
            .set(QStringLiteral("counter"), rec.counter)
            .set(QStringLiteral("start"), it->second)
            .set(QStringLiteral("log"), now)
            .set(QStringLiteral("algorithm"), k_algorithm)
            .set(QStringLiteral("signature"), signature_of(rec))
            .set(QStringLiteral("publickey"), public_key());
        open_.erase(it);
    } else if (r.kind == u"login") {
        if (r.text(QStringLiteral("secret")) != secret_)
            return refuse(QStringLiteral("ERROR_AUTHENTICATION_FAILED"));
        session_ = QByteArray::number(QRandomGenerator::global()->generate64(), 16);
        ok.set(QStringLiteral("session"), session_);
    } else if (r.kind == u"settime") {
        if (session_.isEmpty() || r.bytes(QStringLiteral("session")) != session_)
            return refuse(QStringLiteral("ERROR_USER_NOT_AUTHENTICATED"));
        time_set_ = QDateTime::fromString(r.text(QStringLiteral("time")), Qt::ISODateWithMs);
        if (!time_set_.isValid())
            return refuse(QStringLiteral("ERROR_INVALID_TIME"));
    } else if (r.kind == u"logout") {
        session_.clear();
    } else if (r.kind == u"info") {
        ok.set(QStringLiteral("serial"), serial_)
            .set(QStringLiteral("publickey"), public_key())
            .set(QStringLiteral("algorithm"), k_algorithm)
            .set(QStringLiteral("timeformat"), QStringLiteral("unixTime"))
            .set(QStringLiteral("counter"), counter_)
            .set(QStringLiteral("capacity"), 8LL << 30)
            .set(QStringLiteral("used"), static_cast<long long>(signed_.size()) * 512)
            .set(QStringLiteral("expiry"), QStringLiteral("2032-12-31"));
    } else if (r.kind == u"certificate") {
        ok.set(QStringLiteral("pem"), QByteArray("-----BEGIN CERTIFICATE-----\n") + key_.toBase64() + "\n-----END CERTIFICATE-----\n");
    } else if (r.kind == u"export") {
        QByteArray data;
        const QString client = r.text(QStringLiteral("client"));
        for (const signed_record& s : signed_)
            if (s.client == client)
                data += QByteArray::number(s.number) + ';' + s.process_type.toUtf8() + ';' + s.process_data.toUtf8() + '\n';
        ok.set(QStringLiteral("data"), data);
    } else {
        return refuse(QStringLiteral("ERROR_UNKNOWN_COMMAND"));
    }
    return {{delay, ok, false}};
}

}  // namespace devices
