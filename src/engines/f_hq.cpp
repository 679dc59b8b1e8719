/*
 * Turns guest codes into allotment blocks and, for one guest code and stay, totals per night what
 * its block has allotted, booked and held as options. Both methods read the "guestcodeb" code
 * list, where an entry's code is the block and its control text a comma list of guest codes.
 * gc2block keeps that mapping in a work cursor of the session, and checkblocks uses it for the
 * requested guest and for each counted day row. Blocks are compared as text padded to ten
 * characters, so every key has to be built at that width.
 */
#include "engines/f_hq.h"

#include <map>

#include <QSet>

#include "engines/fb_blocks.h"
#include "engines/fb_config.h"
#include "engines/fb_day_walk.h"
#include "engines/fb_house.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/xbase/convert.h"

using namespace engines;

namespace {

const QString map_alias = QStringLiteral("w_gctoblock");

// Cuts and pads to ten, the width gc2block returns, so allotment rows land on the same map keys:
// "AB" becomes "AB" and eight blanks.
QString block10(const QString& code) { return xbase::padr(code.left(10), 10); }

}  // namespace

f_hq::f_hq(db::session& s, nelv* nelv1) : s_(s), nelv1_(nelv1) {}

QString f_hq::gc2block(const QString& guestcode)
{
    // The work cursor is found by alias, so it is filled once and reused while the session keeps
    // it; a later change to the code list is not picked up until then.
    db::cursor* map = s_.find(map_alias);
    if (!map) {
        db::table_def layout(map_alias, QStringLiteral("temp"));
        layout.add_field(db::field_def::text(QStringLiteral("guestcode"), 10));
        layout.add_field(db::field_def::text(QStringLiteral("block"), 10));
        layout.add_tag(QStringLiteral("lkey"), QStringLiteral("guestcode"));
        map = &s_.create_work(map_alias, layout);
        map->set_order(QStringLiteral("lkey"));
        fb_config cfg(nelv1_);
        QSet<QString> seen;
        for (const auto& e : cfg.code_list(QStringLiteral("guestcodeb"))) {
            const QString block = xbase::alltrim(e.code);
            for (const QString& item : xbase::alltrim(e.control).split(u',')) {
                const QString code = xbase::alltrim(item);
                // A guest code listed under two blocks stays with the first one in list order.
                if (code.isEmpty() || seen.contains(code))
                    continue;
                seen.insert(code);
                map->append();
                // Fields are addressed by position, in the order add_field declared them: 0 is the
                // guest code, 1 the block.
                map->replace(0, xbase::value(code));
                map->replace(1, xbase::value(block));
            }
        }
        map->save();
    }
    if (map->seek(xbase::rtrim(guestcode), db::seek_mode::exact))
        return xbase::padr(map->get_text(1), 10);
    return fb_blocks::no_block();
}

bool f_hq::checkblocks(const QString& guestcode, const xbase::date& arrival, const xbase::date& departure,
                       std::vector<block_night>& result)
{
    result.clear();
    fb_config cfg(nelv1_);
    // Nights are offsets from arrival: the 10th to the 13th gives 3, offsets 0 to 2. A departure
    // on or before arrival gives 0 and skips all reading.
    const int nights = departure > arrival ? int(departure - arrival) : 0;
    const QString options = fb_blocks::option_text(cfg);

    QSet<QString> block_list;
    QStringList controls;
    for (const auto& e : cfg.code_list(QStringLiteral("guestcodeb"))) {
        const QString code = xbase::alltrim(e.code);
        if (!code.isEmpty())
            block_list.insert(code);
        controls << xbase::alltrim(e.control);
    }
    QSet<QString> guest_codes;
    QStringList code_list;
    // Joining with commas keeps neighbouring entries apart: "A,B" and "C" give A, B, C. Blank
    // pieces from empty controls are dropped.
    for (const QString& item : controls.join(u',').split(u',')) {
        const QString code = xbase::alltrim(item);
        if (!code.isEmpty()) {
            code_list << code;
            guest_codes.insert(code);
        }
    }

    struct tmp_row {
        fb_blocks::sums avail{}, book{}, opt{};
    };
    std::map<std::pair<QString, int>, tmp_row> tmp;
    // Indexing alone creates a zero row, so a night without allotment or booking still appears in
    // the result.
    for (int k = 0; k < nights; ++k)
        for (const QString& code : code_list)
            tmp[{gc2block(code), k}];
    const QString selected = gc2block(guestcode);

    const fb_house house = fb_house::read_flags(s_);
    if (nights > 0) {
        fb_blocks::allotment_days(
            s_, house.org(), house.firm(), arrival, departure,
            [&](const QString& reg) { return block_list.contains(xbase::rtrim(reg)); },
            [&](const QString& reg, const xbase::date& day, const fb_blocks::sums& slot_counts) {
                tmp_row& t = tmp[{block10(reg), int(day - arrival)}];
                for (int c = 0; c < fb_blocks::columns; ++c)
                    t.avail[size_t(c)] += slot_counts[size_t(c)];
            });

        // The day rows as this session sees them, the reservation being saved included.
        db::cursor& days = s_.at(QStringLiteral("s_reser_d"));
        // The walk runs on the session's shared day cursor, so its order is put back afterwards.
        db::order_guard keep_order(&days, days.order());
        fb_blocks::guest_codes guests(s_, house.orgc(), house.firmc());
        std::map<std::pair<QString, int>, std::pair<fb_blocks::sums, fb_blocks::sums>> booked;
        fb_day_walk walk(days);
        fb_day_walk::options opt;
        opt.org = house.org();
        opt.firm = house.firm();
        opt.first = arrival;
        // The departure day is no night of the stay, so the walk ends the day before.
        opt.last = departure.add_days(-1);
        opt.release = false;
        opt.quota_one_only = true;
        opt.beds = false;
        opt.types = fb_blocks::columns;
        opt.regcode = true;
        walk.run(opt, [&](const fb_day_walk::row& r) {
            const std::optional<QString> code = guests.code_of(r.guest_r);
            if (!code || !guest_codes.contains(xbase::rtrim(*code)))
                return;
            const QString block = gc2block(*code);
            if (block == fb_blocks::no_block())
                return;
            auto& [book, opt_sums] = booked[{block, r.night}];
            // A row counts either as option or as booked, never as both.
            fb_blocks::sums& target = fb_blocks::is_option(options, r.regcode) ? opt_sums : book;
            for (int c = 0; c < fb_blocks::columns; ++c)
                target[size_t(c)] += r.rt[size_t(c)];
        });
        keep_order.restore();
        // Amounts go through whole only once per block, night and column, after the walk has added
        // them up, not row by row.
        for (const auto& [key, v] : booked) {
            tmp_row& t = tmp[key];
            for (int c = 0; c < fb_blocks::columns; ++c) {
                t.book[size_t(c)] += fb_blocks::whole(v.first[size_t(c)]);
                t.opt[size_t(c)] += fb_blocks::whole(v.second[size_t(c)]);
            }
        }
    }

    // Keyed by offset, so the nights come out in date order, each summed over all columns.
    std::map<int, block_night> per_night;
    for (const auto& [key, t] : tmp) {
        if (key.first != selected || key.second < 0 || key.second >= nights)
            continue;
        block_night& n = per_night[key.second];
        n.night = arrival.add_days(key.second);
        for (int c = 0; c < fb_blocks::columns; ++c) {
            n.book += t.book[size_t(c)];
            n.avail += t.avail[size_t(c)];
            n.opt += t.opt[size_t(c)];
        }
    }
    for (auto& [k, n] : per_night)
        result.push_back(n);
    // The caller gets at least one element: a default one when no night matched, as with a stay of
    // 0 nights.
    if (result.empty())
        result.push_back(block_night{});
    return true;
}
