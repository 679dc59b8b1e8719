/*
 * Runs each FTP operation as one libcurl transfer on a shared easy handle. connect() stores the
 * entry, whose host, user and mode url() and prepare() read for each later transfer, so it has to
 * come before list(), get() and put(). prepare() resets the options each time and the operation
 * then adds its own callbacks; the reset keeps libcurl's open connections, which is how transfers
 * share a login. Results are libcurl codes as plain integers, 0 for success.
 */
#include "engines/admin/curl_ftp.h"

#include <curl/curl.h>

#include <QFile>
#include <QUrl>
#include <QStringList>

namespace engines::admin {

namespace {

size_t to_buffer(char* data, size_t size, size_t n, void* out)
{
    static_cast<QByteArray*>(out)->append(data, qsizetype(size * n));
    return size * n;
}

size_t to_file(char* data, size_t size, size_t n, void* out)
{
    // A failed write gives -1, which as size_t differs from the size offered; libcurl takes any
    // such difference as an error and stops the transfer.
    return size_t(static_cast<QFile*>(out)->write(data, qint64(size * n)));
}

size_t from_file(char* data, size_t size, size_t n, void* in)
{
    const qint64 got = static_cast<QFile*>(in)->read(data, qint64(size * n));
    // A read error must abort: a return of 0 would mean end of file to libcurl.
    return got < 0 ? CURL_READFUNC_ABORT : size_t(got);
}

CURL* handle(void* p) { return static_cast<CURL*>(p); }

}  // namespace

curl_ftp::curl_ftp(curl_ftp_options o) : o_(std::move(o))
{
    // The static makes the global initialisation run once per process, however many sessions are
    // created.
    static const bool started = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)started;
}

curl_ftp::~curl_ftp() { disconnect(); }

QByteArray curl_ftp::url(const QString& folder, const QString& name) const
{
    QByteArray u = QByteArray("ftp://") + QUrl::toAce(e_.host);
    if (e_.port > 0)
        u += ':' + QByteArray::number(e_.port);
    u += '/';
    for (const QString& part : folder.split(u'/', Qt::SkipEmptyParts))
        u += QUrl::toPercentEncoding(part) + '/';
    if (!name.isEmpty())
        u += QUrl::toPercentEncoding(name);
    return u;
}

void curl_ftp::prepare(const QByteArray& u)
{
    if (!curl_)
        curl_ = curl_easy_init();
    CURL* c = handle(curl_);
    // Clears what the previous operation set, such as the upload flag or a pointer to a local
    // buffer or file that no longer exists. All common options must therefore be set again below.
    curl_easy_reset(c);
    curl_easy_setopt(c, CURLOPT_URL, u.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    // libcurl copies string options, so the temporary byte arrays may die at the end of each line.
    curl_easy_setopt(c, CURLOPT_USERNAME, e_.user.toUtf8().constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, e_.password.toUtf8().constData());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(o_.timeout_s));
    // No limit is set on the total time, as a large package may take long. A transfer is given up
    // when it stays below 1 byte per second for timeout_s seconds.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(o_.timeout_s));
    curl_easy_setopt(c, CURLOPT_FTP_USE_EPSV, e_.passive ? 1L : 0L);
    // Active mode: the server opens the data connection, and "-" lets libcurl offer the local
    // address of the control connection.
    if (!e_.passive)
        curl_easy_setopt(c, CURLOPT_FTPPORT, "-");
    // TLS on both connections, the server's certificate and name checked.
    curl_easy_setopt(c, CURLOPT_USE_SSL, o_.allow_plain ? long(CURLUSESSL_TRY) : long(CURLUSESSL_ALL));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!o_.ca_file.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, QFile::encodeName(o_.ca_file).constData());
    if (!o_.proxy.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_PROXY, o_.proxy.toUtf8().constData());
        curl_easy_setopt(c, CURLOPT_PROXYTYPE, long(o_.proxy_type));
        // The HTTP kinds are numbered 0 to 2 and the SOCKS kinds from 4 up, so this comparison
        // picks just the HTTP ones; connect() has already refused numbers outside the known list.
        if (o_.proxy_type <= CURLPROXY_HTTPS)
            curl_easy_setopt(c, CURLOPT_HTTPPROXYTUNNEL, 1L);
        curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, o_.proxy_user.toUtf8().constData());
        curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, o_.proxy_password.toUtf8().constData());
    }
}

int curl_ftp::perform() { return int(curl_easy_perform(handle(curl_))); }

bool curl_ftp::known_proxy_type(int type)
{
    switch (type) {
    case CURLPROXY_HTTP:
    case CURLPROXY_HTTP_1_0:
    case CURLPROXY_HTTPS:
    case CURLPROXY_SOCKS4:
    case CURLPROXY_SOCKS5:
    case CURLPROXY_SOCKS4A:
    case CURLPROXY_SOCKS5_HOSTNAME:
        return true;
    default:
        return false;
    }
}

int curl_ftp::connect(const aupd_entry& e)
{
    // Drops the old handle first, so that a refusal or failure below leaves connected_ false and
    // no connection under the former login.
    disconnect();
    e_ = e;
    if (!o_.proxy.isEmpty() && !known_proxy_type(o_.proxy_type)) {
        // never around the proxy the installation asked for
        if (o_.log)
            o_.log(QStringLiteral("FTP to %1 not started: the proxy method %2 (FProxyType) is unknown").arg(e.host).arg(o_.proxy_type));
        return int(CURLE_COULDNT_RESOLVE_PROXY);
    }
    if (o_.allow_plain && o_.log)
        o_.log(QStringLiteral("FTP to %1 may run without TLS: plain FTP is allowed for this installation").arg(e.host));
    // libcurl connects only as part of a transfer, so listing the login directory serves as the
    // test of host, TLS and credentials; the listing itself is dropped.
    QByteArray listing;
    prepare(url(QString()));
    curl_easy_setopt(handle(curl_), CURLOPT_DIRLISTONLY, 1L);
    curl_easy_setopt(handle(curl_), CURLOPT_WRITEFUNCTION, to_buffer);
    curl_easy_setopt(handle(curl_), CURLOPT_WRITEDATA, &listing);
    const int err = perform();
    connected_ = err == 0;
    return err;
}

bool curl_ftp::connected_as(const QString& host, const QString& user) const
{
    return connected_ && e_.host == host && e_.user == user;
}

void curl_ftp::disconnect()
{
    if (curl_)
        curl_easy_cleanup(handle(curl_));
    curl_ = nullptr;
    connected_ = false;
}

int curl_ftp::list(const QString& folder, QStringList& names)
{
    QByteArray listing;
    prepare(url(folder));
    curl_easy_setopt(handle(curl_), CURLOPT_DIRLISTONLY, 1L);
    curl_easy_setopt(handle(curl_), CURLOPT_WRITEFUNCTION, to_buffer);
    curl_easy_setopt(handle(curl_), CURLOPT_WRITEDATA, &listing);
    const int err = perform();
    // Names are appended, so the caller's list keeps what it held. Trimming removes the carriage
    // return that FTP puts before each line feed.
    if (err == 0)
        for (const QByteArray& line : listing.split('\n'))
            if (!line.trimmed().isEmpty())
                names << QString::fromUtf8(line.trimmed());
    return err;
}

int curl_ftp::get(const QString& folder, const QString& name, const QString& local_file)
{
    // The local file is opened before anything is sent; an existing one is emptied even if the
    // transfer then fails.
    QFile out(local_file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return int(CURLE_WRITE_ERROR);
    prepare(url(folder, name));
    curl_easy_setopt(handle(curl_), CURLOPT_WRITEFUNCTION, to_file);
    curl_easy_setopt(handle(curl_), CURLOPT_WRITEDATA, &out);
    const int err = perform();
    out.close();
    // An aborted transfer leaves nothing behind that could pass for the package.
    if (err != 0)
        QFile::remove(local_file);
    return err;
}

int curl_ftp::put(const QString& folder, const QString& local_file, const QString& name)
{
    QFile in(local_file);
    if (!in.open(QIODevice::ReadOnly))
        return int(CURLE_READ_ERROR);
    prepare(url(folder, name));
    curl_easy_setopt(handle(curl_), CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(handle(curl_), CURLOPT_READFUNCTION, from_file);
    curl_easy_setopt(handle(curl_), CURLOPT_READDATA, &in);
    // Tells libcurl how many bytes to expect, so an upload that ends early is reported as an
    // error.
    curl_easy_setopt(handle(curl_), CURLOPT_INFILESIZE_LARGE, curl_off_t(in.size()));
    return perform();
}

}  // namespace engines::admin
