// f_roomres: the interface commands and the template lists they read.
#include <algorithm>

#include "engines/common/row_fields.h"
#include "engines/reservation/f_hq.h"
#include "engines/reservation/f_hq_run.h"
#include "engines/reservation/f_roomres.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/os/clock.h"

using engines::common::row_fields;
using xbase::decimal;

QStringList f_roomres::line_list(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // A not sign separates items as a line break does.
    t.replace(QChar(0x00AC), u'\n');
    QStringList out;
    for (const QString& l : t.split(u'\n'))
        out << l.trimmed();
    while (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

QString f_roomres::first_line(const QString& text)
{
    const auto end = std::find_if(text.begin(), text.end(), [](QChar c) { return c == u'\n' || c == QChar(0x00AC); });
    return QStringView(text.begin(), end).trimmed().toString();  // a "\r" before the break goes with the blanks
}

QStringList f_roomres::comma_list(const QString& text)
{
    QString t = text;
    t.remove(u' ');
    return t.isEmpty() ? QStringList() : t.split(u',');
}

bool f_roomres::in_list(const QStringList& list, const QString& value)
{
    return list.isEmpty() || list.contains(value.trimmed());
}

bool f_roomres::ends_stop(const QStringList& list)
{
    return !list.isEmpty() && list.last().compare(QLatin1String("*STOP"), Qt::CaseInsensitive) == 0;
}

QStringList f_roomres::without_stop(const QStringList& list)
{
    QStringList out = list;
    if (ends_stop(out))
        out.removeLast();
    return out;
}

bool f_roomres::names_room(const QStringList& list, const QString& room)
{
    const QString r = room.left(6).trimmed();
    return std::any_of(list.begin(), list.end(), [&](const QString& i) { return i.trimmed().left(6).trimmed() == r; });
}

void f_roomres::cmd_del(bool also_numbers, bool pairs_if_split)
{
    db::cursor& p = ctx_.s_reser_p();
    auto put = [&](const QString& f, const xbase::value& v) { row_fields::put(p, f, v); };
    auto n = [&](const QString& f) { return p.number(f); };
    put(QStringLiteral("beds"), n(QStringLiteral("number")));
    for (int k = 1; k <= 6; ++k) {
        put(QStringLiteral("b%1").arg(k), n(QStringLiteral("n%1").arg(k)));
        put(QStringLiteral("r%1").arg(k), decimal(0));
    }
    for (const char* f : {"bfill", "bedsbooked", "d12r", "d34r", "d56r", "sparebeds"})
        put(QString::fromLatin1(f), decimal(0));
    for (int t = 1; t <= 15; ++t)
        for (const char* f : {"rtr", "rtb", "rtex", "sprt", "nbrt"})
            put(QString::fromLatin1(f) + QString::number(t), decimal(0));
    put(QStringLiteral("st_hqrtype"), QStringLiteral(" "));
    put(QStringLiteral("st_hqbed"), QStringLiteral(" "));
    if (also_numbers) {
        for (const char* f : {"number", "beds"})
            put(QString::fromLatin1(f), decimal(0));
        if (!pairs_if_split || p.logical(QStringLiteral("split")))
            for (const char* f : {"d12", "d34", "d56"})
                put(QString::fromLatin1(f), decimal(0));
        for (int k = 1; k <= 6; ++k) {
            put(QStringLiteral("n%1").arg(k), decimal(0));
            put(QStringLiteral("b%1").arg(k), decimal(0));
        }
    }
    if (whole_room_house())
        put(QStringLiteral("beds"), hq_.bedsarerooms());
    put(QStringLiteral("user"), ctx_.state().user.g_user);
    put(QStringLiteral("cdate"), os::clock::now_value());

    db::cursor& hq = room_bookings();
    db::order_guard keep(hq);
    hq.set_order(QStringLiteral("lkey"));
    const framework::house_key house = framework::house_key::of_row(ctx_.s_firm());
    const QString prefix = hq.key_of({xbase::value(house.org()), xbase::value(house.firm()), ctx_.s_reser().get(QStringLiteral("ident")),
                                      xbase::value(n(QStringLiteral("position")))});
    auto of_path = [&] { return !hq.eof() && engines::reservation::path_key(hq) == prefix; };
    hq.seek(prefix);
    while (of_path()) {
        if (hq.is_added()) {
            hq.revert_row();
            hq.seek(prefix);
        } else {
            hq.mark_deleted();
            hq.skip();
        }
    }
    if (also_numbers)
        hq_.boardcreate(QStringLiteral("G"));  // the board rows follow the cleared guests
}
