/*
 * Deletes an article together with its price and alias rows. remove opens private cursors on the
 * three tables, finds the article, marks it and, through mark_children, its dependent rows, and
 * then saves the three cursors in a single call. Marking alone stores nothing, so a caller that
 * uses mark_children on its own cursors has to save them itself.
 */
#include "engines/prices/article_store.h"

#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/os/clock.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace engines::prices {

namespace {

long long mark_rows(db::cursor& c, const framework::house_key& house, const QString& article)
{
    long long marked = 0;
    const long long here = c.on_row() ? c.recno() : 0;
    // The order has to be lkey while the rows of the article are collected; afterwards the
    // caller's order is put back first and its record second. A cursor that was not on a row is
    // not repositioned.
    db::order_guard keep(c);
    c.set_order(QStringLiteral("lkey"));
    const int cdate = c.field_index(QStringLiteral("cdate"));
    const xbase::value now(os::clock::now_value());
    for (const long long rec : c.records_under({house.org(), house.firm(), article})) {
        // A record that can no longer be reached is skipped and not counted.
        if (!c.go_record(rec))
            continue;
        // the stamp goes with the deletion, so that the channel upload sees the house's prices changed
        if (cdate >= 0)
            c.replace(cdate, now);
        c.mark_deleted();
        ++marked;
    }
    keep.restore();
    if (here != 0)
        c.go_record(here);
    return marked;
}

}  // namespace

long long article_store::mark_children(db::cursor& prices, db::cursor& aliases, const framework::house_key& house,
                                       const QString& article)
{
    return mark_rows(prices, house, article) + mark_rows(aliases, house, article);
}

bool article_store::remove(db::session& s, const framework::house_key& house, const QString& article)
{
    static int seq = 0;
    const QString tag = QString::number(++seq);
    // The running number keeps the aliases apart from those of earlier calls. The guard is set up
    // before the first open, so that it also covers a failure in one of the later ones.
    db::close_guard close(s, {QStringLiteral("_del_art") + tag, QStringLiteral("_del_pri") + tag, QStringLiteral("_del_ali") + tag});
    db::cursor* before = s.selected();
    db::cursor& art = s.open(QStringLiteral("s_article"), close.aliases()[0], db::buffering::table);
    db::cursor& prices = s.open(QStringLiteral("s_pricelist"), close.aliases()[1], db::buffering::table);
    db::cursor& aliases = s.open(QStringLiteral("s_article_p"), close.aliases()[2], db::buffering::table);
    // The caller's selected cursor is selected again at once, so that it is current on every way
    // out from here.
    if (before)
        s.select(*before);
    art.set_order(QStringLiteral("lkey"));
    if (!art.seek_fields({house.org(), house.firm(), article}, db::seek_mode::exact))
        return false;
    art.mark_deleted();
    mark_children(prices, aliases, house, article);
    s.save({&art, &prices, &aliases});
    return true;
}

}  // namespace engines::prices
