/*
 * Gives the engines access by alias to the cursors of one session and answers whether the host's
 * form goes by a given name. No cursor is kept here: the accessors ask the session on each call,
 * so they depend on the form or open_tables() having opened the alias first. The form name is held
 * twice, as given and trimmed, and both copies change together so that comparisons need no
 * trimming.
 */
#include "engines/common/reservation_context.h"

#include <cstring>

#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"

namespace engines::common {

// form_trimmed_ is built from the member form_name_, since the parameter has been moved from by
// then; this relies on form_name_ being declared before form_trimmed_.
reservation_context::reservation_context(db::session& s, nelv* nelv1, QString form_name,
                                         const framework::globals& state)
    : s_(s), nelv1_(nelv1), state_(state), form_name_(std::move(form_name)), form_trimmed_(form_name_.trimmed())
{
}

void reservation_context::set_form_name(const QString& name)
{
    form_name_ = name;
    form_trimmed_ = name.trimmed();
}

bool reservation_context::form_is(const char* name) const
{
    // Asked for every position the run makes: the lengths first, then the usual names
    // (letters, digits, underscores) without case as they stand; anything else as Qt
    // compares it.
    const qsizetype n = qsizetype(std::strlen(name));
    // Equal length is also what keeps the loop below inside both strings.
    if (form_trimmed_.size() != n)
        return false;
    const QChar* own = form_trimmed_.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t a = own[i].unicode();
        const auto b = static_cast<unsigned char>(name[i]);
        // One character beyond ASCII on either side hands the whole comparison to Qt, because the
        // folding below covers only A to Z.
        if (a >= 0x80 || b >= 0x80)
            return QStringView(form_trimmed_).compare(QLatin1String(name, n), Qt::CaseInsensitive) == 0;
        // Adding 32 turns a capital into its small letter: 'S' is 83 and becomes 115, 's'.
        auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
        if (lower(a) != lower(b))
            return false;
    }
    return true;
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
    // Some tables appear under several aliases: s_article, s_ptype and s_incl all read s_article,
    // each in an order of its own, so a search by payment type does not disturb the order of
    // another alias.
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
        // An alias the form already opened is left untouched, its order included, so the form must
        // have set the order the engine expects.
        if (s_.is_open(alias))
            continue;
        s_.open(QString::fromLatin1(w.table), alias).set_order(QString::fromLatin1(w.order));
    }
}

}  // namespace engines::common
