// What the booking import's tests set up alike: control texts by position, a number or a
// text read back, a code of a list put in place, and the house with its booking connection
// WEB1, the reservation types it uses and the new installation's counters moved on.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

#include <QString>

#include "fixtures/house_fixture.h"
#include "framework/globals.h"
#include "platform/os/clock.h"

namespace import_setup {

// A case's start: the globals of a desk of house 001/001 in euros, user `user`, and the
// clock at 10 June 2030 11:05:00.123.
inline void start_case(const QString& user)
{
    framework::g() = {};
    framework::g().user.g_user = user;
    framework::g().inst.g_org = QStringLiteral("001");
    framework::g().inst.g_firm = QStringLiteral("001");
    framework::g().inst.g_currency = QStringLiteral("EUR ");
    os::clock::set(QDateTime(QDate(2030, 6, 10), QTime(11, 5, 0, 123)));
}

// A control text of `width` characters with each text at its 1-based position.
inline QString ctl(std::initializer_list<std::pair<int, const char*>> at, int width = 60)
{
    QString t(width, u' ');
    for (const auto& [pos, text] : at)
        t.replace(pos - 1, int(qstrlen(text)), QString::fromUtf8(text));
    return t;
}

// The first column of the first row of `sql`, as a whole number and as text.
inline long long count(fixtures::house_fixture& h, const QString& sql, const std::vector<xbase::value>& p = {})
{
    long long n = 0;
    h.session().read_rows(sql, p, [&](const std::vector<xbase::value>& r) {
        n = r[0].number().to_int();
        return false;
    });
    return n;
}

inline QString text(fixtures::house_fixture& h, const QString& sql, const std::vector<xbase::value>& p = {})
{
    QString t;
    h.session().read_rows(sql, p, [&](const std::vector<xbase::value>& r) {
        t = r[0].text();
        return false;
    });
    return t;
}

// A code of a list with its control text, in place of the one the installation has.
inline void set_code(fixtures::house_fixture& h, const QString& field, const QString& code, const QString& control)
{
    if (h.session().execute(QStringLiteral("UPDATE c_code SET control = ? WHERE field = ? AND code = ?"),
                            {xbase::value(control), xbase::value(field), xbase::value(code)}) == 0)
        h.code(field, code, control);
}

// The house (no colour rule; `house` adds its fields) with the booking connection WEB1 of
// booking kind `kind` (type "01", cancellations "09", alternative "02", persons split "10",
// next number 5; `connection` adds fields or puts them in place), the types 01 (counts in
// occupancy, board rows), 02 and 09, the kind's entry `entry` and the counters guest 100 and
// reg 5000.
inline void web_connection(fixtures::house_fixture& h, const QString& kind, const QString& entry,
                           const fixtures::row& house = {}, const fixtures::row& connection = {})
{
    const auto q = [](const char* t) { return QString::fromLatin1(t); };
    fixtures::row home{{q("colr"), xbase::value(q("N"))}};
    home.insert(home.end(), house.begin(), house.end());
    h.house(home);
    fixtures::row row{{q("id"), xbase::value(q("WEB1"))},
                                     {q("is_enabled"), xbase::value(true)},
                                     {q("is_reser"), xbase::value(kind)},
                                     {q("regcode"), xbase::value(kind == u"C" ? q("09") : q("01"))},
                                     {q("altregcode"), xbase::value(q("02"))},
                                     {q("in_per2per"), xbase::value(q("10"))},
                                     {q("in_count"), xbase::value(xbase::decimal(5))},
                                     {q("in_type"), xbase::value(q("XXX"))}};
    for (const auto& given : connection) {
        auto at = std::find_if(row.begin(), row.end(), [&](const auto& f) { return f.first == given.first; });
        if (at != row.end())
            at->second = given.second;
        else
            row.emplace_back(given.first, given.second);
    }
    h.insert(q("s_internet"), row);
    set_code(h, q("regcode"), q("01"), ctl({{2, "Y"}, {6, "Y"}}));
    set_code(h, q("regcode"), q("02"), ctl({{2, "N"}}));
    set_code(h, q("regcode"), q("09"), ctl({{2, "N"}}));   // a cancellation: no day rows
    set_code(h, q("is_reser"), kind, entry);
    h.session().execute(q("UPDATE c_number SET nnumber = 100 WHERE field = 'guest'"));
    h.session().execute(q("UPDATE c_number SET nnumber = 5000 WHERE field = 'reg'"));
}

}  // namespace import_setup
