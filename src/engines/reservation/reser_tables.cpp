/*
 * Ties the sixteen cursors of a reservation's save to fixed slots and answers questions about
 * stored rows by SQL. The list in aliases() drives all the slot work: its order decides which slot
 * a cursor takes, the order in which tables are opened and the sequence in_order() hands out. A
 * host that opens its own tables calls open() before it constructs the struct, because the
 * constructor looks every alias up in the session. The stored queries are static, need no instance
 * and leave the cursors in `c` alone; each is keyed by the org and firm of a house_key.
 */
#include "engines/reservation/reser_tables.h"

#include "engines/common/first_row.h"

#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/xbase/value.h"

namespace engines::reservation {

const std::array<QString, reser_tables::count>& reser_tables::aliases()
{
    // The position in this list is the slot number. head() and paths() in the header read slots 0
    // and 1 directly, so moving s_reser or s_reser_p would make them return other tables, and any
    // move changes the write order.
    static const std::array<QString, count> names{
        QStringLiteral("s_reser"),    QStringLiteral("s_reser_p"),  QStringLiteral("s_reser_hq"),
        QStringLiteral("s_reser_bo"), QStringLiteral("s_dates"),    QStringLiteral("s_spool"),
        QStringLiteral("s_reser_d"),  QStringLiteral("s_reser_cr"), QStringLiteral("s_reser_pr"),
        QStringLiteral("s_journal"),  QStringLiteral("s_jhead"),    QStringLiteral("c_number"),
        QStringLiteral("s_reser_a"),  QStringLiteral("s_guest_st"), QStringLiteral("s_reser_pa"),
        QStringLiteral("s_attrevent")};
    return names;
}

// Works from the alias rather than the number, so reordering the list cannot give a table the
// wrong order. `i` must lie in 0 to 15, as the index is not checked. The names are statics because
// a reference to them is returned.
const QString& reser_tables::order_of(int i)
{
    static const QString lkey = QStringLiteral("lkey"), ident = QStringLiteral("ident");
    const QString& a = aliases()[size_t(i)];
    return a == u"s_journal" || a == u"s_jhead" || a == u"s_guest_st" ? ident : lkey;
}

reser_tables::reser_tables(db::session& s)
{
    // The pointers are borrowed: the session's cursors must stay open for as long as this struct
    // is used.
    for (int i = 0; i < count; ++i)
        c[size_t(i)] = &s.at(aliases()[size_t(i)]);
}

void reser_tables::open(db::session& s)
{
    for (int i = 0; i < count; ++i) {
        const QString& a = aliases()[size_t(i)];
        // A cursor that is already open gets neither the table buffering nor the order below, so a
        // second call changes nothing for it.
        if (s.is_open(a))
            continue;
        db::cursor& k = s.open(a, a, db::buffering::table);
        k.set_order(order_of(i));
    }
}

// Compares the alias exactly, letter case included, and walks the list until it matches; the slot
// found is the same one operator[] uses.
db::cursor& reser_tables::at(const QString& alias) const
{
    for (int i = 0; i < count; ++i)
        if (aliases()[size_t(i)] == alias)
            return *c[size_t(i)];
    throw db::error(db::errc::not_found, alias, {}, QStringLiteral("not a table of the reservation's save"));
}

// The vector is a copy of the pointers: a caller may rearrange it without disturbing the slots.
std::vector<db::cursor*> reser_tables::in_order() const
{
    return {c.begin(), c.end()};
}

// Only the existence of a row counts; the selected ident is not looked at.
bool reser_tables::head_stored(db::session& s, const framework::house_key& house, const QString& ident)
{
    return engines::common::any_row(s, QStringLiteral("SELECT ident FROM s_reser WHERE org = ? AND firm = ? AND ident = ?"),
                            {xbase::value(house.org()), xbase::value(house.firm()), xbase::value(ident)});
}

namespace {

// Drops the time of day, so the 3rd at 18:00 becomes the 3rd. A value that is neither a date-time
// nor a date, such as a null, gives an empty date.
xbase::date day_of(const xbase::value& v)
{
    if (v.is_datetime())
        return v.as_datetime().to_date();
    return v.is_date() ? v.as_date() : xbase::date();
}

}  // namespace

std::optional<reser_tables::head_span> reser_tables::stored_span(db::session& s, const framework::house_key& house,
                                                                 const QString& ident)
{
    const auto r = engines::common::first_row(s, QStringLiteral("SELECT arrival, departure, nights, number FROM s_reser WHERE org = ? AND firm = ? AND ident = ?"),
                                      {xbase::value(house.org()), xbase::value(house.firm()), xbase::value(ident)});
    if (!r)
        return std::nullopt;
    // The indexes follow the column order of the SELECT, so the two must change together. The
    // ident is the caller's own text, not read back from the row.
    return head_span{ident, day_of((*r)[0]), day_of((*r)[1]), (*r)[2].number(), (*r)[3].number()};
}

// Both bounds are inclusive and are compared with their time of day. With `from` on the 10th at
// 00:00 and `to` on the 12th at 00:00, a stay leaving on the 10th is returned, while one arriving
// on the 12th at 15:00 is not.
std::vector<reser_tables::head_span> reser_tables::stored_spans(db::session& s, const framework::house_key& house,
                                                                const xbase::datetime& from, const xbase::datetime& to)
{
    std::vector<head_span> out;
    s.read_rows(QStringLiteral("SELECT ident, arrival, departure FROM s_reser WHERE org = ? AND firm = ? AND departure >= ? AND arrival <= ?"),
                {xbase::value(house.org()), xbase::value(house.firm()), xbase::value(from), xbase::value(to)}, [&](const std::vector<xbase::value>& r) {
                    // Nights and number are not selected here and stay at their defaults; a caller
                    // that needs them asks stored_span() for the head. A row whose ident is not
                    // text is passed over.
                    if (r[0].is_text())
                        out.push_back({r[0].text(), day_of(r[1]), day_of(r[2]), {}, {}});
                    return true;
                });
    return out;
}

std::optional<QString> reser_tables::stored_rtypeused(db::session& s, const framework::house_key& house, const QString& ident,
                                                      int position, const QString& room)
{
    const auto r = engines::common::first_row(
        s, QStringLiteral("SELECT rtypeused FROM s_reser_hq WHERE org = ? AND firm = ? AND ident = ? AND position = ? AND room = ?"),
        {xbase::value(house.org()), xbase::value(house.firm()), xbase::value(ident), xbase::value(xbase::decimal(position)), xbase::value(room)});
    if (!r)
        return std::nullopt;
    // A value that is not text is turned into an empty string, so that nullopt keeps the single
    // meaning that no such row exists.
    return (*r)[0].is_text() ? (*r)[0].text() : QString();
}

std::optional<reser_tables::head_look> reser_tables::stored_look(db::session& s, const framework::house_key& house,
                                                                 const QString& ident)
{
    const auto r = engines::common::first_row(s, QStringLiteral("SELECT bgcolor, fgcolor, match1 FROM s_reser WHERE org = ? AND firm = ? AND ident = ?"),
                                      {xbase::value(house.org()), xbase::value(house.firm()), xbase::value(ident)});
    if (!r)
        return std::nullopt;
    return head_look{(*r)[0].number().to_int(), (*r)[1].number().to_int(), (*r)[2].text()};
}

std::optional<std::pair<xbase::date, xbase::date>> reser_tables::stored_path_days(db::session& s, const framework::house_key& house,
                                                                                  const QString& ident, const xbase::decimal& position)
{
    const auto r = engines::common::first_row(s, QStringLiteral("SELECT arrival, departure FROM s_reser_p WHERE org = ? AND firm = ? AND ident = ? AND position = ?"),
                                      {xbase::value(house.org()), xbase::value(house.firm()), xbase::value(ident), xbase::value(position)});
    if (!r)
        return std::nullopt;
    // Either field may hold a date-time, which is cut to its day before the pair is built, arrival
    // first.
    const auto day = [](const xbase::value& v) { return v.is_datetime() ? v.as_datetime().to_date() : v.as_date(); };
    return std::make_pair(day((*r)[0]), day((*r)[1]));
}

}  // namespace engines::reservation
