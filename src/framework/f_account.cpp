#include "framework/f_account.h"

#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace {

xbase::decimal number_of(const db::cursor& c, const char* field)
{
    const xbase::value v = c.get(QString::fromLatin1(field));
    return v.is_numeric() ? v.number() : xbase::decimal(0);
}

}  // namespace

xbase::decimal f_account::readaccount(const QString& journal, long long journalno, const QString& account)
{
    db::session& s = n_.session();
    db::cursor* selected = s.selected();
    const QString alias = QStringLiteral("s_journal2");
    db::cursor& lines = s.is_open(alias) ? s.at(alias) : s.open(QStringLiteral("s_journal"), alias);
    lines.set_order(QStringLiteral("account"));

    // the journal number's lines of the account; an account is known by its first letters, as
    // the code list's accounts are, so the walk takes every line whose account begins so
    constexpr int account_letters = 8;
    const QString key = lines.key_of({journal, xbase::decimal(journalno)}) + xbase::padr(account, account_letters);
    currency = framework::g().inst.g_currency;
    xbase::decimal sum = 0;
    bool first = true;
    lines.scan_under(key, [&](db::cursor&) {
        if (first)
            currency = lines.text(QStringLiteral("ecurrency"));
        first = false;
        xbase::decimal v = number_of(lines, "eamount") + number_of(lines, "eround") - number_of(lines, "etaxa");
        if (lines.text(QStringLiteral("jtype")) != u"P")
            v = -v;
        const QString line_currency = lines.text(QStringLiteral("ecurrency"));
        if (line_currency == currency) {
            sum = sum + v;
            return true;
        }
        // Callers walk the account list of c_code while they sum; the conversion reads it.
        db::cursor& codes = n_.c_code();
        const long long code_row = codes.eof() ? 0 : codes.recno();
        sum = sum + n_.exchange(v, line_currency, currency);
        if (code_row > 0)
            codes.go_record(code_row);
        return true;
    });
    if (selected)
        s.select(*selected);
    return sum;
}
