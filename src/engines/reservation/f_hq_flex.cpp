// f_hq: flexible prices: the reservation's agreed price of an article, the formula files of
// the variant rule "98", and the prices of flexible articles kept as price records.
#include <algorithm>

#include <QFile>

#include "engines/availability/fb_config.h"
#include "engines/common/reservation_context.h"
#include "engines/common/row_fields.h"
#include "engines/reservation/f_hq.h"
#include "engines/reservation/f_hq_run.h"
#include "engines/reservation/popup013_2.h"
#include "framework/house_key.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/expr/binding.h"
#include "platform/expr/context.h"
#include "platform/expr/program.h"
#include "platform/os/clock.h"
#include "platform/os/install_path.h"
#include "platform/xbase/convert.h"

using engines::reservation::blank;
using engines::common::row_fields;
using xbase::date;
using xbase::decimal;

namespace {


// A field of a cursor's current row, read when the formula reads it; never written.
class field_view : public expr::binding {
public:
    field_view(db::cursor& c, int field) : c_(c), field_(field) {}
    // Away from any row the formula gets an empty value instead of a failed read, so it may name a
    // table that has no current row.
    xbase::value get() override { return c_.on_row() ? c_.get(field_) : xbase::value(); }

private:
    // Held by reference: the cursor must outlive the binding, and moving it changes what the next
    // read gives.
    db::cursor& c_;
    int field_;
};

}  // namespace

// Lets formulas name fields as "alias.field" and, with plain set, by the bare field name. The
// resolver keeps ctx by reference, so ctx must live as long as run; aliases is copied.
void engines::reservation::read_only_rows(expr::context& run, common::reservation_context& ctx, const QStringList& aliases, bool plain)
{
    run.add_resolver([&ctx, aliases, plain](const expr::name_ref& n) -> expr::binding_ptr {
        QStringList from;
        QString field;
        // Only the formula's spelling is lower-cased, so aliases must arrive in lower case:
        // "S_RESER.arrival" matches an entry "s_reser".
        if (n.parts.size() == 2 && aliases.contains(n.parts[0].toLower())) {
            from << n.parts[0].toLower();
            field = n.parts[1];
        } else if (plain && n.parts.size() == 1) {
            // A bare name goes to the first alias in the list that has such a field, so the order
            // of aliases decides between tables sharing a name.
            from = aliases;
            field = n.parts[0];
        } else {
            return nullptr;
        }
        for (const QString& alias : from) {
            db::cursor* c = ctx.find(alias);
            const int i = c ? c->field_index(field) : -1;
            if (i >= 0)
                return std::make_shared<field_view>(*c, i);
        }
        return nullptr;
    });
}

// The reference stays good until the records are dropped or, outside a run, until the next call on
// the same thread refills the buffer. Copy the list to keep it longer.
const std::vector<f_hq_price_record>& f_hq::price_records()
{
    static const std::vector<f_hq_price_record> none;
    db::cursor* pr = ctx_->find(QStringLiteral("s_reser_pr"));
    if (!pr)
        return none;
    db::cursor& reser = ctx_->s_reser();
    const std::vector<xbase::value> key = engines::reservation::reservation_fields(reser);
    if (run_) {
        // Read once per run; an empty result is kept too, so a reservation without records is not
        // read again. Whoever adds a record must reset this.
        if (!run_->records)
            run_->records = engines::reservation::price_records_of(*pr, key);
        return *run_->records;
    }
    static thread_local std::vector<f_hq_price_record> fresh;
    fresh = engines::reservation::price_records_of(*pr, key);
    return fresh;
}

std::optional<QString> f_hq::control_of(const QString& list, const QString& code)
{
    if (!run_)
        return engines::availability::fb_config(nelv1_).control(list, code);
    std::pair<QString, QString> key{list, code};
    auto it = run_->codes.find(key);
    // The test is whether the key is present, not whether a control was found, so a missing code
    // is also looked up just once per run.
    if (it == run_->codes.end())
        it = run_->codes.emplace(key, engines::availability::fb_config(nelv1_).control(list, code)).first;
    return it->second;
}

decimal f_hq::invoicearticleflexprice(const date& day, const QString& article_in)
{
    // r points into the list behind price_records, which outlives this statement. Without an
    // agreement for the day the result is zero.
    const f_hq_price_record* r = engines::reservation::price_agreement(price_records(), s_.padded(QStringLiteral("s_article"), QStringLiteral("article"), article_in), day);
    return r ? r->pricea : decimal();
}

// Three outcomes: "*none" when the article has no readable formula file, an empty string when the
// formula yields something other than text, else the formula's text.
QString f_hq::invoicearticleflexformula(const QString& mode, const date& day, const decimal& quantity, const decimal& rooms,
                                        const QString& article_in)
{
    static const QString none = QStringLiteral("*none");
    // The article comes padded; untrimmed, "BRK  " would look for "BRK  .txt" instead of
    // "BRK.txt".
    const QString article = xbase::rtrim(article_in);
    // The code names one file of the folder; a code that would name anything else has none.
    const QString name = article + QStringLiteral(".txt");
    if (article.isEmpty() || !os::install_path::is_plain_file_name(name))
        return none;
    const QString path = os::install_path::first_existing(s_.inst().root(), {QStringLiteral("macros/") + name});
    if (path.isEmpty())
        return none;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return none;
    const QString text = QString::fromUtf8(f.readAll());

    // The formula sees its arguments and the fields of the reservation, the path and the
    // article, read-only; nothing of the form or the engine.
    expr::context run(s_.settings());
    run.set_variable(QStringLiteral("p_mode"), mode);
    run.set_variable(QStringLiteral("p_date"), day);
    run.set_variable(QStringLiteral("p_quantity"), quantity);
    run.set_variable(QStringLiteral("p_rooms"), rooms);
    run.set_variable(QStringLiteral("p_article"), s_.padded(QStringLiteral("s_article"), QStringLiteral("article"), article));
    // With plain false, a bare field name is not resolved here; the formula must write
    // s_reser.arrival, not arrival.
    engines::reservation::read_only_rows(run, *ctx_, {QStringLiteral("s_reser"), QStringLiteral("s_reser_p"), QStringLiteral("s_article")},
                               false);
    const xbase::value result = expr::program::compile_script(text).run(run);
    return result.is_text() ? result.text() : QString();
}

// Adds a price record unless the article already has one for that day or the day has reached the
// stop date. An existing price is never overwritten here.
void f_hq::invoicewritepr2(const QString& article_in, const date& day, const decimal& price, const QString& currency)
{
    const QString article = s_.padded(QStringLiteral("s_article"), QStringLiteral("article"), article_in);
    for (const f_hq_price_record& r : price_records())
        if (r.article == article && r.billdate == day)
            return;
    // Looked up once and then kept, also when nothing is set: the empty date then means no limit.
    if (!stopyield_) {
        stopyield_ = date();
        if (nelv1_) {
            const xbase::value v = nelv1_->default_value(QStringLiteral("stopyield"), xbase::value(date()));
            if (v.is_date())
                stopyield_ = v.as_date();
            else if (v.is_datetime())
                stopyield_ = v.as_datetime().to_date();
        }
    }
    // The stop day itself is excluded: with 10 June set, 9 June is still written and 10 June is
    // not.
    if (!stopyield_->empty() && day >= *stopyield_)
        return;
    db::cursor& pr = ctx_->at(QStringLiteral("s_reser_pr"));
    engines::reservation::popup013_2(ctx_->s_reser(), pr, 0);
    // The kept list lacks the new record; dropping it makes the next price_records call read
    // again, so a second call for the same article and day finds this one.
    if (run_)
        run_->records.reset();
    // These fields go into the row on which popup013_2 leaves pr, so nothing may move pr in
    // between.
    pr.replace(QStringLiteral("article"), article);
    pr.replace(QStringLiteral("billdate"), day);
    pr.replace(QStringLiteral("pricea"), price);
    pr.replace(QStringLiteral("pricec"), currency);
}
