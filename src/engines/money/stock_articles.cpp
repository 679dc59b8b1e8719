/*
 * Decides whether an article is a counted stock article by one rule over four stored texts. The
 * cursor test and the lookup by number both end in that rule, so a change to it reaches both.
 */
#include "engines/money/stock_articles.h"

#include <vector>

#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/value.h"

namespace engines::money {

namespace {
QString field(const db::cursor& c, const char* name) { return c.text(QString::fromLatin1(name)); }
// A null becomes an empty text: in st_payment, ar01 or disable it does not exclude the article, in
// stock it does.
QString text_of(const xbase::value& v) { return v.is_text() ? v.text() : QString(); }
}  // namespace

bool stock_articles::counted(const QString& stock, const QString& st_payment, const QString& ar01, const QString& disable)
{
    // Blanks around a value don't matter but case does: "1 " passes as stock flag, while a
    // lower-case "y" in disable does not exclude.
    return stock.trimmed() == u"1" && st_payment.trimmed() != u"Y" && ar01.trimmed().isEmpty() && disable.trimmed() != u"Y";
}

bool stock_articles::counted(const db::cursor& a)
{
    return counted(field(a, "stock"), field(a, "st_payment"), field(a, "ar01"), field(a, "disable"));
}

std::optional<QString> stock_articles::find(db::session& s, const framework::house_key& house, const QString& article)
{
    const QString &org = house.org(), &firm = house.firm();
    const QString number = s.padded(QStringLiteral("s_article"), QStringLiteral("article"), article);
    if (number.trimmed().isEmpty())
        return std::nullopt;
    std::optional<QString> out;
    s.read_rows(QStringLiteral("SELECT stock, st_payment, ar01, disable, artd1 FROM s_article WHERE org = ? AND firm = ? AND article = ?"),
                {xbase::value(s.padded(QStringLiteral("s_article"), QStringLiteral("org"), org)),
                 xbase::value(s.padded(QStringLiteral("s_article"), QStringLiteral("firm"), firm)), xbase::value(number)},
                [&](const std::vector<xbase::value>& r) {
                    // An article with a blank description still yields a value, an empty text, so
                    // callers must test for presence, not for text.
                    if (counted(text_of(r[0]), text_of(r[1]), text_of(r[2]), text_of(r[3])))
                        out = text_of(r[4]).trimmed();
                    return false;
                });
    return out;
}

}  // namespace engines::money
