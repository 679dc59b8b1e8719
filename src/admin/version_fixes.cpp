/*
 * Holds the data conversions that belong to particular program versions. run picks one by its
 * program name, and each conversion works through the caller's session with the change log
 * switched off for its duration. None of them opens a transaction here, so whether a half-finished
 * conversion can be undone depends on the caller.
 */
#include "admin/version_fixes.h"

#include <stdexcept>

#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace admin {

namespace {

using xbase::value;

// The change log is off while a fix works, and back as it was afterwards.
struct audit_off {
    // Initialised before the constructor body clears the switch, so it keeps the earlier setting.
    // The destructor puts that back even when a statement throws.
    bool was = framework::g().inst.g_audit;
    audit_off() { framework::g().inst.g_audit = false; }
    ~audit_off() { framework::g().inst.g_audit = was; }
};

value t(const char* s) { return value(QString::fromLatin1(s)); }

}  // namespace

// Keep this list in step with the branches in run: a name accepted here without a branch there
// ends in the exception.
bool version_fixes::known(const QString& program)
{
    return program == QLatin1String("updatef2100") || program == QLatin1String("updatef2110") || program == QLatin1String("updatef2120");
}

void version_fixes::run(const QString& program, db::session& s, const fix_context& c)
{
    if (program == QLatin1String("updatef2100"))
        updatef2100(s);
    else if (program == QLatin1String("updatef2110"))
        updatef2110(s, c);
    else if (program == QLatin1String("updatef2120"))
        updatef2120(s);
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
    // The condition makes this a minimum: a width of 700 becomes 900, a width of 1000 stays, and a
    // second run finds nothing to change.
    s.execute(QStringLiteral("UPDATE c_label SET widthform = 900 WHERE section = ? AND form = ? AND widthform < 900"),
              {value(fc), t("a_dayview")});
    s.execute(QStringLiteral("UPDATE c_label SET widthform = 792 WHERE section = ? AND form = ? AND widthform < 792"),
              {value(fc), t("a_calendar")});
    // Separate from the width statement because a form may already be wide enough and still too
    // low.
    s.execute(QStringLiteral("UPDATE c_label SET height = 454 WHERE section = ? AND form = ? AND height < 454"),
              {value(fc), t("a_calendar")});
}

// Fills missing guest identities in every installation, then rearranges firms and guests for one
// organisation coming from one version. All others leave after the first part.
void version_fixes::updatef2110(db::session& s, const fix_context& c)
{
    audit_off off;
    {
        // an identity from the creation stamp (yyyymmddhhmmss from its 4th character) and
        // the guest number's last six characters
        db::cursor& st = s.open(QStringLiteral("s_guest_st"), QStringLiteral("fx_guest_st"));
        for (bool on = st.go_top(); on; on = st.skip()) {
            // Existing identities are kept, so a repeated run only fills what is still blank.
            if (!xbase::alltrim(st.text(QStringLiteral("ident"))).isEmpty())
                continue;
            const QString stamp = st.stamp(QStringLiteral("wdate")).to_qdatetime().toString(QStringLiteral("yyyyMMddHHmmss"));
            const QString guest = st.text(QStringLiteral("guest"));
            // The stamp 20240315094210 loses its first three digits and gives 40315094210. With
            // guest number 0012345678 the identity becomes 40315094210345678. A guest number
            // shorter than six characters is used whole.
            st.replace(QStringLiteral("ident"), value(stamp.mid(3, 11) + guest.right(6)));
            st.save_row();
        }
        s.close(QStringLiteral("fx_guest_st"));
    }
    if (c.org != QLatin1String("K&Y") || xbase::rtrim(c.version) != QLatin1String("2.10.0"))
        return;
    const value ky = t("K&Y"), home = t("000");
    const auto other_house = QStringLiteral(" WHERE NOT (org = ? AND firm = ?)");
    // In the home firm the guests already carry the right number, so only the rows of other firms
    // are removed and nothing is renumbered.
    if (c.firm == QLatin1String("000")) {
        s.execute(QStringLiteral("UPDATE s_firm SET firmc = firm"));
        s.execute(QStringLiteral("DELETE FROM s_guest") + other_house, {ky, home});
        s.execute(QStringLiteral("DELETE FROM s_guest_st") + other_house, {ky, home});
        return;
    }
    const value firm(c.firm);
    // The deletes must come before the renumbering below. Afterwards the kept guests no longer
    // bear the home firm's number, and this condition would delete them too.
    s.execute(QStringLiteral("DELETE FROM s_guest") + other_house, {ky, home});
    s.execute(QStringLiteral("DELETE FROM s_guest_st") + other_house, {ky, home});
    for (const char* table : {"s_guest", "s_guest_st", "s_guest_p"})
        s.execute(QStringLiteral("UPDATE %1 SET firm = ? WHERE org = ? AND firm = ?").arg(QString::fromLatin1(table)), {firm, ky, home});
    s.execute(QStringLiteral("DELETE FROM s_firm WHERE org = ? AND firm = ?"), {ky, home});
    // With the home firm's row gone, the firm's own row refers to itself in firmc.
    s.execute(QStringLiteral("UPDATE s_firm SET firmc = ? WHERE org = ? AND firm = ?"), {firm, value(c.org), firm});
}

}  // namespace admin
