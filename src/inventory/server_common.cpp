#include "inventory/server_common.h"

#include <algorithm>

#include "framework/general_settings.h"

#include <cmath>

#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/xbase/code_page.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/value.h"

namespace inventory {

void open_server_tables(db::session& s, const QString& org, const QString& firm, bool matrix)
{
    QStringList tables{QStringLiteral("c_pool"), QStringLiteral("c_label"), QStringLiteral("c_check"),
                       QStringLiteral("c_check_d"), QStringLiteral("c_code"), QStringLiteral("c_code_d"),
                       QStringLiteral("c_number"), QStringLiteral("s_reser_d"), QStringLiteral("s_room"),
                       QStringLiteral("s_firm"), QStringLiteral("s_closed")};
    if (matrix)
        tables << QStringLiteral("s_reser_hq") << QStringLiteral("s_reser_p");
    for (const QString& t : tables) {
        db::cursor& c = s.is_open(t) ? s.at(t) : s.open(t);
        if (c.def().tag(QStringLiteral("lkey")))
            c.set_order(QStringLiteral("lkey"));
    }
    db::cursor& house = s.at(QStringLiteral("s_firm"));
    if (!house.seek(framework::house_key(org, firm).key()))
        throw db::error(db::errc::not_found, QStringLiteral("s_firm"), framework::house_key(org, firm).key(),
                        QStringLiteral("the house %1/%2 has no house record").arg(org, firm));
}

QString request_field(const QString& request, int from, int len)
{
    return request.mid(from - 1, len);
}

long long request_number(const QString& field)
{
    try {
        return xbase::val(field.trimmed()).to_int();
    } catch (const std::exception&) {
        return 0;
    }
}

QString fit(long long n, int width)
{
    QString t;
    append_fit(t, n, width);
    return t;
}

namespace {

// The digits of n (with its sign) at the end of `buf`; returns where they start.
char* digits_of(long long n, char* end)
{
    char* p = end;
    const bool neg = n < 0;
    unsigned long long u = neg ? 0ull - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
    do {
        *--p = char('0' + u % 10);
        u /= 10;
    } while (u);
    if (neg)
        *--p = '-';
    return p;
}

}  // namespace

void append_fit(QString& out, long long n, int width)
{
    char buf[24];
    const char* p = digits_of(n, buf + sizeof buf);
    const int len = int(buf + sizeof buf - p);
    if (len > width)
        out.append(QString(width, u'*'));
    else
        out.append(QLatin1StringView(p, len));
}

void append_fit(QByteArray& out, long long n, int width)
{
    char buf[24];
    out.append(buf, put_fit(buf, n, std::min(width, 23)) - buf);
}

void append_dtos(QByteArray& out, const xbase::date& d)
{
    char buf[8];
    out.append(buf, sizeof buf);
    put_dtos(out.data() + out.size() - qsizetype(sizeof buf), d);
}

char* put_fit(char* p, long long n, int width)
{
    char buf[24];
    const char* from = digits_of(n, buf + sizeof buf);
    const int len = int(buf + sizeof buf - from);
    if (len > width)
        return std::fill_n(p, width, '*');
    return std::copy(from, from + len, p);
}

char* put_dtos(char* p, const xbase::date& d)
{
    if (d.empty())
        return std::fill_n(p, 8, ' ');
    int year = 0, month = 0, day = 0;
    d.to_qdate().getDate(&year, &month, &day);   // the day's parts from one conversion
    const int parts[3][2] = {{year, 4}, {month, 2}, {day, 2}};
    for (const auto& [value, width] : parts) {
        int v = value;
        for (int i = width - 1; i >= 0; --i, v /= 10)
            p[i] = char('0' + v % 10);
        p += width;
    }
    return p;
}

long long free_figure(const xbase::decimal& v)
{
    // A whole number stays itself (n - 0.499 rounds back to n, 0 included).
    if (v.scale() == 0)
        return v.to_int();
    static const xbase::decimal margin = *xbase::decimal::parse(QStringLiteral("0.499"));
    return (v - margin).round(0).to_int();
}

long long rounded(const xbase::decimal& v)
{
    return v.scale() == 0 ? v.to_int() : v.round(0).to_int();
}

QByteArray reply_bytes(const db::session& s, const QString& text)
{
    return xbase::code_page::by_name(s.settings().code_page).encode(text);
}

bool server_listener_options(db::session& s, net::listener_options& o, QString* error)
{
    const QString address = framework::general_settings::text(s, QStringLiteral("srvaddress"));
    if (!address.isEmpty() && !o.address.setAddress(address)) {
        if (error)
            *error = QStringLiteral("general setting \"srvaddress\": \"%1\" is no address").arg(address);
        return false;
    }
    QString bad;
    if (!net::tcp_listener::parse_allow_list(framework::general_settings::text(s, QStringLiteral("srvallow")), o.allow, &bad)) {
        if (error)
            *error = QStringLiteral("general setting \"srvallow\": \"%1\" is no address").arg(bad);
        return false;
    }
    const QString idle = framework::general_settings::text(s, QStringLiteral("srvidle"));
    if (!idle.isEmpty()) {
        bool ok = false;
        const int seconds = idle.toInt(&ok);
        if (!ok || seconds < 1 || seconds > 3600) {
            if (error)
                *error = QStringLiteral("general setting \"srvidle\": \"%1\" is not 1 to 3600 seconds").arg(idle);
            return false;
        }
        o.idle_ms = seconds * 1000;
    }
    return true;
}

}  // namespace inventory
