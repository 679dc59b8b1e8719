// f_roomres: choice of the allocation template, room conditions, blocking of free rooms,
// places in preference order, guest groups and the ranks of preferred rooms.
#include <set>

#include <QHash>

#include "engines/common/code_slots.h"
#include "engines/common/row_fields.h"
#include "engines/reservation/f_roomres.h"
#include "framework/house_key.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

using engines::common::row_fields;
using xbase::decimal;

namespace {

// Stands for "no template chosen": template_check treats it as a blank name on entry and falls
// back to it when nothing else is found.
const QString empty_template = QStringLiteral("#SYSTEM#_EMPTY");



}  // namespace

// Ranks are compared as text, so they are padded with zeros to three digits: 7 gives 007 and 12
// gives 012, which sort in number order, whereas a bare 12 would come before 7. This holds up to
// 999.
QString f_roomres::rank_text(int position) { return QStringLiteral("%1").arg(position, 3, 10, QLatin1Char('0')); }

// Pairs each usable type with its place in the list, counting from 1. Skipped entries still use up
// their place: "1", "", "3" gives ranks 1 and 3. Entries whose first character sorts below 1 are
// left out, and of the others only the first character is kept.
std::vector<std::pair<int, QString>> f_roomres::type_ranks(const QStringList& types)
{
    std::vector<std::pair<int, QString>> out;
    for (int i = 0; i < types.size(); ++i) {
        const QString item = types[i].trimmed();
        if (!item.isEmpty() && item[0] >= u'1')
            out.emplace_back(i + 1, item.left(1));
    }
    return out;
}

// Brings a listed room to the fixed entry width, so that it can equal the equally long beginning
// of a stored room in reorder.
QString f_roomres::listed_item(const QString& room) { return xbase::padr(room.trimmed(), template_entry_width); }

// Settles which template applies and writes it back into name: the given name if it exists, else
// the one belonging to the guest code, else the empty template. It also sets template_rtype from
// the row found. The result is true in every case, so callers learn the outcome from name and
// template_rtype.
bool f_roomres::template_check(QString& name)
{
    db::session& s = ctx_.session();
    db::cursor& firm = ctx_.s_firm();
    const QString org = firm.text(QStringLiteral("org")), hfirm = firm.text(QStringLiteral("firm"));
    if (name.trimmed() == empty_template)
        name.clear();

    // The customer's guest-code template.
    QString by_code = empty_template;
    {
        // The guest is looked up under orgc and firmc, while the templates further down are sought
        // under org and firm.
        const QString guest = ctx_.s_reser().text(QStringLiteral("guest_g"));
        QString code;
        s.read_rows(QStringLiteral("SELECT guestcode FROM s_guest WHERE org = ? AND firm = ? AND guest = ?"),
                    {firm.text(QStringLiteral("orgc")), firm.text(QStringLiteral("firmc")), guest}, [&](const std::vector<xbase::value>& r) {
                        code = r[0].text();
                        return false;
                    });
        nelv* n = ctx_.config();
        // The code is still null when the query returned no row; by_code then remains the empty
        // template.
        if (!code.isNull() && n && n->code(QStringLiteral("guestcode"), xbase::value(code))) {
            const bool priv = ctx_.s_reser_p().logical(QStringLiteral("private"));
            by_code = s.padded(QStringLiteral("s_roompa"), QStringLiteral("descript"),
                               engines::common::guestcode_control(n->control()).room_template(priv));
        }
    }

    // A cursor that is already open is used again, and its order is set in either case because the
    // search below goes by lkey.
    db::cursor* pa = s.find(QStringLiteral("s_roompa"));
    if (!pa) {
        pa = &s.open(QStringLiteral("s_roompa"));
        pa->set_order(QStringLiteral("lkey"));
    }
    pa->set_order(QStringLiteral("lkey"));
    auto has = [&](const QString& n) { return pa->seek_fields({org, hfirm, n}, db::seek_mode::exact); };
    QString chosen = name.trimmed().isEmpty() || !has(name) ? by_code : name;
    if (!has(chosen)) {
        chosen = empty_template;
        // When even the empty template has no row, the cursor is moved past the end on purpose, so
        // that the eof test below yields an empty template_rtype. The name is still set to the
        // empty template.
        if (!has(chosen))
            pa->go_bottom(), pa->skip();
    }
    name = chosen;
    template_rtype = pa->eof() ? QString() : pa->text(QStringLiteral("rtype"));
    return true;
}

// Builds the condition a room must meet to be offered. The lists and the mode are captured by
// value, so the condition may outlive the arguments it was made from.
f_roomres::room_condition f_roomres::get_filter(int mode, const QStringList& buildings, const QStringList& floors,
                                                const QStringList& corridors, const QStringList& types) const
{
    return [=](const room_row& w) {
        if (w.logical(QStringLiteral("fix")) || w.logical(QStringLiteral("q_other")))
            return false;
        const decimal bed = w.number(QStringLiteral("bed")), free = w.number(QStringLiteral("free"));
        // Mode 1 wants a wholly free room, mode 2 a partly taken one whose booked text is blank,
        // and mode 3 only refuses rooms with more free places than beds. With bed 2 and free 1,
        // mode 1 refuses, mode 3 accepts, and mode 2 accepts if booked is blank. Other modes do
        // not look at the beds.
        switch (mode) {
        case 1: if (!(bed == free)) return false; break;
        case 2: if (!(bed > free) || !w.text(QStringLiteral("booked")).trimmed().isEmpty()) return false; break;
        case 3: if (bed < free) return false; break;
        default: break;
        }
        return in_list(buildings, w.text(QStringLiteral("building"))) && in_list(floors, w.text(QStringLiteral("floor")))
               && in_list(corridors, w.text(QStringLiteral("corridor"))) && in_list(types, w.text(QStringLiteral("rtype")));
    };
}

// Books the wholly free rooms of the given places under group 10, which takes them out of further
// allocation. The flags that are set apply together: with buildings and floors both on, a room
// must match both lists. Without a flag nothing is booked and the filter stays as it was.
bool f_roomres::fill_up(bool block_buildings, bool block_floors, bool block_corridors, const QStringList& buildings,
                        const QStringList& floors, const QStringList& corridors)
{
    if (!block_buildings && !block_floors && !block_corridors)
        return true;
    // A set flag with an empty list admits only rooms without that place.
    auto place = [](bool on, const QStringList& list, const QString& v) {
        // Only the room's value is trimmed, so the list entries must come without surrounding
        // blanks.
        return !on || (list.isEmpty() ? v.trimmed().isEmpty() : list.contains(v.trimmed()));
    };
    db::cursor& w = w_roomres();
    w.set_order(QStringLiteral("room"));
    // Matching rows are collected first and booked afterwards, so no booking takes place while the
    // scan is still testing rooms.
    std::vector<long long> rows;
    w.scan(
        [&](const db::cursor& c) {
            return !c.logical(QStringLiteral("fix")) && !c.logical(QStringLiteral("q_other"))
                   && c.number(QStringLiteral("bed")) == c.number(QStringLiteral("free"))
                   && place(block_buildings, buildings, c.text(QStringLiteral("building"))) && place(block_floors, floors, c.text(QStringLiteral("floor")))
                   && place(block_corridors, corridors, c.text(QStringLiteral("corridor")));
        },
        [&](db::cursor& c) {
            rows.push_back(c.recno());
            return true;
        });
    // The group is not put back here; a caller that goes on booking guests has to set its own
    // group again.
    group = 10;
    for (long long r : rows) {
        w.go_record(r);
        book();
    }
    // With the filter emptied, a later reorder no longer holds any room back.
    filter = {};
    return true;
}

// Fills result with the distinct places to work through: the building for kind 1, with the floor
// from kind 2 and the corridor from kind 3. A text with rooms takes the places of those rooms in
// their listed order; otherwise the places come from all rooms of the house that pass the lists.
// The result holds at least one entry, which may be blank.
bool f_roomres::build_room_array(const QString& text_in, int kind, const QStringList& buildings, const QStringList& floors,
                                 const QStringList& corridors, std::vector<QStringList>& result)
{
    result.clear();
    QString text = text_in;
    // The marker is four characters long but six are cut, so the two characters after it go as
    // well.
    if (text.left(4).compare(QLatin1String("*OPT"), Qt::CaseInsensitive) == 0)
        text = text.mid(6);
    // The lines are taken before the spaces are stripped, because the remove call further down
    // changes text itself.
    const QStringList lines = line_list(text);
    const QString org = ctx_.s_firm().text(QStringLiteral("org")), hfirm = ctx_.s_firm().text(QStringLiteral("firm"));
    auto entity = [&](const QString& b, const QString& f, const QString& c) {
        QStringList e{b};
        if (kind >= 2)
            e << f;
        if (kind >= 3)
            e << c;
        return e;
    };
    const QString joined_text = text.remove(u' ');
    if (!joined_text.isEmpty() && joined_text.compare(QLatin1String("*OPT"), Qt::CaseInsensitive) != 0) {
        // A blank entry holds the front place until the first line supplies a real one.
        result.push_back(QStringList());
        std::set<QString> seen;
        bool first = true;
        for (const QString& line : lines) {
            QStringList e;
            ctx_.session().read_rows(QStringLiteral("SELECT building, floor, corridor FROM s_room WHERE org = ? AND firm = ? AND room = ?"),
                                     {org, hfirm, xbase::padr(line, template_entry_width)}, [&](const std::vector<xbase::value>& r) {
                                         e = entity(r[0].text(), r[1].text(), r[2].text());
                                         return false;
                                     });
            if (!e.isEmpty()) {
                const QString key = e.join(QString());
                if (!seen.count(key)) {
                    seen.insert(key);
                    // From kind 2 on, the joined key is added as a last element: building A and
                    // floor 1 give A, 1, A1. Entries from the whole house further down do not
                    // carry it.
                    if (kind >= 2)
                        e << key;
                    if (first)
                        result.front() = e;
                    else
                        result.push_back(e);
                }
            }
            // Cleared even when the first line's room was not found; the blank entry then stays in
            // front and later places are added behind it.
            first = false;
        }
        return true;
    }
    // The set drops repeated places and leaves them sorted by building, then floor, then corridor.
    std::set<QStringList> all;
    ctx_.session().read_rows(QStringLiteral("SELECT building, floor, corridor FROM s_room WHERE org = ? AND firm = ?"), {org, hfirm},
                             [&](const std::vector<xbase::value>& r) {
                                 // A list is applied only if its level is part of the entry, so
                                 // kind 1 ignores floors and corridors.
                                 if (in_list(buildings, r[0].text()) && (kind < 2 || in_list(floors, r[1].text()))
                                     && (kind < 3 || in_list(corridors, r[2].text())))
                                     all.insert(entity(r[0].text(), r[1].text(), r[2].text()));
                                 return true;
                             });
    result.assign(all.begin(), all.end());
    if (result.empty())
        result.push_back(QStringList());
    return true;
}

// Maps type and gender to a group number: G gives 1 or 2, L gives 3 or 4, B gives 5 or 6, so L
// with gender 2 becomes 4. For any other type or gender the group keeps its former value.
void f_roomres::set_group(const QString& type, int gender)
{
    if (gender != 1 && gender != 2)
        return;
    const int base = type == u"G" ? 1 : type == u"L" ? 3 : type == u"B" ? 5 : 0;
    if (base)
        group = base + gender - 1;
}

// Places a party in the current room and returns how many guests still need a bed. With 3 free
// places, a party of 5 leaves 2 when split is set; without split nothing is booked and 5 comes
// back. A party of 2 is booked bed by bed and returns 0.
long long f_roomres::book_group(long long number, bool fill, bool split)
{
    const long long free = work().row().number(QStringLiteral("free")).to_int();
    if (number == free) {
        book();
        return 0;
    }
    if (number < free) {
        for (long long i = 0; i < number; ++i)
            bookbed();
        // With fill set, what the party leaves over is booked under group 10, as in fill_up. The
        // group stays at 10 afterwards.
        if (fill) {
            group = 10;
            book();
        }
        return 0;
    }
    if (split) {
        book();
        return number - free;
    }
    return number;
}

// The marks are part of the "bed" and "building" keys: a walk in such an order that changes
// them moves rows behind or ahead of the walk. The marks are set in record order, so every
// row is reached once whatever order the cursor stood in; its order is put back.
void f_roomres::reorderdel()
{
    // Nothing to clear since the cursor's last fill or clearing: no walk (and the picture
    // of the rooms stands).
    if (ranks_clear_on_ == &room_cursor())
        return;
    if (pictured()) {
        clear_picture_ranks();
        return;
    }
    db::cursor& w = w_roomres();
    db::order_guard keep(w);
    w.set_order({});
    w.scan({}, [](db::cursor& c) {
        row_fields::put(c, QStringLiteral("rorder"), QString());
        return true;
    });
    // Remembers which cursor has no ranks left, so the next call can return at once. Code that
    // writes rorder must set this back to null first, as reorder and reorderrtype do, or old ranks
    // would survive.
    ranks_clear_on_ = &w;
}

// Each listed room (its first six characters) ranks the first row in room order that
// begins with it and passes the filter; an entry listed twice keeps its later rank. The rows
// are found in one walk of the cursor: a search from the top for every entry read a house's
// rooms once per room of a long list.
void f_roomres::reorder(const QStringList& rooms)
{
    // Old ranks go first; otherwise rooms missing from the new list would keep theirs.
    reorderdel();
    if (pictured()) {
        rank_picture_rooms(rooms);
        return;
    }
    db::cursor& w = w_roomres();
    QHash<QString, long long> first;   // item -> record, -1 while none passed
    for (const QString& r : rooms)
        first.insert(listed_item(r), -1);
    {
        db::order_guard keep(w);
        w.set_order(QStringLiteral("room"));
        w.scan({}, [&](db::cursor& c) {
            const auto it = first.find(c.text(QStringLiteral("room")).left(template_entry_width));
            // Only the first passing row is kept for an item, since the value is no longer
            // negative after that.
            if (it != first.end() && it.value() < 0 && (!filter || filter(c)))
                it.value() = c.recno();
            return true;
        });
    }
    // The rank is the place in the list, whether or not earlier entries were found: if the second
    // of three rooms is missing, the third still gets 003.
    for (int i = 0; i < rooms.size(); ++i) {
        const long long r = first.value(listed_item(rooms[i]), -1);
        if (r < 0)
            continue;
        w.go_record(r);
        ranks_clear_on_ = nullptr;
        row_fields::put(w, QStringLiteral("rorder"), rank_text(i + 1));
    }
}

// Gives all rooms of a type the same rank, taken from the type's place in the list: with "2", "1"
// the rooms of type 2 get 001 and those of type 1 get 002. A type listed twice ends up with its
// later rank, because its rooms are written again.
void f_roomres::reorderrtype(const QStringList& types)
{
    reorderdel();
    if (pictured()) {
        rank_picture_types(types);
        return;
    }
    db::cursor& w = w_roomres();
    db::order_guard keep(w);
    // Record order for the same reason as in reorderdel: the walk writes the very field that its
    // order could depend on.
    w.set_order({});
    ranks_clear_on_ = nullptr;
    for (const auto& ranked : type_ranks(types)) {
        const QString& type = ranked.second;
        const QString rank = rank_text(ranked.first);
        w.scan([&](const db::cursor& c) { return c.text(QStringLiteral("rtype")) == type; },
               [&](db::cursor& c) {
                   row_fields::put(c, QStringLiteral("rorder"), rank);
                   return true;
               });
    }
}
