/*
 * Gives the reservation code named access to the session's cursors and opens the tables those
 * cursors stand on. Every lookup goes through the session by alias at the moment of the call, so
 * callers share row position and buffer with whoever else uses the same alias. The accessors open
 * nothing themselves; open_tables() provides the aliases they ask for.
 */
#include "engines/reservation_context.h"

#include "platform/db/cursor.h"
#include "platform/db/session.h"

namespace engines {

reservation_context::reservation_context(db::session& s, nelv* nelv1, QString form_name)
    : s_(s), nelv1_(nelv1), form_name_(std::move(form_name))
{
}

bool reservation_context::form_is(const char* name) const
{
    // The stored form name is trimmed so that a blank-padded one still matches; the name passed in
    // must come without blanks.
    return QStringView(form_name_).trimmed().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

db::cursor& reservation_context::at(const QString& alias) const { return s_.at(alias); }
db::cursor* reservation_context::find(const QString& alias) const { return s_.find(alias); }
db::cursor& reservation_context::s_reser() const { return s_.at(QStringLiteral("s_reser")); }
db::cursor& reservation_context::s_reser_p() const { return s_.at(QStringLiteral("s_reser_p")); }
db::cursor& reservation_context::s_reser_d() const { return s_.at(QStringLiteral("s_reser_d")); }
db::cursor& reservation_context::s_reser_hq() const { return s_.at(QStringLiteral("s_reser_hq")); }
db::cursor& reservation_context::s_firm() const { return s_.at(QStringLiteral("s_firm")); }

void reservation_context::open_tables()
{
    struct want {
        const char* alias;
        const char* table;
        const char* order;
    };
    // One table may stand under several aliases: s_article also as s_ptype and s_incl, each with
    // its own order, and s_guest also as s_guest1.
    static const want tables[] = {
        {"s_reser", "s_reser", "lkey"},       {"s_reser_p", "s_reser_p", "lkey"},
        {"s_reser_d", "s_reser_d", "lkey"},   {"s_reser_hq", "s_reser_hq", "lkey"},
        {"s_room", "s_room", "lkey"},         {"s_firm", "s_firm", "lkey"},
        {"s_article", "s_article", "lkey"},   {"s_ptype", "s_article", "ptype"},
        {"s_guest", "s_guest", "lkey"},       {"s_guest1", "s_guest", "lkey"},
        {"s_guest_st", "s_guest_st", "ident"}, {"s_jhead", "s_jhead", "ident"},
        {"s_journal", "s_journal", "ident"}, {"s_reser_bo", "s_reser_bo", "lkey"},
        {"s_dates", "s_dates", "lkey"},       {"s_reser_pr", "s_reser_pr", "lkey"},
        {"s_pricelist", "s_pricelist", "lkey"}, {"s_attract", "s_attract", "board"},
        {"s_attrevent", "s_attrevent", "lkey"}, {"s_incl", "s_article", "st_incl"},
        {"s_reser_cr", "s_reser_cr", "lkey"}, {"s_reser_a", "s_reser_a", "lkey"},
        {"s_croom", "s_croom", "lkey"},
    };
    for (const want& w : tables) {
        const QString alias = QString::fromLatin1(w.alias);
        // An alias that is already open keeps the order it has, so a repeated call only opens what
        // is still closed.
        if (s_.is_open(alias))
            continue;
        s_.open(QString::fromLatin1(w.table), alias).set_order(QString::fromLatin1(w.order));
    }
}

}  // namespace engines
