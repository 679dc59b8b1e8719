#include "engines/prices/article_import.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include <QHash>

#include "engines/prices/cash_program.h"
#include "engines/prices/cash_record.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "framework/run_log.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

namespace engines::prices {

namespace {

const QString log_source = QStringLiteral("article import");
using xbase::value;
QString q(const char* t) { return QString::fromLatin1(t); }

enum class sequence_end { done, start_failed, call_failed, invalid };

// The read protocol of qp_article and qp_pricelist: a start call, then calls while the
// operation stays "N"; `take` is given each record delivered and tells whether it read.
sequence_end sequence(cash_program& p, const QString& lib, const QString& params, int length,
                      const std::function<bool(const QString&)>& take)
{
    std::vector<QString> buffers = {params, q("S"), QString(length, u' ')};
    std::optional<int> rc = p.call(lib, buffers);
    if (!rc || *rc != 0)
        return sequence_end::start_failed;
    buffers[1] = q("N");
    while (buffers[1].startsWith(u'N')) {
        buffers[0] = params;
        rc = p.call(lib, buffers);
        if (!rc || *rc != 0)
            return sequence_end::call_failed;
        if (!buffers[1].startsWith(u'N'))
            break;
        if (!take(buffers[2]))
            return sequence_end::invalid;
    }
    return sequence_end::done;
}

// One section of the import: the cash program's function there, the house's name lock held
// (one import of a section at a time, whichever desk runs it) and a buffered cursor over the
// section's table, in `lkey` order; lock and cursor are given back at the end.
class import_section {
public:
    // `folder`: the cash program's folder setting (g_nelvpos_pa); without one nothing is read.
    import_section(db::session& s, QString folder) : s_(s), folder_(std::move(folder)) {}
    import_section(const import_section&) = delete;
    import_section& operator=(const import_section&) = delete;
    ~import_section()
    {
        if (cursor_)
            s_.close(alias_);
        if (!lock_.isEmpty())
            s_.unlock_name(q("hqvar"), lock_);
    }
    // False, its notice added, when the function is missing or another desk holds the lock.
    bool open(cash_program& program, const QString& lib, const QString& missing, const QString& lock, const QString& busy,
              const QString& table, const QString& alias, QStringList& messages)
    {
        if (folder_.trimmed().isEmpty() || !program.available(lib)) {
            const QString why = program.refusal(lib);
            messages << missing + (why.isEmpty() ? QString() : q("\n") + why);
            return false;
        }
        if (!s_.lock_name(q("hqvar"), lock)) {
            messages << busy;
            return false;
        }
        lock_ = lock;
        cursor_ = &s_.open(table, alias, db::buffering::table);
        alias_ = alias;
        cursor_->set_order(q("lkey"));
        return true;
    }
    db::cursor& cursor() const { return *cursor_; }

private:
    db::session& s_;
    QString folder_;
    QString lock_, alias_;
    db::cursor* cursor_ = nullptr;
};

// How a section's read ended, told: false when it did not read to its end. `kind` names the
// records ("article", "price").
bool read_to_the_end(sequence_end end, const QString& lib, const QString& kind, const QString& failure, QStringList& messages)
{
    if (end == sequence_end::call_failed) {
        messages << lib + QStringLiteral(": the cash program's answer failed");
        return false;
    }
    if (end == sequence_end::invalid) {
        framework::run_log::write(log_source, kind + QStringLiteral(" record not taken over: ") + failure);
        QString told = kind + QStringLiteral(" record not taken over: ") + failure;
        told[0] = told[0].toUpper();
        messages << told;
        return false;
    }
    return true;
}

// The section's rows written in one transaction: false, the store's message added, when not.
bool save_section(db::session& s, db::cursor& c, QStringList& messages)
{
    try {
        s.save({&c});
    } catch (const db::error& e) {
        messages << QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

// The rows of the house's prices by article and day. An article is numbered once and a row
// is found by the article's number and the day; the records bring an article's days one
// after the other, so most find their article as the record before did, without a lookup.
class price_rows {
public:
    explicit price_rows(qsizetype expected) { rows_.reserve(expected); }
    // The record number of the row of `article` and `day`; a row not met yet is made 0 and
    // `unknown`. The reference stands until the next call.
    long long& at(const QString& article, int64_t day, bool& unknown)
    {
        if (last_ < 0 || article != last_article_) {
            auto known = articles_.constFind(article);
            if (known == articles_.cend())
                known = articles_.emplace(article, int(articles_.size()));
            last_ = known.value();
            last_article_ = article;
        }
        const quint64 key = (quint64(quint32(last_)) << 32) | quint32(day);
        auto row = rows_.find(key);
        unknown = row == rows_.end();
        if (unknown)
            row = rows_.emplace(key, 0);
        return row.value();
    }

private:
    QHash<QString, int> articles_;
    QHash<quint64, long long> rows_;
    QString last_article_;
    int last_ = -1;
};

// The rows of the house already stored, by key, so that a record finds its row without a
// seek of its own.
template <class Key, class Hash = std::hash<Key>>
std::unordered_map<Key, long long, Hash> stored_rows(db::cursor& c, const framework::house_key& house,
                                                     const std::function<Key(const db::cursor&)>& key)
{
    std::unordered_map<Key, long long, Hash> rows;
    rows.reserve(size_t(c.reccount()) + 1024);
    c.refresh();
    c.scan_key({house.org(), house.firm()}, [&](db::cursor& row) {
        rows.emplace(key(row), row.recno());
        return true;
    });
    return rows;
}

}  // namespace

article_import::article_import(db::session& s, cash_program& program, const framework::globals& state)
    : s_(s), state_(state), program_(program)
{
}

article_import_result article_import::run(const framework::house_key& at, bool articles, bool prices)
{
    article_import_result r;
    house_ = at;
    QString nelvpos_no, nelvpos_dr;
    bool house = false;
    s_.read_rows(q("SELECT nelvpos_no, nelvpos_dr FROM s_firm WHERE org = ? AND firm = ?"), {value(house_.org()), value(house_.firm())},
                 [&](const std::vector<value>& v) {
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
    const auto& u = state_.user;
    params_ = cash_params(u.g_user, nelvpos_no, u.g_seclevel, nelvpos_dr);
    if (articles && !read_articles(r))
        r.failed = true;
    if (prices && !r.failed && !read_prices(r))
        r.failed = true;
    return r;
}

bool article_import::read_articles(article_import_result& r)
{
    const QString lib = q("qp_article");
    import_section section(s_, state_.inst.g_nelvpos_pa);
    if (!section.open(program_, lib, QStringLiteral("Interface Artikelstamm fehlt!"), q("article import ") + house_.key(),
                      QStringLiteral("Artikelstamm wird von anderen Programmen/Benutzern verwendet!"), q("s_article"),
                      q("w_import_article"), r.messages))
        return false;
    db::cursor& c = section.cursor();
    std::unordered_map<QString, long long> rows =
        stored_rows<QString>(c, house_, [](const db::cursor& x) { return x.text(q("article")); });
    const value user(state_.user.g_user);
    const value now(xbase::datetime::from_qdatetime(os::clock::now()));
    const value blank_stamp{xbase::datetime()};
    const value org(house_.org()), firm(house_.firm());
    const int f_org = c.field_index(q("org")), f_firm = c.field_index(q("firm")), f_article = c.field_index(q("article")),
              f_user = c.field_index(q("user")), f_wdate = c.field_index(q("wdate")), f_cdate = c.field_index(q("cdate"));
    // the table's index of each field a record gives (always the same fields, in the same
    // order), looked up with the first record
    std::vector<int> index;
    QString failure;
    const sequence_end end = sequence(program_, lib, params_, article_record::length, [&](const QString& text) {
        const article_read a = read_article(text);
        if (!a.record) {
            failure = a.error;
            return false;
        }
        if (!a.record->taken) {
            ++r.passed;
            return true;
        }
        const QString number = a.record->article;
        const auto [at, unknown] = rows.try_emplace(number, 0);
        if (unknown || !c.go_record(at->second)) {
            c.append();
            c.replace(f_org, org);
            c.replace(f_firm, firm);
            c.replace(f_article, value(number));
            at->second = c.recno();
            ++r.new_articles;
        }
        const auto& fields = a.record->fields;
        if (index.size() != fields.size()) {
            index.clear();
            for (const auto& f : fields)
                index.push_back(c.field_index(f.first));
        }
        for (size_t i = 0; i < fields.size(); ++i)
            if (index[i] >= 0)
                c.replace(index[i], fields[i].second);
        c.replace(f_user, user);
        c.replace(f_wdate, now);
        c.replace(f_cdate, blank_stamp);
        ++r.articles;
        return true;
    });
    const bool ok = read_to_the_end(end, lib, q("article"), failure, r.messages);
    if (!save_section(s_, c, r.messages)) {
        r.articles = r.new_articles = 0;
        return false;
    }
    return ok;
}

bool article_import::read_prices(article_import_result& r)
{
    const QString lib = q("qp_pricelist");
    import_section section(s_, state_.inst.g_nelvpos_pa);
    if (!section.open(program_, lib, QStringLiteral("Interface Preisstamm fehlt!"), q("price import ") + house_.key(),
                      QStringLiteral("Preisstamm wird von anderen Programmen/Benutzern verwendet!"), q("s_pricelist"),
                      q("w_import_price"), r.messages))
        return false;
    db::cursor& c = section.cursor();
    price_rows rows(c.reccount() + 1024);
    c.refresh();
    c.scan_key({house_.org(), house_.firm()}, [&](db::cursor& row) {
        bool unknown = false;
        long long& stored = rows.at(row.text(q("article")), row.day(q("pricedate")).jdn(), unknown);
        if (unknown)  // of two rows of one day the first
            stored = row.recno();
        return true;
    });
    const value user(state_.user.g_user);
    const value now(xbase::datetime::from_qdatetime(os::clock::now()));
    const value blank_stamp{xbase::datetime()};
    const value org(house_.org()), firm(house_.firm());
    const int f_org = c.field_index(q("org")), f_firm = c.field_index(q("firm")), f_article = c.field_index(q("article")),
              f_date = c.field_index(q("pricedate")), f_price = c.field_index(q("pricea")), f_currency = c.field_index(q("pricec")),
              f_user = c.field_index(q("user")), f_wdate = c.field_index(q("wdate")), f_cdate = c.field_index(q("cdate"));
    QString failure;
    const sequence_end end = sequence(program_, lib, params_, price_record::length, [&](const QString& text) {
        const price_read p = read_price(text);
        if (!p.record) {
            failure = p.error;
            return false;
        }
        bool unknown = false;
        long long& stored = rows.at(p.record->article, p.record->pricedate.jdn(), unknown);
        if (unknown || !c.go_record(stored)) {
            c.append();
            c.replace(f_org, org);
            c.replace(f_firm, firm);
            c.replace(f_article, value(p.record->article));
            c.replace(f_date, value(p.record->pricedate));
            stored = c.recno();
            ++r.new_prices;
        }
        c.replace(f_price, value(p.record->pricea));
        c.replace(f_currency, value(p.record->pricec));
        c.replace(f_user, user);
        c.replace(f_wdate, now);
        c.replace(f_cdate, blank_stamp);
        ++r.prices;
        return true;
    });
    const bool ok = read_to_the_end(end, lib, q("price"), failure, r.messages);
    if (!save_section(s_, c, r.messages)) {
        r.prices = r.new_prices = 0;
        return false;
    }
    return ok;
}

}  // namespace engines::prices
