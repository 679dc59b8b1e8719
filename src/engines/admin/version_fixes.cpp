/*
 * Runs one-off data conversions chosen by a program name: the caller can test the name with
 * known(), and run() passes the session on to the matching conversion. The conversions share no
 * data with each other; each works through the session it gets, with plain SQL for whole sets of
 * rows and with cursors where a value depends on the row or on a second table. They turn the
 * global g_audit flag off through a scope object, updatef260 only after its first step. Failures
 * leave as exceptions, and nothing here begins or commits a transaction.
 */
#include "engines/admin/version_fixes.h"

#include <stdexcept>

#include "engines/guests/card_number.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/db/structure_update.h"
#include "platform/db/table_hold.h"
#include "platform/xbase/convert.h"

namespace engines::admin {

namespace {

using xbase::value;

// The change log is off while a fix works, and back as it was afterwards.
struct audit_off {
    // The member initializer reads the flag before the constructor body clears it, so a nested use
    // restores what it found. The destructor also runs when a conversion throws, so an error can't
    // leave the change log off.
    bool was = framework::g().inst.g_audit;
    audit_off() { framework::g().inst.g_audit = false; }
    ~audit_off() { framework::g().inst.g_audit = was; }
};

value t(const char* s) { return value(QString::fromLatin1(s)); }

}  // namespace

QStringList version_fixes::names()
{
    // These names must match the chain in run(): a name listed only here passes known() and then
    // ends in the exception there.
    return {QStringLiteral("updatef2120"), QStringLiteral("updatef2110"), QStringLiteral("updatef2100"), QStringLiteral("updatef290"),
            QStringLiteral("updatef280"),  QStringLiteral("updatef270"),  QStringLiteral("updatef260"),  QStringLiteral("updatef260b")};
}

bool version_fixes::known(const QString& program) { return names().contains(program); }

// The comparison is exact, case included, and an unknown name throws rather than doing nothing.
// Only updatef2110 needs the context, for its organisation, firm and version.
void version_fixes::run(const QString& program, db::session& s, const fix_context& c)
{
    if (program == QLatin1String("updatef2100"))
        updatef2100(s);
    else if (program == QLatin1String("updatef2110"))
        updatef2110(s, c);
    else if (program == QLatin1String("updatef2120"))
        updatef2120(s);
    else if (program == QLatin1String("updatef290"))
        updatef290(s);
    else if (program == QLatin1String("updatef280"))
        updatef280(s);
    else if (program == QLatin1String("updatef270"))
        updatef270(s);
    else if (program == QLatin1String("updatef260"))
        updatef260(s);
    else if (program == QLatin1String("updatef260b"))
        updatef260b(s);
    else
        throw std::runtime_error(QStringLiteral("The data conversion %1 is not part of this program.").arg(program).toStdString());
}

void version_fixes::updatef2100(db::session& s)
{
    audit_off off;
    s.execute(QStringLiteral("UPDATE s_rstatus SET probtype = ? WHERE rstype = ? AND probtype = ?"), {t("99"), t("R"), t("")});
}

void version_fixes::updatef2120(db::session& s)
{
    audit_off off;
    const QString fc = QStringLiteral("FC");
    // The "<" test means a size is only ever raised: a width of 800 becomes 900, one of 1000
    // stays, and a second run finds nothing to change.
    s.execute(QStringLiteral("UPDATE c_label SET widthform = 900 WHERE section = ? AND form = ? AND widthform < 900"),
              {value(fc), t("a_dayview")});
    s.execute(QStringLiteral("UPDATE c_label SET widthform = 792 WHERE section = ? AND form = ? AND widthform < 792"),
              {value(fc), t("a_calendar")});
    s.execute(QStringLiteral("UPDATE c_label SET height = 454 WHERE section = ? AND form = ? AND height < 454"),
              {value(fc), t("a_calendar")});
}

// Two independent parts: filling blank idents is done for any installation, while the moving of
// guests to another firm below depends on the organisation and version in the context.
void version_fixes::updatef2110(db::session& s, const fix_context& c)
{
    audit_off off;
    {
        // an identity from the creation stamp (yyyymmddhhmmss from its 4th character) and
        // the guest number's last six characters
        db::cursor& st = s.open(QStringLiteral("s_guest_st"), QStringLiteral("fx_guest_st"));
        for (bool on = st.go_top(); on; on = st.skip()) {
            // Rows that already have an ident keep it, so a repeated run fills only those still
            // blank.
            if (!xbase::alltrim(st.text(QStringLiteral("ident"))).isEmpty())
                continue;
            const QString stamp = st.stamp(QStringLiteral("wdate")).to_qdatetime().toString(QStringLiteral("yyyyMMddHHmmss"));
            const QString guest = st.text(QStringLiteral("guest"));
            // A stamp of 20240315142530 gives 40315142530, and a guest ending in 123456 makes the
            // ident 40315142530123456, 17 characters. The guest text is not trimmed first, so
            // trailing blanks would count among the six.
            st.replace(QStringLiteral("ident"), value(stamp.mid(3, 11) + guest.right(6)));
            st.save_row();
        }
        s.close(QStringLiteral("fx_guest_st"));
    }
    if (c.org != QLatin1String("K&Y") || xbase::rtrim(c.version) != QLatin1String("2.10.0"))
        return;
    const value ky = t("K&Y"), home = t("000");
    // The negated pair keeps exactly the rows where both org and firm match; a row that differs in
    // either one is deleted.
    const auto other_house = QStringLiteral(" WHERE NOT (org = ? AND firm = ?)");
    // For firm 000 the guests already have the right firm, so the rows of other houses go and
    // nothing is renumbered.
    if (c.firm == QLatin1String("000")) {
        s.execute(QStringLiteral("UPDATE s_firm SET firmc = firm"));
        s.execute(QStringLiteral("DELETE FROM s_guest") + other_house, {ky, home});
        s.execute(QStringLiteral("DELETE FROM s_guest_st") + other_house, {ky, home});
        return;
    }
    const value firm(c.firm);
    // The deletes must come before the renumbering: they keep only rows of firm 000, so rows
    // already moved to the new firm would be deleted too.
    s.execute(QStringLiteral("DELETE FROM s_guest") + other_house, {ky, home});
    s.execute(QStringLiteral("DELETE FROM s_guest_st") + other_house, {ky, home});
    for (const char* table : {"s_guest", "s_guest_st", "s_guest_p"})
        s.execute(QStringLiteral("UPDATE %1 SET firm = ? WHERE org = ? AND firm = ?").arg(QString::fromLatin1(table)), {firm, ky, home});
    s.execute(QStringLiteral("DELETE FROM s_firm WHERE org = ? AND firm = ?"), {ky, home});
    // firmc takes the firm's own number here, as the branch for 000 does for the whole table.
    s.execute(QStringLiteral("UPDATE s_firm SET firmc = ? WHERE org = ? AND firm = ?"), {firm, value(c.org), firm});
}

namespace {

// The head of a reservation (s_reser by org+firm+ident) the cursor `head` stands on, or false.
bool head_of(db::cursor& head, const db::cursor& child)
{
    // The caller must have set the order lkey on `head`, since the three values are sought in that
    // order's key. After false the cursor's row must not be used, so the callers put an empty
    // value instead.
    return head.seek_fields({child.get(child.field_index(QStringLiteral("org"))), child.get(child.field_index(QStringLiteral("firm"))),
                             child.get(child.field_index(QStringLiteral("ident")))},
                            db::seek_mode::exact);
}

}  // namespace

void version_fixes::updatef280(db::session& s)
{
    audit_off off;
    {
        db::cursor& c = s.open(QStringLiteral("s_internet"), QStringLiteral("fx_internet"));
        for (bool on = c.go_top(); on; on = c.skip()) {
            const QString path = xbase::rtrim(c.text(QStringLiteral("in_path")));
            const QString org = c.text(QStringLiteral("org"));
            // The org text comes at its full field width, hence the trailing blank in "QM ". A
            // price path already filled in is left alone.
            if (!path.contains(QLatin1String("get-reser.php3")) || !xbase::alltrim(c.text(QStringLiteral("in_path_pr"))).isEmpty()
                || org == QLatin1String("PWH") || org == QLatin1String("QM ") || org == QLatin1String("YUB"))
                continue;
            // Only the script name changes: "/x/get-reser.php3?a=1" becomes
            // "/x/set-price.php3?a=1". The replacement works on a copy, because QString::replace
            // alters the string it is called on.
            c.replace(QStringLiteral("in_path_pr"), value(QString(path).replace(QLatin1String("get-reser.php3"), QLatin1String("set-price.php3"))));
            c.save_row();
        }
        s.close(QStringLiteral("fx_internet"));
    }
    {
        db::cursor& heads = s.open(QStringLiteral("s_jhead"), QStringLiteral("fx_jhead"));
        db::cursor& reser = s.open(QStringLiteral("s_reser"), QStringLiteral("fx_reser"));
        reser.set_order(QStringLiteral("lkey"));
        for (bool on = heads.go_top(); on; on = heads.skip()) {
            if (xbase::alltrim(heads.text(QStringLiteral("jstate"))).isEmpty() || !heads.day(QStringLiteral("duedate")).empty())
                continue;
            // A head without a reservation gets an empty date, so it is looked at again on a later
            // run.
            heads.replace(QStringLiteral("duedate"), head_of(reser, heads) ? value(reser.day(QStringLiteral("creditdue"))) : value(xbase::date()));
            heads.save_row();
        }
        s.close(QStringLiteral("fx_jhead"));
        s.close(QStringLiteral("fx_reser"));
    }
    for (const char* table : {"s_firm", "s_guest"}) {
        db::cursor& c = s.open(QString::fromLatin1(table), QStringLiteral("fx_terms"));
        for (bool on = c.go_top(); on; on = c.skip()) {
            const QString t = c.text(QStringLiteral("termd"));
            if (t.startsWith(u' ')) {
                c.replace(QStringLiteral("termd"), value(xbase::ltrim(t)));
                c.save_row();
            }
        }
        // Both passes use the alias fx_terms, so it is closed before the next table is opened
        // under it.
        s.close(QStringLiteral("fx_terms"));
    }
}

void version_fixes::updatef270(db::session& s)
{
    audit_off off;
    db::cursor& paths = s.open(QStringLiteral("s_reser_p"), QStringLiteral("fx_paths"));
    db::cursor& reser = s.open(QStringLiteral("s_reser"), QStringLiteral("fx_reser"));
    reser.set_order(QStringLiteral("lkey"));
    for (bool on = paths.go_top(); on; on = paths.skip()) {
        // A path row without a reservation gets an empty name, which clears whatever rt_name held.
        const QString name = head_of(reser, paths) ? reser.text(QStringLiteral("ruser06")) : QString();
        // The name is padded to the width of rt_name before comparing; otherwise "ABC" would
        // differ from the stored "ABC" with its trailing blanks, and unchanged rows would be saved
        // again.
        if (paths.text(QStringLiteral("rt_name")) == paths.padded(QStringLiteral("rt_name"), name))
            continue;
        paths.replace(QStringLiteral("rt_name"), value(name));
        paths.save_row();
    }
    s.close(QStringLiteral("fx_paths"));
    s.close(QStringLiteral("fx_reser"));
    s.execute(QStringLiteral("UPDATE c_label SET applyprops = ? WHERE section = ? AND form = ? AND field = ?"),
              {t("Y"), t("FC"), t("s_reser"), t("")});
}

void version_fixes::updatef260(db::session& s)
{
    {
        // the deleted settled heads first, with the deleted rows shown
        db::session shown(s.inst_ptr());
        // A session of its own shows the deleted rows, so the setting of `s` stays as it is. This
        // block ends before audit_off begins, so the recalls run with g_audit as the caller left
        // it.
        shown.set_show_deleted(true);
        db::cursor& heads = shown.open(QStringLiteral("s_jhead"), QStringLiteral("fx_jhead"));
        for (bool on = heads.go_top(); on; on = heads.skip())
            if (heads.is_deleted() && !xbase::alltrim(heads.text(QStringLiteral("jstate"))).isEmpty()) {
                heads.recall();
                heads.save_row();
            }
    }
    audit_off off;
    // the change log's key table has its row, numbering from 1
    if (s.execute(QStringLiteral("UPDATE nelv_log_k SET inextkey = 1 WHERE inextkey = 0")) == 0) {
        // No row updated can mean an empty table or a counter already past 0. The count tells them
        // apart, so a running counter is neither reset nor given a second row.
        bool any = false;
        s.read_rows(QStringLiteral("SELECT COUNT(*) FROM nelv_log_k"), {}, [&](const std::vector<value>& r) {
            any = r[0].number().to_int() > 0;
            return false;
        });
        if (!any)
            s.execute(QStringLiteral("INSERT INTO nelv_log_k (inextkey) VALUES (1)"));
    }
    s.execute(QStringLiteral("UPDATE c_genera SET code = ? WHERE field = ? AND code > ?"), {t("1"), t("toolsize"), t("1")});
}

void version_fixes::updatef290(db::session& s)
{
    audit_off off;
    QString problem;
    const QString phrase = engines::guests::card_phrase(s.inst().root(), problem);
    // Without a phrase the conversion stops here, before the call that seals the stored numbers.
    if (phrase.isEmpty())
        throw std::runtime_error(QStringLiteral("The card numbers cannot be sealed: %1").arg(problem).toStdString());
    engines::guests::seal_stored_card_numbers(s, phrase);
}

// Gives heads that share org, firm, ident and jnumber separate numbers and moves their journal
// lines along. The hold lives to the end of the method, so it also covers the remaking of the
// index.
void version_fixes::updatef260b(db::session& s)
{
    audit_off off;
    // no other workstation may have the bill heads open while their numbers move
    const auto hold = db::table_hold::take_all(s, {QStringLiteral("s_jhead")}, db::table_hold::kind::alone);
    struct head_key {
        value org, firm, ident, jnumber;
    };
    std::vector<head_key> repeated;
    s.read_rows(QStringLiteral("SELECT org, firm, ident, jnumber FROM s_jhead GROUP BY org, firm, ident, jnumber HAVING COUNT(*) > 1 "
                               "ORDER BY org, firm, ident, jnumber"),
                {}, [&](const std::vector<value>& r) {
                    // The repeated keys are collected first, because the loop below changes the
                    // very column this query groups by. Returning true asks for the next row.
                    repeated.push_back({r[0], r[1], r[2], r[3]});
                    return true;
                });
    // One counter runs down across all keys: with two heads on the first key and three on the
    // second, they take 9999, 9998 and then 9997 to 9995.
    long long counter = 9999;
    db::cursor& heads = s.open(QStringLiteral("s_jhead"), QStringLiteral("fx_jhead"));
    heads.set_order(QStringLiteral("ident"));
    for (const head_key& k : repeated) {
        // every head of the key gets a number of its own, the first one included
        while (heads.seek_fields({k.org, k.firm, k.ident, k.jnumber}, db::seek_mode::exact)) {
            const value to = value::integer(counter--);
            // The lines are found by the old number still held in k, and journalpno and journal of
            // the current head pick out its own lines from those of the other heads with the same
            // key.
            s.execute(QStringLiteral("UPDATE s_journal SET jnumber = ? WHERE org = ? AND firm = ? AND ident = ? AND jnumber = ? "
                                     "AND journalpno = ? AND journal = ?"),
                      {to, k.org, k.firm, k.ident, k.jnumber, heads.get(heads.field_index(QStringLiteral("journalpno"))),
                       heads.get(heads.field_index(QStringLiteral("journal")))});
            heads.replace(QStringLiteral("jnumber"), to);
            // Saving takes this head out of the sought key, so the next seek finds another one and
            // the loop ends when none is left.
            heads.save_row();
        }
    }
    // The cursor is closed before the index of its table is remade.
    s.close(QStringLiteral("fx_jhead"));
    // the heads' key is unique again: its index is made anew
    db::structure_update::remake_tag(s, QStringLiteral("s_jhead"), QStringLiteral("pkey"));
}

}  // namespace engines::admin
