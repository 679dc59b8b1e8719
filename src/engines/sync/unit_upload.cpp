/*
 * Sends a house's units and their availability by day to the booking channel in one form. The
 * units are read first; then, for each, the availability engine fills the work table w_unit_quota,
 * which is turned into a string of letters before the next unit is calculated. Both lists are
 * joined with ";" and posted together after the login fields. The result is 1 when the post
 * succeeded and -1 when the login fields or the post failed.
 */
#include "engines/sync/unit_upload.h"

#include <vector>

#include <QStringList>

#include "engines/availability/f_freebeds.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"
#include "engines/sync/channel_request.h"
#include "engines/sync/run_context.h"
#include "engines/sync/run_errors.h"
#include "engines/sync/upload_fields.h"

namespace engines::sync {

namespace {

using xbase::s;

// A name or description: "!" as ".", ";" as ",", "&" as "X".
QString item_text(const QString& text) { return upload_fields::cleaned(text.trimmed(), u"!;&", u".,X"); }

// The availability letters of w_unit_quota from its first day, or nothing without days.
QString unit_quota(db::session& ses, const QString& unitid)
{
    db::cursor& w = ses.at(s("w_unit_quota"));
    if (!w.go_top() || w.day(s("date")).empty())
        return {};
    // For instance "DBL!20250601!YYN": the unit, the first day and one letter per row. Only the
    // first date is sent, so the position of a letter stands for its day.
    QString out = xbase::rtrim(unitid) + u'!' + xbase::dtos(w.day(s("date"))) + u'!';
    for (bool on = true; on; on = w.skip()) {
        // An "X" in avail goes out as N and outranks the lock; X in the output means locked but
        // otherwise available.
        const bool unavailable = w.text(s("avail")) == u"X";
        out += unavailable ? u'N' : w.logical(s("lock")) ? u'X' : u'Y';
    }
    return out;
}

}  // namespace

int internet_one_upload_units(run_context& run)
{
    run.status(status_line(run, s("8")));
    db::cursor& c = run.connection();
    const QString org = c.text(s("org")), firm = c.text(s("firm"));
    struct unit {
        QString unitid, record;
    };
    // All units are collected before the first calculation, so the engine's work on the session
    // starts only when this query has been read to its end.
    std::vector<unit> units;
    run.session().read_cells(s("SELECT unitid, name1, descript1, gmin, gmax, lmax FROM s_unit "
                               "WHERE org = ? AND firm = ? AND delete <> 'Y' ORDER BY unitid"),
                             {xbase::value(org), xbase::value(firm)}, [&](const db::session::cells& r) {
        const QString unitid = r.text(0);
        // item_text takes "!" and ";" out because they separate fields and records here. An empty
        // description is sent as one blank, so its field is never empty.
        QString descript = item_text(r.text(2));
        if (descript.isEmpty())
            descript = s(" ");
        units.push_back({unitid, xbase::rtrim(unitid) + u'!' + item_text(r.text(1)) + u'!' + descript + u'!' +
                                     QString::number(r.number(3).to_int()) + u'!' + QString::number(r.number(4).to_int()) +
                                     u'!' + QString::number(r.number(5).to_int())});
        return true;
    });
    QStringList records, quotas;
    if (!units.empty()) {
        // the engine reads the unit, its rooms, the closing periods and the bookings through
        // the session's cursors
        for (const char* alias : {"s_unit", "s_room", "s_closed", "s_reser_d", "s_reser_hq", "s_unit_quota"})
            run.table(s(alias));
        f_freebeds fb(run.session(), &run.config());
        for (const unit& u : units) {
            records << u.record;
            // Must come before unit_quota, which reads the rows this call leaves. A unit without
            // days gets no quota entry but is still listed in units.
            fb.calcunit(framework::house_key(org, firm), u.unitid);
            if (const QString q = unit_quota(run.session(), u.unitid); !q.isEmpty())
                quotas << q;
        }
    }
    channel_request fields;
    if (!upload_fields::add_login(run, fields))
        return -1;
    fields.add(s("quota"), quotas.join(u';'));
    fields.add(s("units"), records.join(u';'));
    if (!post_form(run, fields, {s("in_path_un"), QByteArrayLiteral("UTF-8"), in_error::bad_answer, {}}))
        return -1;
    run.status_line(s(" ok."), 1);
    return 1;
}

}  // namespace engines::sync
