/*
 * Adds, copies and removes the rows of a reservation's paths, board rows, due dates and price
 * agreements. The class keeps nothing but the session, so the state its steps share is the current
 * rows of the cursors. A step therefore reads the keys and values it needs first, because
 * appending, reverting and walking move those rows, then changes the buffers and lastly puts the
 * cursor where the grid expects it. Path steps take their number from next_position and end in
 * popup005_renum, which brings the display numbers and the head's count into line. The result
 * tells what was done: 1 removed, 2 added, 3 copied, 0 nothing.
 */
#include "engines/reservation/reser_rows.h"

#include <algorithm>
#include <vector>

#include "engines/common/row_fields.h"
#include "engines/reservation/popup013_2.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace engines::reservation {

namespace {

const QString k_lkey = QStringLiteral("lkey");

// Puts a cursor's order back when the walk ends, leaving the record where the walk left it
// (the steps choose the current rows themselves).
class in_order {
public:
    // The old order is noted before the switch, and a cursor already in the wanted order is left
    // alone. The guard must live in a block that ends where the old order is needed again.
    in_order(db::cursor& c, const QString& tag) : c_(c), was_(c.order())
    {
        if (was_.compare(tag, Qt::CaseInsensitive) != 0)
            c_.set_order(tag);
    }
    ~in_order()
    {
        // An exception leaving a destructor would end the program, so a failure to restore is
        // swallowed and the cursor simply stays in the walk's order.
        try {
            if (c_.order().compare(was_, Qt::CaseInsensitive) != 0)
                c_.set_order(was_);
        } catch (...) {
        }
    }
    // A copy would restore the order a second time, possibly in the middle of another walk.
    in_order(const in_order&) = delete;
    in_order& operator=(const in_order&) = delete;

private:
    db::cursor& c_;
    QString was_;
};

// Removes the rows of `c` whose key in the order `tag` begins with the values `fields`.
void remove_rows(db::cursor& c, const QString& tag, const std::vector<xbase::value>& fields)
{
    // The key prefix only means something in the order `tag`, so the switch comes before the scan.
    in_order o(c, tag);
    // Stored rows marked as the walk passes them (none read again); rows not saved yet are
    // dropped after it, which moves the cursor.
    std::vector<long long> added;
    c.scan_key(fields, [&](db::cursor& row) {
        if (row.is_added())
            added.push_back(row.recno());
        else
            row.mark_deleted();
        return true;
    });
    // Going by record number still finds these rows although the scan has moved on.
    for (long long r : added) {
        c.go_record(r);
        c.revert_row();
    }
}

// Removes the current row; afterwards the first row whose key is not below `rest_key` (a
// dropped added row) or the row after it (a stored row) is current.
int remove_current(db::cursor& c, const QString& rest_key)
{
    if (!c.on_row())
        return 0;
    // A reverted row is gone, so there is nothing to skip from; the caller has to build `rest_key`
    // while the row still exists. A stored row stays in place when marked, so a skip in the
    // current order reaches its successor.
    if (c.is_added()) {
        c.revert_row();
        c.seek(rest_key);
    } else {
        c.mark_deleted();
        c.skip();
    }
    return 1;
}

}  // namespace

reser_rows::reser_rows(db::session& s) : s_(s) {}

// Looked up by alias on each call, so no cursor reference is held from one step to the next.
db::cursor& reser_rows::c(const char* alias) const { return s_.at(QString::fromLatin1(alias)); }

QString reser_rows::head_key() const
{
    db::cursor& head = c("s_reser");
    return framework::house_key::of_row(head).key() + head.text(QStringLiteral("ident"));
}

QString reser_rows::path_key() const { return c("s_reser_p").key_of(path_fields(), k_lkey); }

std::vector<xbase::value> reser_rows::head_fields() const
{
    db::cursor& head = c("s_reser");
    return {head.get(QStringLiteral("org")), head.get(QStringLiteral("firm")), head.get(QStringLiteral("ident"))};
}

std::vector<xbase::value> reser_rows::path_fields() const
{
    std::vector<xbase::value> f = head_fields();
    f.push_back(c("s_reser_p").get(QStringLiteral("position")));
    return f;
}

// A path marked deleted does not count as current, so running popup005_1 or popup005_3 on it again
// gives 0. House and identity are compared together, as the same ident may occur in another house.
bool reser_rows::path_of_head() const
{
    db::cursor& head = c("s_reser");
    db::cursor& p = c("s_reser_p");
    if (!head.on_row() || !p.on_row() || p.is_deleted())
        return false;
    return framework::house_key::of_row(p).key() + p.text(QStringLiteral("ident")) == head_key();
}

// Relies on the head's `count`, which popup005_renum keeps. popup005_1 does not test this itself,
// so the caller asks first.
bool reser_rows::may_delete_path() const
{
    db::cursor& head = c("s_reser");
    return head.on_row() && head.number(QStringLiteral("count")).to_int() > 1;
}

// New rows carry the user and times of the head, not the moment they were added.
void reser_rows::stamps_from_head(db::cursor& row) const
{
    db::cursor& head = c("s_reser");
    for (const char* f : {"user", "cdate", "wdate"})
        row.replace(QString::fromLatin1(f), head.get(QString::fromLatin1(f)));
}

// Takes the highest position plus 1 and never fills gaps: positions 1, 2 and 5 give 6, and a
// reservation without paths gives 1. The result may exceed last_position, so callers check it
// before they append.
int reser_rows::next_position() const
{
    db::cursor& p = c("s_reser_p");
    in_order o(p, k_lkey);
    // 0 stands for no usable current path; the cursor is then left wherever the walk ends, so
    // callers read the current path before calling this.
    const long long current = p.on_row() && !p.is_deleted() ? p.recno() : 0;
    long long top = 0;
    for (long long r : p.records_under(head_fields())) {
        p.go_record(r);
        top = std::max<long long>(top, p.number(QStringLiteral("position")).to_int());
    }
    if (current != 0)
        p.go_record(current);
    return int(top + 1);
}

// Only `count` changes, never `position`, which the rows under a path use as their key. Paths at
// positions 1, 3 and 4 get the counts 1, 2 and 3, and the head gets 3; without paths the head gets
// 0.
void reser_rows::popup005_renum()
{
    db::cursor& head = c("s_reser");
    db::cursor& p = c("s_reser_p");
    long long n = 0;
    {
        in_order o(p, k_lkey);
        const long long current = p.on_row() && !p.is_deleted() ? p.recno() : 0;
        for (long long r : p.records_under(head_fields())) {
            p.go_record(r);
            common::row_fields::put(p, QStringLiteral("count"), xbase::decimal(++n));
        }
        if (current != 0)
            p.go_record(current);
    }
    common::row_fields::put(head, QStringLiteral("count"), xbase::decimal(n));
}

int reser_rows::popup005_1()
{
    if (!path_of_head())
        return 0;
    db::cursor& p = c("s_reser_p");
    // The key and record number are taken before anything is removed, since the steps below need
    // them after cursors have moved.
    const std::vector<xbase::value> path_of = path_fields();
    const long long pos = p.number(QStringLiteral("position")).to_int();
    const long long path_row = p.recno();

    remove_rows(c("s_reser_bo"), k_lkey, path_of);
    remove_rows(c("s_reser_d"), k_lkey, path_of);
    remove_rows(c("s_reser_hq"), k_lkey, path_of);
    db::cursor& head = c("s_reser");
    db::cursor& events = c("s_attrevent");
    // The event key has "R" between house and identity, so path_fields does not fit here and the
    // prefix is built by hand.
    remove_rows(events, k_lkey,
                {head.get(QStringLiteral("org")), head.get(QStringLiteral("firm")), QStringLiteral("R"), head.get(QStringLiteral("ident")),
                 xbase::decimal(pos)});
    {
        db::cursor& st = c("s_guest_st");
        in_order o(st, QStringLiteral("ident"));
        // A path's stay rows differ in a last key field of "1", "2" or "3"; each is sought
        // exactly, and a missing one is passed over.
        for (const char* type : {"1", "2", "3"}) {
            std::vector<xbase::value> stay = path_of;
            stay.emplace_back(QString::fromLatin1(type));
            if (st.seek_fields(stay, db::seek_mode::exact))
                common::row_fields::remove(st);
        }
    }
    p.go_record(path_row);
    common::row_fields::remove(p);
    // Runs after the path is removed, so that the remaining paths close up.
    popup005_renum();
    {
        in_order o(p, k_lkey);
        p.seek_fields(head_fields());
    }
    return 1;
}

// With a path at 999 the next would be 1000, so there is no room even if lower positions are free.
bool reser_rows::path_room() const { return next_position() <= last_position; }

int reser_rows::popup005_2()
{
    db::cursor& head = c("s_reser");
    db::cursor& p = c("s_reser_p");
    // Read before next_position and append, both of which can move the path cursor.
    const xbase::value start = path_of_head() ? p.get(QStringLiteral("arrival")) : xbase::value(xbase::datetime());
    const int position = next_position();
    if (position > last_position)
        return 0;
    p.append();
    for (const char* f : {"org", "firm", "ident"})
        p.replace(QString::fromLatin1(f), head.get(QString::fromLatin1(f)));
    p.replace(QStringLiteral("position"), xbase::decimal(position));
    p.replace(QStringLiteral("arrival"), start);
    p.replace(QStringLiteral("departure"), start);
    stamps_from_head(p);
    const long long added = p.recno();
    popup005_renum();
    p.go_record(added);
    return 2;
}

int reser_rows::popup005_3()
{
    if (!path_of_head())
        return 0;
    db::cursor& head = c("s_reser");
    db::cursor& p = c("s_reser_p");
    db::cursor& hq = c("s_reser_hq");
    const db::table_def& pdef = p.def();
    // The whole path is copied out first, because after the append the current row is the new one.
    std::vector<xbase::value> fields(size_t(p.field_count()));
    for (int i = 0; i < p.field_count(); ++i)
        fields[size_t(i)] = p.get(i);

    // every room booking goes with the copy, however many the path holds
    std::vector<std::vector<xbase::value>> rooms;
    {
        // The bookings are collected before the first append, so the walk cannot meet its own
        // copies.
        in_order o(hq, k_lkey);
        for (long long r : hq.records_under(path_fields())) {
            hq.go_record(r);
            std::vector<xbase::value> row(size_t(hq.field_count()));
            for (int i = 0; i < hq.field_count(); ++i)
                row[size_t(i)] = hq.get(i);
            rooms.push_back(std::move(row));
        }
    }
    // Checked before the first append, so a refusal leaves no room bookings without a path.
    const int position = next_position();
    if (position > last_position)
        return 0;
    if (!rooms.empty()) {
        const db::table_def& hdef = hq.def();
        const int f_position = hq.index_of(QStringLiteral("position"));
        for (const auto& row : rooms) {
            hq.append();
            // Autoincrement fields are left to the new row, and the position is set separately
            // below; the other fields go over unchanged.
            for (int i = 0; i < hq.field_count(); ++i)
                if (!hdef.field(i).autoinc && i != f_position)
                    hq.replace(i, row[size_t(i)]);
            hq.replace(f_position, xbase::decimal(position));
        }
    }

    p.append();
    for (int i = 0; i < p.field_count(); ++i)
        if (!pdef.field(i).autoinc)
            p.replace(i, fields[size_t(i)]);
    for (const char* f : {"org", "firm", "ident"})
        p.replace(QString::fromLatin1(f), head.get(QString::fromLatin1(f)));
    p.replace(QStringLiteral("position"), xbase::decimal(position));
    // The departure was copied as it stood, so arrival and departure now coincide: a path from the
    // 10th to the 14th gives a copy from the 14th to the 14th, hence 0 nights.
    p.replace(QStringLiteral("arrival"), fields[size_t(p.index_of(QStringLiteral("departure")))]);
    p.replace(QStringLiteral("nights"), xbase::decimal(0));
    stamps_from_head(p);
    const long long added = p.recno();
    popup005_renum();
    p.go_record(added);
    return 3;
}

// --- board rows -------------------------------------------------------------------------

bool reser_rows::may_remove_board() const
{
    db::cursor& bo = c("s_reser_bo");
    // A text comparison, which follows the numbers while the codes have four digits: "0005" is
    // refused, "0006" and "0010" pass.
    return bo.on_row() && bo.text(QStringLiteral("position")) > QLatin1String("0005");
}

// On board rows `pos` holds the path's position, while `position` is the kind of row, such as
// "0006". So `pos` is what is compared with the path's key.
bool reser_rows::may_add_board() const
{
    db::cursor& bo = c("s_reser_bo");
    db::cursor& p = c("s_reser_p");
    return bo.on_row() && p.on_row() && !bo.is_deleted() && path_of_head()
           && bo.key_of({bo.get(QStringLiteral("org")), bo.get(QStringLiteral("firm")), bo.get(QStringLiteral("ident")),
                         bo.get(QStringLiteral("pos"))},
                        k_lkey)
                  == path_key();
}

int reser_rows::popup001_2()
{
    db::cursor& head = c("s_reser");
    db::cursor& p = c("s_reser_p");
    db::cursor& bo = c("s_reser_bo");
    // Taken before the append, which makes the new, still blank row current. Without a current
    // board row the date stays empty.
    const xbase::value day = bo.on_row() ? bo.get(QStringLiteral("regdate")) : xbase::value(xbase::date());
    const xbase::value pos = p.on_row() ? p.get(QStringLiteral("position")) : xbase::value(xbase::decimal(0));
    bo.append();
    for (const char* f : {"org", "firm", "ident"})
        bo.replace(QString::fromLatin1(f), head.get(QString::fromLatin1(f)));
    bo.replace(QStringLiteral("pos"), pos);
    bo.replace(QStringLiteral("regdate"), day);
    bo.replace(QStringLiteral("position"), QStringLiteral("0006"));
    stamps_from_head(bo);
    {
        in_order o(bo, k_lkey);
        bo.seek_fields({head.get(QStringLiteral("org")), head.get(QStringLiteral("firm")), head.get(QStringLiteral("ident")), pos});
    }
    return 2;
}

int reser_rows::popup001_1()
{
    db::cursor& bo = c("s_reser_bo");
    if (!bo.on_row())
        return 0;
    // Built in full, down to date and row kind, while the row still exists; remove_current seeks
    // it once an added row is dropped.
    const QString rest = bo.key_of({bo.get(QStringLiteral("org")), bo.get(QStringLiteral("firm")), bo.get(QStringLiteral("ident")),
                                    bo.get(QStringLiteral("pos")), bo.get(QStringLiteral("regdate")), bo.get(QStringLiteral("position"))},
                                   k_lkey);
    in_order o(bo, k_lkey);
    return remove_current(bo, rest);
}

// --- due dates --------------------------------------------------------------------------

bool reser_rows::may_remove_date() const
{
    db::cursor& d = c("s_dates");
    return d.on_row() && d.text(QStringLiteral("datetype")) == QLatin1String("95");
}

int reser_rows::popup003_2()
{
    db::cursor& head = c("s_reser");
    db::cursor& d = c("s_dates");
    d.append();
    for (const char* f : {"org", "firm", "ident"})
        d.replace(QString::fromLatin1(f), head.get(QString::fromLatin1(f)));
    d.replace(QStringLiteral("datetype"), QStringLiteral("95"));
    d.replace(QStringLiteral("autoctrl"), true);
    stamps_from_head(d);
    {
        // The new row is not left current; the seek goes by the reservation's key alone.
        in_order o(d, k_lkey);
        d.seek(head_key());
    }
    return 2;
}

int reser_rows::popup003_1()
{
    db::cursor& d = c("s_dates");
    if (!d.on_row())
        return 0;
    // The same key as the order's, put together from text: house, identity and date type.
    const QString rest = framework::house_key::of_row(d).key() + d.text(QStringLiteral("ident"))
                         + d.text(QStringLiteral("datetype"));
    in_order o(d, k_lkey);
    return remove_current(d, rest);
}

// --- price agreements -------------------------------------------------------------------

bool reser_rows::may_remove_price() const
{
    db::cursor& pr = c("s_reser_pr");
    return pr.on_row() && pr.text(QStringLiteral("locked")) != QLatin1String("Y");
}

// The qualified name reaches the free function; the bare name would find this member and not the
// function.
int reser_rows::popup013_2(long long order) { return engines::reservation::popup013_2(c("s_reser"), c("s_reser_pr"), order); }

int reser_rows::popup013_1()
{
    db::cursor& pr = c("s_reser_pr");
    // The lock is tested here too, so a locked agreement stays even if may_remove_price was not
    // asked.
    if (!pr.on_row() || pr.text(QStringLiteral("locked")) == QLatin1String("Y"))
        return 0;
    if (pr.is_added()) {
        const QString rest = pr.key_of({pr.get(QStringLiteral("org")), pr.get(QStringLiteral("firm")), pr.get(QStringLiteral("ident")),
                                        xbase::value(pr.number(QStringLiteral("itemid")).truncate(0))},
                                       k_lkey);
        pr.revert_row();
        in_order o(pr, k_lkey);
        pr.seek(rest);
    } else {
        // Unlike remove_current there is no skip, so the marked row remains current.
        pr.mark_deleted();
    }
    return 1;
}

}  // namespace engines::reservation
