/*
 * Chooses the tables whose automatic key numbering is switched and passes their names to
 * db::pkey_numbering. The names are first filtered against the installation's declarations, and
 * off and on go through the same filter, so that both act on the same set for the same flag. The
 * _shared pair handles s_guest_st alone, the table the other pair leaves out when the guest file
 * is shared.
 */
#include "engines/admin/pkey_numbering_switch.h"

#include "platform/db/pkey_numbering.h"
#include "platform/db/session.h"

namespace engines::admin {

QStringList pkey_numbering_switch::tables(bool shared_guest_file)
{
    QStringList t{QStringLiteral("s_aupd"),     QStringLiteral("s_auto"),      QStringLiteral("s_cc"),        QStringLiteral("s_closed"),
                  QStringLiteral("s_croom_p"),  QStringLiteral("s_croom_s"),   QStringLiteral("s_dates"),     QStringLiteral("s_journal"),
                  QStringLiteral("s_pricelist"), QStringLiteral("s_reser_bo"), QStringLiteral("s_reser_cr"),  QStringLiteral("s_reser_d"),
                  QStringLiteral("s_reser_p"),  QStringLiteral("s_reser_pr"),  QStringLiteral("s_reser_hq"),  QStringLiteral("s_quota_d"),
                  QStringLiteral("s_article_p"), QStringLiteral("s_jhead"),    QStringLiteral("c_check_d"),   QStringLiteral("c_code_d"),
                  QStringLiteral("s_room"),     QStringLiteral("s_dta"),       QStringLiteral("s_reser_a"),   QStringLiteral("s_pmeta"),
                  QStringLiteral("s_guest_p"),  QStringLiteral("s_guest_a"),   QStringLiteral("s_unit"),      QStringLiteral("s_unit_quota"),
                  QStringLiteral("s_rstatus"),  QStringLiteral("s_reser_pa"),  QStringLiteral("s_attrevent")};
    // With the flag set the list has 31 names, without it 32.
    if (!shared_guest_file)
        t << QStringLiteral("s_guest_st");
    return t;
}

namespace {

// Tables this build does not declare (or declares without a pkey) are passed over.
QStringList numbered(db::session& s, const QStringList& names)
{
    // A name is taken once, at its first autoinc field, and the order given by the caller is kept.
    QStringList out;
    for (const QString& n : names)
        if (const db::table_def* def = s.inst().tables().find(n))
            for (const db::field_def& f : def->fields())
                if (f.autoinc) {
                    out << n;
                    break;
                }
    return out;
}

}  // namespace

void pkey_numbering_switch::autoincoff(db::session& s, bool shared_guest_file)
{
    db::pkey_numbering::switch_off(s, numbered(s, tables(shared_guest_file)));
}

void pkey_numbering_switch::autoincon(db::session& s, bool shared_guest_file)
{
    db::pkey_numbering::switch_on(s, numbered(s, tables(shared_guest_file)));
}

// Where s_guest_st is not declared with an autoinc field, the list passed on is empty.
void pkey_numbering_switch::autoincoff_shared(db::session& s) { db::pkey_numbering::switch_off(s, numbered(s, {QStringLiteral("s_guest_st")})); }

void pkey_numbering_switch::autoincon_shared(db::session& s) { db::pkey_numbering::switch_on(s, numbered(s, {QStringLiteral("s_guest_st")})); }

}  // namespace engines::admin
