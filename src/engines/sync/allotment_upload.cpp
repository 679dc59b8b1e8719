/*
 * Packs the recently changed days of one allotment into a short text, posts it and moves the
 * allotment's stamp forward once the answer is accepted. The connection row names the s_quota
 * head, and the cursor's position on that head supplies the keys, slot articles and stamp for
 * reading the days. The head is sought again after the post, before its stamp is written, and only
 * a stored stamp leads to the return value 1.
 */
#include "engines/sync/allotment_upload.h"

#include <optional>

#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"
#include "platform/xbase/value.h"
#include "engines/sync/channel_request.h"
#include "engines/sync/house_prices.h"
#include "engines/sync/run_context.h"
#include "engines/sync/run_errors.h"
#include "engines/sync/upload_fields.h"

namespace engines::sync {

namespace {

using xbase::s;

// The head of the connection's allotment (org + firm + reg), s_quota left on it.
bool seek_head(run_context& run, db::cursor& q)
{
    db::cursor& c = run.connection();
    // The cursor belongs to the run, so its order is put back after the seek whether or not a head
    // was found.
    const QString order = q.order();
    q.set_order(s("reg"));
    const bool found = q.seek_fields({xbase::value(c.text(s("org"))), xbase::value(c.text(s("firm"))),
                                      xbase::value(c.text(s("reg")))},
                                     db::seek_mode::exact);
    q.set_order(order);
    return found && q.on_row();
}

// The Hostelworld slot's price on a day, two decimals.
QString slot_price(house_prices& prices, const QString& article, const xbase::date& day)
{
    return prices.getprice(day, article).rescale(2).to_qstring();
}

// The changed days of the head s_quota stands on, read as one range of its day rows.
std::vector<allotment_day> changed_days(run_context& run, db::cursor& head, int slot_count, bool hostelworld)
{
    const QString org = head.text(s("org")), firm = head.text(s("firm")), ident = head.text(s("ident"));
    QString sql = s("SELECT regdate");
    for (int n = 0; n < slot_count; ++n)
        sql += s(", quota_") + QString::number(n);
    sql += s(" FROM s_quota_d WHERE org = ? AND firm = ? AND ident = ?");
    std::vector<xbase::value> params{xbase::value(org), xbase::value(firm), xbase::value(ident)};
    // A head without a stamp gets no cdate condition, so all its day rows are read.
    const xbase::datetime last = head.get_datetime(head.field_index(s("lastupdate")));
    if (!last.empty()) {
        // an hour of overlap for the clocks of the desks that stamp the days
        const xbase::datetime now = os::clock::now_value();
        // A stamp of 10:00 reads from 09:00. A stamp of 14:00 while the clock shows 10:00 would
        // read from 13:00 and miss present changes, so the current time is taken instead.
        const xbase::datetime back = last.add_seconds(-3600);
        sql += s(" AND cdate >= ?");
        params.emplace_back(back < now ? back : now);
    }
    sql += s(" ORDER BY regdate");

    // Both lists stay empty for other servers, so they may be indexed only after testing
    // hostelworld.
    std::vector<QString> types, articles;
    for (int n = 0; hostelworld && n < slot_count; ++n) {
        types.push_back(head.text(s("rtypehw") + QString::number(n)).trimmed());
        articles.push_back(head.text(s("ar") + QString::number(n)));
    }
    house_prices prices(run);
    if (hostelworld)
        prices.read_ahead(QStringList(articles.begin(), articles.end()));
    std::vector<allotment_day> days;
    run.session().read_cells(sql, params, [&](const db::session::cells& r) {
        allotment_day d{r.date(0), {}};
        d.counts.reserve(size_t(slot_count));
        for (int n = 0; n < slot_count; ++n) {
            // Column 0 is the date, so slot n is found in column n + 1.
            const long long count = r.number(n + 1).to_int();
            QString value;
            // A zero count leaves its slot empty, as does a Hostelworld slot without a room type.
            // A count of 3 at a price of 18.50 is written as "3:18.50", for other servers as "3".
            if (count != 0 && (!hostelworld || !types[size_t(n)].isEmpty())) {
                value = QString::number(count);
                if (hostelworld)
                    value += u':' + slot_price(prices, articles[size_t(n)], d.day);
            }
            d.counts.push_back(value);
        }
        days.push_back(std::move(d));
        return true;
    });
    return days;
}

// Accepts the answer only when its success element reads "1" once blanks and line ends are
// removed. A body without that element is refused too, and a refusal is reported here with the
// text of the error element.
bool hostelworld_accepted(run_context& run, const QString& body)
{
    const auto inside = [&](const QString& tag) {
        const qsizetype at = body.indexOf(u'<' + tag + u'>');
        if (at < 0)
            return QString();
        // The 2 skips the brackets around the tag name. At most 64 characters are taken, and when
        // the end tag lies beyond them the cut text is returned as it is.
        QString text = body.mid(at + tag.size() + 2, 64);
        const qsizetype end = text.indexOf(s("</") + tag + u'>');
        return end < 0 ? text : text.left(end);
    };
    QString success = inside(s("success"));
    success.remove(u'\t').remove(u'\n').remove(u'\r').remove(u' ');
    if (success == u"1")
        return true;
    run.error(109, in_error::invalid_access, one_line(inside(s("error"))));
    return false;
}

}  // namespace

QString allotment_day_list(const std::vector<allotment_day>& days)
{
    QString out;
    // A start value far in the past gives the first day its "D" item.
    xbase::date previous = xbase::date::from_ymd(1900, 1, 1);
    std::optional<QString> last_written;  // no list equals "none yet"
    for (const allotment_day& d : days) {
        if (d.day.empty() || previous.empty() || int(d.day - previous) != 1)
            out += u'D' + xbase::dtos(d.day) + u';';
        QString list;
        for (size_t n = 0; n < d.counts.size(); ++n) {
            list += d.counts[n];
            if (n + 1 < d.counts.size())
                list += u',';
        }
        // "5,,3,," becomes "5,,3": inner gaps stay because a value's position names its slot. A
        // day with no values leaves an empty item.
        while (list.endsWith(u','))
            list.chop(1);
        // The comparison reaches across gaps in the dates. Three days with "5,3", the last one
        // after a gap, give "Dyyyymmdd;5,3;R;Dyyyymmdd;R".
        if (last_written && *last_written == list) {
            out += QStringLiteral("R;");
        } else {
            out += list + u';';
            last_written = list;
        }
        previous = d.day;
    }
    if (out.endsWith(u';'))
        out.chop(1);
    return out;
}

QString allotment_upload_list(run_context& run)
{
    const bool hostelworld = run.server_type() == u"howo";
    const int slot_count = framework::g().inst.g_rtexweb && !hostelworld ? 18 : 12;
    db::cursor& head = run.table(s("s_quota"));
    if (!seek_head(run, head))
        return {};
    return allotment_day_list(changed_days(run, head, slot_count, hostelworld));
}

int internet_one_upload(run_context& run)
{
    const xbase::datetime begun = os::clock::now_value();
    const bool hostelworld = run.server_type() == u"howo";
    db::cursor& head = run.table(s("s_quota"));
    const QString list = allotment_upload_list(run);
    // Covers a missing head as well as no changed day; nothing is posted and the stamp stays as it
    // is.
    if (list.isEmpty())
        return 0;

    channel_request fields;
    if (hostelworld) {
        const std::optional<QString> password = connection_password(run);
        if (!password)
            return -1;
        fields.add(s("HostelNumber"), upload_fields::field(run, "in_user"));
        fields.add(s("Pass"), *password);
        fields.add(s("RoomTypes"), run.hand_over_members().hwroomtypes);
        fields.add(s("Action"), s("ALLOCATION"), false);
        fields.add(s("Allocation"), list, false);
    } else {
        if (!upload_fields::add_login(run, fields))
            return -1;
        fields.add(s("quota"), list, false);
    }
    run.status(status_line(run, s("5")));
    post_target to{s("in_path_ex"), QByteArrayLiteral("UTF-8"), in_error::bad_answer, {}};
    // Runs on the answer during post_form, so the reference to run stays valid for as long as the
    // hook is needed.
    if (hostelworld)
        to.before_error_tag = [&run](const QString& body) { return hostelworld_accepted(run, body); };
    if (!post_form(run, fields, to))
        return -1;

    // Accepted: the stamp is the time the upload began, so a day changed meanwhile goes again.
    // A stamp dated 1 January 2000 stays: such an allotment sends every day ever changed.
    if (!seek_head(run, head))
        return -1;
    const int f = head.field_index(s("lastupdate"));
    if (head.get_datetime(f).to_date() != xbase::date::from_ymd(2000, 1, 1))
        head.replace(f, xbase::value(begun));
    // The days are already accepted at this point, so a failed store returns -1 although the list
    // was sent.
    if (!run.update_rows()) {
        run.error(0, in_error::bad_update, in_error::told_already());
        return -1;
    }
    run.status_line(s(" ok."), 1);
    return 1;
}

}  // namespace engines::sync
