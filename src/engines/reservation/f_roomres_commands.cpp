// f_roomres: the interface commands and the template lists they read.
#include <algorithm>
#include <array>

#include "engines/common/row_fields.h"
#include "engines/reservation/f_hq.h"
#include "engines/reservation/f_hq_run.h"
#include "engines/reservation/f_roomres.h"
#include "engines/reservation/field_positions.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/os/clock.h"

using engines::common::row_fields;
using xbase::decimal;

// Leading and inner blank items stay and only the trailing ones go: "101\r\n102¬\n" becomes "101",
// "102", "", "" and leaves as "101", "102". A text of blanks alone gives an empty list, which
// in_list takes as no restriction.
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

// Stops at the first break of either kind, or at the end of the text when there is none, so a text
// of one item comes back whole but trimmed.
QString f_roomres::first_line(const QString& text)
{
    const auto end = std::find_if(text.begin(), text.end(), [](QChar c) { return c == u'\n' || c == QChar(0x00AC); });
    return QStringView(text.begin(), end).trimmed().toString();  // a "\r" before the break goes with the blanks
}

// The empty test comes before the split because splitting an empty string yields one empty item,
// and in_list would then refuse every filled value. Inner gaps do stay: "1, 2,,3" gives "1", "2",
// "", "3".
QStringList f_roomres::comma_list(const QString& text)
{
    QString t = text;
    t.remove(u' ');
    return t.isEmpty() ? QStringList() : t.split(u',');
}

// An empty list admits everything. The value is trimmed but the list's items are compared as they
// are, case included, so the list has to be trimmed already.
bool f_roomres::in_list(const QStringList& list, const QString& value)
{
    return list.isEmpty() || list.contains(value.trimmed());
}

// Counts only as the last item and as the whole of it, in either case. line_list drops trailing
// blank items, so blank lines after the marker do not hide it.
bool f_roomres::ends_stop(const QStringList& list)
{
    return !list.isEmpty() && list.last().compare(QLatin1String("*STOP"), Qt::CaseInsensitive) == 0;
}

// A list holding nothing but the marker comes out empty and so restricts nothing in in_list;
// callers ask ends_stop of the original list.
QStringList f_roomres::without_stop(const QStringList& list)
{
    QStringList out = list;
    if (ends_stop(out))
        out.removeLast();
    return out;
}

// Both sides are cut to six characters and then trimmed, so longer texts that agree in the first
// six count as the same room.
bool f_roomres::names_room(const QStringList& list, const QString& room)
{
    const QString r = room.left(6).trimmed();
    return std::any_of(list.begin(), list.end(), [&](const QString& i) { return i.trimmed().left(6).trimmed() == r; });
}

namespace {

// The path's fields a take-apart writes, by their positions (a run of the optimiser takes
// apart hundreds of paths, each a hundred fields).
struct take_apart_fields {
    int beds = 0, number = 0, split = 0, st_hqrtype = 0, st_hqbed = 0, user = 0, cdate = 0;
    std::array<int, 6> groups{}, booked{}, persons{};
    std::array<int, 6> cleared{};  // bfill, bedsbooked, d12r, d34r, d56r, sparebeds
    std::array<int, 3> pairs{};    // d12, d34, d56
    std::array<std::array<int, 15>, 5> types{};  // rtr, rtb, rtex, sprt, nbrt 1..15
    take_apart_fields() = default;
    explicit take_apart_fields(const db::cursor& p)
    {
        using engines::reservation::field_positions::at;
        using engines::reservation::field_positions::series;
        beds = at(p, "beds");
        number = at(p, "number");
        split = at(p, "split");
        st_hqrtype = at(p, "st_hqrtype");
        st_hqbed = at(p, "st_hqbed");
        user = at(p, "user");
        cdate = at(p, "cdate");
        groups = series<6>(p, "b");
        booked = series<6>(p, "r");
        persons = series<6>(p, "n");
        const char* zero[] = {"bfill", "bedsbooked", "d12r", "d34r", "d56r", "sparebeds"};
        for (size_t i = 0; i < cleared.size(); ++i)
            cleared[i] = at(p, zero[i]);
        const char* pair[] = {"d12", "d34", "d56"};
        for (size_t i = 0; i < pairs.size(); ++i)
            pairs[i] = at(p, pair[i]);
        const char* type[] = {"rtr", "rtb", "rtex", "sprt", "nbrt"};
        for (size_t i = 0; i < types.size(); ++i)
            types[i] = series<15>(p, type[i]);
    }
};

}  // namespace

void f_roomres::cmd_del(bool also_numbers, bool pairs_if_split)
{
    db::cursor& p = ctx_.s_reser_p();
    const take_apart_fields& f = engines::reservation::field_positions::positions_of<take_apart_fields>(p);
    const xbase::value zero(decimal(0));
    auto put = [&](int field, const xbase::value& v) { row_fields::put(p, field, v); };
    // Beds and groups are refilled from the guest numbers before those may be zeroed below;
    // without also_numbers the path is left with its full numbers and nothing booked.
    put(f.beds, p.number(f.number));
    for (size_t k = 0; k < 6; ++k) {
        put(f.groups[k], p.number(f.persons[k]));
        put(f.booked[k], zero);
    }
    for (int field : f.cleared)
        put(field, zero);
    // By type first, then by series, as the fields were always written.
    for (size_t t = 0; t < 15; ++t)
        for (const auto& series : f.types)
            put(series[t], zero);
    const xbase::value blank(QStringLiteral(" "));
    put(f.st_hqrtype, blank);
    put(f.st_hqbed, blank);
    if (also_numbers) {
        put(f.number, zero);
        put(f.beds, zero);
        // The pairs survive only when pairs_if_split is set and the path is not split; a plain
        // cmd_del(true) clears them as well.
        if (!pairs_if_split || p.logical(f.split))
            for (int field : f.pairs)
                put(field, zero);
        for (size_t k = 0; k < 6; ++k) {
            put(f.persons[k], zero);
            put(f.groups[k], zero);
        }
    }
    // Set after the clearing, so that in a whole-room house this value stands in both modes.
    if (whole_room_house())
        put(f.beds, hq_.bedsarerooms());
    put(f.user, ctx_.state().user.g_user);
    put(f.cdate, os::clock::now_value());

    db::cursor& hq = room_bookings();
    db::order_guard keep(hq);
    hq.set_order(QStringLiteral("lkey"));
    const framework::house_key house = framework::house_key::of_row(ctx_.s_firm());
    const QString prefix = hq.key_of({xbase::value(house.org()), xbase::value(house.firm()), ctx_.s_reser().get(QStringLiteral("ident")),
                                      xbase::value(p.number(QStringLiteral("position")))});
    // The path's rows stand together in the lkey order, so the loop may end at the first row with
    // another key or at the end of the cursor.
    auto of_path = [&] { return !hq.eof() && engines::reservation::path_key(hq) == prefix; };
    hq.seek(prefix);
    while (of_path()) {
        // Reverting an added row takes away the row the cursor stands on, so the walk seeks the
        // path's first row again; a row marked deleted can simply be stepped over.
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
