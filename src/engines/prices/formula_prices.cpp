/*
 * Recalculates the dated prices of a house that carry a formula and stores the ones that changed.
 * A run checks the trigger file, lists the formula rows from today on, prepares an expression
 * context with the house, the availability arrays and the price lookup, then evaluates and stores
 * row by row. The formulas see the current row through variables and bindings that are refilled
 * before each evaluation. Trigger files are deleted at the end, after a run that was not cut
 * short. The batch entry point repeats this per house and writes the outcome to the run log.
 */
#include "engines/prices/formula_prices.h"

#include <span>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include "engines/availability/f_freebeds.h"
#include "engines/prices/article_price.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "framework/nelv.h"
#include "framework/run_log.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/expr/array.h"
#include "platform/expr/binding.h"
#include "platform/expr/context.h"
#include "platform/expr/program.h"
#include "platform/os/clock.h"
#include "platform/os/install_path.h"
#include "platform/xbase/convert.h"

using xbase::decimal;
using xbase::value;

namespace engines::prices {

namespace {

const QString k_prices = QStringLiteral("fp_pricelist");
// Both bounds are exclusive: a result of exactly -99999 or 999999 is not stored.
const decimal k_low(-99999);
const decimal k_high(999999);
// A formula of more than one line (at 2550 characters a line) is a script.
constexpr int k_line_width = 2550;

// The availability arrays as formulas index them: row = day number, column = room type,
// the last column the house.
void fill_array(expr::array& target, const f_freebeds::grid& g)
{
    // An empty grid becomes a single zero, so a formula reading element (1, 1) still gets a
    // number.
    if (g.rows() <= 0 || g.columns() <= 0) {
        target = expr::array(1, 1);
        target.at(1, 1) = value(decimal());
        return;
    }
    target = expr::array(g.rows(), g.columns());
    for (int d = 0; d < g.rows(); ++d)
        for (int t = 0; t < g.columns(); ++t)
            target.at(d + 1, t + 1) = value(g.at(d, t));
}

// The price formula as it runs: the first seven characters of a one-line formula are its
// label ("PRICE= " by the editors' habit) and are not evaluated.
expr::program compile_formula(const QString& stored)
{
    // Trimming comes first, so leading blanks do not shift the label and a trailing line break
    // does not turn a one-line formula into a script.
    const QString text = stored.trimmed();
    const bool script = text.contains(u'\n') || text.contains(u'\r') || text.size() > k_line_width;
    if (script)
        return expr::program::compile_script(text);
    // "PRICE= pricea*2" leaves "pricea*2". The cut goes by position, not by the word, so a
    // one-line formula stored without a label loses its first seven characters. Scripts above are
    // compiled whole.
    return expr::program::compile_expression(text.mid(7));
}

}  // namespace

QString formula_prices::outcome::summary(const framework::house_key& house) const
{
    // `skipped` is the reason when the run ended before its first row; the counts below have
    // meaning once `ran` is set.
    if (!ran)
        return QStringLiteral("Price update %1/%2: not run (%3)").arg(house.org(), house.firm(), skipped);
    QString line = QStringLiteral("Price update %1/%2: %3 formula prices, %4 changed, %5 failed")
                       .arg(house.org(), house.firm())
                       .arg(rows)
                       .arg(changed)
                       .arg(failures.size());
    if (stopped)
        line += QStringLiteral("; stopped: ") + store_error;
    if (!deleted.isEmpty())
        line += QStringLiteral("; trigger files deleted: ") + deleted.join(QStringLiteral(", "));
    if (!refused.isEmpty())
        line += QStringLiteral("; trigger files left alone: ") + refused.join(QStringLiteral(", "));
    return line;
}

formula_prices::formula_prices(db::session& s, nelv& config) : s_(s), config_(config) {}

// Gives the full path of a trigger file, or an empty string when the name is blank, leads out of
// the folder, or is not a regular file there. Existence is part of the answer, so callers use an
// empty result as "not there".
QString formula_prices::trigger_path(const QString& folder, const QString& name)
{
    const QString trimmed = name.trimmed();
    if (folder.isEmpty() || trimmed.isEmpty() || !os::install_path::is_relative_inside(trimmed))
        return {};
    const QString path = os::install_path::resolve(folder, trimmed);
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile())
        return {};
    // Every folder on the way must be the exchange folder's own, not a link out of it.
    const QString base = QFileInfo(folder).canonicalFilePath();
    const QString real = info.canonicalFilePath();
    // The added slash keeps a sibling folder from matching: with base "/x/EXCHANGE", the file
    // "/x/EXCHANGE2/a.csv" is turned down. Either canonical path is empty when its file or folder
    // does not exist.
    if (base.isEmpty() || real.isEmpty() || !real.startsWith(base + u'/'))
        return {};
    return path;
}

// Start conditions tied to single organisations; `why` is written only when the answer is false.
// `run` does not ask this itself, so a caller that wants these conditions must call it first.
bool formula_prices::may_start(const QString& org, const QString& user, const QDateTime& now, QString& why) const
{
    const QString o = org.trimmed();
    // Minutes 0 to 4 pass: at 10:04 the unattended user may start, at 10:05 not. Other users are
    // not held to the time.
    if (o == u"K&Y" && user.trimmed() == u"*KOVAUTO" && now.time().minute() >= 5) {
        why = QStringLiteral("the unattended run recalculates this organisation in the first five minutes of an hour");
        return false;
    }
    if (o == u"OXB") {
        const QString folder = exchange_.isEmpty() ? QDir(s_.inst().root()).filePath(QStringLiteral("EXCHANGE")) : exchange_;
        if (trigger_path(folder, QStringLiteral("revcalendar.csv")).isEmpty()) {
            why = QStringLiteral("revcalendar.csv is not there");
            return false;
        }
    }
    return true;
}

// Takes a list of keys before anything is written, so storing prices does not disturb the read.
// The order by article and date is also the order of calculation: a price early in the list is
// already stored when a later formula runs.
std::vector<formula_prices::work_row> formula_prices::work_list(const framework::house_key& house, const xbase::date& today)
{
    std::vector<work_row> rows;
    s_.read_rows(QStringLiteral("SELECT article, pricedate, pfunction FROM s_pricelist WHERE org = ? AND firm = ? AND pricedate >= ? "
                                "ORDER BY article, pricedate"),
                 {value(s_.padded(QStringLiteral("s_pricelist"), QStringLiteral("org"), house.org())),
                  value(s_.padded(QStringLiteral("s_pricelist"), QStringLiteral("firm"), house.firm())), value(today)},
                 [&](const std::vector<value>& r) {
                     // Blank formulas are dropped here and not in the query; only the key is kept,
                     // since the formula is read again when its turn comes.
                     if (r[2].is_text() && !r[2].text().trimmed().isEmpty())
                         rows.push_back({r[0].is_text() ? r[0].text() : QString(), r[1].is_date() ? r[1].as_date() : xbase::date()});
                     return true;
                 });
    return rows;
}

namespace {

// The availability arrays the formulas read (a_free, a_all, a_freea): the house's free,
// total and quota beds by room type from today.
void fill_availability(db::session& s, nelv& config, expr::context& ctx, const db::cursor& house, const framework::house_key& at,
                       const xbase::date& today)
{
    // Opened only when the session does not have them yet; a cursor that is already open keeps the
    // order it has.
    for (const char* t : {"s_room", "s_closed", "s_reser_d"})
        if (!s.find(QString::fromLatin1(t)))
            s.open(QString::fromLatin1(t)).set_order(QStringLiteral("lkey"));
    f_freebeds engine(s, &config);
    const int types = framework::room_type_count();
    const value nights = config.default_value(QStringLiteral("nights"), value(decimal()));
    // The house's quota number, or a blank of the same width when the house was not found. It also
    // decides `i_quota` below: "1" for blank, "I" otherwise.
    const QString web = house.found() ? house.text(QStringLiteral("quota_no")) : house.padded(QStringLiteral("quota_no"), {});
    engine.i_org = at.org();
    engine.i_firm = at.firm();
    engine.i_arrival = today;
    // The default number of nights, rounded to a whole number; a default that is not numeric gives
    // 0.
    engine.i_nights = nights.is_numeric() ? int(nights.number().round(0).to_int()) : 0;
    engine.i_beds = decimal();
    engine.i_ident = QStringLiteral("      #*         ");
    engine.i_position = 0;
    engine.i_guest_r = web;
    engine.i_quota = web.trimmed().isEmpty() ? QStringLiteral("1") : QStringLiteral("I");
    engine.i_guestlist = false;
    engine.i_guesttypes = false;
    engine.i_rt.assign(size_t(types), decimal());
    engine.i_showf_rt = 2000;
    // Fifteen room types use the extended calculation, any other count the plain one. Without a
    // house neither runs, and the arrays are filled from the grids as the new engine holds them.
    if (house.found())
        types == 15 ? engine.calcdetailex() : engine.calcdetail();
    fill_array(ctx.array_variable(QStringLiteral("a_free")), engine.o_rtypefree);
    fill_array(ctx.array_variable(QStringLiteral("a_all")), engine.o_rtypetotal);
    fill_array(ctx.array_variable(QStringLiteral("a_freea")), engine.o_rtypequota);
}

// Trigger files go only after a complete run: a stopped run leaves them for the next.
void remove_trigger_files(formula_prices::outcome& out, const QString& folder, const QString& org, const QString& trigger)
{
    // `must_exist` separates the two kinds of file. One named by the organisation may be absent
    // without a word, but is reported when something of that name exists and `trigger_path` turns
    // it down. The configured trigger was there at the start, so its absence now is reported too.
    auto remove = [&](const QString& name, bool must_exist) {
        const QString path = formula_prices::trigger_path(folder, name);
        if (path.isEmpty()) {
            if (must_exist || QFileInfo::exists(os::install_path::resolve(folder, name)) || !os::install_path::is_relative_inside(name))
                out.refused.push_back(name);
            return;
        }
        if (QFile::remove(path))
            out.deleted.push_back(name);
    };
    if (org.trimmed() == u"OXB")
        remove(QStringLiteral("revcalendar.csv"), false);
    if (org.trimmed() == u"WOJ")
        remove(QStringLiteral("pricetable.csv"), false);
    if (!trigger.isEmpty())
        remove(trigger, true);
}

}  // namespace

// Ends early with `skipped` set when the trigger file is missing or no formula row is left. Failed
// formulas are collected and the loop goes on, whereas a failed store ends it. Prices stored
// before a stop stay stored, as each has its own transaction.
formula_prices::outcome formula_prices::run(const framework::house_key& at, const xbase::date& today)
{
    outcome out;
    const QString &org = at.org(), &firm = at.firm();
    const QString folder = exchange_.isEmpty() ? QDir(s_.inst().root()).filePath(QStringLiteral("EXCHANGE")) : exchange_;

    // The code list "pricefile" (entry with an empty code): the trigger file and whether the
    // availability arrays are computed.
    QString trigger;
    // Stays true when there is no "pricefile" entry; once there is one, its control string
    // decides.
    bool arrays = true;
    config_.set_house(org, firm);
    config_.setpool();
    if (config_.code(QStringLiteral("pricefile"), value(QString()))) {
        const QString control = config_.control();
        // The first 49 characters are the file name and the 50th is the switch for the arrays. A
        // control string shorter than 50 characters turns them off.
        trigger = control.left(49).trimmed();
        arrays = control.mid(49, 1) == u"Y";
    }
    QString trigger_file;
    if (!trigger.isEmpty()) {
        trigger_file = trigger_path(folder, trigger);
        if (trigger_file.isEmpty()) {
            out.skipped = QStringLiteral("the trigger file %1 is not there").arg(trigger);
            return out;
        }
    }

    // Read after the trigger check, so a house still waiting for its file costs no price query.
    const std::vector<work_row> work = work_list(at, today);
    out.rows = int(work.size());
    if (work.empty()) {
        out.skipped = QStringLiteral("no formula prices from today on");
        return out;
    }
    out.ran = true;

    // The house, positioned where the availability engine and the formulas read it.
    if (!s_.find(QStringLiteral("s_firm")))
        s_.open(QStringLiteral("s_firm")).set_order(QStringLiteral("lkey"));
    db::cursor& house = s_.at(QStringLiteral("s_firm"));
    house.set_order(QStringLiteral("lkey"));
    // The position is shared: the availability engine's setup and the s_firm names in formulas
    // both read this cursor, so it must be set before either is used.
    house.seek(at.key(), db::seek_mode::exact);

    expr::context ctx(s_.settings());
    // Limits the steps a formula may take, so that an endless loop in a script cannot hold up the
    // run.
    ctx.set_step_limit(formula_step_budget);
    ctx.set_clock([] { return os::clock::now(); });

    if (arrays)
        fill_availability(s_, config_, ctx, house, at, today);

    // The dated price being recalculated, as the formula reads it.
    struct current_row {
        QString article;
        xbase::date pricedate;
        decimal pricea;
        QString pricec;
    } cur;
    // References into the context: the loop assigns through them, while org and firm are set once
    // because they hold for the whole run.
    value& v_n = ctx.variable(QStringLiteral("n"));
    value& v_org = ctx.variable(QStringLiteral("org"));
    value& v_firm = ctx.variable(QStringLiteral("firm"));
    value& v_article = ctx.variable(QStringLiteral("article"));
    value& v_pricedate = ctx.variable(QStringLiteral("pricedate"));
    v_org = value(org);
    v_firm = value(firm);

    db::session* session = &s_;
    // Resolves names of two parts, table and field; a null result means the name is not known
    // here. Org and firm are captured as copies, the row by reference because it changes.
    ctx.add_resolver([&cur, session, org, firm](const expr::name_ref& name) -> expr::binding_ptr {
        if (name.parts.size() != 2)
            return nullptr;
        const QString& table = name.parts[0];
        const QString& field = name.parts[1];
        if (table == u"p_this") {
            if (field != u"getprice")
                return nullptr;
            // p_this offers the one price lookup and nothing else.
            class getprice_binding : public expr::binding {
            public:
                getprice_binding(db::session* s, QString o, QString f) : s_(s), org_(std::move(o)), firm_(std::move(f)) {}
                // Reached when a formula names getprice without arguments; there is no price to
                // give without a date and an article.
                value get() override { throw expr::runtime_error(QStringLiteral("getprice needs a date and an article")); }
                value call(std::span<const value> args) override
                {
                    if (args.size() != 2 || !args[0].is_date() || !args[1].is_text())
                        throw expr::runtime_error(QStringLiteral("getprice(date, article) takes a date and an article"));
                    // The formula gives date then article, the lookup takes article then date,
                    // hence the swapped indexes. The house is fixed to the one being run.
                    return value(article_price::getprice(*s_, framework::house_key(org_, firm_), args[1].text(), args[0].as_date(), QString()));
                }

            private:
                db::session* s_;
                QString org_, firm_;
            };
            return std::make_shared<getprice_binding>(session, org, firm);
        }
        if (table == u"s_pricelist") {
            if (field == u"article")
                return expr::make_binding([&cur] { return value(cur.article); });
            if (field == u"pricedate")
                return expr::make_binding([&cur] { return value(cur.pricedate); });
            if (field == u"pricea")
                return expr::make_binding([&cur] { return value(cur.pricea); });
            if (field == u"pricec")
                return expr::make_binding([&cur] { return value(cur.pricec); });
            if (field == u"org")
                return expr::make_binding([org] { return value(org); });
            if (field == u"firm")
                return expr::make_binding([firm] { return value(firm); });
            return nullptr;
        }
        if (table == u"s_firm") {
            db::cursor* h = session->find(QStringLiteral("s_firm"));
            // A field that s_firm does not have gets no binding, so a misspelt name is not quietly
            // read as an empty value.
            if (!h || h->field_index(field) < 0)
                return nullptr;
            return expr::make_binding([session, field] {
                // Looked up again at each evaluation instead of keeping a cursor pointer in the
                // binding. With no row under the cursor the formula gets an empty value.
                db::cursor* c = session->find(QStringLiteral("s_firm"));
                return c && !c->eof() ? c->get(field) : value();
            });
        }
        return nullptr;
    });

    // A cursor under its own alias, so seeking here does not move an s_pricelist cursor used
    // elsewhere in the session. It stays open, and the next house of the same session uses it
    // again.
    if (!s_.find(k_prices)) {
        db::cursor& c = s_.open(QStringLiteral("s_pricelist"), k_prices, db::buffering::row);
        c.set_order(QStringLiteral("lkey"));
    }
    db::cursor& prices = s_.at(k_prices);
    prices.set_order(QStringLiteral("lkey"));

    QHash<QString, expr::program> programs;
    bool user_stop = false;
    const int total = int(work.size());
    for (int i = 0; i < total; ++i) {
        const work_row& w = work[size_t(i)];
        prices.refresh();
        // The row may have been deleted since the list was made; it is then passed over without
        // counting as a failure.
        const bool found = prices.seek_fields({org, firm, w.article, w.pricedate}, db::seek_mode::exact);
        // The share done, once the row is read.
        if (progress_ && !progress_(100 * (i + 1) / total)) {
            user_stop = true;
            break;
        }
        if (!found)
            continue;
        const QString formula = prices.text(QStringLiteral("pfunction"));
        cur.article = prices.text(QStringLiteral("article"));
        cur.pricedate = prices.day(QStringLiteral("pricedate"));
        cur.pricea = prices.number(QStringLiteral("pricea"));
        cur.pricec = prices.text(QStringLiteral("pricec"));
        // Today gives 1 and tomorrow 2, the same count as the rows of the availability arrays, so
        // a formula can use `n` directly as the day index.
        v_n = value(decimal(static_cast<long long>(cur.pricedate - today + 1)));
        v_article = value(cur.article);
        v_pricedate = value(cur.pricedate);
        value result;
        try {
            // a rule copies its formula to every day: each text is compiled once a run
            auto compiled = programs.find(formula);
            if (compiled == programs.end()) {
                // Bounds the memory of the cache. The clearing must come before the insert, since
                // it would invalidate the iterator used below.
                if (programs.size() >= 4096)
                    programs.clear();
                compiled = programs.insert(formula, compile_formula(formula));
            }
            result = compiled->run(ctx);
        } catch (const std::exception& e) {
            // Covers compiling as well as running. A text that does not compile never enters the
            // cache, so it is tried again and listed for each of its days. The old price stays.
            out.failures.push_back({cur.article, cur.pricedate, QString::fromUtf8(e.what())});
            continue;
        }
        // A result that is no number, or one outside the bounds below, leaves the price as it is
        // and is not listed as a failure. A formula can use this to keep the stored price.
        if (!result.is_numeric())
            continue;
        const decimal amount = result.number();
        if (!(amount > k_low && amount < k_high))
            continue;
        const decimal price = amount.round(2);
        // Compared after rounding: a result of 49.996 against a stored 50.00 writes nothing, so
        // the change time and the count stay untouched.
        if (price == cur.pricea)
            continue;
        // Stored at once, in a transaction of its own, without overriding a change stored
        // meanwhile by someone else.
        try {
            // These two lines change the row buffer only; the transaction starts afterwards and
            // spans just the save. The count goes up after the commit, so it holds stored prices
            // alone.
            prices.replace(QStringLiteral("pricea"), value(price));
            prices.replace(QStringLiteral("cdate"), value(os::clock::now_value()));
            db::transaction_guard tx(s_, QStringLiteral("s_pricelist"), {QStringLiteral("s_pricelist")});
            prices.save_row();
            tx.commit();
            ++out.changed;
        } catch (const db::error& e) {
            // Drops the buffered price and time, which would otherwise remain pending in a cursor
            // that outlives this run.
            prices.revert_all();
            out.stopped = true;
            // "Error:" and the number right-aligned in five, as every failed store tells it
            const int number = e.engine_code() ? e.engine_code() : 1000 + int(e.code());
            out.store_error = QStringLiteral("%1 %2 (%3 %4)")
                                  .arg(number, 5)
                                  .arg(e.cause().isEmpty() ? QString::fromUtf8(e.what()) : e.cause(), xbase::alltrim(cur.article),
                                       xbase::dtos(cur.pricedate));
            break;
        }
    }
    // Reports completion even after a failed store, but not when the callback itself asked to
    // stop.
    if (progress_ && !user_stop)
        progress_(100);

    if (!out.stopped && !user_stop)
        remove_trigger_files(out, folder, org, trigger);
    return out;
}

// Works through the houses one after another; a house that may not start or that throws is logged
// and the next one follows.
void update_prices(db::session& s, nelv& config, const QStringList& houses, const QString& user, const QString& exchange_folder)
{
    formula_prices run(s, config);
    run.set_exchange_folder(exchange_folder);
    for (const QString& house : houses) {
        const framework::house_key here = framework::house_key::of_key(house);
        const QString org = here.org(), firm = here.firm();
        QString why;
        if (!run.may_start(org, user, os::clock::now(), why)) {
            framework::run_log::write(QStringLiteral("update_prices"), QStringLiteral("Price update %1/%2: not run (%3)").arg(org, firm, why));
            continue;
        }
        formula_prices::outcome o;
        try {
            // The date is asked for per house, so in a batch running past midnight the later
            // houses start from the new day.
            o = run.run(here, os::clock::today());
        } catch (const std::exception& e) {
            framework::run_log::write(QStringLiteral("update_prices"),
                                      QStringLiteral("Price update %1/%2: failed: %3").arg(org, firm, QString::fromUtf8(e.what())));
            continue;
        }
        // The failed formulas are written one by one before the summary line, which gives just
        // their number.
        for (const formula_prices::failure& f : o.failures)
            framework::run_log::write(QStringLiteral("update_prices"),
                                      QStringLiteral("Price formula failed: article %1, date %2: %3")
                                          .arg(xbase::alltrim(f.article), xbase::dtos(f.pricedate), f.message));
        framework::run_log::write(QStringLiteral("update_prices"), o.summary(here));
    }
}

}  // namespace engines::prices
