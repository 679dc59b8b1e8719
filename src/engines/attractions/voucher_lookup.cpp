/*
 * Resolves a typed voucher code to the one reservation event that carries it, then fills in texts
 * from other tables. The typed text becomes a stored-form key, the event read takes the first row
 * in a permitted house, and the later reads use that row's fields as their parameters. So the
 * event must be found first, and the guest read comes last because it needs both the reservation's
 * guest and the house of the guest file. Missing attraction or guest rows leave their texts empty
 * without failing the lookup.
 */
#include "engines/attractions/voucher_lookup.h"

#include "engines/common/row_fields.h"
#include "framework/house_access.h"
#include "framework/house_key.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/value.h"

namespace engines::attractions {

QString voucher_lookup::key_of(const db::session& s, const QString& typed)
{
    QString code = typed;
    // Leading blanks go before the padding, since they would otherwise take up places of the fixed
    // width: "  ab12" becomes "AB12" followed by blanks. Trailing blanks need no such step.
    while (!code.isEmpty() && code.front().isSpace())
        code.remove(0, 1);
    return s.padded(QStringLiteral("s_attrevent"), QStringLiteral("voucherid"), code.toUpper());
}

std::optional<found_voucher> voucher_lookup::find(db::session& s, const QString& typed)
{
    // A blank entry stops here; padded, it would become an all-blank key and match events whose
    // voucherid is blank.
    if (typed.trimmed().isEmpty())
        return std::nullopt;
    const QString code = key_of(s, typed);
    std::optional<found_voucher> out;
    s.read_rows(QStringLiteral("SELECT org, firm, ident, position, pack, attrpos, attract, regdate, btime, numberat, voucherid "
                               "FROM s_attrevent WHERE type = 'R' AND voucherid = ?"),
                {xbase::value(code)}, [&](const std::vector<xbase::value>& v) {
                    // a house the user may not work in is not looked into
                    if (!framework::house_access::allowed_for_user(v[0].text() + v[1].text()))
                        return true;
                    // Reached only for a permitted house; returning true above moves on to the
                    // next row, returning false below ends the read.
                    found_voucher f;
                    f.org = v[0].text(), f.firm = v[1].text(), f.ident = v[2].text();
                    f.position = v[3].number().to_int();
                    // The parts are joined as stored, untrimmed, with both numbers written at
                    // width 3, so that each keeps its place in the key.
                    f.lkey = framework::house_key(f.org, f.firm).key() + u'R' + f.ident + engines::common::row_fields::str(v[3].number(), 3) + v[4].text() +
                             engines::common::row_fields::str(v[5].number(), 3);
                    f.attract = v[6].text();
                    f.regdate = v[7].as_date();
                    f.btime = v[8].as_datetime();
                    f.numberat = v[9].number().to_int();
                    f.voucherid = v[10].text();
                    out = f;
                    return false;
                });
    // Empty both when no event has the code and when only barred houses have it; the caller can't
    // tell the two apart.
    if (!out)
        return out;
    s.read_rows(QStringLiteral("SELECT attrd FROM s_attract WHERE org = ? AND firm = ? AND attract = ?"),
                {xbase::value(out->org), xbase::value(out->firm), xbase::value(out->attract)}, [&](const std::vector<xbase::value>& v) {
                    out->attrd = xbase::rtrim(v[0].text());
                    return false;
                });
    // the reservation guest in the guest file of the event's house
    QString guest, orgc, firmc;
    s.read_rows(QStringLiteral("SELECT guest_r FROM s_reser WHERE org = ? AND firm = ? AND ident = ?"),
                {xbase::value(out->org), xbase::value(out->firm), xbase::value(out->ident)}, [&](const std::vector<xbase::value>& v) {
                    // Kept untrimmed, because it is the search value for s_guest below.
                    guest = v[0].text();
                    return false;
                });
    // The guest file may be kept under another house, so s_guest is searched with orgc and firmc,
    // not with the event's own org and firm.
    s.read_rows(QStringLiteral("SELECT orgc, firmc FROM s_firm WHERE org = ? AND firm = ?"), {xbase::value(out->org), xbase::value(out->firm)},
                [&](const std::vector<xbase::value>& v) {
                    orgc = v[0].text(), firmc = v[1].text();
                    return false;
                });
    if (!guest.trimmed().isEmpty())
        s.read_rows(QStringLiteral("SELECT name2, name3 FROM s_guest WHERE org = ? AND firm = ? AND guest = ?"),
                    {xbase::value(orgc), xbase::value(firmc), xbase::value(guest)}, [&](const std::vector<xbase::value>& v) {
                        out->name2 = xbase::rtrim(v[0].text());
                        out->name3 = xbase::rtrim(v[1].text());
                        return false;
                    });
    return out;
}

}  // namespace engines::attractions
