// f_hq: the generators of the automatic invoice's positions: room types per night, board
// types and meal types of the board rows.
#include <algorithm>

#include "engines/availability/fb_config.h"
#include "engines/common/code_control.h"
#include "engines/common/code_slots.h"
#include "engines/prices/board_slots.h"
#include "engines/reservation/f_hq.h"
#include "engines/reservation/f_hq_run.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/xbase/convert.h"

using engines::availability::fb_config;
using engines::reservation::blank;
using xbase::date;
using xbase::decimal;

namespace {


bool channel_night(const db::cursor& p, const date& d) { return engines::reservation::channel_night(p, d); }

// Added before rounding to lift fractions without lifting whole numbers: 1.25 becomes 1.749 and
// rounds to 2, while 1 becomes 1.499 and stays 1.
const decimal half_up = decimal::parse(std::string_view("0.499")).value();

}  // namespace

// Runs the room types one after another over the same nights. They share night_children_, one set
// of nine child counts per night, so each type continues with the counts the type before it left.
void f_hq::invoicertype()
{
    db::cursor& reser = ctx_->s_reser();
    db::cursor& p = ctx_->s_reser_p();
    const QString mode = reser.text(QStringLiteral("st_invoice"));
    // Mode "B" stops the room positions only; invoiceboard still runs for it and stops on "S"
    // alone.
    if (mode == u"B" || mode == u"S")
        return;
    const decimal nights = p.number(QStringLiteral("nights"));
    night_children_.clear();
    // Outside 1 to 999 nights the table stays empty, and invoicertype2 then works with child
    // counts of zero.
    if (nights >= decimal(1) && nights <= decimal(999)) {
        std::array<decimal, 9> start;
        for (int g = 0; g < 9; ++g)
            start[size_t(g)] = p.number(engines::reservation::children_fields()[g + 1]);
        night_children_.assign(size_t(nights.to_int()), start);
    }
    const bool beds = ctx_->s_firm().text(QStringLiteral("housetype2")).mid(4, 1) == u"K";
    const int types = state().inst.g_rtex ? 15 : 8;
    static const engines::common::field_series nbrt("nbrt", 15), rtr("rtr", 15), rtb("rtb", 15), rtex("rtex", 15);
    for (int n = 1; n <= types; ++n) {
        // The type's code is one hexadecimal digit, so type 10 is looked up as "A" and type 15 as
        // "F".
        const QString c = QString::number(n, 16).toUpper();
        if (beds) {
            const decimal count = p.number(nbrt[n]);
            if (!count.is_zero())
                invoicertype2(count, c);
            continue;
        }
        const decimal requested = p.number(rtr[n]);
        // any booked fraction of a room counts as a whole room
        const decimal booked = (p.number(rtb[n]) + p.number(rtex[n]) + half_up).round(0);
        // The larger figure is billed: 2 requested and 2.5 booked give 3 rooms, 3 requested and 1
        // booked give 3.
        const decimal count = std::max(requested, booked);
        if (!count.is_zero())
            invoicertype2(count, c);
    }
    // The counts belong to this path only; left in place, they would be picked up by a later call
    // of invoicertype2.
    night_children_.clear();
}

// Bills one room type for each night of the path. A type without a control text or without an
// article gives no positions.
void f_hq::invoicertype2(const decimal& count, const QString& rtype)
{
    db::cursor& p = ctx_->s_reser_p();
    const decimal nights = p.number(QStringLiteral("nights"));
    if (!(nights > decimal()))
        return;
    const auto control = control_of(QStringLiteral("rtype"), rtype);
    if (!control)
        return;
    const QString start = engines::common::rtype_control(*control).type_article();
    if (blank(start))
        return;
    const date arrival = p.day(QStringLiteral("arrival"));
    const decimal persons = p.number(QStringLiteral("number"));
    const long long n = nights.to_int();
    db::cursor& articles = ctx_->at(QStringLiteral("s_article"));
    const int f_article = articles.index_of(QStringLiteral("article"));
    // Night i is the arrival day plus i, so three nights from the 10th bill the 10th, 11th and
    // 12th and not the day of departure.
    for (long long i = 0; i < n; ++i) {
        const date d = arrival.add_days(i);
        if (channel_night(p, d))
            continue;
        // children is the member that the article chain works on, so it is loaded for each night
        // before the chain starts.
        const bool counted = size_t(i) < night_children_.size();
        for (int g = 0; g < 9; ++g)
            children[g] = counted ? night_children_[size_t(i)][size_t(g)] : decimal();
        // The callback takes the article from the current row of s_article at the moment it is
        // called.
        article_chain(start, QStringLiteral("R"), d, persons, count, [&] {
            if (admitted(true))
                invoiceposition(articles.text(f_article), d, count);
        });
        // Stores the night's counts as the chain left them, for the next room type.
        if (counted)
            for (int g = 0; g < 9; ++g)
                night_children_[size_t(i)][size_t(g)] = children[g];
    }
}

// Walks the path's board rows; a row can bill its meal types through invoiceboardtype and then its
// board type's article. Child counts start afresh with each new day and carry over between rows of
// the same day.
void f_hq::invoiceboard()
{
    db::cursor& reser = ctx_->s_reser();
    db::cursor& p = ctx_->s_reser_p();
    if (reser.text(QStringLiteral("st_invoice")) == u"S")
        return;
    db::cursor* rows = ctx_->find(QStringLiteral("s_reser_bo"));
    if (!rows)
        return;
    db::cursor& bo = *rows;
    // The scan moves the cursor, so the record is noted here and found again at the end; 0 means
    // there was no current row.
    const long long place = bo.on_row() ? bo.recno() : 0;
    std::array<decimal, 9> path_children;
    for (int g = 0; g < 9; ++g)
        path_children[size_t(g)] = p.number(engines::reservation::children_fields()[g + 1]);
    auto reset = [&] {
        for (int g = 0; g < 9; ++g)
            children[g] = path_children[size_t(g)];
    };
    const bool every_row = state().inst.g_boardtypea.startsWith(u'Y');
    db::cursor& articles = ctx_->at(QStringLiteral("s_article"));
    const int f_article = articles.index_of(QStringLiteral("article"));
    // the board row's fields, found once a call
    const int f_regdate = bo.index_of(QStringLiteral("regdate")), f_position = bo.index_of(QStringLiteral("position")),
              f_boardtype = bo.index_of(QStringLiteral("boardtype")), f_quantity = bo.index_of(QStringLiteral("quantity"));
    // Needed before the scan as well: a first row with an empty date equals the initial previous
    // and would not count as a new day.
    reset();
    bool first = true;
    date previous;
    // The day change below is seen by comparing neighbouring rows, so rows of one day have to
    // follow one another in this order.
    db::order_guard keep(&bo, QStringLiteral("lkey"));
    bo.scan_key(engines::reservation::path_fields(p), [&](db::cursor&) {
        const date day = bo.get(f_regdate).day();
        if (day != previous) {
            reset();
            first = true;
            previous = day;
        }
        decimal aside[9];
        std::copy(std::begin(children), std::end(children), std::begin(aside));
        // first is cleared only once a row has billed its meals, so rows of the day that bill none
        // do not use it up.
        if (bo.text(f_position) == u"0006" || every_row) {
            invoiceboardtype(first);
            first = false;
        }
        // meal types never use up the board type's children when every row bills them
        if (every_row)
            std::copy(std::begin(aside), std::end(aside), std::begin(children));
        // Comes after the meal types, so a channel night holds back the board article but not the
        // meals.
        if (channel_night(p, day))
            return true;
        const auto control = control_of(QStringLiteral("boardtype"), bo.text(f_boardtype));
        if (!control)
            return true;
        const engines::prices::boardtype_control board(*control);
        const QString start = board.board_article();
        if (blank(start))
            return true;
        // The shift moves the billed day only: with a shift of 1, a row of the 10th is billed on
        // the 11th. The channel test above uses the row's own day.
        const date billed = day.add_days(board.billing_shift_days());
        const decimal quantity = bo.number(f_quantity);
        article_chain(
            start, QStringLiteral("B"), billed, quantity, decimal(),
            [&] {
                if (admitted(true))
                    invoiceposition(articles.text(f_article), billed, quantity);
            },
            reset);
        return true;
    });
    // The former order is put back first, then the record.
    keep.restore();
    if (place != 0)
        bo.go_record(place);
}

// Bills the meal slots of the current board row. Each slot keeps its own child counts in wa_ch_,
// so one meal does not use up the children of another, and the counts last over the day's rows.
void f_hq::invoiceboardtype(bool firsttime)
{
    db::cursor& bo = ctx_->at(QStringLiteral("s_reser_bo"));
    db::cursor& articles = ctx_->at(QStringLiteral("s_article"));
    const bool by_hand = bo.text(QStringLiteral("position")) == u"0006";
    // A first slot of 0 (no digit in the setting) bills every slot.
    const int first = by_hand ? 1 : std::max(1, int(state().inst.g_boardtypen.to_int()));
    // On the day's first billed row every slot starts from the path's counts; later rows go on
    // with what their slot has left.
    if (firsttime)
        for (auto& slot : wa_ch_)
            std::copy(std::begin(children), std::end(children), slot.begin());
    const date day = bo.day(QStringLiteral("regdate"));
    static const engines::common::field_series types("type", 6), quantities("quantity", 6);
    // With a setting of 3, slots 3 to 6 are billed; a setting above 6 bills none. Rows with
    // position "0006" start at slot 1 whatever the setting.
    for (int slot = first; slot <= 6; ++slot) {
        std::array<decimal, 9>& set = wa_ch_[size_t(slot - 1)];
        std::copy(set.begin(), set.end(), std::begin(children));
        const QString& list = types[slot];
        const QString meal = bo.text(list);
        const decimal quantity = bo.number(quantities[slot]);
        if (!blank(meal)) {
            if (const auto control = control_of(list, meal)) {
                const QString start = engines::prices::meal_control(*control).meal_article();
                if (!blank(start))
                    article_chain(start, QStringLiteral("B"), day, quantity, decimal(), [&] {
                        // Rows with position "0006" skip admitted altogether, and a quantity of
                        // zero ends the test before it is called.
                        if (!quantity.is_zero() && (by_hand || admitted(true)))
                            invoiceposition(articles.text(QStringLiteral("article")), day, quantity);
                    });
            }
        }
        // Saved even when the slot billed nothing. On return children holds the last slot's
        // counts, which is why invoiceboard sets a copy aside first.
        std::copy(std::begin(children), std::end(children), set.begin());
    }
}
