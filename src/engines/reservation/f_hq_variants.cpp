// f_hq: the article chain of the automatic invoice (variants, split articles), the variant
// rules of an article, the first-day rule and the package admission test.
#include "engines/common/code_control.h"
#include "engines/common/dated_values.h"
#include "engines/reservation/f_hq.h"
#include "engines/reservation/f_hq_run.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using engines::common::dated_values;
using engines::reservation::blank;
using xbase::date;
using xbase::decimal;

namespace {


// A whole number 0..999 as three digits; nothing when it does not fit.
std::optional<QString> digits(const decimal& n, int width = 3)
{
    // A negative number or a fraction gets no key rather than a rounded one, so a quantity of 2.5
    // matches no numbered variant.
    if (n < decimal(0) || n != n.truncate(0))
        return std::nullopt;
    const long long v = n.to_int();
    long long limit = 1;
    for (int i = 0; i < width; ++i)
        limit *= 10;
    // With width 2 the limit is 100: 99 passes as "99", while 100 gives nothing instead of a
    // longer text that would break the fixed key width.
    if (v >= limit)
        return std::nullopt;
    // The leading zeros make text order agree with number order, which the variant lookup relies
    // on when it compares codes as text: "009" sorts before "010", while "9" would sort after
    // "10".
    return QString::number(v).rightJustified(width, u'0');
}

}  // namespace

// Follows variants from the start article until one has no rule or its rule gives the article
// itself, calls step() there, then does the same for the split article remembered from the start.
// If A has variant B and split article S, step() runs for B, then on_split() is called and the
// walk goes on from S. invoicearticle() reads the current s_article row, so the cursor must be
// placed before it is called.
void f_hq::article_chain(const QString& start, const QString& mode, const date& day, const decimal& quantity,
                         const decimal& rooms, const std::function<void()>& step, const std::function<void()>& on_split,
                         bool missing_goes_to_split)
{
    db::cursor& articles = ctx_->at(QStringLiteral("s_article"));
    db::cursor& reser = ctx_->s_reser();
    const QString org = reser.text(QStringLiteral("org")), firm = reser.text(QStringLiteral("firm"));
    // the fields of every article stepped on, by the indexes the run found, read where the
    // cells are held
    std::optional<invoice_run::article_fields> own;
    const invoice_run::article_fields& af = run_ ? run_->fields_of(articles) : own.emplace(articles);
    const int f_article = af.article, f_org = af.org, f_firm = af.firm, f_newcode = af.newcode, f_split = af.article_sp;
    // an article in the width of the field (the generators' are, mostly)
    auto padded = [&af](const QString& a) { return a.size() == af.width ? a : xbase::padr(a, af.width); };
    // All codes in the loop are brought to the field width, because the end of a chain is
    // recognised by plain text equality of current and previous.
    QString current = padded(start);
    QString previous;  // null: the first pass, or the first after moving on to a split article
    QString split;
    // The bound allows at most 59 passes, so variants or split articles that refer to each other
    // in a circle cannot loop for ever. Reaching it ends the walk quietly, without a step() for
    // the article still pending.
    for (int steps = 1; current != previous && steps < 60; ++steps) {
        // Already on the article (compared where the cells are held), sought in this run: no seek.
        const bool here = (!run_ || run_->article_sought) && articles.on_row() && articles.text_equals(f_article, current)
                          && articles.text_equals(f_org, org) && articles.text_equals(f_firm, firm);
        // The flag is set before the seek and stays set when the seek fails; from then on the
        // position of s_article alone decides whether a seek can be saved.
        if (!here && run_)
            run_->article_sought = true;
        // A missing article ends the walk. The exception needs the caller's flag, a variant that
        // led here (previous is set) and a remembered split article. A missing start or split
        // article has a null previous and so returns, which keeps the same split code from being
        // tried again.
        if (!here && !articles.seek_fields({org, firm, current}, db::seek_mode::exact)) {
            // some chains go on with the split article they remembered
            if (!missing_goes_to_split || previous.isNull() || blank(split))
                return;
            previous = QString();
            current = padded(split);
            split.clear();
            if (on_split)
                on_split();
            continue;
        }
        // The split article is taken from the first article of each leg. Those of the variants
        // reached later are not read, so a variant cannot redirect the split.
        if (previous.isNull())
            split = articles.get_text(f_split);
        // The test looks at newcode alone; newcode2 is considered later, inside invoicearticle(),
        // and does not make an article a rule article by itself.
        const bool rule = !blank(articles.get_text(f_newcode));
        if (rule && current != previous) {
            previous = current;
            current = padded(invoicearticle(mode, day, quantity, rooms));
        }
        // Either the rule kept the article or there is no rule, so this is the article to invoice.
        // If the rule named another one, the loop goes round again to seek it and apply its own
        // rule.
        if (current == previous || !rule) {
            step();
            if (blank(split))
                return;
            // A null previous marks a new leg, so the split article's own split code is read on
            // the next pass. on_split() is called before that article is sought, hence also when
            // it turns out not to exist.
            previous = QString();
            current = padded(split);
            if (on_split)
                on_split();
        }
    }
}

// Tells whether the package article has incl_add set. It uses a query of its own, so s_article
// stays on the article being worked on. A blank package, a missing row or a value that is not
// logical counts as false.
bool f_hq::package_adds(const QString& package)
{
    if (blank(package))
        return false;
    if (run_) {
        // The cache key is the package code without org and firm, so one run has to stay within
        // one house.
        auto it = run_->package_adds.find(package);
        if (it != run_->package_adds.end())
            return it->second;
    }
    db::cursor& reser = ctx_->s_reser();
    bool adds = false;
    s_.read_rows(QStringLiteral("SELECT incl_add FROM s_article WHERE org = ? AND firm = ? AND article = ?"),
                 {reser.text(QStringLiteral("org")), reser.text(QStringLiteral("firm")), s_.padded(QStringLiteral("s_article"), QStringLiteral("article"), package)},
                 [&](const std::vector<xbase::value>& r) {
                     adds = r[0].is_logical() && r[0].logical();
                     return false;
                 });
    if (run_)
        run_->package_adds[package] = adds;
    return adds;
}

// Admits the current article when no package is booked, when the article itself has incl_add set,
// or when a booked package has it. With per_path the path's package counts beside the
// reservation's. The caller must have placed s_article on the article to be tested.
bool f_hq::admitted(bool per_path)
{
    db::cursor& reser = ctx_->s_reser();
    db::cursor* p = per_path ? &ctx_->s_reser_p() : nullptr;
    // What the reservation's and the path's packages decide, once per path and run: the run
    // changes neither row, and asks for every position it makes.
    invoice_run::admission* known = nullptr;
    if (run_ && reser.on_row() && (!p || p->on_row())) {
        const long long r = reser.recno(), path = p ? p->recno() : 0;
        auto& all = run_->admissions;
        auto it = std::find_if(all.begin(), all.end(), [&](const invoice_run::admission& a) {
            return a.reservation == r && a.path == path && a.per_path == per_path;
        });
        if (it == all.end()) {
            const QString own = reser.text(QStringLiteral("inclusive"));
            const QString incl = p ? p->text(QStringLiteral("incl")) : QString();
            invoice_run::admission a{r, path, per_path, blank(own) && blank(incl), false};
            // With no package at all the answer is already true, so the package lookups are
            // skipped and adds stays false unread.
            if (!a.none)
                a.adds = package_adds(own) || (per_path && package_adds(incl));
            all.push_back(a);
            it = all.end() - 1;
        }
        // The pointer goes into the vector and stays valid because nothing is appended between
        // here and its last use; a later push_back could move the entries.
        known = &*it;
    }
    if (known) {
        if (known->none)
            return true;
        db::cursor& articles = ctx_->at(QStringLiteral("s_article"));
        // The article's own flag is read afresh on each call, since it changes with the article
        // while the stored package decision does not.
        if (articles.logical(run_->fields_of(articles).incl_add))
            return true;
        return known->adds;
    }
    // Without a run, or with a cursor off its row, the same three tests are made directly. A
    // change to the admission rule has to be made in both branches.
    const QString own = reser.text(QStringLiteral("inclusive"));
    const QString path = p ? p->text(QStringLiteral("incl")) : QString();
    if (blank(own) && blank(path))
        return true;
    if ((ctx_->at(QStringLiteral("s_article"))).logical(QStringLiteral("incl_add")))
        return true;
    return package_adds(own) || (per_path && package_adds(path));
}

QString f_hq::invoicefirstday(const QString& article, const QString& replacement, const date& day)
{
    db::cursor& articles = ctx_->at(QStringLiteral("s_article"));
    const QString first = articles.text(QStringLiteral("firstday"));
    // The first-day article replaces the article itself, not a variant: once a rule has chosen
    // another article, that choice stands.
    if (xbase::rtrim(replacement) != xbase::rtrim(article) || blank(first))
        return replacement;
    db::cursor& p = ctx_->s_reser_p();
    const bool first_path = p.number(QStringLiteral("count")) == decimal(1);
    // With pathonlysplit set, the arrival day counts on the path whose count is 1; otherwise on
    // whichever path is current. A second path arriving on the 5th thus gets the first-day article
    // on the 5th only when pathonlysplit is off.
    if ((first_path || !pathonlysplit) && day == p.day(QStringLiteral("arrival")))
        return first;
    return replacement;
}

// Picks the variant of the current s_article row. The rule code decides which key is built from
// the stay, guest, path or quantity, and the key is looked up in the article's variant rows.
// Without a usable hit the row with a blank code serves, then the article itself. A percentage
// found in place of an article is left in discount, which the next call clears.
QString f_hq::invoicearticle(const QString& mode_in, const date& day, const decimal& quantity, const decimal& rooms)
{
    discount.clear();
    db::cursor& articles = ctx_->at(QStringLiteral("s_article"));
    db::cursor& reser = ctx_->s_reser();
    db::cursor& p = ctx_->s_reser_p();
    const QChar mode = mode_in.isEmpty() ? u' ' : mode_in.at(0);
    const QString article = articles.text(QStringLiteral("article"));
    const QString org = articles.text(QStringLiteral("org"));
    const QString firm = articles.text(QStringLiteral("firm"));

    // The rule code in force on the day.
    QString rule = articles.text(QStringLiteral("newcode"));
    const QString rule2 = articles.text(QStringLiteral("newcode2"));
    const date from = articles.day(QStringLiteral("newdate"));
    // The second rule code takes over on newdate itself. Without a day, today's date decides.
    if (!blank(rule2) && (day.empty() ? os::clock::today() >= from : day >= from))
        rule = rule2;
    // Padding lets the code match the stored column and gives the tests on its first two
    // characters below a text of the field's width.
    rule = articles.padded(QStringLiteral("newcode"), rule);

    // The variant rows of the article under that code, in code order.
    const QString vkey = framework::house_key(org, firm).key() + article + rule;
    // Codes are padded to the column width so that prefix and order comparisons work on equal
    // lengths, and the ORDER BY is what makes the search for the next lower code correct.
    auto read = [&] {
        std::vector<std::pair<QString, QString>> out;
        const int code_width = s_.width_of(QStringLiteral("s_article_p"), QStringLiteral("code"));
        s_.read_rows(QStringLiteral("SELECT code, article_n FROM s_article_p WHERE org = ? AND firm = ? AND article = ? "
                                    "AND newcode = ? ORDER BY code"),
                     {org, firm, article, rule}, [&](const std::vector<xbase::value>& r) {
                         out.emplace_back(xbase::padr(r[0].is_text() ? r[0].text() : QString(), code_width),
                                          r[1].is_text() ? r[1].text() : QString());
                         return true;
                     });
        return out;
    };
    std::vector<std::pair<QString, QString>> fresh;
    const std::vector<std::pair<QString, QString>>* rows = &fresh;
    if (run_) {
        // The key contains the rule code already chosen for the day, so days before and after
        // newdate get separate entries.
        auto it = run_->variants.find(vkey);
        if (it == run_->variants.end())
            it = run_->variants.emplace(vkey, read()).first;
        rows = &it->second;
    } else {
        fresh = read();
    }
    // Despite its name this is a prefix match, and the first row in code order wins: key "2" finds
    // "2  " before "205". The empty key is refused because it would be a prefix of all codes.
    auto exact = [&](const QString& key) -> std::optional<QString> {
        if (key.isEmpty())
            return std::nullopt;
        for (const auto& [code, variant] : *rows)
            if (code.startsWith(key))
                return variant;
        return std::nullopt;
    };
    // Takes a direct hit, else the highest code below the key. With rows 001, 004 and 007, key
    // "005" gives the variant of 004. A blank code sorts below the digits and so acts as the
    // lowest step.
    auto step = [&](const QString& key) -> std::optional<QString> {
        if (key.isEmpty())
            return std::nullopt;
        if (auto v = exact(key))
            return v;
        const std::pair<QString, QString>* below = nullptr;
        for (const auto& r : *rows)
            if (r.first < key)
                below = &r;
        if (below)
            return below->second;
        return std::nullopt;
    };
    // A number that does not fit becomes the empty key, which both lookups answer with no result,
    // leading to the fallback at the end.
    auto number_key = [](const std::optional<QString>& d) { return d ? *d : QString(); };

    const bool split = pathonlysplit;
    auto stay_nights = [&] { return (split ? reser : p).number(QStringLiteral("nights")); };
    // Nights count from 1: arrival on the 10th and day on the 12th give 3. A missing date gives 0,
    // key "000"; a day before arrival is negative and gives no key.
    auto night_no = [&] {
        const date first = (split ? reser : p).day(QStringLiteral("arrival"));
        return day.empty() || first.empty() ? decimal() : decimal((long long)(day - first) + 1);
    };
    const QString weekday = day.empty() ? QString() : QString::number(dated_values::weekday(day));
    db::cursor* customer = ctx_->find(QStringLiteral("s_guest1"));
    // In a run its flag is trusted without testing the cursor, so it may be set only while
    // s_guest1 is open: codes 01 and 11 dereference customer on the strength of it.
    const bool have_customer = run_ ? run_->customer_found : (customer && customer->on_row() && customer->found());

    std::optional<QString> result;
    const QString code = rule;
    if (code == u"01") {
        if (have_customer) {
            QString gc = reser.text(QStringLiteral("guestcodep"));
            if (blank(gc))
                gc = customer->text(QStringLiteral("guestcode"));
            gc = reser.padded(QStringLiteral("guestcodep"), gc);
            // The reservation's guest code goes before the guest's own. The two-character group is
            // tried first, so for "ABC" a row "AB " wins over a row "ABC".
            result = exact(gc.left(2) + u' ');
            if (!result)
                result = exact(gc.left(3));
        }
    } else if (code == u"11") {
        if (have_customer)
            result = exact(customer->text(QStringLiteral("nation2")));
    } else if (code == u"02") {
        result = exact(weekday);
    } else if (code == u"19") {
        if (auto n = digits(stay_nights(), 2); n && !weekday.isEmpty())
            if (auto k = digits(night_no(), 2))
                result = exact(weekday + *n + *k);
    } else if (code == u"03") {
        const QString type = run_ ? run_->dated->marked_day(framework::house_key::of_row(reser), day)
                                  : dated_values::marked_day(s_, framework::house_key::of_row(reser), day);
        // A marked day that has no variant of its own still falls back to the weekday.
        if (!type.isEmpty())
            result = exact(type);
        if (!result)
            result = exact(weekday);
    } else if ((code == u"04" || code == u"94" || code == u"95") && mode != u'C') {
        QString key = number_key(digits(stay_nights()));
        // Codes 94 and 95 work as 04 does but under a condition; when it fails, the emptied key
        // leaves the choice to the blank-code row.
        if (code == u"94" && !reser.text(QStringLiteral("ruser01")).startsWith(u'Y'))
            key.clear();
        if (code == u"95" && blank(reser.text(QStringLiteral("inclusive"))))
            key.clear();
        result = step(key);
    } else if (code == u"14" && mode != u'C') {
        result = step(number_key(digits(night_no())));
    } else if (code == u"04" && mode == u'C') {
        result = step(number_key(digits(reser.number(QStringLiteral("nights")))));
    } else if (code == u"05") {
        result = step(number_key(digits(quantity)));
    } else if (code == u"18") {
        const decimal flexible = invoicearticleflexprice(day, article);
        // The price is keyed in tenths: 12.57 becomes 125 and key "125". From 100 upwards the
        // tenths need four digits and no step is found.
        if (!flexible.is_zero())
            result = step(number_key(digits((flexible * decimal(10)).truncate(0))));
    } else if (code == u"98") {
        // The formula supplies the result itself instead of a lookup key; a blank one still goes
        // through the fallback below.
        result = invoicearticleflexformula(mode_in, day, quantity, rooms, article);
    } else if (code == u"06" && (mode == u'R' || mode == u'O' || mode == u'N')) {
        result = step(number_key(digits(rooms)));
    } else if (code == u"07") {
        result = exact(reser.text(QStringLiteral("regcode")));
    } else if (code == u"08" && (mode == u'O' || mode == u'N')) {
        result = exact(ctx_->s_reser_hq().text(QStringLiteral("rtypeused")));
    } else if (code == u"09" && (mode == u'O' || mode == u'N')) {
        db::cursor& hq = ctx_->s_reser_hq();
        result = exact(QString(hq.logical(QStringLiteral("mix")) ? u'Y' : u'N')
                       + hq.text(QStringLiteral("sex")).left(1));
    } else if (code == u"10") {
        QString board = p.text(QStringLiteral("boardtype"));
        if (db::cursor* bo = ctx_->find(QStringLiteral("s_reser_bo"))) {
            // The board row of the day overrides the path's board type. The cursor is put back on
            // its former record whether or not the seek succeeds, so other users of s_reser_bo
            // keep their place.
            const long long here = bo->on_row() ? bo->recno() : 0;
            if (bo->seek_fields({p.get(QStringLiteral("org")), p.get(QStringLiteral("firm")), p.get(QStringLiteral("ident")),
                                 p.get(QStringLiteral("position")), day, QStringLiteral("0001")}))
                board = bo->text(QStringLiteral("boardtype"));
            if (here != 0)
                bo->go_record(here);
        }
        board = p.padded(QStringLiteral("boardtype"), board);
        // The full board type goes first and its first character second, the reverse of the order
        // used for code 01.
        result = exact(board);
        if (!result)
            result = exact(board.left(1) + u' ');
    } else if (code == u"16") {
        result = exact(p.logical(QStringLiteral("private")) ? QStringLiteral("1") : QStringLiteral("0"));
    } else if (code.at(0) == u'3' && code.at(1) >= u'1' && code.at(1) <= u'7') {
        // The second digit picks the field, so code 34 reads ruser04. Padding to three characters
        // keeps a short value "A" from matching a row "AB " by prefix.
        result = exact(xbase::padr(reser.text(QStringLiteral("ruser0") + code.at(1)), 3).left(3));
    } else if (code == u"40" && mode == u'C') {
        if (db::cursor* cr = ctx_->find(QStringLiteral("s_reser_cr")); cr && cr->on_row())
            result = exact(cr->text(QStringLiteral("seatplan")));
    } else if (code.at(0) == u'2' && mode == u'C') {
        if (db::cursor* cr = ctx_->find(QStringLiteral("s_reser_cr")); cr && cr->on_row()) {
            // The control text holds one digit per slot and kind of mark: positions 1 to 24 for B,
            // 25 to 48 for +, 49 to 72 for -. A B in slot 1 with weight 2 and a + in slot 3
            // (position 27) with weight 1 sum to 3, key "003". Missing positions and characters
            // that are not digits add nothing; the largest sum, 24 times 9, still fits three
            // digits.
            const QString weights = control_of(QStringLiteral("newcode"), code).value_or(QString());
            long long sum = 0;
            for (int slot = 1; slot <= 24; ++slot) {
                const QString own = cr->text(QStringLiteral("own%1").arg(slot, 2, 10, QChar(u'0')));
                int at = 0;
                if (own.startsWith(u'B'))
                    at = slot;
                else if (own.startsWith(u'+'))
                    at = 24 + slot;
                else if (own.startsWith(u'-'))
                    at = 48 + slot;
                if (at > 0 && at <= weights.size() && weights.at(at - 1).isDigit())
                    sum += weights.at(at - 1).digitValue();
            }
            result = step(number_key(digits(decimal(sum))));
        }
    }

    QString out;
    if (result && !blank(*result))
        out = *result;
    else if (auto any = exact(s_.padded(QStringLiteral("s_article_p"), QStringLiteral("code"), {})); any && !blank(*any))
        out = *any;
    else
        out = article;
    // A variant such as "%10.5" is no article: its text "10.5" goes to discount and the article
    // stays. article_chain() then sees an unchanged article and calls step() with the discount
    // set, unless the first-day rule replaces it.
    if (out.startsWith(u'%')) {
        discount = out.mid(1, 5);
        out = article;
    }
    return invoicefirstday(article, articles.padded(QStringLiteral("article"), out), day);
}
