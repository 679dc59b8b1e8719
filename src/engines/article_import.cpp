/*
 * Brings the articles and price list of one house from the cash program into s_article and
 * s_pricelist. run finds the house in s_firm, sets the padded house key and the parameter string
 * that both reads use, then reads articles and, unless that failed, prices. A read takes a named
 * lock, opens a buffered cursor and maps the house's stored rows by key. sequence then hands it
 * the delivered records one at a time, and each accepted one updates its row or appends a new one.
 * The buffer is saved once, after the sequence has ended.
 */
#include "engines/article_import.h"

#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engines/cash_program.h"
#include "engines/cash_record.h"
#include "framework/globals.h"
#include "framework/run_log.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

namespace engines {

namespace {

const QString log_source = QStringLiteral("article import");
using xbase::value;
QString q(const char* t) { return QString::fromLatin1(t); }

// How a sequence ended: the callers word their message by it, and `invalid` means that `take`
// refused a record, not that a call failed.
enum class sequence_end { done, start_failed, call_failed, invalid };

// The read protocol of qp_article and qp_pricelist: a start call, then calls while the
// operation stays "N"; `take` is given each record delivered and tells whether it read.
sequence_end sequence(cash_program& p, const QString& lib, const QString& params, int length,
                      const std::function<bool(const QString&)>& take)
{
    // The three buffers are the parameters, the operation and a blank record of the expected
    // length. The call answers in the same buffers, which is why the operation and the record are
    // read back from them.
    std::vector<QString> buffers = {params, q("S"), QString(length, u' ')};
    std::optional<int> rc = p.call(lib, buffers);
    if (!rc || *rc != 0)
        return sequence_end::start_failed;
    // Three records take four calls with "N": three come back still "N" with a record, the fourth
    // comes back with another operation and ends the loop.
    buffers[1] = q("N");
    while (buffers[1].left(1) == u"N") {
        // The parameters are set afresh before each call, since the call gets the buffers to write
        // in and may have changed them.
        buffers[0] = params;
        rc = p.call(lib, buffers);
        if (!rc || *rc != 0)
            return sequence_end::call_failed;
        // Tested before the record is used: the record buffer is not cleared between calls, so at
        // the end it could still hold the previous record, which would then be taken twice.
        if (buffers[1].left(1) != u"N")
            break;
        if (!take(buffers[2]))
            return sequence_end::invalid;
    }
    return sequence_end::done;
}

// The rows of the house already stored, by key, so that a record finds its row without a
// seek of its own.
std::unordered_map<QString, long long> stored_rows(db::cursor& c, const QString& house, const std::function<QString(const db::cursor&)>& key)
{
    std::unordered_map<QString, long long> rows;
    // Room for the present records and 1024 more, so that keys added during the import seldom
    // force the map to grow.
    rows.reserve(size_t(c.reccount()) + 1024);
    c.refresh();
    // Needs the cursor in an order whose keys begin with org and firm: the house's rows then lie
    // together, and the walk may stop at the first key with another beginning.
    if (c.seek(house))
        while (!c.eof() && c.key_value().text().startsWith(house)) {
            // emplace keeps the first row of a key, so of two stored rows with the same key the
            // later one is not touched by the import.
            rows.emplace(key(c), c.recno());
            c.skip(1);
        }
    return rows;
}

}  // namespace

article_import::article_import(db::session& s, cash_program& program) : s_(s), program_(program) {}

// Sets org_, firm_ and params_, which read_articles and read_prices rely on, so these can't be
// used before it has run.
article_import_result article_import::run(const QString& org, const QString& firm, bool articles, bool prices)
{
    article_import_result r;
    // Padded to three characters because the two are joined to a key prefix: "1" and "2" give "1
    // 2  ", which has the fixed width that stored_rows compares.
    org_ = xbase::padr(org, 3);
    firm_ = xbase::padr(firm, 3);
    QString nelvpos_no, nelvpos_dr;
    bool house = false;
    s_.read_rows(q("SELECT nelvpos_no, nelvpos_dr FROM s_firm WHERE org = ? AND firm = ?"), {value(org_), value(firm_)},
                 [&](const std::vector<value>& v) {
                     // `house` is set apart from the two texts, since a stored house may have both
                     // of them blank. Returning false ends the read after the first row.
                     nelvpos_no = v[0].text();
                     nelvpos_dr = v[1].text();
                     house = true;
                     return false;
                 });
    if (!house) {
        r.failed = true;
        r.messages << QStringLiteral("Das Haus muß in den Stammdaten angelegt sein!");
        return r;
    }
    const auto& u = framework::g().user;
    params_ = cash_params(u.g_user, nelvpos_no, u.g_seclevel, nelvpos_dr);
    if (articles && !read_articles(r))
        r.failed = true;
    // Prices are left out when the article read has failed, even if the caller asked for both.
    if (prices && !r.failed && !read_prices(r))
        r.failed = true;
    return r;
}

bool article_import::read_articles(article_import_result& r)
{
    const QString lib = q("qp_article");
    // Checked before the lock and the table are touched, so a refusal leaves nothing to undo. The
    // program's own reason, if it gives one, goes on a second line of the message.
    if (framework::g().inst.g_nelvpos_pa.trimmed().isEmpty() || !program_.available(lib)) {
        const QString why = program_.refusal(lib);
        r.messages << QStringLiteral("Interface Artikelstamm fehlt!") + (why.isEmpty() ? QString() : q("\n") + why);
        return false;
    }
    // one import of a house's articles at a time, whichever desk runs it
    const QString lock = q("article import ") + org_ + firm_;
    if (!s_.lock_name(q("hqvar"), lock)) {
        r.messages << QStringLiteral("Artikelstamm wird von anderen Programmen/Benutzern verwendet!");
        return false;
    }
    struct unlock_at_end {
        db::session& s;
        QString name;
        ~unlock_at_end() { s.unlock_name(q("hqvar"), name); }
    } unlock{s_, lock};
    const QString alias = q("w_import_article");
    db::cursor& c = s_.open(q("s_article"), alias, db::buffering::table);
    c.set_order(q("lkey"));
    // Declared after `unlock`, so it is destroyed first: on every way out the table is closed
    // before the name is released to another desk.
    struct close_at_end {
        db::session& s;
        QString alias;
        ~close_at_end() { s.close(alias); }
    } closer{s_, alias};
    // Read only once the lock is held, so that another import of this house's articles can't add
    // rows that the map would miss.
    std::unordered_map<QString, long long> rows = stored_rows(c, org_ + firm_, [](const db::cursor& x) { return x.text(q("article")); });
    const QString user = framework::g().user.g_user;
    // Taken once, so all records of one import carry the same time.
    const value now(xbase::datetime::from_qdatetime(os::clock::now()));
    const value blank_stamp{xbase::datetime()};
    // the table's index of each field a record gives (always the same fields, in the same
    // order), looked up with the first record
    std::vector<int> index;
    QString failure;
    const sequence_end end = sequence(program_, lib, params_, article_record::length, [&](const QString& text) {
        const article_read a = read_article(text);
        // A record that can't be read stops the whole sequence, and `failure` carries the reason
        // out of the callback. One that is readable but not `taken` is merely counted, and the
        // reading goes on.
        if (!a.record) {
            failure = a.error;
            return false;
        }
        if (!a.record->taken) {
            ++r.passed;
            return true;
        }
        const QString number = a.record->article;
        auto at = rows.find(number);
        // A row that can no longer be reached is treated like a missing one and appended.
        if (at == rows.end() || !c.go_record(at->second)) {
            c.append();
            c.replace(q("org"), value(org_));
            c.replace(q("firm"), value(firm_));
            c.replace(q("article"), value(number));
            // Entered at once, so a second record with the same number updates this row: the two
            // count as two articles but one new article.
            rows[number] = c.recno();
            ++r.new_articles;
        }
        const auto& fields = a.record->fields;
        // Only the number of fields is compared, so the index stays right just as long as the
        // records keep the order of their fields.
        if (index.size() != fields.size()) {
            index.clear();
            for (const auto& f : fields)
                index.push_back(c.field_index(f.first));
        }
        // A field the table doesn't have gives a negative index and is passed over.
        for (size_t i = 0; i < fields.size(); ++i)
            if (index[i] >= 0)
                c.replace(index[i], fields[i].second);
        c.replace(q("user"), value(user));
        c.replace(q("wdate"), now);
        c.replace(q("cdate"), blank_stamp);
        ++r.articles;
        return true;
    });
    bool ok = true;
    if (end == sequence_end::call_failed) {
        ok = false;
        r.messages << QStringLiteral("qp_article: the cash program's answer failed");
    } else if (end == sequence_end::invalid) {
        ok = false;
        framework::run_log::write(log_source, QStringLiteral("article record not taken over: ") + failure);
        r.messages << QStringLiteral("Article record not taken over: ") + failure;
    }
    // The save also runs after a broken sequence: with 40 good records and an unreadable 41st, the
    // 40 are saved, yet the result is false and run skips the prices.
    try {
        s_.save({&c});
    } catch (const db::error& e) {
        r.messages << QString::fromUtf8(e.what());
        // Set back so that the result doesn't report records whose save failed.
        r.articles = r.new_articles = 0;
        return false;
    }
    return ok;
}

// Follows the same course as read_articles, but a row is found by article and price date, so an
// article may have one row for each date.
bool article_import::read_prices(article_import_result& r)
{
    const QString lib = q("qp_pricelist");
    if (framework::g().inst.g_nelvpos_pa.trimmed().isEmpty() || !program_.available(lib)) {
        const QString why = program_.refusal(lib);
        r.messages << QStringLiteral("Interface Preisstamm fehlt!") + (why.isEmpty() ? QString() : q("\n") + why);
        return false;
    }
    // The name differs from that of the article import, so the two kinds of import don't shut each
    // other out.
    const QString lock = q("price import ") + org_ + firm_;
    if (!s_.lock_name(q("hqvar"), lock)) {
        r.messages << QStringLiteral("Preisstamm wird von anderen Programmen/Benutzern verwendet!");
        return false;
    }
    struct unlock_at_end {
        db::session& s;
        QString name;
        ~unlock_at_end() { s.unlock_name(q("hqvar"), name); }
    } unlock{s_, lock};
    const QString alias = q("w_import_price");
    db::cursor& c = s_.open(q("s_pricelist"), alias, db::buffering::table);
    c.set_order(q("lkey"));
    struct close_at_end {
        db::session& s;
        QString alias;
        ~close_at_end() { s.close(alias); }
    } closer{s_, alias};
    // Used both for the stored rows and for the records read, as the two must build the key alike.
    // The date is added as eight digits, year first.
    const auto key = [](const QString& article, const xbase::date& d) { return article + xbase::dtos(d); };
    std::unordered_map<QString, long long> rows =
        stored_rows(c, org_ + firm_, [&](const db::cursor& x) { return key(x.text(q("article")), x.day(q("pricedate"))); });
    const QString user = framework::g().user.g_user;
    const value now(xbase::datetime::from_qdatetime(os::clock::now()));
    const value blank_stamp{xbase::datetime()};
    // Looked up once, as these fields are written for every record or every new row.
    const int f_article = c.field_index(q("article")), f_date = c.field_index(q("pricedate")), f_price = c.field_index(q("pricea")),
              f_currency = c.field_index(q("pricec")), f_user = c.field_index(q("user")), f_wdate = c.field_index(q("wdate")),
              f_cdate = c.field_index(q("cdate"));
    QString failure;
    const sequence_end end = sequence(program_, lib, params_, price_record::length, [&](const QString& text) {
        const price_read p = read_price(text);
        if (!p.record) {
            failure = p.error;
            return false;
        }
        const QString k = key(p.record->article, p.record->pricedate);
        auto at = rows.find(k);
        if (at == rows.end() || !c.go_record(at->second)) {
            c.append();
            c.replace(q("org"), value(org_));
            c.replace(q("firm"), value(firm_));
            c.replace(f_article, value(p.record->article));
            c.replace(f_date, value(p.record->pricedate));
            rows[k] = c.recno();
            ++r.new_prices;
        }
        // From here on new and stored rows are treated alike; article and date identify the row
        // and are written only when it is appended.
        c.replace(f_price, value(p.record->pricea));
        c.replace(f_currency, value(p.record->pricec));
        c.replace(f_user, value(user));
        c.replace(f_wdate, now);
        c.replace(f_cdate, blank_stamp);
        ++r.prices;
        return true;
    });
    bool ok = true;
    if (end == sequence_end::call_failed) {
        ok = false;
        r.messages << QStringLiteral("qp_pricelist: the cash program's answer failed");
    } else if (end == sequence_end::invalid) {
        ok = false;
        framework::run_log::write(log_source, QStringLiteral("price record not taken over: ") + failure);
        r.messages << QStringLiteral("Price record not taken over: ") + failure;
    }
    try {
        s_.save({&c});
    } catch (const db::error& e) {
        r.messages << QString::fromUtf8(e.what());
        r.prices = r.new_prices = 0;
        return false;
    }
    return ok;
}

}  // namespace engines
