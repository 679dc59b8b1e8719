/*
 * Asks the cash program for a balance by way of a fixed-width text record. ask_balance checks the
 * library, the reservation number and the constant, sends the record made by balance_record and
 * has read_balance decode the same buffer after the call. Each obstacle gives no value instead of
 * a zero balance, so callers can tell "unknown" from "nothing owed".
 */
#include "engines/prices/cash_balance.h"

#include <vector>

#include <QRegularExpression>

#include "engines/prices/cash_program.h"
#include "engines/prices/cash_record.h"
#include "framework/device_secrets.h"
#include "framework/run_log.h"

namespace engines::prices {

QString cash_constant(const QString& root)
{
    const QString c = framework::device_secrets::value(root, QStringLiteral("cash.constant")).trimmed();
    static const QRegularExpression digits(QStringLiteral("^\\d{10}$"));
    // Anything but exactly ten digits counts as not set; ask_balance takes the empty string as its
    // signal to stop.
    return digits.match(c).hasMatch() ? c : QString();
}

QByteArray balance_record(const QString& account, const QString& side, const QString& reg, const QString& code,
                          const QString& constant)
{
    // Takes characters 6 to 10 of the number and fills blanks with zeros: "123" right-aligned in
    // ten places becomes "00123".
    QString number = reg.leftJustified(10, u' ').mid(5, 5);
    number.replace(u' ', u'0');
    // The widths add up to 36: account 0-7, side 8, amount 9-16, sign 17, number 18-22, code
    // 23-24, constant 25-34, currency 35. read_balance counts on these offsets, so no field may
    // change its length, and side must not be empty.
    const QString r = account.leftJustified(8, u' ').left(8) + side.left(1) + QStringLiteral("00000000") + u' ' + number
                      + code.leftJustified(2, u' ').left(2) + constant.leftJustified(10, u' ').left(10) + u' ';
    return r.toLatin1();
}

balance_answer read_balance(const QByteArray& record)
{
    balance_answer a;
    bool ok = false;
    // The amount is in cents with its sign in a place of its own: "00012345" followed by "-" is
    // -123.45. An amount that does not read as a number becomes 0.
    long long cents = QString::fromLatin1(record.mid(9, 8)).trimmed().toLongLong(&ok);
    if (!ok)
        cents = 0;
    if (record.size() > 17 && record[17] == '-')
        cents = -cents;
    a.amount = xbase::decimal::from_raw(cents, 2);
    a.currency = record.size() > 35 && record[35] == 'D' ? QStringLiteral("DM  ") : QStringLiteral("EURO");
    return a;
}

std::optional<balance_answer> ask_balance(cash_program& program, const balance_query& q, const QString& log_name)
{
    const QString library = QStringLiteral("vx58");
    if (!program.available(library))
        return std::nullopt;
    if (!cash_number_fits(q.reg)) {
        // never the balance of the reservation whose last five digits this number shares
        framework::run_log::write(log_name, cash_number_refusal(q.reg));
        return std::nullopt;
    }
    const QString constant = cash_constant(q.root);
    if (constant.isEmpty()) {
        framework::run_log::write(log_name, QStringLiteral("the cash program's interface constant is not set (cash.constant in ") +
                                                framework::device_secrets::file_name() + u')');
        return std::nullopt;
    }
    // The second buffer is both question and answer, which is why it is read again after the call.
    std::vector<QString> buffers = {
        cash_params(q.user, q.nelvpos_no, q.seclevel, q.nelvpos_dr),
        QString::fromLatin1(q.prepayment ? balance_record(q.account, QStringLiteral("H"), q.reg, QStringLiteral("ZB"), constant)
                                         : balance_record(q.account, QStringLiteral("S"), q.reg, QStringLiteral("  "), constant))};
    const std::optional<int> result = program.call(library, buffers);
    // The currency is the last of the 36 characters, so a shorter answer is dropped even when the
    // call itself reports 0.
    if (!result || *result != 0 || buffers[1].size() < 36) {
        framework::run_log::write(log_name, QStringLiteral("the balance query of the cash program gave %1")
                                                .arg(result ? QString::number(*result) : QStringLiteral("no answer")));
        return std::nullopt;
    }
    return read_balance(buffers[1].toLatin1());
}

}  // namespace engines::prices
