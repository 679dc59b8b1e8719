/*
 * Carries out four maintenance jobs: moving a house to a new key, copying English texts into
 * another language, numbering pkeys and shifting bill numbers. Each job tests the user's level,
 * then looks at its parameters or table where it has a check for them, and only then writes.
 * orgfirm and renum change rows by UPDATE statements, while newlang and genpkey walk cursors.
 * Results and refusals come back the same way, as lines of text, so a caller tells them apart only
 * by their wording.
 */
#include "engines/admin/maintenance_programs.h"

#include <map>
#include <set>

#include "framework/globals.h"
#include "framework/security_level.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace engines::admin {

namespace {

using xbase::value;

// The level is read from the globals at every call, so a job started after a change of user is
// judged by the new user's level.
bool allowed() { return framework::security_level::at_least(framework::g().user.g_seclevel, u"30"); }

// Looks in the installation's table definitions without opening the table, so orgfirm can pass
// over an undeclared one before any SQL names it.
bool declared(db::session& s, const QString& table) { return s.inst().tables().find(table) != nullptr; }

// The tables whose org/firm take the new house, with a second pair where they have one.
struct house_table {
    const char* table;
    // org2 and firm2 are set together or not at all: orgfirm tests org2 alone before it uses both.
    const char* org2 = nullptr;
    const char* firm2 = nullptr;
};

// Built at the first call and then shared. orgfirm changes the house fields of the tables named
// here and no others, so a table that gains a house key has to be added or its rows stay under the
// old key.
const std::vector<house_table>& house_tables()
{
    static const std::vector<house_table> t = [] {
        std::vector<house_table> v{{"c_pool"}, {"c_user"}, {"r_guest", "org2", "firm2"}};
        for (const char* n : {"s_accpa", "s_article", "s_article_p", "s_auto", "s_card", "s_cash", "s_cc", "s_closed", "s_croom", "s_croom_p",
                              "s_croom_s", "s_dates", "s_days", "s_dta"})
            v.push_back({n});
        v.push_back({"s_firm", "orgc", "firmc"});
        v.push_back({"s_guest_a", "suborg", "subfirm"});
        v.push_back({"s_guest_p", "orgc", "firmc"});
        for (const char* n : {"s_incl", "s_inquiry", "s_internet", "s_jhead", "s_journal", "s_pmeta", "s_pos", "s_pricelist", "s_quota",
                              "s_quota_d", "s_reser", "s_reser_a", "s_reser_bo", "s_reser_cr", "s_reser_d", "s_reser_p", "s_reser_pr",
                              "s_reser_hq", "s_room", "s_roompa", "s_spool", "s_suppli", "s_text", "s_unit", "s_unit_quota", "s_rstatus",
                              "s_reser_pa", "s_pickup", "s_attract", "s_attrevent", "s_attrpack", "s_guest"})
            v.push_back({n});
        v.push_back({"s_guest_st", "orgc", "firmc"});
        return v;
    }();
    return t;
}

// Moves the rows in which both fields match the old house. Table and field names cannot be bound
// as parameters and go into the SQL text, so they must come from house_tables; the keys themselves
// are bound.
void move_house(db::session& s, const QString& table, const char* org, const char* firm, const value& o1, const value& f1,
                const value& o2, const value& f2)
{
    // The values follow the order of the question marks: the new pair for SET, then the old pair
    // for WHERE.
    s.execute(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ? WHERE %2 = ? AND %3 = ?").arg(table, QString::fromLatin1(org), QString::fromLatin1(firm)),
              {o2, f2, o1, f1});
}

}  // namespace

QString maintenance_programs::refusal() { return QStringLiteral("Your security level does not allow this program."); }

QStringList maintenance_programs::orgfirm(db::session& s, const value& from, const value& to)
{
    if (!allowed())
        return {refusal()};
    // A blank parameter counts as missing, because padding would turn it into an all-blank house
    // key and rows would be moved to or from that.
    if (!from.is_text() || !to.is_text() || xbase::alltrim(from.text()).isEmpty() || xbase::alltrim(to.text()).isEmpty())
        return {QStringLiteral("No Parameters found!")};
    // each parameter is a house code: org and firm one after the other, in their widths
    const QString houses = QStringLiteral("s_firm");
    const int ow = s.width_of(houses, QStringLiteral("org")), fw = s.width_of(houses, QStringLiteral("firm"));
    // Both keys are brought to the full width before they are cut, so a short firm keeps its
    // trailing blanks. Were org 3 wide and firm 4, "ABC12" would split into "ABC" and "12" with
    // two blanks.
    const QString a = xbase::padr(from.text(), ow + fw), b = xbase::padr(to.text(), ow + fw);
    QStringList out{QStringLiteral("Original: ") + from.text(), QStringLiteral("New: ") + to.text()};
    const value o1(a.left(ow)), f1(a.mid(ow, fw)), o2(b.left(ow)), f2(b.mid(ow, fw));
    // the general settings of the default house: by value, not by a house of their own
    if (declared(s, QStringLiteral("c_genera"))) {
        s.execute(QStringLiteral("UPDATE c_genera SET code = ? WHERE SUBSTR(field, 1, 3) = ? AND SUBSTR(code, 1, 3) = ?"), {o2, value(QStringLiteral("org")), o1});
        s.execute(QStringLiteral("UPDATE c_genera SET code = ? WHERE SUBSTR(field, 1, 4) = ? AND SUBSTR(code, 1, 3) = ?"), {f2, value(QStringLiteral("firm")), f1});
    }
    framework::installation_variables& g = framework::g().inst;
    // The comparison is exact, trailing blanks included, so a global follows the change only if it
    // holds the padded form.
    for (QString* v : {&g.g_org, &framework::g().run.g_orgc})
        if (*v == o1.text())
            *v = o2.text();
    for (QString* v : {&g.g_firm, &framework::g().run.g_firmc})
        if (*v == f1.text())
            *v = f2.text();
    // Rows already moved no longer match the old key, so a second run with the same parameters
    // after an error passes over them and takes up the rest.
    for (const house_table& t : house_tables()) {
        const QString table = QString::fromLatin1(t.table);
        if (!declared(s, table))
            continue;  // a table this installation does not keep
        move_house(s, table, "org", "firm", o1, f1, o2, f2);
        // The second pair is matched on its own: a row can have it changed while its org and firm
        // belong to another house, and the other way round.
        if (t.org2)
            move_house(s, table, t.org2, t.firm2, o1, f1, o2, f2);
    }
    out << QStringLiteral("Done");
    return out;
}

QStringList maintenance_programs::newlang(db::session& s, const value& language)
{
    if (!allowed())
        return {refusal()};
    if (!language.is_text() || xbase::alltrim(language.text()).isEmpty())
        return {QStringLiteral("No language parameter")};
    // Padded once to the width in c_label and used for all three tables, both as the stored value
    // and as part of the key sought.
    const QString lang = s.padded(QStringLiteral("c_label"), QStringLiteral("language"), language.text());
    for (const char* name : {"c_code_d", "c_check_d", "c_label"}) {
        const QString table = QString::fromLatin1(name);
        db::cursor& src = s.open(table, QStringLiteral("nl_src"));
        db::cursor& dst = s.open(table, QStringLiteral("nl_dst"));
        src.set_order(QStringLiteral("lkey"));
        dst.set_order(QStringLiteral("lkey"));
        const int li = src.field_index(QStringLiteral("language"));
        // The English rows are all collected before the first one is written, so rows appended
        // below cannot turn up in the scan.
        std::vector<std::vector<value>> rows;
        for (bool on = src.go_top(); on; on = src.skip())
            if (src.get_text(li) == QLatin1String("E ")) {
                std::vector<value> r;
                for (int i = 0; i < src.field_count(); ++i)
                    r.push_back(src.get(i));
                rows.push_back(std::move(r));
            }
        // the key's fields, in the tag's order: a row the language has already stays
        std::vector<int> key_fields;
        // One list serves the three tables: a field the table lacks gives a negative index and is
        // left out. The order matters, since the values are handed to seek_fields by position.
        for (const char* f : {"section", "pool", "form", "field", "code", "language"})
            if (const int i = dst.field_index(QString::fromLatin1(f)); i >= 0)
                key_fields.push_back(i);
        for (std::vector<value>& r : rows) {
            // The language has to be changed before the key is built; otherwise the seek would
            // find the English row itself and nothing would be added.
            r[size_t(li)] = value(lang);
            std::vector<value> key;
            for (int i : key_fields)
                key.push_back(r[size_t(i)]);
            if (dst.seek_fields(key, db::seek_mode::exact))
                continue;
            dst.append();
            // Source and target are the same table, so index i means the same field in both.
            // Fields numbered by the store are left for it to fill.
            for (int i = 0; i < dst.field_count(); ++i)
                if (!dst.def().field(i).autoinc)
                    dst.replace(i, r[size_t(i)]);
            dst.save_row();
        }
        // The next round opens another table under these two aliases, so both are closed here.
        s.close(QStringLiteral("nl_src"));
        s.close(QStringLiteral("nl_dst"));
    }
    return {QStringLiteral("OK")};
}

QStringList maintenance_programs::genpkey(db::session& s, const QString& table)
{
    if (!allowed())
        return {refusal()};
    const db::table_def* def = s.inst().tables().find(table);
    // A cursor the session already has under this name is used as it stands, and the numbers
    // follow its current order. The walk leaves it past its last row.
    db::cursor* c = s.find(table);
    if (!c)
        c = def ? &s.open(table, QStringLiteral("gp_") + table) : nullptr;
    if (!c)
        return {QStringLiteral("No table %1").arg(table)};
    const int pk = c->field_index(QStringLiteral("pkey"));
    if (pk < 0)
        return {QStringLiteral("The table %1 has no pkey.").arg(table)};
    if (c->def().field(pk).autoinc)
        return {QStringLiteral("The pkey of %1 is numbered by the database and names its rows in the change logs: it is not renumbered.").arg(table)};
    long long n = 0;
    for (bool on = c->go_top(); on; on = c->skip())
        c->replace(pk, value::integer(++n));
    c->save();
    // The answer is the next free number, not the count: three rows give "4", an empty table gives
    // "1".
    return {QString::number(n + 1)};
}

QStringList maintenance_programs::renum(db::session& s, const QString& firm)
{
    if (!allowed())
        return {refusal()};
    const value house(s.padded(QStringLiteral("s_jhead"), QStringLiteral("firm"), firm));
    // heads with a line of the same bill but another posting number, once each, by ident
    db::cursor& q = s.query(QStringLiteral("rn_heads"),
                            QStringLiteral("SELECT DISTINCT h.org, h.ident, h.jnumber, h.journalpno FROM s_jhead h, s_journal j "
                                           "WHERE h.firm = ? AND j.org = h.org AND j.firm = h.firm AND j.ident = h.ident "
                                           "AND j.jnumber = h.jnumber AND j.journalpno <> h.journalpno ORDER BY h.ident"),
                            {house});
    struct head {
        value org, ident, jnumber, pno;
    };
    // The heads are copied out and the query closed before any update, because the updates change
    // the jnumber on which the query joins.
    std::vector<head> heads;
    for (bool on = !q.eof(); on; on = q.skip())
        heads.push_back({q.get(0), q.get(1), q.get(2), q.get(3)});
    s.close(QStringLiteral("rn_heads"));
    long long offset = 0;
    QString last;
    for (const head& h : heads) {
        // Only the previous ident is remembered, so this relies on the ORDER BY. The first head of
        // an ident gets 20, the next 21, and a new ident starts at 20 again: bills 1 and 2 of one
        // ident, read in that order, become 21 and 23.
        offset = h.ident.text() == last ? offset + 1 : 20;
        last = h.ident.text();
        // Rows are picked by the head's own journalpno, so the head and its lines move together,
        // while lines with the other posting number stay under the old bill number.
        for (const char* t : {"s_journal", "s_jhead"})
            s.execute(QStringLiteral("UPDATE %1 SET jnumber = jnumber + ? WHERE org = ? AND firm = ? AND ident = ? AND journalpno = ?")
                          .arg(QString::fromLatin1(t)),
                      {value::integer(offset), h.org, house, h.ident, h.pno});
    }
    // This covers each reservation of the house, whether or not a head was moved, and every
    // further run adds another 30.
    s.execute(QStringLiteral("UPDATE s_reser SET jnumber = jnumber + 30 WHERE firm = ?"), {house});
    // Success gives no output line; only a refusal does.
    return {};
}

}  // namespace engines::admin
