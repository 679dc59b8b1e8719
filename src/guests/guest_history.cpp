/*
 * Supplies a guest's history: texts and permissions for the stay history, the list of active
 * reservations and inquiries, and the links to source guests. The list functions read under order
 * guards and return plain rows, so the caller depends on no cursor position. open_reservation
 * takes a reservation's house and identity and shows it in a pooled form, after the house check.
 * The link functions find their rows in order lkey under org, firm and guest number, then delete
 * or move them; removing every link also removes the stays of the linked houses.
 */
#include "guests/guest_history.h"

#include <algorithm>

#include "desk_api/reser_operations.h"
#include "desk_api/reser_pool.h"
#include "engines/guests/guest_file.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvform.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/key_range.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace guests {

namespace {

QString trimmed(const QString& s) { return s.trimmed(); }

// The cursor `alias` of the session over `table`, opened once (read-only use, order kept by
// the caller's guard).
db::cursor& reading(db::session& s, const QString& alias, const QString& table)
{
    if (db::cursor* c = s.find(alias))
        return *c;
    return s.open(table, alias);
}

// Walks the rows of `c` in order `tag` whose key begins with `key`, through the tag's range.
template <class F>
void each_in_range(db::cursor& c, const QString& tag, const std::vector<xbase::value>& fields, F&& body)
{
    // The guard is declared before the scope object and so destroyed after it: the scope is lifted
    // first, then the old order comes back, also when body throws.
    db::order_guard keep(c);
    c.set_order(tag);
    const QString key = c.key_of(fields);
    // the range as the tag's scope: the reads stop at its end, no page of later rows is read
    struct scoped {
        db::cursor& c;
        QString tag;
        ~scoped() { c.set_scope(QString(), QString(), tag); }
    } range{c, tag};
    c.set_scope(key, key);
    // body must leave the cursor on its row, as skip goes on from there.
    for (c.go_top(); !c.eof(); c.skip(1))
        body(c);
}

}  // namespace

// --- stay history ---------------------------------------------------------------------------

bool history_supervisor()
{
    const auto& g = framework::g();
    // Levels are compared as text, which ranks them like numbers only while they have two digits.
    return xbase::text_compare(g.user.g_seclevel, QStringLiteral("20")) >= 0 && g.inst.g_editguesth.startsWith(u'Y');
}

QString booking_value_text(const xbase::decimal& value, const QString& separator)
{
    // Rounding comes before the zero test, so 0.3 gives an empty text and not 0.
    const xbase::decimal whole = value.round(0);
    if (whole == xbase::decimal(0))
        return {};
    const long long n = whole.to_int();
    QString digits = QString::number(n < 0 ? -n : n);
    // Counts digits alone; sign and separators may make the result longer than ten characters.
    if (digits.size() > 10)
        return QString(10, u'*');
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A separator goes in wherever a multiple of three digits is left: 1234567 gets one before
        // the 2 and the 5, with 6 and 3 digits to go.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += separator;
        out += digits[i];
    }
    return n < 0 ? u'-' + out : out;
}

QString history_type_text(nelv& n, const db::cursor& st, const QString& guestcode)
{
    if (st.eof())
        return {};
    const xbase::value code(st.text(QStringLiteral("regcode")));
    // A row with a reservation number shows its regcode text, or the catcode text when that is
    // blank. A row without one shows the guest code and the first line of infoh: code 10 and a
    // first line Group give 10-Group.
    if (!st.text(QStringLiteral("reg")).trimmed().isEmpty()) {
        const QString d = trimmed(n.code_descript(QStringLiteral("regcode"), code));
        return d.isEmpty() ? trimmed(n.code_descript(QStringLiteral("catcode"), code)) : d;
    }
    const QString info = st.text(QStringLiteral("infoh"));
    return guestcode.trimmed() + u'-' + info.section(u'\n', 0, 0).remove(u'\r');
}

bool may_open_house(const QString& org, const QString& firm)
{
    const auto& g = framework::g();
    if (!g.user.g_r_firm)
        return true;
    // A restricted user without an org of their own is held to the installation's house.
    const bool own = !g.user.g_userorg.trimmed().isEmpty();
    const QString house = own ? framework::house_key(g.user.g_userorg, g.user.g_userfirm).key()
                              : framework::house_key(g.inst.g_org, g.inst.g_firm).key();
    return framework::house_key(org, firm).key() == house;
}

bool open_reservation(const QString& org, const QString& firm, const QString& ident, int position, bool hidden_pool)
{
    // Tested before a pool form is taken, so a refused call opens nothing.
    if (ident.trimmed().isEmpty() || !may_open_house(org, firm))
        return false;
    desk_api::reser_pool& pool = desk_api::reser_pool::as_reser();
    const int slot = hidden_pool ? pool.use_reser_hide(org, firm, true) : pool.use_reser(org, firm);
    desk_api::reser_operations* ops = pool.ops(slot);
    nelvform* form = pool.at(slot);
    if (!ops || !form)
        return false;
    // the target form finds the reservation by its identity in its own table
    const int record = ops->ident(form->session().padded(QStringLiteral("s_reser"), QStringLiteral("ident"), ident));
    if (record == 0) {
        if (hidden_pool)
            desk_api::reser_pool::hide(form);
        return false;
    }
    // Painting is off while record, path and mode are set, so the steps in between do not show.
    // The path is chosen after the record because it belongs to it; a position of 0 skips that
    // step.
    form->setUpdatesEnabled(false);
    ops->recno(record);
    if (position > 0)
        ops->path(position);
    ops->setmode(0);
    form->setUpdatesEnabled(true);
    desk_api::reser_pool::show(form);
    return true;
}

// --- active reservations --------------------------------------------------------------------

std::vector<active_row> active_reservations(db::session& s, nelv& n, const QString& org, const QString& firm,
                                            const QString& guest, const QString& user10)
{
    std::vector<active_row> rows;
    // A blank number would otherwise serve as a key and could match rows whose guest field is
    // blank.
    if (guest.trimmed().isEmpty() || xbase::rtrim(user10) == u"*nohistory")
        return rows;
    db::cursor& houses = reading(s, QStringLiteral("s_firm_active"), QStringLiteral("s_firm"));
    db::cursor& reser = reading(s, QStringLiteral("s_reser_active"), QStringLiteral("s_reser"));
    db::cursor& inquiry = reading(s, QStringLiteral("s_inquiry_active"), QStringLiteral("s_inquiry"));
    const framework::house_key file(org, firm);
    const QString number = reser.right_aligned(QStringLiteral("guest_r"), guest);
    struct house {
        QString org, firm, descript;
    };
    std::vector<house> list;
    {
        db::order_guard keep(houses);
        houses.set_order(QStringLiteral("lkey"));
        // Several houses can share one guest file, so the walk gathers each house whose orgc and
        // firmc name it.
        for (houses.go_top(); !houses.eof(); houses.skip(1))
            if (framework::house_key::of_row(houses, "orgc", "firmc") == file)
                list.push_back({houses.text(QStringLiteral("org")), houses.text(QStringLiteral("firm")),
                                xbase::rtrim(houses.text(QStringLiteral("descript")))});
    }
    for (const house& h : list) {
        const std::vector<xbase::value> key{h.org, h.firm, number};
        // Start of this house's rows. The search for a row already listed begins here, because the
        // same number may occur in another house; an index also survives the vector growing, which
        // an iterator would not.
        const size_t first = rows.size();
        // A guest can stand in up to three fields of one reservation, which then turns up under
        // several tags; it is listed once.
        for (const char* tag : {"guest_g", "guest_r", "guest_i"}) {
            each_in_range(reser, QString::fromLatin1(tag), key, [&](db::cursor& r) {
                const QString reg = r.text(QStringLiteral("reg"));
                auto it = std::find_if(rows.begin() + qsizetype(first), rows.end(),
                                       [&](const active_row& a) { return a.reg == reg && !a.ident.isEmpty(); });
                if (it == rows.end()) {
                    active_row a;
                    a.org = h.org;
                    a.firm = h.firm;
                    a.descript = h.descript;
                    a.ident = r.text(QStringLiteral("ident"));
                    a.reg = reg;
                    a.regcode = r.text(QStringLiteral("regcode"));
                    a.regcode_d = trimmed(n.code_descript(QStringLiteral("regcode"), xbase::value(a.regcode)));
                    a.regdate = r.day(QStringLiteral("arrival")).to_qdate();
                    rows.push_back(a);
                    // push_back may have moved the rows, so the iterator is taken anew.
                    it = rows.end() - 1;
                }
                // The places are guest_r, guest_g, guest_i: a guest who is in the first and the
                // last gives Y, blank, Y. The three fields are read on each hit, so a second hit
                // writes the same text.
                QString roles(3, u' ');
                const char* fields[] = {"guest_r", "guest_g", "guest_i"};
                for (int i = 0; i < 3; ++i)
                    if (r.text(QString::fromLatin1(fields[i])).trimmed() == guest.trimmed())
                        roles[i] = u'Y';
                it->staytype = roles;
            });
        }
        // Inquiries leave ident empty, which open_reservation refuses.
        each_in_range(inquiry, QStringLiteral("guest"), key, [&](db::cursor& q) {
            active_row a;
            a.org = h.org;
            a.firm = h.firm;
            a.descript = h.descript;
            a.reg = q.text(QStringLiteral("reg"));
            a.regcode = q.text(QStringLiteral("catcode"));
            a.regcode_d = trimmed(n.code_descript(QStringLiteral("catcode"), xbase::value(a.regcode)));
            a.regdate = q.day(QStringLiteral("inquiry")).to_qdate();
            a.staytype = QString(3, u' ');
            rows.push_back(a);
        });
    }
    // newest first; among rows of one day by house and number
    std::stable_sort(rows.begin(), rows.end(), [](const active_row& a, const active_row& b) {
        // A null date compares lowest and so ends up last.
        if (a.regdate != b.regdate)
            return a.regdate > b.regdate;
        return framework::house_key(a.org, a.firm).key() + a.reg < framework::house_key(b.org, b.firm).key() + b.reg;
    });
    return rows;
}

// --- reference links ------------------------------------------------------------------------

namespace {

// The guest's links (and imported stays) stand under these key fields in order lkey.
std::vector<xbase::value> owner_fields(const db::cursor& guest)
{
    return {guest.get(QStringLiteral("org")), guest.get(QStringLiteral("firm")), guest.get(QStringLiteral("guest"))};
}

db::cursor& links_of(db::session& s)
{
    // The session's cursor under the table's own name, unlike those from reading, so the functions
    // below guard its order when they set it.
    db::cursor& a = s.at(QStringLiteral("s_guest_a"));
    return a;
}

// The link of the guest to the source guest, made current in order lkey; false when none.
bool find_link(db::cursor& a, const std::vector<xbase::value>& owner, const QString& suborg, const QString& subfirm,
               const QString& subguest)
{
    a.set_order(QStringLiteral("lkey"));
    bool found = false;
    a.scan_key(owner, [&](db::cursor& link) {
        // House codes are compared padded to field width, guest numbers without blanks. Returning
        // false ends the scan on the match, where the callers then change the row.
        found = link.text(QStringLiteral("suborg")) == link.padded(QStringLiteral("suborg"), suborg) &&
                link.text(QStringLiteral("subfirm")) == link.padded(QStringLiteral("subfirm"), subfirm) &&
                link.text(QStringLiteral("subguest")).trimmed() == subguest.trimmed();
        return !found;
    });
    return found;
}

}  // namespace

std::vector<link_row> guest_links(db::session& s, const QString& org, const QString& firm, const QString& guest)
{
    std::vector<link_row> rows;
    if (guest.trimmed().isEmpty())
        return rows;
    db::cursor& a = links_of(s);
    db::cursor& houses = reading(s, QStringLiteral("s_firm_links"), QStringLiteral("s_firm"));
    {
        db::order_guard keep(a);
        a.set_order(QStringLiteral("lkey"));
        a.scan_key({org, firm, a.right_aligned(QStringLiteral("guest"), guest)}, [&](db::cursor& link) {
            link_row r;
            r.suborg = link.text(QStringLiteral("suborg"));
            r.subfirm = link.text(QStringLiteral("subfirm"));
            r.subguest = link.text(QStringLiteral("subguest"));
            r.subname3 = xbase::rtrim(link.text(QStringLiteral("subname3")));
            r.substays = int(link.number(QStringLiteral("substays")).to_int());
            r.sublaststay = link.day(QStringLiteral("sublaststay")).to_qdate();
            rows.push_back(r);
            return true;
        });
    }
    db::order_guard keep(houses);
    houses.set_order(QStringLiteral("lkey"));
    // A link whose house is not in s_firm stays in the list with subdesc unset.
    for (link_row& r : rows)
        if (houses.seek_fields({r.suborg, r.subfirm}, db::seek_mode::exact))
            r.subdesc = xbase::rtrim(houses.text(QStringLiteral("descript")));
    std::sort(rows.begin(), rows.end(), [](const link_row& x, const link_row& y) {
        return framework::house_key(x.suborg, x.subfirm).key() + x.subguest < framework::house_key(y.suborg, y.subfirm).key() + y.subguest;
    });
    return rows;
}

void remove_all_links(db::session& s, db::cursor& guest)
{
    if (guest.eof() || guest.text(QStringLiteral("guest")).trimmed().isEmpty())
        return;
    db::cursor& a = links_of(s);
    db::cursor& st = s.at(QStringLiteral("s_guest_st"));
    const std::vector<xbase::value> owner = owner_fields(guest);
    // The linked houses are known from the links alone, so they are gathered before the links are
    // deleted; the other way round the stays could not be found.
    std::vector<std::pair<QString, QString>> houses;
    {
        db::order_guard keep(a);
        a.set_order(QStringLiteral("lkey"));
        a.scan_key(owner, [&](db::cursor& link) {
            const std::pair<QString, QString> house{link.text(QStringLiteral("suborg")), link.text(QStringLiteral("subfirm"))};
            if (std::find(houses.begin(), houses.end(), house) == houses.end())
                houses.push_back(house);
            return true;
        });
    }
    db::mark_deleted_under(a, QStringLiteral("lkey"), owner);
    // only the rows the import wrote: those of the linked houses (tag lkey begins with the
    // guest and goes on with the stay's house)
    for (const auto& [org, firm] : houses) {
        // The key ends with the house, so stays of houses without a link remain.
        std::vector<xbase::value> key = owner;
        key.emplace_back(org);
        key.emplace_back(firm);
        db::mark_deleted_under(st, QStringLiteral("lkey"), key);
    }
    guest.replace(QStringLiteral("stays"), xbase::value(xbase::decimal(0)));
    guest.replace(QStringLiteral("last_stay"), xbase::value(xbase::date()));
}

bool remove_link(db::session& s, const db::cursor& guest, const QString& suborg, const QString& subfirm, const QString& subguest)
{
    if (guest.eof())
        return false;
    db::cursor& a = links_of(s);
    db::order_guard keep(a);
    if (!find_link(a, owner_fields(guest), suborg, subfirm, subguest))
        return false;
    // Marks the link alone; the stays and the guest's totals are left, unlike in remove_all_links.
    a.mark_deleted();
    return true;
}

bool move_link(db::session& s, const db::cursor& guest, const QString& suborg, const QString& subfirm, const QString& subguest,
               const QString& target)
{
    if (guest.eof() || target.trimmed().isEmpty())
        return false;
    // Aligned first, so that 42 equals the stored number with its leading blanks and a move onto
    // the guest itself is refused.
    const QString to = guest.right_aligned(QStringLiteral("guest"), target);
    if (to == guest.text(QStringLiteral("guest")))
        return false;
    // only to a guest of the same guest file that exists
    const QString org = guest.text(QStringLiteral("org")), firm = guest.text(QStringLiteral("firm"));
    if (!engines::guests::guest_stored(s, framework::house_key(org, firm), to))
        return false;
    db::cursor& a = links_of(s);
    db::order_guard keep(a);
    if (!find_link(a, owner_fields(guest), suborg, subfirm, subguest))
        return false;
    // guest is part of the key just searched, so the row leaves this owner's range; org and firm
    // stay. Nothing may rely on the cursor's place after this.
    a.replace(QStringLiteral("guest"), xbase::value(to));
    return true;
}

}  // namespace guests
