/*
 * Sends the departed guests who agreed to it to a review service, at most once a day per house
 * after a successful run. The configuration list "tripadv" switches the upload on and supplies
 * addresses, key and filters, while a counter row keeps the time of the last completed run. A run
 * checks these, asks the service whether the location has opted in, collects the guests, posts
 * them and only then stamps the counter. A failure before the stamp leaves the old time in place,
 * so the next call tries again from the same day. The result is the number of guests sent, 0 when
 * nothing was due or found, or -1 after a warning.
 */
#include "engines/sync/review_requests.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QStringList>

#include "engines/common/house_row.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/net/http_post.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"
#include "engines/sync/channel_request.h"
#include "engines/sync/ntak_parts.h"
#include "engines/sync/run_context.h"

namespace engines::sync {

namespace {

using xbase::s;

// 1 MiB (1048576 bytes), the limit for the answers of both requests.
constexpr qint64 answer_cap = qint64(1) << 20;

// The trimmed control text of entry `code` of list "tripadv"; nothing when it is missing.
std::optional<QString> entry(nelv& n, const QString& code)
{
    // code() finds the record that control() then reads, so the two calls belong together in this
    // order.
    if (!n.code(s("tripadv"), xbase::value(code)))
        return std::nullopt;
    return n.control().trimmed();
}

// A comma list's items without the blanks around them; an item matches apart from trailing
// blanks, case counting.
QStringList items(const QString& list)
{
    QStringList out;
    // Splitting an empty text would give one empty item, and that would match a blank code; an
    // empty list must match nothing.
    if (list.trimmed().isEmpty())
        return out;
    for (const QString& i : list.split(u','))
        out << xbase::rtrim(i.trimmed());
    return out;
}
bool listed(const QStringList& list, const QString& value) { return list.contains(xbase::rtrim(value.trimmed())); }

// The house's counter row (c_number "ta" + org + firm under blank pool and form), made when
// missing; the cursor stands on it.
db::cursor& counter(run_context& run, const QString& name)
{
    // A cursor left under this alias by an earlier call is closed before the alias is opened
    // again.
    if (run.session().find(s("ta_counter")))
        run.session().close(s("ta_counter"));
    db::cursor& c = run.session().open(s("c_number"), s("ta_counter"), db::buffering::row);
    // The seek below searches by pool, form and field, so the order has to be set before it.
    c.set_order(s("lkey"));
    // the installation's own counter: blank pool and form
    if (!c.seek_fields({xbase::value(QString()), xbase::value(QString()), xbase::value(name)}, db::seek_mode::exact)) {
        // The starting time is a valid date far in the past: it never equals today, so a new house
        // runs at once, and "daysback" limits how far that first run reaches.
        c.append({{c.field_index(s("pool")), xbase::value(QString())},
                  {c.field_index(s("form")), xbase::value(QString())},
                  {c.field_index(s("field")), xbase::value(name)},
                  {c.field_index(s("anumber")), xbase::value(s("2000-01-01T00:00:00"))},
                  {c.field_index(s("user")), xbase::value(framework::g().user.g_user)},
                  {c.field_index(s("cdate")), xbase::value(os::clock::now_value())}});
        run.session().save({&c});
    }
    return c;
}

bool stamp(run_context& run, db::cursor& c)
{
    const xbase::datetime now = os::clock::now_value();
    try {
        // Exactly 19 characters, the length review_requests() cuts out when it reads the date
        // back.
        c.replace(s("anumber"), xbase::value(now.to_qdatetime().toString(s("yyyy-MM-ddThh:mm:ss"))));
        c.replace(s("user"), xbase::value(framework::g().user.g_user));
        c.replace(s("cdate"), xbase::value(now));
        run.session().save({&c});
    } catch (const db::error& e) {
        // Drops the unsaved changes so that the cursor does not keep a time the table does not
        // hold.
        c.revert_all();
        // the guests went but their day is not noted: the run says what the store said
        run.warning(e.message());
        return false;
    }
    return true;
}

// One guest as sent: the two dates are already ISO text such as 2024-06-10.
struct review_guest {
    QString recipient, checkin, checkout, country;
};

// The two-letter country of a nationality by the check rule of field "nation2".
class countries {
public:
    explicit countries(nelv& n) : n_(n)
    {
        // The check rule's field names the way to derive the country; without a rule, or with an
        // empty one, the list "nation2" is used.
        list_ = n.readcheck(s("nation2")) ? n.c_check().text(s("afield")).trimmed().toLower() : s("nation2");
        if (list_.isEmpty())
            list_ = s("nation2");
    }
    QString of(const QString& nation) const
    {
        const QString code = nation.trimmed();
        if (list_ == u"nation2") {
            // With "nation2" the country is the first two characters of the code's control text. A
            // blank nationality is looked up as "490"; an unknown one falls back to that same
            // entry, and the result is empty if the entry is missing too.
            if (const std::optional<QString> c = control(code.isEmpty() ? s("490") : code))
                return c->left(2).trimmed();
            return code.isEmpty() ? QString() : control(s("490")).value_or(QString()).left(2).trimmed();
        }
        if (code.isEmpty())
            return s("US");
        // "nation3" passes the code on whole; any other setting cuts it to two characters, so
        // "DEU" becomes "DE".
        return list_ == u"nation3" ? code : code.left(2);
    }

private:
    std::optional<QString> control(const QString& code) const
    {
        if (!n_.code(s("nation2"), xbase::value(code)))
            return std::nullopt;
        return n_.control();
    }
    nelv& n_;
    QString list_;
};

// The departed guests of the house from `first` to yesterday who agreed and are to be sent.
std::vector<review_guest> departed(run_context& run, const QString& org, const QString& firm, const xbase::date& first,
                                   const xbase::date& today)
{
    nelv& n = run.config();
    const QString agreement = entry(n, s("agreement")).value_or(QString());
    const std::optional<QString> source_text = entry(n, s("source"));
    // Kept optional because missing and empty differ: without the entry no source is filtered,
    // while an empty entry lists no source and so lets no guest through.
    const std::optional<QString> sources = entry(n, s("sourceupld"));
    const QStringList reg_omit = items(entry(n, s("regomit")).value_or(QString()));
    const QStringList guest_omit = items(entry(n, s("guestomit")).value_or(QString()));
    const QStringList send_sources = sources ? items(*sources) : QStringList();

    // All columns of the reservation table are selected and indexed by lower-case name, because
    // the configured expressions may refer to any of them.
    const db::table_def* t = run.session().inst().tables().find(s("s_reser"));
    QStringList cols;
    auto names = std::make_shared<QHash<QString, int>>();
    for (int i = 0; t && i < t->field_count(); ++i) {
        names->insert(t->field(i).name.toLower(), i);
        cols << s("r.") + t->field(i).name;
    }
    // The guest columns follow the reservation's own: the e-mail is at `own`, the nationality at
    // own + 1 and the guest code at own + 2.
    const int own = int(cols.size());
    const xbase::settings& set = run.session().settings();
    configured_expression agree(agreement, set), source(source_text.value_or(QString()), set), fallback(s("ruser04"), set);
    // a configured value when it is a text, trimmed; nothing otherwise
    const auto text_value = [](configured_expression& e, const ntak::named_row& r) -> std::optional<QString> {
        const std::optional<xbase::value> v = e.value(r.fields());
        if (!v || !v->is_text())
            return std::nullopt;
        return v->text().trimmed();
    };
    // Guests are joined under the organisation and firm found in the house's row, which may differ
    // from those of its reservations.
    const QString orgc = engines::common::house_row::text(run.session(), framework::house_key(org, firm), "orgc"),
                  firmc = engines::common::house_row::text(run.session(), framework::house_key(org, firm), "firmc");
    countries country(n);
    std::vector<review_guest> out;
    ntak::named_row row{names, {}};
    // The start day is included and today is not: from 1 June with today 4 June, departures of 1,
    // 2 and 3 June are read. The first two parameters belong to the join, the next two to the
    // reservation.
    run.session().read_cells(
        s("SELECT ") + cols.join(u", ") +
            s(", g.email, g.nation2, g.guestcode FROM s_reser r INNER JOIN s_guest g ON g.org = ? AND g.firm = ? "
              "AND g.guest = r.guest_g WHERE r.org = ? AND r.firm = ? AND r.departure >= ? AND r.departure < ? "
              "AND r.regcode LIKE '2%' ORDER BY r.reg"),
        {xbase::value(orgc), xbase::value(firmc), xbase::value(org), xbase::value(firm),
         xbase::value(xbase::datetime::from_parts(first)), xbase::value(xbase::datetime::from_parts(today))},
        [&](const db::session::cells& c) {
            // One row object is reused for each record; its values must stay in the order of the
            // selected columns, since `names` maps to those positions.
            row.values.clear();
            for (int i = 0; i < own; ++i)
                row.values.push_back(c.value(i));
            // The reservation's e-mail address goes before the one in the guest record.
            QString recipient = row.text(s("email"));
            if (recipient.isEmpty())
                recipient = c.text(own, true);
            const std::optional<QString> agreed = text_value(agree, row);
            std::optional<QString> from = source_text ? text_value(source, row) : std::nullopt;
            // A source that is not configured, not a text or blank is replaced by the
            // reservation's field ruser04.
            if (!from || from->isEmpty())
                from = text_value(fallback, row);
            // A guest is left out without an address, with an omitted registration or guest code,
            // or when the agreement gives anything but "Y", including no value at all. The source
            // counts only if "sourceupld" exists.
            if (recipient.isEmpty() || listed(reg_omit, row.text(s("regcode"))) || listed(guest_omit, c.text(own + 2)) ||
                agreed.value_or(QString()) != u"Y" || (sources && !listed(send_sources, from.value_or(QString()))))
                return true;
            out.push_back({recipient, row.at(s("arrival")).as_datetime().to_date().to_qdate().toString(Qt::ISODate),
                           row.at(s("departure")).as_datetime().to_date().to_qdate().toString(Qt::ISODate),
                           country.of(c.text(own + 1))});
            return true;
        });
    return out;
}

// The JSON array of the guests, each object's members in the service's order.
QByteArray guest_list(const QString& location, const std::vector<review_guest>& guests)
{
    const auto text = [](const QString& v) {
        const QByteArray one = QJsonDocument(QJsonArray{xbase::rtrim(v)}).toJson(QJsonDocument::Compact);
        return one.mid(1, one.size() - 2);  // the string of a one-element array, escaped
    };
    // The objects are put together by hand because QJsonObject would sort the members by name.
    QByteArray out = "[";
    for (const review_guest& g : guests) {
        if (out.size() > 1)
            out += ',';
        out += "{\"location_id\":" + text(location) + ",\"recipient\":" + text(g.recipient) + ",\"checkin\":" +
               text(g.checkin) + ",\"checkout\":" + text(g.checkout) + ",\"country\":" + text(g.country) + '}';
    }
    return out + ']';
}

}  // namespace

// `draw` replaces the random generator when given, which makes the wait after midnight
// predictable; both of its bounds are inclusive.
int review_requests(run_context& run, const std::function<int(int lo, int hi)>& draw)
{
    nelv& n = run.config();
    db::cursor& conn = run.connection();
    const QString org = conn.text(s("org")), firm = conn.text(s("firm"));
    const std::optional<QString> location = entry(n, framework::house_key(org, firm).key());
    // A house that is not active, has no location entry or has "*NO" is skipped without a warning.
    // An empty location entry passes here and is reported below as incomplete configuration.
    if (entry(n, s("active")).value_or(QString()) != u"Y" || !location || *location == u"*NO")
        return 0;
    db::cursor& count = counter(run, s("ta") + framework::house_key(org, firm).key());
    const QDateTime now = os::clock::now();
    const xbase::date today = xbase::date::from_qdate(now.date());
    const QDate last = QDateTime::fromString(count.text(s("anumber")).trimmed().left(19), Qt::ISODate).date();
    // The stamp is written only at the end of a completed run, so today's date means the day is
    // done.
    if (last.isValid() && last == now.date())
        return 0;
    // before one o'clock a random minute, so that installations do not all call at midnight
    if (now.time().hour() == 0) {
        // bounded() excludes its upper limit, so both ways give 1 to 58. The minute is drawn anew
        // at each call: with 30 drawn at 00:20 the call returns 0 and a later one tries again.
        // From 01:00 on there is no wait.
        const int minute = draw ? draw(1, 58) : int(QRandomGenerator::global()->bounded(1, 59));
        if (now.time().minute() < minute)
            return 0;
    }
    const QString server = entry(n, s("server")).value_or(QString()), path1 = entry(n, s("path1")).value_or(QString()),
                  path2 = entry(n, s("path2")).value_or(QString()), key = entry(n, s("apikey")).value_or(QString()),
                  agreement = entry(n, s("agreement")).value_or(QString());
    // The key must not be empty beyond this point, also because masked() replaces it in texts and
    // an empty search text would match at every position.
    if (server.isEmpty() || path1.isEmpty() || path2.isEmpty() || key.isEmpty() || agreement.isEmpty() ||
        location->isEmpty()) {
        run.warning(s("901"));
        return -1;
    }
    // the key never reaches a warning or the run log
    const auto masked = [&](const QString& text) { return one_line(QString(text).replace(key, s("***"))); };

    net::http_request optin;
    optin.method = QByteArrayLiteral("GET");
    optin.content_type.clear();
    optin.url = QUrl(s("https://") + server + path1 + u'/' + *location + s("?key=") + key);
    optin.max_answer = answer_cap;
    optin.read_ms = run.read_timeout_ms();
    const net::http_answer opted = net::http_post(optin);
    // Status 0 means no HTTP answer came back, so the transport's error text is reported (903); an
    // answer with unwanted content is reported as 902.
    if (opted.status == 0) {
        run.warning(s("903"), masked(opted.error));
        return -1;
    }
    const QString body = QString::fromUtf8(opted.body);
    // The answer is searched as text, not parsed: one blank must follow the colon and "true" must
    // be all that remains of the line, apart from a carriage return. A missing flag gives an empty
    // line and counts as not opted in.
    const QString flag = s("\"review_express_opted_in\": ");
    const qsizetype at = body.indexOf(flag);
    const QString line = at < 0 ? QString() : body.mid(at + flag.size()).section(u'\n', 0, 0);
    if (line.compare(s("true"), Qt::CaseInsensitive) != 0 && line.compare(s("true\r"), Qt::CaseInsensitive) != 0) {
        run.warning(s("902"), masked(body));
        return -1;
    }

    const QString days_entry = entry(n, s("daysback")).value_or(s("21"));
    // The later of the two days wins. With the last run on 10 June, today 12 June and 21 days
    // back, 10 June beats 22 May; departures of 10 June were still excluded from that day's run,
    // so none is skipped or sent twice. An unreadable last date gives today, hence an empty range.
    const xbase::date start = std::max(last.isValid() ? xbase::date::from_qdate(last) : today,
                                       today.add_days(-days_entry.toInt()));
    const std::vector<review_guest> guests = departed(run, org, firm, start, today);
    int sent = 0;
    // With no guests nothing is posted, but the counter is still stamped below, so the day counts
    // as done.
    if (!guests.empty()) {
        net::http_request post;
        post.url = QUrl(s("https://") + server + path2);
        post.body = guest_list(*location, guests);
        post.headers = {{QByteArrayLiteral("X-TripAdvisor-API-Key"), key.toUtf8()}};
        post.max_answer = answer_cap;
        post.read_ms = run.read_timeout_ms();
        const net::http_answer a = net::http_post(post);
        if (a.status == 0) {
            run.warning(s("903"), masked(a.error));
            return -1;
        }
        // Only 200 counts as accepted; any other status ends the run before the stamp.
        if (a.status != 200) {
            run.warning(s("902"), masked(QString::fromUtf8(a.body)));
            return -1;
        }
        sent = int(guests.size());
    }
    // Stamping comes after the service's acceptance; done earlier, a failed post would lose these
    // guests, because the next run starts from the stamped day.
    if (!stamp(run, count))
        return -1;
    // The status text comes from the configuration, with a fixed English one when that is missing
    // or blank.
    QString text = n.code_descript(s("in_status"), xbase::value(s("901"))).trimmed();
    if (text.isEmpty())
        text = s("Guests uploaded to the review service for");
    run.status(text + u' ' + org + u'/' + firm + s(": ") + QString::number(sent));
    return sent;
}

// Passes no `draw`, so the wait after midnight uses the real random generator.
int internet_one_upload_tripadv(run_context& run) { return review_requests(run); }

}  // namespace engines::sync
