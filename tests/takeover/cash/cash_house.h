// A house whose old cash program left its month-end files: house 580/011, its drive D set
// up as a folder of its own, the journal counter, the desk definitions 001 and 015 and the
// accounts 1000 and 1100 whose balances go forward on 9000 and 9100.
#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "engines/takeover/cash_takeover.h"
#include "engines/takeover/error_file.h"
#include "fixtures/house_fixture.h"
#include "fixtures/stored_rows.h"
#include "framework/general_settings.h"
#include "framework/globals.h"
#include "platform/os/clock.h"

namespace cash_fixture {

using fixtures::house_fixture;
using xbase::value;
using namespace engines::takeover::cash;

inline QString s(const char* t) { return QString::fromUtf8(t); }
inline QString ymd(const QDate& d) { return d.toString(s("yyyyMMdd")); }
inline const QDateTime now(QDate(2026, 3, 10), QTime(9, 30));

// A house 580/011 whose cash program left its files in <drive D>/qp/w, with the journal
// counter, the desk definitions 001 and 015 and the accounts the balances are booked on.
struct cash_house {
    os::fixed_clock clock{now};
    house_fixture h{s("580"), s("011")};
    QTemporaryDir drive;
    QTemporaryDir program;
    QString folder;
    engines::takeover::error_file errors{program.path(), s("errors.txt")};

    explicit cash_house(const fixtures::row& house = {})
    {
        framework::g() = {};
        framework::g().inst.g_org = s("580");
        framework::g().inst.g_firm = s("011");
        framework::g().inst.g_currency = s("EURO");
        framework::g().user.g_user = s("ADMIN");
        fixtures::row r{{s("nelvpos_dr"), s("D")}};
        r.insert(r.end(), house.begin(), house.end());
        h.house(r);
        folder = drive.path() + s("/qp/w");
        QDir().mkpath(folder);
        framework::general_settings::write(h.session(), s("cashdrv_d"), drive.path());
        h.insert(s("c_number"), {{s("field"), s("journalno")}, {s("anumber"), s("99")}, {s("nnumber"), 7}, {s("nnumber2"), 40}});
        code(s("posd"), s("001"), s("001XXX"));
        code(s("posd"), s("015"), s("015") + QString(33, u'.') + s("rest"));
        account(s("1000"), s("9000"));
        account(s("1100"), s("9100"));
        QString why;
        errors.open(&why);
    }
    void code(const QString& field, const QString& c, const QString& control)
    {
        h.insert(s("c_code"), {{s("pool"), QString()}, {s("form"), QString()}, {s("field"), field}, {s("code"), c},
                               {s("control"), control}, {s("cdate"), xbase::datetime::from_parts(fixtures::ymd(2020, 1, 1))}});
    }
    // An account whose balance is carried forward on `forward` (control characters 36-43).
    void account(const QString& c, const QString& forward) { code(s("account"), c, QString(35, u' ') + forward.leftJustified(8, u' ')); }
    void file(const char* name, const QByteArray& bytes)
    {
        QFile f(folder + u'/' + s(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Every file, empty.
    void empty_files()
    {
        for (const char* f : {"exgeld.txt", "exart.txt", "exvzlg.txt", "exford.txt", "extrans.txt", "exsaldo.txt", "exhq.txt", "exlief.txt"})
            file(f, {});
    }
    QString rows(const char* sql, const std::vector<value>& params = {}) { return fixtures::stored(h, s(sql), params); }
    QString error_lines()
    {
        QFile f(errors.path());
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }
};

inline inputs plain(variant v = variant::two)
{
    inputs in = defaults(v, now.date());
    for (int k = 0; k < 5; ++k)
        in.karte[k].clear();
    return in;
}

inline QByteArray deposit(int reservation, long long cents, char sign = ' ')
{
    return QByteArray::number(reservation).rightJustified(5, '0') + QByteArray(10, 'x') + QByteArray::number(cents).rightJustified(13, '0') +
           sign + "\r\n";
}
inline QByteArray text_amount(const char* text, long long cents, char sign = ' ', const QByteArray& tail = {})
{
    return QByteArray(text).leftJustified(10, ' ') + QByteArray::number(cents).rightJustified(13, '0') + sign + tail + "\r\n";
}

}  // namespace cash_fixture
