// curl_ftp: the automatic update's FTP session over libcurl. FTPS (explicit TLS on the
// control and data connections) with the server's certificate and name checked, unless the
// installer allowed plain FTP, which then says so in the run log each time it connects.
// Credentials go to libcurl as options, never into a URL or a log line; every path part is
// escaped. One handle serves the run, so consecutive calls reuse the connection.
#pragma once

#include <functional>

#include <QString>

#include "engines/admin/auto_update.h"

namespace engines::admin {

struct curl_ftp_options {
    int timeout_s = 60;            // "RasTimeout"
    bool allow_plain = false;      // plain FTP where the installer turned it on
    QString ca_file{};             // a CA bundle of the installation's own (empty: the system's)
    QString proxy{};               // "host:port" of an FTP proxy (empty: none)
    // "FProxyType": the proxy method as libcurl numbers its proxy types: 0 HTTP, 1 HTTP/1.0
    // (the default), 2 HTTPS (the HTTP kinds tunnel the FTP connections), 4 SOCKS4,
    // 5 SOCKS5, 6 SOCKS4a, 7 SOCKS5 with the proxy resolving the host. Any other number
    // connects nowhere rather than around the proxy.
    int proxy_type = 1;
    QString proxy_user{}, proxy_password{};
    std::function<void(const QString&)> log{};  // warnings for the run log
};

class curl_ftp : public ftp_session {
public:
    // Whether `type` is a proxy method the client knows.
    static bool known_proxy_type(int type);

    explicit curl_ftp(curl_ftp_options o);
    ~curl_ftp() override;
    curl_ftp(const curl_ftp&) = delete;
    curl_ftp& operator=(const curl_ftp&) = delete;

    int connect(const aupd_entry& e) override;
    bool connected_as(const QString& host, const QString& user) const override;
    void disconnect() override;
    int list(const QString& folder, QStringList& names) override;
    int get(const QString& folder, const QString& name, const QString& local_file) override;
    int put(const QString& folder, const QString& local_file, const QString& name) override;

private:
    QByteArray url(const QString& folder, const QString& name = {}) const;
    void prepare(const QByteArray& url);
    int perform();

    curl_ftp_options o_;
    void* curl_ = nullptr;
    aupd_entry e_;
    bool connected_ = false;
};

}  // namespace engines::admin
