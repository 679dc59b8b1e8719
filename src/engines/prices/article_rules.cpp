/*
 * Checks an article row against the rules on its booking account, its component articles and its
 * overnights, and hands every finding to the caller's check function by rule name. The components
 * are fetched through a lookup, which saved_in builds on the stored articles of one house. Apart
 * from account_j3, which is reported either way, a rule calls check only when it is broken, always
 * with "N". The run does not stop at a finding, so one article can report several.
 */
#include "engines/prices/article_rules.h"

#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/value.h"

using xbase::decimal;

namespace engines::prices {

namespace {

QString two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }
QString trimmed(const db::cursor& c, const char* field) { return c.text(QString::fromLatin1(field)).trimmed(); }

}  // namespace

article_rules::lookup article_rules::saved_in(db::session& s, const framework::house_key& house)
{
    const QString articles = QStringLiteral("s_article");
    const QString o = s.padded(articles, QStringLiteral("org"), house.org()), f = s.padded(articles, QStringLiteral("firm"), house.firm());
    const int article_width = s.width_of(articles, QStringLiteral("article"));
    // The session is held by reference and has to outlive the lookup. Each call queries the table
    // again, so a component is read as it is stored at that moment; only the padded house key and
    // the field width are fixed beforehand.
    return [&s, o, f, article_width](const QString& article) -> std::optional<component> {
        std::optional<component> out;
        s.read_rows(QStringLiteral("SELECT overnights, vat, disable FROM s_article WHERE org = ? AND firm = ? AND article = ?"),
                    {xbase::value(o), xbase::value(f), xbase::value(xbase::padr(article, article_width))},
                    [&](const std::vector<xbase::value>& r) {
                        // A value of another type, such as null, becomes 0 or an empty text, so
                        // the rules need no null handling.
                        out = component{r[0].is_numeric() ? r[0].number() : decimal(), r[1].is_text() ? r[1].text() : QString(),
                                        r[2].is_text() ? r[2].text() : QString()};
                        return false;
                    });
        return out;
    };
}

void article_rules::run(const db::cursor& a, const options& o, const lookup& find,
                        const std::function<void(const QString&, const QString&)>& check)
{
    const QString no = QStringLiteral("N");
    const QString account = trimmed(a, "account_j");
    const bool payment = trimmed(a, "st_payment") == u"Y";
    const QString st_incl = trimmed(a, "st_incl");
    // A blank account matches nothing; otherwise an article without an account would hit every
    // house account that is not set.
    auto is = [&](const QString& house_account) { return !account.isEmpty() && account == house_account.trimmed(); };

    // a payment is booked on no discount or rounding account; other articles on no account
    // of prepayments, open credit or cash either
    if (payment) {
        if (is(o.house.account_s) || is(o.house.account_d))
            check(QStringLiteral("account_j1"), no);
    } else if (is(o.house.account_s) || is(o.house.account_d) || is(o.house.account_c) || is(o.house.account_ca)) {
        check(QStringLiteral("account_j2"), no);
    }
    // the mark is of revenue accounts: a payment type books on cash, card or credit accounts
    if (o.ac_check && (!payment || o.marks_payments))
        check(QStringLiteral("account_j3"), o.account_marked && o.account_marked(account) ? QStringLiteral("Y") : no);

    decimal nights;
    const QString vat = a.text(QStringLiteral("vat"));
    for (int n = 1; n <= 10; ++n) {
        const QString code = a.text(QStringLiteral("ar") + two(n));
        if (code.trimmed().isEmpty())
            continue;
        const std::optional<component> c = find(code);
        if (!c) {
            // The slot number is part of the rule name: for the third component "ar031" reports a
            // missing article and "ar032" a different VAT code. A missing component is left out of
            // the overnights as well.
            check(QStringLiteral("ar") + two(n) + u'1', no);
            continue;
        }
        // A component with 1 overnight and quantity 7 adds 7, so the package itself has to carry
        // 7.
        nights += c->overnights * a.number(QStringLiteral("q") + two(n));
        if (c->vat.trimmed() != vat.trimmed())
            check(QStringLiteral("ar") + two(n) + u'2', no);
    }

    // a package counts the overnights of its components; components with overnights
    // belong in packages only
    const decimal own = a.number(QStringLiteral("overnights"));
    const bool active_package = trimmed(a, "disable").isEmpty() && st_incl == u"Y";
    // An active package is compared even when its components add up to 0, which catches a package
    // with overnights of its own but none below it. A deactivated one is compared only when its
    // components have overnights. "Z" is exempt from this comparison, but not from the next rule.
    if ((nights > decimal() || active_package) && nights != own && st_incl != u"Z")
        check(QStringLiteral("overn2"), no);
    if (nights > decimal() && st_incl != u"Y")
        check(QStringLiteral("overn2"), no);

    if (o.artdc && st_incl == u"Y") {
        for (int n = 1; n <= 10; ++n) {
            const QString code = a.text(QStringLiteral("ar") + two(n));
            if (code.trimmed().isEmpty())
                continue;
            // Components that are not found were already reported in the first loop and are
            // skipped here. The rule name carries no slot number, so two deactivated components
            // report the same name twice.
            if (const std::optional<component> c = find(code); c && c->disable.trimmed() == u"Y")
                check(QStringLiteral("artdc"), no);
        }
    }
}

}  // namespace engines::prices
