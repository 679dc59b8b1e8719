// f_hq_board: board rows of a path (s_reser_bo) and their meal plan.
#include <map>
#include <vector>

#include "engines/common/code_control.h"
#include "engines/common/row_fields.h"
#include "engines/prices/board_slots.h"
#include "engines/reservation/derivation_error.h"
#include "engines/reservation/f_hq_board.h"
#include "engines/reservation/f_hq_run.h"
#include "framework/house_key.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/key_range.h"
#include "platform/xbase/convert.h"

using engines::common::code_control;
using engines::common::row_fields;
using engines::reservation::blank;
using xbase::decimal;

namespace {

// Keeps the board rows of a path in step with its stay and fills their six meal slots.
// boardrecords() settles which rows exist; boardcreate_run() fills the rows it finds, so new rows
// need that second call to get meals. It has boardtype() write each layout into the member `board`
// and copies it from there. package_board() writes only the board types of main rows. The path is
// read from the current row of s_reser_p, which must be positioned beforehand.
const QString main_row = QStringLiteral("0001");

// Field indexes of s_reser_bo, resolved once per call.
struct board_fields {
    int org, firm, ident, pos, regdate, position, boardtype, quantity, number, lock1, user, wdate, cdate;
    std::array<int, 6> type, qty;
    explicit board_fields(const db::cursor& c)
    {
        auto f = [&](const char* name) { return c.index_of(QString::fromLatin1(name)); };
        org = f("org"), firm = f("firm"), ident = f("ident"), pos = f("pos"), regdate = f("regdate");
        position = f("position"), boardtype = f("boardtype"), quantity = f("quantity"), number = f("number");
        lock1 = f("lock1"), user = f("user"), wdate = f("wdate"), cdate = f("cdate");
        for (int i = 0; i < 6; ++i) {
            type[size_t(i)] = c.index_of(QStringLiteral("type%1").arg(i + 1));
            qty[size_t(i)] = c.index_of(QStringLiteral("quantity%1").arg(i + 1));
        }
    }
};

// The current path's rows in s_reser_bo (order lkey): seek to the first, test each row.
struct path_rows {
    db::cursor& bo;
    const board_fields& f;
    QString org, firm, ident;
    decimal pos;
    QString prefix;

    // The path's number is the field `position` in s_reser_p but `pos` in s_reser_bo, where
    // `position` holds the kind of row instead ("0001" main, "0002" to "0005" special meals 1 to
    // 4). The key values are copies, so another path needs a new object.
    path_rows(db::cursor& c, const board_fields& fields, const db::cursor& p)
        : bo(c), f(fields), org(p.text(QStringLiteral("org"))), firm(p.text(QStringLiteral("firm"))),
          ident(p.text(QStringLiteral("ident"))), pos(p.number(QStringLiteral("position"))),
          prefix(c.key_of({org, firm, ident, pos}, QStringLiteral("lkey")))
    {
    }
    // The path's rows, read as one range; the cursor stands after them when the walk ends.
    template <class Body>
    void walk(Body&& body)
    {
        bo.scan_under(prefix, body);
    }
    // The cursor on the path's first row (or where it would be).
    void first() { db::seek_range(bo, prefix); }
    bool on() const
    {
        return bo.on_row() && bo.get_number(f.pos) == pos && bo.get_text(f.ident) == ident
               && bo.get_text(f.firm) == firm && bo.get_text(f.org) == org;
    }
};

}  // namespace

f_hq_board::f_hq_board(f_hq& hq) : f_hq_job(hq) {}

// --- the set of rows ---------------------------------------------------------------------

void f_hq_board::boardrecords()
{
    if (!ctx_->may_derive())
        return;
    db::cursor& head = ctx_->s_reser();
    db::cursor& p = ctx_->s_reser_p();
    db::cursor& bo = ctx_->at(QStringLiteral("s_reser_bo"));
    const board_fields f(bo);
    path_rows rows(bo, f, p);

    const xbase::date a = p.day(QStringLiteral("arrival"));
    const xbase::date d = p.day(QStringLiteral("departure"));
    // Without boardstore "Y", without both dates or with departure before arrival, `days` is 0:
    // the walk removes every row of the path and the last loop adds none.
    const bool keep_any = head.text(QStringLiteral("boardstore")) == u"Y" && !a.empty() && !d.empty() && !(d < a);
    std::array<bool, 4> special{};
    for (int k = 0; k < 4; ++k)
        special[size_t(k)] = p.number(QStringLiteral("board%1").arg(k + 1)) > decimal(0);
    const int days = keep_any ? int(d - a) + 1 : 0;

    // Which kept day has which row: main and special rows once per day (a second copy
    // goes), hand and other rows stay inside the stay.
    std::vector<std::array<bool, 5>> have(size_t(days), std::array<bool, 5>{});
    std::vector<long long> drop;  // rows of this edit to leave the buffer after the walk
    rows.walk([&](db::cursor&) {
        const xbase::date day = bo.get_date(f.regdate);
        // The range test must come before `have` is indexed. Arrival and departure both count, so
        // the 10th to the 12th gives 3 days with indexes 0 to 2.
        bool go = !keep_any || day < a || d < day;
        if (!go) {
            const QString position = bo.get_text(f.position);
            // "0003" gives kind 2 and so depends on board2; positions outside "0001" to "0005"
            // give -1 and skip the duplicate test.
            const int kind = position == main_row ? 0 : position >= u"0002" && position <= u"0005" ? position.back().digitValue() - 1 : -1;
            if (kind >= 0) {
                bool& seen = have[size_t(day - a)][size_t(kind)];
                go = seen || (kind > 0 && !special[size_t(kind - 1)]);
                seen = true;
            }
        }
        if (!go)
            return true;
        // A stored row is marked deleted, while one appended in this edit is taken back out of the
        // buffer, which waits until the walk no longer reads the range.
        if (bo.is_added())
            drop.push_back(bo.recno());
        else
            bo.mark_deleted();
        return true;
    });
    for (long long r : drop)
        if (bo.go_record(r))
            bo.revert_row();

    const QString user = head.text(QStringLiteral("user"));
    const xbase::value wdate = head.get(QStringLiteral("wdate"));
    const xbase::value cdate = head.get(QStringLiteral("cdate"));
    // With a stay from the 10th to the 12th, board2 at 1 and no rows yet, this appends three rows
    // "0001" and three "0003". Board type, quantity and slots are left for boardcreate_run(),
    // which replaces a blank type and a zero quantity.
    for (int k = 0; k < days; ++k) {
        for (int kind = 0; kind < 5; ++kind) {
            if (have[size_t(k)][size_t(kind)] || (kind > 0 && !special[size_t(kind - 1)]))
                continue;
            bo.append();
            bo.replace(f.org, rows.org);
            bo.replace(f.firm, rows.firm);
            bo.replace(f.ident, rows.ident);
            bo.replace(f.pos, rows.pos);
            bo.replace(f.regdate, a.add_days(k));
            bo.replace(f.position, QStringLiteral("000%1").arg(kind + 1));
            bo.replace(f.user, user);
            bo.replace(f.wdate, wdate);
            bo.replace(f.cdate, cdate);
        }
    }
    // Leaves the cursor on the path's first row, which boardcreate_run() can then remember and
    // return to.
    rows.first();
}

// --- the layout of a board type ------------------------------------------------------------

void f_hq_board::boardtype(const QString& code, const decimal& quantity)
{
    db::cursor& head = ctx_->s_reser();
    db::cursor& p = ctx_->s_reser_p();
    board = board_layout{};
    const std::optional<QString> control = blank(code) ? std::nullopt : hq_.code_control(QStringLiteral("boardtype"), code);
    if (!control) {
        // a missing board type: a neutral layout, every slot a meal of nobody
        board.w_a.fill(u'1');
        return;
    }
    const engines::prices::boardtype_control c(*control);
    board.departext = c.last_departure_slot();
    const bool store = head.text(QStringLiteral("store")) == u"Y";
    const QString info = head.text(QStringLiteral("boardinfo"));
    std::array<decimal, 4> special;
    decimal specials;
    for (int k = 0; k < 4; ++k) {
        special[size_t(k)] = p.number(QStringLiteral("board%1").arg(k + 1));
        specials += special[size_t(k)];
    }
    const QString none(6, u' ');
    for (int i = 1; i <= 6; ++i) {
        const size_t s = size_t(i - 1);
        const QChar kind = c.flag(i);
        board.w_a[s] = kind;
        const bool meal = kind == u'1' || kind == u'2' || (kind == u'L' && store);
        board.w_t[0][s] = meal ? c.component(i, 1) + QStringLiteral("   ") : none;
        // Only a slot of kind "2" is split between the rows. With 5 persons, board1 at 1 and
        // board2 at 1, the main row gets 3 and two special rows 1 each, which adds up to 5 again.
        board.w_q[0][s] = kind == u'2' ? quantity - specials : meal ? quantity : decimal();
        for (int k = 1; k <= 4; ++k) {
            if (kind != u'2') {
                board.w_t[size_t(k)][s] = none;
                continue;
            }
            // The reservation's own choice for special meal k takes three characters of boardinfo
            // from index 28 on (k = 4: 37 to 39). If it is blank, the board type's component k + 1
            // is used, as component 1 belongs to the main row.
            const QString chosen = xbase::padr(info.mid(28 + 3 * (k - 1), 3), 3);
            board.w_t[size_t(k)][s] = (blank(chosen) ? c.component(i, k + 1) : chosen) + QStringLiteral("   ");
            board.w_q[size_t(k)][s] = special[size_t(k - 1)];
        }
    }
}

// --- the meal plan -----------------------------------------------------------------------------

bool f_hq_board::boardcreate(const QString& mode)
{
    return hq_.guarded(QStringLiteral("boardcreate"), [&] { boardcreate_run(mode); });
}

void f_hq_board::boardcreate_run(const QString& mode_text)
{
    if (!ctx_->may_derive())
        return;
    const QChar mode = mode_text.isEmpty() ? QChar(u'X') : mode_text.at(0);
    db::cursor& head = ctx_->s_reser();
    db::cursor& p = ctx_->s_reser_p();

    // Special-meal counts tied to other path values (children counts) by configuration.
    for (int k = 1; k <= 4; ++k) {
        // These counts are written before boardstore is tested, so they reach the path even when
        // no board rows are kept. They must also precede the first layout, because boardtype()
        // reads them from the path.
        const std::optional<QString> control = hq_.code_control(QStringLiteral("children"), QStringLiteral("board%1").arg(k));
        if (!control || blank(*control))
            continue;
        const xbase::value v = hq_.evaluate(xbase::rtrim(*control));
        if (!v.is_numeric())
            throw engines::reservation::derivation_error(QStringLiteral("boardcreate"),
                                    QStringLiteral("the special-meal count board%1 of code list children (%2) gives no number")
                                        .arg(k)
                                        .arg(xbase::rtrim(*control)));
        row_fields::put(p, QStringLiteral("board%1").arg(k), v.number());
    }
    if (head.text(QStringLiteral("boardstore")) != u"Y")
        return;

    db::cursor& bo = ctx_->at(QStringLiteral("s_reser_bo"));
    const board_fields f(bo);
    path_rows rows(bo, f, p);
    const long long remembered = rows.on() ? bo.recno() : 0;

    // First meal S of the stay.
    const decimal nights = p.number(QStringLiteral("nights"));
    // Slot from which a day takes its own board type; earlier slots still take that of the day
    // before. A control without a digit here gives 0: no slot changes over, and no meal is emptied
    // on arrival.
    int first_meal = nights.is_zero() ? 2 : 6;
    if (const auto control = hq_.code_control(QStringLiteral("boardstart"), p.text(QStringLiteral("boardstart")))) {
        const QChar c = code_control::mid(*control, 1, 1).at(0);
        first_meal = c.isDigit() ? c.digitValue() : 0;
    }
    // Character order decides: "A" and "B" replace the slot texts of main and special rows, "9"
    // only those of special rows, while "G" and "X" fill empty slots alone. Counts follow the
    // layout in every mode.
    const bool replace_main = mode > u'9' && mode <= u'B';
    const bool replace_special = mode <= u'B';

    const xbase::date a = p.day(QStringLiteral("arrival"));
    const xbase::date d = p.day(QStringLiteral("departure"));
    const QString path_board = p.text(QStringLiteral("boardtype"));
    const decimal guests = p.number(QStringLiteral("number"));

    // The layouts met in this run, by board type and persons with board; the rows of a stay
    // ask for the one they asked before, which is kept at hand.
    std::map<std::pair<QString, decimal>, board_layout> layouts;
    // std::map keeps its elements in place when others are added, so `last` and the references
    // handed out stay valid. Type and persons suffice as key because the other head and path
    // fields that boardtype() reads do not change during the walk.
    const std::pair<const std::pair<QString, decimal>, board_layout>* last = nullptr;
    auto layout = [&](const QString& code, const decimal& quantity) -> const board_layout& {
        if (last && last->first.second == quantity && last->first.first == code)
            return last->second;
        auto [it, added] = layouts.try_emplace({code, quantity});
        if (added) {
            boardtype(code, quantity);
            it->second = board;
        }
        last = &*it;
        return it->second;
    };
    const QString none(6, u' ');

    // Board of the day before and of the current day, moved on at each main row. Special rows
    // reuse it, so the walk has to meet a day's main row before its special rows.
    QString prev_type = QStringLiteral("  "), cur_type = prev_type;
    decimal prev_qty, cur_qty;
    rows.walk([&](db::cursor&) {
        const xbase::date day = bo.get_date(f.regdate);
        const bool arrival_day = day == a;
        const bool departure_day = day == d;
        const bool serving = !departure_day || arrival_day;
        const bool locked = bo.get_logical(f.lock1);
        const QString position = bo.get_text(f.position);
        if (position != main_row) {
            row_fields::put(bo, f.boardtype, QStringLiteral("  "));
            row_fields::put(bo, f.quantity, decimal());
            row_fields::put(bo, f.number, decimal());
        } else {
            QString type = bo.get_text(f.boardtype);
            decimal qty = bo.get_number(f.quantity);
            if ((mode == u'A' || blank(type)) && serving && !locked)
                type = path_board;
            // The gap between persons with board and guests is kept: in mode "G", 3 out of 4
            // guests becomes 4 when the path has 5. A new row holds 0 and 0 and so starts at the
            // full guest count. The held number must be read before the next put overwrites it.
            if ((mode == u'G' || qty.is_zero()) && serving && !locked)
                qty = qty + guests - bo.get_number(f.number);
            row_fields::put(bo, f.number, serving ? guests : decimal());
            if (!serving) {
                type = QStringLiteral("  ");
                qty = decimal();
            }
            row_fields::put(bo, f.boardtype, type);
            row_fields::put(bo, f.quantity, qty);
            prev_type = cur_type, prev_qty = cur_qty;
            cur_type = bo.get_text(f.boardtype), cur_qty = qty;
            // Arrival has no day before it, so it stands in as its own; the edge case below then
            // finds its layout through `prev`.
            if (arrival_day)
                prev_type = cur_type, prev_qty = cur_qty;
        }
        const int kind = position == main_row ? 0 : position >= u"0002" && position <= u"0005" ? position.back().digitValue() - 1 : -1;
        // Locked rows and hand rows keep their slots. A locked main row has still moved the
        // current board on, so the following rows build on what it holds.
        if (kind < 0 || locked)
            return true;
        const bool edge = arrival_day || departure_day;
        const board_layout* prev = &layout(prev_type, prev_qty);
        // On departure `cur` would be the blank board just written, so the whole day takes the
        // layout of the day before.
        const board_layout* cur = edge ? prev : &layout(cur_type, cur_qty);
        const bool replace = kind == 0 ? replace_main : replace_special;
        for (int i = 1; i <= 6; ++i) {
            const size_t s = size_t(i - 1);
            const int ft = f.type[s], fq = f.qty[s];
            // each slot is read once and written only where it changes
            const decimal held_q = bo.get_number(fq);
            const bool empty = held_q.is_zero() && blank(bo.get_text(ft));
            // With a first meal of 6, slots 1 to 5 of a middle day follow the previous day's board
            // and slot 6 the day's own.
            const board_layout& l = edge || !(first_meal >= 1 && first_meal <= i) ? *prev : *cur;
            bool emptied = false;
            if (edge) {
                const bool lodging = kind == 0 && l.w_a[s] == u'L';
                // With a first meal of 3 and a departext of 4, arrival loses slots 1 and 2, and
                // departure loses slots 5 and 6. Lodging on the main row goes on departure only.
                // In a same-day stay the last condition is off, so later meals remain.
                emptied = (lodging && departure_day)
                          || (!lodging && i < first_meal && arrival_day)
                          || (!lodging && i >= first_meal && i > l.departext && departure_day && a != d);
            }
            const decimal& q = emptied ? decimal() : l.w_q[size_t(kind)][s];
            // the held text stays unless the slot is emptied or takes the layout's
            const QString* t = emptied ? &none : replace || empty ? &l.w_t[size_t(kind)][s] : nullptr;
            if (held_q != q)
                row_fields::put(bo, fq, q);
            if (t && !bo.text_equals(ft, *t))
                row_fields::put(bo, ft, *t);
        }
        return true;
    });
    if (remembered != 0)
        bo.go_record(remembered);
}

// --- a package's board per night ---------------------------------------------------------------

void f_hq_board::package_board(const QString& boards)
{
    db::cursor& p = ctx_->s_reser_p();
    db::cursor& bo = ctx_->at(QStringLiteral("s_reser_bo"));
    const board_fields f(bo);
    path_rows rows(bo, f, p);
    const xbase::date a = p.day(QStringLiteral("arrival"));
    const xbase::date d = p.day(QStringLiteral("departure"));
    const QString path_board = p.text(QStringLiteral("boardtype"));
    rows.walk([&](db::cursor&) {
        const xbase::date day = bo.get_date(f.regdate);
        if (bo.get_text(f.position) != main_row || day < a || d < day || (day == d && day != a))
            return true;
        const long long night = (long long)(day - a) + 1;
        // Night 2 reads characters 2 and 3. Night 1 takes the path's board type whatever `boards`
        // holds for it, as does a night with a blank entry. A later boardcreate_run() in mode "A"
        // puts the path's type back on unlocked rows.
        const QString own = boards.mid(int(2 * night - 2), 2);
        row_fields::put(bo, f.boardtype, night > 1 && !blank(own) ? own : path_board);
        return true;
    });
}
