// f_hq: the generators of a path's packages, its rooms, the house article and tourist
// taxes, the positions of the reservation's price records, and the free places of group
// leaders.
#include <algorithm>

#include "data/schema_loader.h"
#include "engines/availability/fb_config.h"
#include "engines/common/code_control.h"
#include "engines/common/code_slots.h"
#include "engines/common/dated_values.h"
#include "engines/common/row_fields.h"
#include "engines/reservation/derivation_error.h"
#include "engines/reservation/f_hq.h"
#include "engines/reservation/f_hq_run.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/expr/context.h"
#include "platform/expr/program.h"
#include "platform/expr/runtime_error.h"
#include "platform/expr/syntax_error.h"
#include "platform/xbase/convert.h"

using engines::reservation::blank;
using engines::availability::fb_config;
using engines::common::row_fields;
using xbase::date;
using xbase::decimal;

namespace {

bool has_channel_period(const db::cursor& p) { return engines::reservation::channel_period(p); }
bool channel_night(const db::cursor& p, const date& d) { return engines::reservation::channel_night(p, d); }

// A whole number as the marks write it: no blanks, no leading zeros.
QString whole(const decimal& n) { return QString::number(n.truncate(0).to_int()); }

}  // namespace

// Both dates must be set and int_dep must lie after int_arr. Two equal dates give no period, so
// the callers then treat the path as having no such nights.
bool engines::reservation::channel_period(const db::cursor& p)
{
    const date from = p.day(QStringLiteral("int_arr"));
    const date to = p.day(QStringLiteral("int_dep"));
    return !from.empty() && !to.empty() && to > from;
}

// The period is half open: with int_arr on the 10th and int_dep on the 13th, the nights of the
// 10th, 11th and 12th answer true and the 13th answers false.
bool engines::reservation::channel_night(const db::cursor& p, const date& d)
{
    return channel_period(p) && d >= p.day(QStringLiteral("int_arr")) && d < p.day(QStringLiteral("int_dep"));
}

// --- packages -----------------------------------------------------------------------------

void f_hq::package_positions(const QString& package, const date& first, long long nights)
{
    db::cursor& reser = ctx_->s_reser();
    db::cursor& p = ctx_->s_reser_p();
    db::cursor& articles = ctx_->at(QStringLiteral("s_article"));
    // Two package codes give nothing here: a blank one and *SPLIT. An st_invoice of S stops the
    // whole method before any article is read.
    if (reser.text(QStringLiteral("st_invoice")) == u"S" || blank(package) || xbase::rtrim(package) == u"*SPLIT")
        return;
    // whether the code names a package article, asked once a run (every path asks of the
    // reservation's package, and the run writes no article)
    const QString code = articles.padded(QStringLiteral("article"), package);
    // The default iterator is only a placeholder for a call outside a run. It is never compared,
    // because the test below asks run_ first.
    auto known = run_ ? run_->packages.find(code) : decltype(run_->packages)::iterator{};
    bool is_package = false;
    if (run_ && known != run_->packages.end()) {
        is_package = known->second;
    } else {
        // One matching row settles the question, so the callback returns false on the first one. A
        // code with a blank st_incl yields no row and is_package stays false.
        s_.read_rows(QStringLiteral("SELECT article FROM s_article WHERE org = ? AND firm = ? AND article = ? AND st_incl <> ' '"),
                     {reser.text(QStringLiteral("org")), reser.text(QStringLiteral("firm")), code},
                     [&](const std::vector<xbase::value>&) {
                         is_package = true;
                         return false;
                     });
        // A negative answer is kept as well, so a code that is no package costs one query a run
        // and not one for each path.
        if (run_)
            run_->packages.emplace(code, is_package);
    }
    if (!is_package)
        return;
    const decimal persons = p.number(QStringLiteral("number"));
    // every position starts from the path's children (read once: the run changes no path)
    std::array<decimal, 9> path_children;
    // The field list is read from index 1 while children counts from 0, so children[0] belongs to
    // the field at index 1 and children[8] to the one at index 9.
    for (int g = 0; g < 9; ++g)
        path_children[size_t(g)] = p.number(engines::reservation::children_fields()[g + 1]);
    // children is a member shared with the other generators. Refilling it before each
    // invoiceposition call keeps whatever one position leaves there away from the next one.
    auto position = [&](const QString& article, const date& d, const decimal& q) {
        std::copy(path_children.begin(), path_children.end(), std::begin(children));
        invoiceposition(article, d, q);
    };
    const bool period = has_channel_period(p);
    const date from = p.day(QStringLiteral("int_arr"));
    const date to = p.day(QStringLiteral("int_dep"));
    // The callback takes the article from the shared s_article cursor. Its fields are copied out
    // before the first position, so the night loop does not depend on where that cursor stands
    // later.
    article_chain(package, QStringLiteral("I"), first, persons, decimal(), [&] {
        const QString a = articles.text(QStringLiteral("article"));
        const QString type = articles.text(QStringLiteral("pricetype"));
        const long long length = articles.number(QStringLiteral("length")).to_int();
        const QString weekday = articles.text(QStringLiteral("weekday")).trimmed();
        const QString addday = articles.text(QStringLiteral("addday"));
        // The quantity is the path's persons unless the price type says otherwise. Types 20 and 25
        // count 1. Type 80 counts 1 too, except on a path with a channel period when the article
        // has no length: there the position is written with quantity 0.
        decimal q = persons;
        if (type == u"20" || type == u"25")
            q = 1;
        else if (type == u"80")
            q = !period || length != 0 ? 1 : 0;
        // k counts the nights used up and d is the day that belongs to it. Every branch that goes
        // on must advance both by the same amount, or the loop would post on wrong days or not
        // end.
        long long k = 0;
        date d = first;
        while (k < nights) {
            // This test comes first, so a night inside the channel period is passed over without a
            // position whatever the price type or length.
            if (channel_night(p, d)) {
                ++k, d = d.add_days(1);
            } else if (type == u"05" || type == u"20") {
                position(a, d, q);
                ++k, d = d.add_days(1);
            } else if (length != 0) {
                // A block must fit into the nights left, except at k = 0, where a longer one is
                // still posted. With 3 nights and length 7 it is posted once and the loop ends. It
                // must also stay clear of the channel period: length 3 from the 8th ends on the
                // 10th and is refused when int_arr is the 10th. A blank or 0 weekday allows any
                // starting day.
                const bool fits = (length <= nights - k || k == 0)
                                  && (!period || d.add_days(length - 1) < from || d >= to)
                                  && (weekday.isEmpty() || weekday == u"0" || weekday == QString::number(engines::common::dated_values::weekday(d)));
                if (fits) {
                    position(a, d, q);
                    // With 10 nights, length 7 and no other restriction, the first block takes k
                    // to 7. The next block no longer fits, so the last 3 nights go one by one
                    // through the branch below.
                    k += length, d = d.add_days(length);
                } else {
                    // A day on which no block can start gets the addday article, if there is one,
                    // with the persons as quantity and not q. Only one night is used up, so the
                    // next day may start a block again.
                    if (!blank(addday))
                        position(addday, d, persons);
                    ++k, d = d.add_days(1);
                }
            } else {
                // Articles of the remaining types without a length are posted once, on the first
                // night outside the channel period. If all nights lie inside it, the loop ends
                // without a position.
                position(a, d, q);
                break;
            }
        }
    });
}

void f_hq::invoiceinclpath()
{
    db::cursor& p = ctx_->s_reser_p();
    package_positions(p.text(QStringLiteral("incl")), p.day(QStringLiteral("arrival")),
                      p.number(QStringLiteral("nights")).to_int());
}

// With whole_stay, only the reservation's package is posted, over the reservation's own arrival
// and nights. Otherwise the path's package comes first and the reservation's package follows over
// the path's nights. In both cases the persons and children come from the current path record.
void f_hq::invoiceincl(bool whole_stay)
{
    db::cursor& reser = ctx_->s_reser();
    db::cursor& p = ctx_->s_reser_p();
    const QString package = reser.text(QStringLiteral("inclusive"));
    if (whole_stay) {
        package_positions(package, reser.day(QStringLiteral("arrival")), reser.number(QStringLiteral("nights")).to_int());
        return;
    }
    invoiceinclpath();
    package_positions(package, p.day(QStringLiteral("arrival")), p.number(QStringLiteral("nights")).to_int());
}

// --- free places ---------------------------------------------------------------------------

void f_hq::free_places(const QString& list)
{
    db::cursor& reser = ctx_->s_reser();
    db::cursor& p = ctx_->s_reser_p();
    const QString regcode = reser.text(QStringLiteral("regcode"));
    if (blank(regcode))
        return;
    const auto control = control_of(list, regcode);
    if (!control)
        return;
    // Each expression on its own: one that does not give a number of free places from 0
    // to 999 leaves its field as it is. The expressions see the reservation and the path,
    // read-only.
    auto take = [&](const QString& text, const char* field) {
        // An empty expression returns before anything is compiled, so it neither changes the field
        // nor writes a log entry.
        const QString expression = text.trimmed();
        if (expression.isEmpty())
            return;
        // Errors are caught inside the lambda and logged under the list's name. A children8
        // expression that fails therefore does not keep the children9 expression from being
        // evaluated.
        try {
            expr::context run(s_.settings());
            engines::reservation::read_only_rows(run, *ctx_, {QStringLiteral("s_reser_p"), QStringLiteral("s_reser")}, true);
            const xbase::value v = expr::program::compile_expression(expression).run(run);
            if (v.is_numeric() && v.number() >= decimal() && v.number() < decimal(1000))
                row_fields::put(p, QString::fromLatin1(field), v.number().round(0));
        } catch (const expr::runtime_error& e) {
            engines::reservation::derivation_error::log(*ctx_, list, QString::fromStdString(e.what()));
        } catch (const expr::syntax_error& e) {
            engines::reservation::derivation_error::log(*ctx_, list, QString::fromStdString(e.what()));
        }
    };
    // A control text that is not blank carries both expressions, the first from position 1 and the
    // second from position 81. The separate entries below are then not looked up.
    if (!control->trimmed().isEmpty()) {
        take(engines::common::code_control::mid(*control, 1, 80), "children8");
        take(engines::common::code_control::mid(*control, 81, 160), "children9");
        return;
    }
    // When the entry exists but is blank, the expressions come from two further entries. Their
    // keys are the trimmed code with a blank and a digit, so a regcode AB reads "AB 1" for
    // children8 and "AB 2" for children9.
    if (const auto c8 = control_of(list, xbase::rtrim(regcode) + QStringLiteral(" 1")))
        take(*c8, "children8");
    if (const auto c9 = control_of(list, xbase::rtrim(regcode) + QStringLiteral(" 2")))
        take(*c9, "children9");
}

void f_hq::freeleadersp() { free_places(QStringLiteral("regcodefp")); }

// Writes the same two path fields as freeleadersp but takes its expressions from another list, and
// does nothing unless the reservation's count is 1.
void f_hq::freeleaders()
{
    if (ctx_->s_reser().number(QStringLiteral("count")) == decimal(1))
        free_places(QStringLiteral("regcodef"));
}

// --- rooms ----------------------------------------------------------------------------------

decimal f_hq::invoicebillitroom()
{
    // 9999 marks a count that has not been taken yet. invoicebillit sets it at its start, so the
    // rooms are counted on the first request and the result serves its other price records.
    if (roomsperpath != decimal(9999))
        return roomsperpath;
    db::cursor& hq = ctx_->s_reser_hq();
    const long long here = hq.on_row() ? hq.recno() : 0;
    db::order_guard keep(&hq, QStringLiteral("lkey"));
    // The callback accepts every row, so the scan's return value is the number of room rows of the
    // path. No rows give 0, which is kept like any other count.
    const long long n = hq.scan_key(engines::reservation::path_fields(ctx_->s_reser_p()), [](db::cursor&) { return true; });
    keep.restore();
    // The scan moves the shared s_reser_hq cursor. Callers may be standing on a row of it, so the
    // record is put back after the order.
    if (here != 0)
        hq.go_record(here);
    roomsperpath = decimal(n);
    return roomsperpath;
}

// Each room row of the path can yield two chains: the room's article with mode O and quantity 1,
// and the person article with mode N and a quantity of beds or bfill. nightly runs either of them
// over the path's nights, while the walk itself works out codes, quantities and marks.
void f_hq::invoiceroom()
{
    db::cursor& reser = ctx_->s_reser();
    db::cursor& p = ctx_->s_reser_p();
    const QString mode = reser.text(QStringLiteral("st_invoice"));
    if (mode == u"B" || mode == u"S")
        return;
    db::cursor& hq = ctx_->s_reser_hq();
    db::cursor& rooms = ctx_->at(QStringLiteral("s_room"));
    db::cursor& articles = ctx_->at(QStringLiteral("s_article"));
    const long long nights = p.number(QStringLiteral("nights")).to_int();
    const date arrival = p.day(QStringLiteral("arrival"));
    const decimal persons = p.number(QStringLiteral("number"));
    std::array<decimal, 9> start{};
    for (int g = 0; g < 9; ++g)
        start[size_t(g)] = p.number(engines::reservation::children_fields()[g + 1]);
    // Sets of children are kept per night only for stays of 1 to 999 nights. For a longer stay
    // nightly starts every chain with all children at zero, and the sets stay empty and are not
    // indexed.
    const bool counted = nights >= 1 && nights <= 999;
    // Each night keeps its own children from room to room: what the first room's chain leaves for
    // a night is what the second room starts with. Room and person articles use separate sets, so
    // one kind of chain does not change the children of the other.
    std::vector<std::array<decimal, 9>> room_sets(counted ? size_t(nights) : 0, start), person_sets = room_sets;
    const bool whole_rooms = ctx_->s_firm().text(QStringLiteral("housetype2")).mid(3, 1) == u"Z";
    // An empty setting counts as N, which matches no case further down and leaves the positions
    // without a mark.
    const QChar marks = state().inst.g_roomjourna.isEmpty() ? u'N' : state().inst.g_roomjourna.at(0);
    const framework::house_key house = framework::house_key::of_row(reser);

    auto nightly = [&](const QString& start_article, const QString& mode_letter, const decimal& in_room,
                       std::vector<std::array<decimal, 9>>& sets, const decimal& quantity, const QString& mark,
                       const decimal& pax) {
        for (long long i = 0; i < nights; ++i) {
            const date d = arrival.add_days(i);
            if (channel_night(p, d))
                continue;
            for (int g = 0; g < 9; ++g)
                children[g] = counted ? sets[size_t(i)][size_t(g)] : decimal();
            article_chain(
                start_article, mode_letter, d, persons, in_room,
                [&] {
                    if (admitted(true))
                        invoiceposition(articles.text(QStringLiteral("article")), d, quantity, mark, pax);
                },
                {}, true);
            // The changed children go back into the set of this night. Without this step the next
            // room would start again from the full numbers of the path.
            if (counted)
                for (int g = 0; g < 9; ++g)
                    sets[size_t(i)][size_t(g)] = children[g];
        }
    };

    // 0 stands for a cursor that is on no row. The shortcut below needs either a row to return to
    // or a cursor already at its end; in other states the walk is made, so the cursor ends as a
    // walk leaves it.
    const long long here = hq.on_row() ? hq.recno() : 0;
    db::order_guard keep(&hq, QStringLiteral("lkey"));
    // A path without room bookings walks none: the cursor is put back, or left at the end as
    // an empty walk leaves it.
    if (run_ && !run_->path_holds_rows(hq, engines::reservation::reservation_fields(reser), p.number(QStringLiteral("position")).to_int())
        && (here != 0 || hq.eof())) {
        keep.restore();
        if (here != 0)
            hq.go_record(here);
        return;
    }
    hq.scan_key(engines::reservation::path_fields(p), [&](db::cursor&) {
        const QString room = hq.text(QStringLiteral("room"));
        // Returning true goes on with the next room row, so an unknown room, or one with neither
        // article, is left out without ending the walk.
        if (!rooms.seek_fields({house.org(), house.firm(), room}, db::seek_mode::exact))
            return true;
        const QString article = rooms.text(QStringLiteral("article"));
        const QString articlen = rooms.text(QStringLiteral("articlen"));
        if (blank(article) && blank(articlen))
            return true;
        const QString own_type = rooms.text(QStringLiteral("rtype"));
        const QString sold = hq.text(QStringLiteral("rtypeused"));
        const decimal beds = hq.number(QStringLiteral("beds"));
        decimal in_room = beds;
        // When the fourth character of housetype2 is Z, a room sold as another type counts with
        // that type's standard beds. A row with 3 beds sold as a type with 2 gives in_room 2. A
        // type without an entry, or with 0 standard beds, keeps the 3.
        if (whole_rooms && sold != u"*" && sold != own_type) {
            if (const auto c = control_of(QStringLiteral("rtype"), sold)) {
                const decimal type_beds = decimal(engines::common::rtype_control(*c).standard_beds());
                if (!type_beds.is_zero())
                    in_room = type_beds;
            }
        }
        // the position's room mark: the room as the path stores it
        static const int path_room_w = data::schema_loader::declared_width(QStringLiteral("s_reser_pa"), QStringLiteral("room"));
        const QString room6 = xbase::padr(room, path_room_w);
        if (!blank(article)) {
            QString mark;
            // pax keeps this value unless the marks are Y, the one case that passes in_room as a
            // number. The P, T and S marks carry it in their text instead.
            decimal pax(-99);
            switch (marks.unicode()) {
            case u'Y': mark = room6, pax = in_room; break;
            case u'P': mark = QStringLiteral("pax") + whole(in_room); break;
            // For in_room 2 and a room of type DZ the mark reads pax2tDZ. The room's own type is
            // used even if it was sold as another.
            case u'T': mark = QStringLiteral("pax") + whole(in_room) + u't' + own_type.trimmed(); break;
            // The S mark adds the sum of b5 and b6: in_room 2 with b5 = 1 and b6 = 0 gives pax2s1.
            case u'S':
                mark = QStringLiteral("pax") + whole(in_room) + u's'
                       + whole(hq.number(QStringLiteral("b5")) + hq.number(QStringLiteral("b6")));
                break;
            default: break;
            }
            nightly(article, QStringLiteral("O"), in_room, room_sets, decimal(1), mark, pax);
        }
        if (!blank(articlen)) {
            // The later source wins: first the room's articlen, then the person article of the
            // type if articlert asks for it, and last articlepr on a private path. Blank codes
            // never replace an earlier one.
            QString a = articlen;
            const QString articlert = rooms.text(QStringLiteral("articlert")).trimmed();
            if (!articlert.isEmpty() && articlert != u"N" && articlert != u"F") {
                // A sold type of * stands for the room's own type here, so the lookup falls back
                // to it.
                if (const auto c = control_of(QStringLiteral("rtype"), sold == u"*" ? own_type : sold)) {
                    const QString typed = engines::common::rtype_control(*c).person_article();
                    if (!blank(typed))
                        a = typed;
                }
            }
            const QString articlepr = rooms.text(QStringLiteral("articlepr"));
            if (!blank(articlepr) && p.logical(QStringLiteral("private")))
                a = articlepr;
            decimal quantity = in_room;
            // A leading minus makes the quantity bfill instead of the beds, and the code is the
            // seven characters after it. The test stands after the replacements, so it holds for
            // whichever of the three codes was chosen.
            if (a.startsWith(u'-')) {
                quantity = hq.number(QStringLiteral("bfill"));
                a = a.mid(1, 7);
            }
            // Person articles are marked only for Y and T. With P or S they stay unmarked,
            // although the room article of the same row has a mark.
            QString mark;
            if (marks == u'Y')
                mark = room6;
            else if (marks == u'T')
                mark = QStringLiteral("t") + own_type.trimmed();
            nightly(a, QStringLiteral("N"), in_room, person_sets, quantity, mark, decimal(-99));
        }
        return true;
    });
    keep.restore();
    if (here != 0)
        hq.go_record(here);
}

// --- the house ----------------------------------------------------------------------------

void f_hq::invoicefirm()
{
    db::cursor& reser = ctx_->s_reser();
    db::cursor& p = ctx_->s_reser_p();
    db::cursor& house = ctx_->s_firm();
    db::cursor& articles = ctx_->at(QStringLiteral("s_article"));
    if (reser.text(QStringLiteral("st_invoice")) == u"S")
        return;
    // One filled code among ltax and ltax1 to ltax7 is enough to start the taxes. They are posted
    // before the house article and do not depend on there being one.
    bool taxes = !blank(house.text(QStringLiteral("ltax")));
    for (int i = 1; i <= 7; ++i)
        taxes = taxes || !blank(house.text(QStringLiteral("ltax%1").arg(i)));
    if (taxes)
        invoicefirmtax();
    const QString article = house.text(QStringLiteral("article"));
    const date arrival = p.day(QStringLiteral("arrival"));
    if (blank(article) || channel_night(p, arrival))
        return;
    // The tax pass works on the same children member, so the path's numbers are loaded only after
    // it.
    for (int g = 0; g < 9; ++g)
        children[g] = p.number(engines::reservation::children_fields()[g + 1]);
    const decimal persons = p.number(QStringLiteral("number"));
    // The chain is run for the path's arrival, but the position is dated on the reservation's
    // arrival. The two differ for a path that begins later in the stay.
    const date billed = reser.day(QStringLiteral("arrival"));
    article_chain(article, QStringLiteral("I"), arrival, persons, persons, [&] {
        if (admitted(true))
            invoiceposition(articles.text(QStringLiteral("article")), billed, persons);
    });
}

// Splits the path's persons into adults and the child groups 1 to 7, each with its own tax
// article, and posts one chain per class and night with the number of persons in that class.
void f_hq::invoicefirmtax()
{
    db::cursor& p = ctx_->s_reser_p();
    db::cursor& house = ctx_->s_firm();
    db::cursor& articles = ctx_->at(QStringLiteral("s_article"));
    // The destructor clears the flag on every way out, also when a position throws, so in_firmtax_
    // does not stay set for later positions.
    struct reset_flag {
        bool& f;
        ~reset_flag() { f = false; }
    } reset{in_firmtax_};
    in_firmtax_ = true;
    QString adult = house.text(QStringLiteral("ltax"));
    // The asterisk is a switch and not part of the article, so it is taken out before the code is
    // padded. Though it stands in ltax only, it makes every class, children included, taxable on
    // channel nights.
    const bool channel_too = adult.contains(u'*');
    adult = articles.padded(QStringLiteral("article"), adult.remove(u'*'));
    const decimal persons = p.number(QStringLiteral("number"));
    // Only groups 1 to 7 are deducted; the persons of children8 and children9 remain among the
    // adults. With 4 persons and 1 child in group 1, 3 adults are left.
    decimal adults = persons;
    for (int g = 1; g <= 7; ++g)
        adults -= p.number(engines::reservation::children_fields()[g]);
    struct tax_class {
        QString article;
        decimal persons;
    };
    // If the groups add up to more than the persons, the adults are held at 0 and the loop below
    // skips the class instead of posting a negative quantity.
    std::vector<tax_class> classes{{adult, std::max(adults, decimal())}};
    for (int g = 1; g <= 7; ++g)
        classes.push_back({house.text(QStringLiteral("ltax%1").arg(g)), p.number(engines::reservation::children_fields()[g])});
    const date arrival = p.day(QStringLiteral("arrival"));
    const long long nights = p.number(QStringLiteral("nights")).to_int();
    const decimal children8 = p.number(engines::reservation::children_fields()[8]),
                  children9 = p.number(engines::reservation::children_fields()[9]);
    const int f_article = articles.index_of(QStringLiteral("article"));
    for (const tax_class& c : classes) {
        if (blank(c.article) || c.persons.is_zero())
            continue;
        for (long long i = 0; i < nights; ++i) {
            const date d = arrival.add_days(i);
            if (!channel_too && channel_night(p, d))
                continue;
            // Entries 7 and 8 are the fields children8 and children9. They are reloaded for each
            // night, so one chain's changes to them do not reach the next.
            children[7] = children8;
            children[8] = children9;
            article_chain(
                c.article, QStringLiteral("K"), d, persons, c.persons,
                [&] {
                    if (admitted(true))
                        invoiceposition(articles.text(f_article), d, c.persons);
                },
                {}, true);
        }
    }
}

// --- price records -------------------------------------------------------------------------

void f_hq::invoicebillit()
{
    db::cursor& reser = ctx_->s_reser();
    db::cursor& p = ctx_->s_reser_p();
    db::cursor* pr = ctx_->find(QStringLiteral("s_reser_pr"));
    db::cursor& articles = ctx_->at(QStringLiteral("s_article"));
    // Forgets the room count of an earlier call, so invoicebillitroom counts the rooms of the
    // current path afresh.
    roomsperpath = decimal(9999);
    if (!pr)
        return;
    std::vector<f_hq_price_record> records = price_records();
    // The records are worked through in ascending itemid, which fixes the order in which their
    // positions are made.
    std::sort(records.begin(), records.end(), [](const f_hq_price_record& a, const f_hq_price_record& b) { return a.itemid < b.itemid; });
    const bool first_path = p.number(QStringLiteral("count")) == decimal(1);
    const decimal guests = p.number(QStringLiteral("number"));
    const decimal reservation_guests = reser.number(QStringLiteral("number"));
    const xbase::value org = reser.get(QStringLiteral("org")), firm = reser.get(QStringLiteral("firm")),
                       ident = reser.get(QStringLiteral("ident"));
    const long long here = pr->on_row() ? pr->recno() : 0;
    // the path's children and the articles' fields the positions read, once a call
    std::array<decimal, 9> path_children;
    for (int g = 0; g < 9; ++g)
        path_children[size_t(g)] = p.number(engines::reservation::children_fields()[g + 1]);
    const int f_article = articles.index_of(QStringLiteral("article")), f_inp_pr = articles.index_of(QStringLiteral("inp_pr"));
    db::order_guard keep(pr, QStringLiteral("lkey"));
    for (const f_hq_price_record& r : records) {
        if (blank(r.article))
            continue;
        const QString rule = r.billit.trimmed();
        // A billtimes of 0 means once. Used as it stands, it would turn the quantity into 0.
        decimal times = r.billtimes.is_zero() ? decimal(1) : r.billtimes;
        // These are the rules whose quantity is the path's guests. Only they hand children to the
        // position; for rules counting rooms or a flat 1, the children are set to zero.
        const bool child_rule = rule == u"10" || rule == u"11" || rule == u"20" || rule == u"21" || rule == u"22";
        std::vector<date> days;
        decimal quantity;
        // The shift moves the whole row of days. An arrival on the 10th with 3 nights gives the
        // 10th, 11th and 12th for rule 10, and the 11th, 12th and 13th for rule 11.
        auto nights_from = [&](const date& from, long long n, int shift) {
            for (long long i = 0; i < n; ++i)
                days.push_back(from.add_days(i + shift));
        };
        const date parr = p.day(QStringLiteral("arrival"));
        const date pdep = p.day(QStringLiteral("departure"));
        const long long pnights = p.number(QStringLiteral("nights")).to_int();
        // With pathonlysplit set, the single-day rules 20 to 22 and 80 to 82 post on the first
        // path only. Without it, every path handled posts them.
        const bool once_here = !pathonlysplit || first_path;
        if (rule == u"10" || rule == u"11") {
            nights_from(parr, pnights, rule == u"11" ? 1 : 0), quantity = guests;
        } else if (rule == u"70" || rule == u"71") {
            nights_from(parr, pnights, rule == u"71" ? 1 : 0), quantity = invoicebillitroom();
        } else if ((rule == u"20" || rule == u"21" || rule == u"22") && once_here) {
            // The last digit picks the day: 0 is the path's arrival, 1 its departure and 2 the
            // record's own billdate. Rules 80 to 82 follow the same pattern with rooms instead of
            // guests.
            days.push_back(rule == u"20" ? parr : rule == u"21" ? pdep : r.billdate), quantity = guests;
        } else if ((rule == u"80" || rule == u"81" || rule == u"82") && once_here) {
            days.push_back(rule == u"80" ? parr : rule == u"81" ? pdep : r.billdate), quantity = invoicebillitroom();
        } else if ((rule == u"30" || rule == u"31") && first_path) {
            // Rules 30 to 42 concern the reservation as a whole, with its own dates and quantity
            // 1. They are tied to the first path, as each further path would otherwise post them
            // again.
            nights_from(reser.day(QStringLiteral("arrival")), reser.number(QStringLiteral("nights")).to_int(),
                        rule == u"31" ? 1 : 0);
            quantity = 1;
        } else if ((rule == u"40" || rule == u"41" || rule == u"42") && first_path) {
            days.push_back(rule == u"40"   ? reser.day(QStringLiteral("arrival"))
                           : rule == u"41" ? reser.day(QStringLiteral("departure"))
                                           : r.billdate);
            quantity = 1;
        } else {
            // Reached by an unknown rule and also by a known one whose path condition is not met;
            // such a record makes no position for this path.
            continue;
        }
        // Rule 70 with 2 rooms and a billtimes of 3 gives a quantity of 6 for each night.
        quantity *= times;
        auto set_children = [&] {
            // The children are multiplied like the guests, so their share of the quantity stays
            // the same: 2 children in a group with times 3 become 6.
            for (int g = 0; g < 9; ++g)
                children[g] = child_rule ? path_children[size_t(g)] * times : decimal();
        };
        const QString record_mark = QStringLiteral("#") + QString::number(r.itemid);
        // the record is current for the position's price, currency and info
        pr->seek_fields({org, firm, ident, decimal(r.itemid)}, db::seek_mode::exact);
        for (const date& d : days) {
            set_children();
            // The chain is given the number of guests of the whole reservation, while the
            // position's quantity comes from the rule. set_children is handed over as well, so the
            // chain can reload the children itself.
            article_chain(
                r.article, QStringLiteral("B"), d, reservation_guests, decimal(),
                [&] {
                    // The record's mark, such as #12 for itemid 12, is passed on unless the
                    // article's inp_pr is 0 or N; those articles get an empty mark.
                    const bool marked = !articles.text_equals(f_inp_pr, u"0") && !articles.text_equals(f_inp_pr, u"N");
                    invoiceposition(articles.text(f_article), d, quantity, marked ? record_mark : QString());
                },
                set_children);
        }
    }
    // The seeks above moved the shared price cursor, so its order and then its record are put back
    // for the caller.
    keep.restore();
    if (here != 0)
        pr->go_record(here);
}
