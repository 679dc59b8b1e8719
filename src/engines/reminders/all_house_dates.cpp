/*
 * Gathers the due dates of houses spread over several installations into one list, and writes
 * changes back to where each row came from. fill gets a session for a house's folder, lets
 * due_dates produce the rows, adds house and guest texts, and then forms the groups over the whole
 * list. ordered arranges pointers to such rows. The writing methods find the installation anew
 * from the row's house key and leave the write to due_dates. Sessions of other installations are
 * kept in d_ for one such call, and whatever uses them must be gone before by_root is cleared.
 */
#include "engines/reminders/all_house_dates.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <tuple>

#include "framework/globals.h"
#include "framework/house_access.h"
#include "framework/house_key.h"
#include "platform/xbase/blank_padded.h"
#include "framework/nelv.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"
#include "platform/xbase/value.h"

namespace engines::reminders {

namespace {

using xbase::s;
QString text_of(const xbase::value& v) { return v.is_text() ? v.text() : QString(); }

// A subtotal's group: the row's type, its guest-file house and its guest, in that order, each
// text as its stored width pads it.
using group_key = std::array<QString, 3>;
// Orders the map of groups in fill, and so also the sequence in which the subtotal rows are
// appended.
struct group_less {
    bool operator()(const group_key& a, const group_key& b) const
    {
        using xbase::blank_padded;
        return std::tuple(blank_padded(a[0]), blank_padded(a[1]), blank_padded(a[2])) <
               std::tuple(blank_padded(b[0]), blank_padded(b[1]), blank_padded(b[2]));
    }
};

// The folder shown with a row (the original's column, cut to its 50 characters): display only.
QString shown_folder(const QString& fuser12)
{
    QString f = fuser12.trimmed();
    if (f.isEmpty())
        f = framework::program_folder();
    // The separator is added before the cut, so a folder of 50 or more characters is shown without
    // it.
    if (!f.endsWith(u'\\') && !f.endsWith(u'/'))
        f += u'\\';
    return f.left(50);
}

// Taking a total from this base turns the order round: totals of 100 and 250 become 5555555555455
// and 5555555555305, so an ascending sort puts the larger total first.
const xbase::decimal group_base = xbase::decimal(5555555555555LL);

}  // namespace

// Open sessions of other installations by root folder; the own session is never among them. Held
// by pointer, a session keeps its address while others are added.
struct all_house_dates::sessions {
    std::map<QString, std::unique_ptr<db::session>> by_root;
};

// Session, configuration and globals are kept as references and must outlive this object.
all_house_dates::all_house_dates(db::session& own, nelv& config, const framework::globals& state)
    : own_(own), config_(config), state_(state), d_(std::make_unique<sessions>())
{
}

// Defined here because the header only declares sessions, and unique_ptr needs the complete type
// to delete it.
all_house_dates::~all_house_dates() = default;

QString all_house_dates::root_of(const QString& orgfirm) const
{
    QString fuser12;
    bool found = false;
    const framework::house_key here = framework::house_key::of_key(orgfirm);
    own_.read_rows(s("SELECT fuser12 FROM s_firm WHERE org = ? AND firm = ?"), {xbase::value(here.org()), xbase::value(here.firm())},
                   [&](const std::vector<xbase::value>& v) {
                       fuser12 = text_of(v[0]);
                       found = true;
                       return false;
                   });
    // An unknown house gives an empty root, which session_for turns into null. It must not be
    // taken for a house with a blank folder, which belongs to the own installation.
    if (!found)
        return {};
    if (fuser12.trimmed().isEmpty())
        return own_.inst().root();
    return framework::house_access::installation_folder(fuser12, own_.inst().root());
}

// The pointer returned for another installation is good only until by_root is cleared; callers
// fetch a new one for every operation.
db::session* all_house_dates::session_for(const QString& root)
{
    if (root.isEmpty())
        return nullptr;
    if (root == own_.inst().root())
        return &own_;
    auto it = d_->by_root.find(root);
    if (it == d_->by_root.end()) {
        // the guest file stays the own one where the installations share it
        const QString shared = state_.run.g_shared ? own_.inst().shared_folder() : QString();
        // The other installation is opened with the own one's schema and session options; only its
        // root differs, and the shared folder is empty unless g_shared is set.
        auto inst = std::make_shared<db::installation>(root, own_.inst().schema_ptr(), shared);
        auto ss = std::make_unique<db::session>(inst, own_.options());
        it = d_->by_root.emplace(root, std::move(ss)).first;
    }
    return it->second.get();
}

all_house_dates::fill_result all_house_dates::fill(const due_dates::context& c)
{
    fill_result out;
    struct house {
        QString org, firm, fuser12;
    };
    std::vector<house> houses;
    // The houses are collected before any is worked on, so no other installation is opened inside
    // this read.
    own_.read_rows(s("SELECT DISTINCT org, firm, fuser12 FROM s_firm ORDER BY org, firm, fuser12"), {},
                   [&](const std::vector<xbase::value>& v) {
                       houses.push_back({text_of(v[0]), text_of(v[1]), text_of(v[2])});
                       return true;
                   });
    // one list per installation, its aliases open while its houses fill
    std::map<db::session*, std::unique_ptr<due_dates>> lists;
    for (const house& h : houses) {
        const framework::house_key here(h.org, h.firm);
        const QString key = here.key();
        const QString root = h.fuser12.trimmed().isEmpty() ? own_.inst().root()
                                                           : framework::house_access::installation_folder(h.fuser12, own_.inst().root());
        db::session* hs = session_for(root);
        if (!hs) {
            // A house left out is reported by its key and not counted in houses; the fill goes on
            // with the next one.
            out.left_out << key;
            continue;
        }
        ++out.houses;
        std::vector<due_dates::row> rows;
        {
            // Houses that lie in the same installation get the same session pointer and therefore
            // share one list object, made at the first of them.
            std::unique_ptr<due_dates>& list = lists[hs];
            if (!list) {
                list = std::make_unique<due_dates>(*hs, config_);
                list->ask_cash_program = false;
                // Has the reservation's head read along with the row; the match names, arrival and
                // guest number below are taken from it.
                list->read_heads = true;
            }
            due_dates::fill_result r = list->fill(c, here);
            // Counted before the test for empty rows, so a house that yields no rows still adds to
            // the totals read and closed.
            out.read += r.read;
            out.closed += r.closed;
            rows = std::move(r.rows);
        }
        if (rows.empty())
            continue;
        // the house row of its own installation: letterhead and guest-file house
        QString descript, enveloppe, addr2, addr3, addr4, bank, bankcode, account, orgc, firmc;
        // Read through hs, not the own session, because letterhead and guest-file house come from
        // the installation that holds the data. Without a row the texts stay empty.
        hs->read_rows(s("SELECT descript, enveloppe, addr2, addr3, addr4, bank, bankcode, account, orgc, firmc FROM s_firm "
                        "WHERE org = ? AND firm = ?"),
                      {xbase::value(h.org), xbase::value(h.firm)}, [&](const std::vector<xbase::value>& v) {
                          descript = text_of(v[0]);
                          enveloppe = text_of(v[1]);
                          addr2 = text_of(v[2]);
                          addr3 = text_of(v[3]);
                          addr4 = text_of(v[4]);
                          bank = text_of(v[5]);
                          bankcode = text_of(v[6]);
                          account = text_of(v[7]);
                          orgc = text_of(v[8]);
                          firmc = text_of(v[9]);
                          return false;
                      });
        // the rows' recipients in one read transaction of that installation
        db::read_transaction rows_read(*hs);
        const QString rempath = shown_folder(h.fuser12);
        const bool elsewhere = !h.fuser12.trimmed().isEmpty();
        // The read transaction opened above ends with this pass of the house loop, before the
        // sessions it needs are dropped.
        for (due_dates::row& base : rows) {
            row r;
            // Moves just the due_dates part; the fields added by this class start at their
            // defaults. After this line base is spent, and the code goes on with r alone.
            static_cast<due_dates::row&>(r) = std::move(base);
            r.autoctrl = false;   // the list's mark for the batch reminder, never the stored flag
            r.descript = descript;
            r.enveloppe = enveloppe;
            r.addr2 = addr2;
            r.addr3 = addr3;
            r.addr4 = addr4;
            r.bank = bank;
            r.bankcode = bankcode;
            r.account = account;
            r.rempath = rempath;
            r.chngtb = elsewhere;
            if (!r.ident.trimmed().isEmpty()) {
                r.guest_house = framework::house_key(orgc, firmc).key();
                // the reservation as the fill read it with the row
                if (r.head.found) {
                    r.match1r = r.head.match1;
                    r.match2r = r.head.match2;
                    r.reg = r.head.reg;
                    r.arrival = r.head.arrival;
                    r.guest_i = r.head.guest_i;
                }
                // The guest is looked up under orgc and firmc, the guest-file house, not under the
                // row's own org and firm. If no guest is found, the name and address fields stay
                // empty.
                if (!r.guest_i.trimmed().isEmpty())
                    hs->read_rows(s("SELECT match1, name1, name2, name3, street, zip_city, country, salutation, language FROM s_guest "
                                    "WHERE org = ? AND firm = ? AND guest = ?"),
                                  {xbase::value(orgc), xbase::value(firmc), xbase::value(r.guest_i)}, [&](const std::vector<xbase::value>& v) {
                                      r.match1g = text_of(v[0]);
                                      r.name1 = text_of(v[1]);
                                      r.name2 = text_of(v[2]);
                                      r.name3 = text_of(v[3]);
                                      r.street = text_of(v[4]);
                                      r.zip_city = text_of(v[5]);
                                      r.country = text_of(v[6]);
                                      r.salutation = text_of(v[7]);
                                      r.language = text_of(v[8]);
                                      return false;
                                  });
            }
            out.rows.push_back(std::move(r));
        }
    }
    // The lists go first, as each was made on a session that the next line may destroy.
    lists.clear();
    d_->by_root.clear();   // the other installations' tables are closed after the fill

    // One group per type and recipient of one guest file; rows without reservation one per type.
    std::map<group_key, std::vector<size_t>, group_less> groups;
    // Groups hold positions rather than pointers, since out.rows grows again when the subtotals
    // are appended.
    for (size_t i = 0; i < out.rows.size(); ++i)
        groups[group_key{out.rows[i].datetype, out.rows[i].guest_house, out.rows[i].guest_i}].push_back(i);
    std::vector<row> subtotals;
    for (const auto& [key, members] : groups) {
        xbase::datetime earliest;
        xbase::decimal sum;
        bool first = true;
        for (size_t i : members) {
            const row& m = out.rows[i];
            // The first member's time is taken unconditionally, so the empty start value of
            // earliest never takes part in the comparison.
            if (first || m.termdate < earliest)
                earliest = m.termdate;
            first = false;
            sum = sum + m.openamount;
        }
        for (size_t i : members) {
            // Each member carries the group's earliest time and total, so that sorting by either
            // keeps the group together. Open amounts of 100 and 50 give a sum of 150 and a
            // totalcust of 5555555555405.
            out.rows[i].termdateo = earliest;
            out.rows[i].totalcust = group_base - sum;
            out.rows[i].subtotal = s("0");
        }
        // A group exists only because a row was put in it, so there is a first member. Type and
        // recipient are the same for the whole group and may be taken from it.
        const row& lead = out.rows[members.front()];
        row t;
        t.datetype = lead.datetype;
        t.datetyped = lead.datetyped;
        t.guest_i = lead.guest_i;
        t.guest_house = lead.guest_house;
        t.match1g = lead.match1g;
        t.openamount = sum;
        t.termdateo = earliest;
        t.totalcust = group_base - sum;
        // Marks the row as a subtotal: ordered hides it in order termdate, and the writing methods
        // pass over or refuse it. Its org, firm and ident stay empty.
        t.subtotal = s("1");
        subtotals.push_back(std::move(t));
    }
    // Appended only now, because growing out.rows inside the loop could invalidate the reference
    // lead.
    for (row& t : subtotals)
        out.rows.push_back(std::move(t));
    return out;
}

all_house_dates::order all_house_dates::order_named(const QString& tag)
{
    // Blanks around the tag and its case do not matter.
    const QString t = tag.trimmed().toLower();
    if (t == u"guest_i")
        return order::guest_i;
    if (t == u"match1g")
        return order::match1g;
    if (t == u"termdateo")
        return order::termdateo;
    if (t == u"totalcust")
        return order::totalcust;
    return order::termdate;
}

// The result points into rows, so it holds only as long as that vector lives and is not changed.
std::vector<const all_house_dates::row*> all_house_dates::ordered(const std::vector<row>& rows, order o, const QString& type)
{
    std::vector<const row*> out;
    for (const row& r : rows)
        if ((o != order::termdate || r.subtotal == u"0") && (type.isEmpty() || r.datetype.startsWith(type)))
            out.push_back(&r);
    // The rows compare by their fields in the order's sequence, texts as their stored widths
    // pad them.
    using xbase::blank_padded;
    // The orders other than termdate include these three fields, followed by subtotal, where "0"
    // sorts before "1" and so puts the subtotal row behind its members.
    auto group = [](const row& r) { return std::tuple(blank_padded(r.datetype), blank_padded(r.guest_house), blank_padded(r.guest_i)); };
    auto stamp = [](const xbase::datetime& t) { return xbase::ttoc1(t); };
    auto less = [&](const row& a, const row& b) {
        switch (o) {
        case order::termdate: {
            auto k = [](const row& r) {
                // Only the day of the due time counts here; rows of one day follow by type, house
                // and ident, whatever their hour.
                return std::tuple(xbase::dtos(r.termdate.to_date()), blank_padded(r.datetype), framework::house_key(r.org, r.firm), r.ident);
            };
            return k(a) < k(b);
        }
        case order::guest_i: {
            auto k = [&](const row& r) { return std::tuple_cat(group(r), std::tuple(r.subtotal, stamp(r.termdate))); };
            return k(a) < k(b);
        }
        case order::match1g: {
            auto k = [&](const row& r) {
                // The match name leads, but guest house and guest number follow, so two guests
                // with the same match name remain separate groups.
                return std::tuple(blank_padded(r.datetype), blank_padded(r.match1g), blank_padded(r.guest_house), blank_padded(r.guest_i),
                                  r.subtotal, stamp(r.termdate));
            };
            return k(a) < k(b);
        }
        case order::termdateo: {
            // Two groups may share an earliest time; without the group fields next, their rows
            // would mix.
            auto k = [&](const row& r) { return std::tuple_cat(std::tuple(stamp(r.termdateo)), group(r), std::tuple(r.subtotal, stamp(r.termdate))); };
            return k(a) < k(b);
        }
        case order::totalcust: {
            auto k = [&](const row& r) {
                // A fixed width of 25 with 2 decimals lines the digits up, so comparing the texts
                // ranks these amounts as numbers. Groups with equal totals are again held apart by
                // the group fields.
                return std::tuple_cat(std::tuple(xbase::str(r.totalcust, 25, 2)), group(r), std::tuple(r.subtotal, stamp(r.termdate)));
            };
            return k(a) < k(b);
        }
        }
        return false;
    };
    // Stable, so rows with equal keys keep the sequence in which fill delivered them.
    std::stable_sort(out.begin(), out.end(), [&](const row* a, const row* b) { return less(*a, *b); });
    return out;
}

// Looks at the first character only and moves one character code on: blank gives "1", "3" gives
// "4", "B" gives "C". The cases for "9", "Z" and "z" are needed because the next code there is
// neither digit nor letter.
QString all_house_dates::next_level(const QString& level)
{
    const QChar c = level.trimmed().isEmpty() ? QChar(u'0') : level.at(0);
    if (c == u'9')
        return s("A");
    if (c == u'Z')
        return s("a");
    if (c == u'z')
        return s("z");   // the last level stays
    return QString(QChar(c.unicode() + 1));
}

QStringList all_house_dates::remind_batch(const std::vector<row*>& marked, const xbase::date& today, const QString& user,
                                          const xbase::datetime& now)
{
    QStringList not_written;
    // Grouping by house lets one session and one list serve all marked rows of a house. Subtotal
    // rows are dropped here without being reported.
    std::map<QString, std::vector<row*>> by_house;
    for (row* r : marked)
        if (r->subtotal == u"0")
            by_house[framework::house_key(r->org, r->firm).key()].push_back(r);
    for (auto& [house, rows] : by_house) {
        db::session* hs = session_for(root_of(house));
        // Without a session there is no list, and every row of the house ends up in not_written
        // while the other houses are still handled.
        std::unique_ptr<due_dates> list = hs ? std::make_unique<due_dates>(*hs, config_) : nullptr;
        for (row* r : rows) {
            bool written = false;
            if (list) {
                // The write works on the caller's row; the mark the list shows is put back
                // afterwards, whether or not the write succeeded.
                const bool keep_autoctrl = r->autoctrl;
                written = list->set_reminded(*r, today, next_level, user, now) == due_dates::outcome::written;
                r->autoctrl = keep_autoctrl;
            }
            if (!written)
                not_written << house + u' ' + r->ident.trimmed() + u' ' + r->datetype;
        }
    }
    // Each house's list has ended with its loop pass, so the sessions can be closed here.
    d_->by_root.clear();
    return not_written;
}

// The common frame of single-row writes: it refuses subtotals, finds the installation, runs write
// on a list there and closes the sessions again.
due_dates::write_result all_house_dates::in_installation(row& r, const std::function<due_dates::write_result(due_dates&)>& write)
{
    if (r.subtotal != u"0")
        return {due_dates::outcome::not_allowed, {}};   // a subtotal row is written nowhere
    db::session* hs = session_for(root_of(framework::house_key(r.org, r.firm).key()));
    if (!hs)
        return {due_dates::outcome::missing, framework::outcome::refusal(QStringLiteral("msgbox03"))};
    const bool keep_autoctrl = r.autoctrl;
    due_dates::write_result o;
    {
        // The inner block ends the list before by_root is cleared, as the list works on a session
        // that may be held there.
        due_dates list(*hs, config_);
        o = write(list);
    }
    r.autoctrl = keep_autoctrl;   // the list's mark stays the mark
    d_->by_root.clear();
    return o;
}

due_dates::write_result all_house_dates::set_closed(row& r, bool on)
{
    // The captures by reference are good because in_installation runs the function before it
    // returns.
    return in_installation(r, [&](due_dates& list) { return list.set_closed(r, on); });
}

due_dates::write_result all_house_dates::set_terminfo(row& r, const QString& text)
{
    return in_installation(r, [&](due_dates& list) { return list.set_terminfo(r, text); });
}

}  // namespace engines::reminders
