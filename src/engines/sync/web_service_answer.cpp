/*
 * Turns a web service's XML answer into an element tree, picks out the bookings that belong to the
 * connection's block and saves what an import made of them. An import posts or parses first, then
 * filters by house, changes the cursors of a buffered_store and calls store once. The lists of
 * elements are pointers into the tree, so the parsed root has to outlive them unchanged. Tables
 * and connection row go into the same save, which keeps the booking number in step with the data.
 */
#include "engines/sync/web_service_answer.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include "framework/house_key.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/xbase/date.h"
#include "engines/sync/channel_request.h"
#include "engines/sync/run_context.h"
#include "engines/sync/run_errors.h"
#include "platform/net/http_client.h"
#include "platform/xbase/text_literal.h"

namespace engines::sync::web_service {

namespace {

using xbase::s;

const element* find_in(const element& e, const QString& name)
{
    // Depth first: everything below one child is searched before its next sibling, and e itself is
    // not a candidate.
    for (const element& c : e.children) {
        if (c.name == name)
            return &c;
        if (const element* below = find_in(c, name))
            return below;
    }
    return nullptr;
}

void all_in(const element& e, const QString& name, std::vector<const element*>& out)
{
    for (const element& c : e.children) {
        if (c.name == name)
            out.push_back(&c);
        else
            all_in(c, name, out);
    }
}

}  // namespace

const element* element::find(const QString& child) const { return find_in(*this, child); }

std::vector<const element*> element::all(const QString& name) const
{
    std::vector<const element*> out;
    all_in(*this, name, out);
    return out;
}

std::optional<element> parse(const QString& text, qsizetype limit, QString* problem)
{
    const auto refuse = [problem](const QString& why) -> std::optional<element> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    if (text.size() > limit)
        return refuse(s("the answer is larger than %1 bytes").arg(limit));
    // the text is decoded already: the declaration's encoding would only mislead the reader
    static const QRegularExpression declaration(s("^\\s*<\\?xml[^>]*\\?>"));
    QString body = text;
    body.remove(declaration);
    QXmlStreamReader r(body);
    // The elements begun but not yet ended, outermost first. Each moves into its parent's children
    // when it ends, which gives document order; the one that ends with nothing left open is the
    // root.
    std::vector<element> open;
    std::optional<element> root;
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::DTD:
            return refuse(s("the answer declares a document type"));
        case QXmlStreamReader::StartElement: {
            element e;
            e.name = r.name().toString();
            for (const QXmlStreamAttribute& a : r.attributes())
                e.attributes.insert(a.name().toString(), a.value().toString());
            open.push_back(std::move(e));
            break;
        }
        case QXmlStreamReader::Characters:
            // Text before and after a child element is joined into one string, since each piece is
            // appended.
            if (!open.empty())
                open.back().text += r.text();
            break;
        case QXmlStreamReader::EndElement: {
            element e = std::move(open.back());
            open.pop_back();
            if (open.empty())
                root = std::move(e);
            else
                open.back().children.push_back(std::move(e));
            break;
        }
        case QXmlStreamReader::EntityReference:
            return refuse(s("the answer refers to an undeclared entity"));
        default:
            break;
        }
    }
    // A reader error also ends the loop, possibly after root was set, so it is tested before root
    // is used.
    if (r.hasError())
        return refuse(r.errorString());
    if (!root)
        return refuse(s("the answer holds no element"));
    return root;
}

std::optional<element> parse_answer(run_context& run, const QString& text, qsizetype limit)
{
    QString problem;
    std::optional<element> root = parse(text, limit, &problem);
    if (!root)
        run.error(0, in_error::bad_answer, problem);
    return root;
}

std::optional<element> post_for_answer(run_context& run, const channel_request& fields, const post_target& to)
{
    net::http_client& http = run.http();
    const qint64 limit = http.answer_limit();
    http.set_answer_limit(answer_limit);
    const std::optional<QString> body = post_form(run, fields, to);
    // Put back before the body is tested, so a failed post does not leave the other limit on the
    // run's client.
    http.set_answer_limit(limit);
    if (!body)
        return std::nullopt;
    return parse_answer(run, *body, answer_limit);
}

std::vector<const element*> counted_children(const element& root, long long* count)
{
    bool ok = false;
    const long long n = root.attribute(s("count")).trimmed().toLongLong(&ok);
    // A count of "-2" or "abc" becomes 0. With "5" and three children the caller gets three
    // pointers but *count 5.
    const long long wanted = ok && n > 0 ? n : 0;
    if (count)
        *count = wanted;
    std::vector<const element*> out;
    for (const element& c : root.children) {
        if (qsizetype(out.size()) >= wanted)
            break;
        out.push_back(&c);
    }
    return out;
}

QSet<QString> block_houses(run_context& run)
{
    db::cursor& w = run.connection();
    const QString server = w.text(s("in_server")).trimmed(), house = w.text(s("in_house")).trimmed();
    QSet<QString> out;
    // The current row's house is in the set even when the query does not return it.
    out.insert(framework::house_key::of_row(w).key());
    run.session().read_cells(s("SELECT org, firm, in_server, in_house FROM s_internet WHERE is_enabled = ?"),
                             {xbase::value(true)}, [&](const db::session::cells& c) {
                                 // Both sides are trimmed, so padding of the stored columns does
                                 // not matter.
                                 if (c.text(2).trimmed() == server && c.text(3).trimmed() == house)
                                     out.insert(c.text(0) + c.text(1));
                                 return true;
                             });
    return out;
}

block_bookings bookings_of_block(run_context& run, const element& root, const QString& what)
{
    block_bookings out;
    const std::vector<const element*> bookings = root.name == u"booking" ? std::vector<const element*>{&root} : root.all(s("booking"));
    // Counts foreign houses' bookings too, so a caller can tell an empty answer from one without
    // own bookings.
    out.all = bookings.size();
    if (bookings.empty())
        return out;
    const QSet<QString> houses = block_houses(run);
    db::cursor& w = run.connection();
    for (const element* b : bookings) {
        // Last in the answer, not highest: 17 followed by 15 gives 15. An unreadable number leaves
        // the earlier one.
        if (const std::optional<xbase::decimal> n = xbase::decimal::parse(b->value(s("regnr")).trimmed()))
            out.regnr = n;
        const QString house = framework::house_key(b->value(s("org")), b->value(s("firm"))).key();
        if (!houses.contains(house)) {
            run.warning(w.text(s("id")).trimmed() + s(": ") + what + s(" of house ") + house.trimmed() +
                        s(" passed, not a house of this connection"));
            continue;
        }
        out.own.push_back(b);
    }
    return out;
}

xbase::value date_of(const QString& text)
{
    // Only the first ten characters count, so a date-time gives its day.
    const QDate d = QDate::fromString(text.trimmed().left(10), Qt::ISODate);
    return xbase::value(xbase::date::from_qdate(d));
}

xbase::value datetime_of(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return xbase::value(xbase::datetime());
    // Fractions and a zone suffix are cut off: 2024-05-01T14:30:00+02:00 is read as 14:30 without
    // a shift.
    QDateTime dt = QDateTime::fromString(t.left(19), Qt::ISODate);
    if (!dt.isValid()) {
        // Day readable but time not: midnight of that day.
        const QDate d = QDate::fromString(t.left(10), Qt::ISODate);
        dt = d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
    }
    return xbase::value(xbase::datetime::from_qdatetime(dt));
}

buffered_store::buffered_store(run_context& run, std::vector<table> tables) : run_(run)
{
    db::session& ses = run.session();
    for (const table& t : tables) {
        // An alias still open from before is closed first, so the import starts on a freshly
        // opened buffer.
        if (ses.is_open(t.alias))
            ses.close(t.alias);
        db::cursor& c = ses.open(t.name, t.alias, db::buffering::table);
        const QString order = t.order.isEmpty() ? s("lkey") : t.order;
        if (c.def().tag(order))
            c.set_order(order);
        cursors_.emplace_back(t.alias, &c);
    }
}

buffered_store::~buffered_store()
{
    // Runs after success and failure alike; references from at() must not be used past this.
    for (const auto& [alias, c] : cursors_)
        run_.session().close(alias);
}

db::cursor& buffered_store::at(const QString& alias)
{
    for (const auto& [a, c] : cursors_)
        if (a == alias)
            return *c;
    throw db::error(db::errc::not_found, alias, {}, s("not opened by the import"));
}

bool buffered_store::store(const QString& shown, const std::optional<xbase::decimal>& regnr)
{
    db::cursor& conn = run_.stored_connection();
    std::vector<db::cursor*> all;
    for (const auto& [alias, c] : cursors_)
        all.push_back(c);
    // Without a number, or with the connection off its row, only the import's tables are saved.
    if (regnr && conn.on_row()) {
        // Changed before the save, so the number is written or reverted with the tables.
        run_.advance_count(*regnr);
        all.push_back(&conn);
    }
    try {
        run_.session().save(all, true);
        return true;
    } catch (const db::error& e) {
        for (db::cursor* c : all)
            c->revert_all();
        const QString not_stored = status_text(run_, s("904"), s("#1 could not be stored"), shown);
        run_.status_line(u' ' + not_stored, 1);
        // the run says what the store said
        run_.warning(not_stored + s(": ") + e.message());
        return false;
    }
}

QString status_text(run_context& run, const QString& code, const QString& fallback, const QString& p1)
{
    // A missing or blank list text falls back, so the caller has a text to show either way.
    QString text = run.config().code_descript(s("in_status"), xbase::value(code)).trimmed();
    if (text.isEmpty())
        text = fallback;
    return text.replace(s("#1"), p1);
}

}  // namespace engines::sync::web_service
