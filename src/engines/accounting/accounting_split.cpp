/*
 * Computes the split page's figures and the VAT rate it shows. compute draws everything from its
 * input struct and keeps nothing between calls, so it can run again after each entry. page_rate
 * yields a rate in the unit that input.rate expects. Cents are settled row by row, which makes the
 * sum a sum of rounded rows and not a rounded sum.
 */
#include "engines/accounting/accounting_split.h"

#include "data/schema_loader.h"
#include "framework/nelv.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/value.h"

namespace engines::accounting {

using xbase::decimal;

accounting_split::result accounting_split::compute(const input& in)
{
    result out;
    const decimal hundred(100), ten_thousand(10000);
    const decimal f = (hundred - in.discount) / hundred;
    const auto with_vat = [&](int k) { return decimal(1) + in.rate[size_t(k)] / ten_thousand; };
    for (int k = 0; k < rows; ++k) {
        const decimal a = in.amount[size_t(k)];
        // Net 100.00 at rate 1900 with 10 percent discount: 100 * 1.19 = 119.00, times 0.9 =
        // 107.10. VAT is rounded before the discount is applied; merging the two roundings could
        // shift a cent.
        out.total[size_t(k)] = in.net ? ((a * with_vat(k)).round(2) * f).round(2) : (a * f).round(2);
        out.sum += out.total[size_t(k)];
    }
    const decimal open = in.header - out.sum;
    // reference counts from 1 and the arrays from 0, hence the minus 1; with no row in focus the
    // open amount stays gross.
    if (in.net && in.reference >= 1 && in.reference <= rows)
        out.remaining = (open / with_vat(in.reference - 1)).round(2);
    else
        out.remaining = open;
    // A 100 percent discount makes f zero, so this test also prevents a division by zero. A sum of
    // 90 at 10 percent gives 100 before discount and 10 as the discount.
    if (!f.is_zero() && f != decimal(1)) {
        out.before_discount = out.sum / f;
        out.discount_amount = out.before_discount - out.sum;
    }
    return out;
}

decimal accounting_split::page_rate(nelv& n, const QString& vat)
{
    // the VAT code at the articles' width (list "vat" goes on with dated rows)
    static const int vat_w = data::schema_loader::declared_width(QStringLiteral("s_article"), QStringLiteral("vat"));
    if (vat.trimmed().isEmpty() || !n.code(QStringLiteral("vat"), xbase::value(xbase::padr(vat, vat_w))))
        return decimal();
    return xbase::val(n.control().left(4));
}

}  // namespace engines::accounting
