/*
 * Connects desk bookings to the signature device and builds the text a receipt is signed over. A
 * receipt booking passes through receipt_signer, which puts its own process data into the request
 * and hands it to the signer it wraps; a signature whose booking is not stored takes the same way
 * back through unbooked. The booking holds a bare pointer to its signer, so a device_signing has
 * to live for as long as the booking may sign.
 */
#include "engines/money/fiscal_de_signer.h"

#include <QStringList>

#include "framework/nelv.h"
#include "framework/signature_errors.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"

namespace engines::money {

fiscal_de_signer::fiscal_de_signer(nelv& n, const framework::globals& state) : n_(n), device_(n, state) {}

desk_signer::result fiscal_de_signer::sign(const desk_signing& what)
{
    result r;
    QString signature;
    // The device's own configuration of the desk; the form's state as the booking left it
    // (the head already carries its receipt number).
    r.ok = device_.sign(what.process_type, what.process_data, QString(), signature, fiscal_de::form_state::of(n_), what.desk);
    // One out-parameter serves both outcomes: it holds the signature on success and the refusal or
    // error text on failure, so it must be read together with ok.
    if (r.ok)
        r.signature = signature;
    else
        r.failure = signature;
    return r;
}

void fiscal_de_signer::unbooked(const desk_signing& what, const QString& signature, const QString& why)
{
    (void)why;
    // A desk that works without a device succeeds with an empty signature, which leaves nothing to
    // record here.
    if (!signature.trimmed().isEmpty())
        framework::signature_errors::unbooked(n_.session().inst().root(), what.desk, signature);
}

receipt_signer::receipt_signer(desk_signer& device, std::function<QString()> data) : device_(device), data_(std::move(data))
{
}

desk_signer::result receipt_signer::sign(const desk_signing& what)
{
    desk_signing w = what;
    // The data is made at this moment, not at construction, and kept in signed_ because the head
    // may have changed by the time unbooked needs the same text.
    w.process_data = signed_ = data_();
    return device_.sign(w);
}

void receipt_signer::unbooked(const desk_signing& what, const QString& signature, const QString& why)
{
    desk_signing w = what;
    w.process_data = signed_;
    device_.unbooked(w, signature, why);
}

// With threshold 14, slots 19/119.00 and 7/10.70, cash 100.00 and noncash 29.70 the text is
// "Beleg^119.00_10.70_0.00_0.00_0.00^100.00:Bar_29.70:Unbar". A rate equal to the threshold counts
// as normal.
QString receipt_process_data(const receipt_vat (&rates)[4], const xbase::decimal& threshold, const xbase::decimal& cash,
                             const xbase::decimal& noncash)
{
    using xbase::decimal;
    const decimal none = decimal::parse(std::string_view("99.99")).value();
    decimal normal, reduced, zero;
    const auto add = [&](const receipt_vat& v) {
        if (v.rate.is_zero())
            zero += v.gross;
        else if (v.rate < threshold)
            reduced += v.gross;
        else
            normal += v.gross;
    };
    // The first slot: a slot without rate counts at rate 0.
    if (!rates[0].gross.is_zero()) {
        // Tested before add, which would see 99.99 as a rate above the threshold and count it as
        // normal.
        if (rates[0].rate == none)
            zero += rates[0].gross;
        else
            add(rates[0]);
    }
    for (int k = 1; k < 4; ++k)
        if (!rates[k].gross.is_zero() || rates[k].rate == none)
            add(rates[k]);
    QString data = QStringLiteral("Beleg^") + fiscal_de::amount(normal) + u'_' + fiscal_de::amount(reduced) +
                   QStringLiteral("_0.00_0.00_") + fiscal_de::amount(zero);
    QStringList paid;
    if (!cash.is_zero())
        paid << fiscal_de::amount(cash) + QStringLiteral(":Bar");
    if (!noncash.is_zero())
        paid << fiscal_de::amount(noncash) + QStringLiteral(":Unbar");
    // Without payments the second "^" is left out too.
    if (!paid.isEmpty())
        data += u'^' + paid.join(u'_');
    return data;
}

xbase::decimal receipt_vat_threshold(nelv& n)
{
    if (!n.code(QStringLiteral("germany"), xbase::value(QStringLiteral("mwstgrenze"))))
        return xbase::decimal(14);
    const QString t = n.control().trimmed();
    QString number;
    for (const QChar c : t) {
        // Takes the number at the start of the text and stops at the first other character: "7.5 %
        // x" gives "7.5". A minus counts only in first place.
        if (!(c.isDigit() || c == u'.' || (number.isEmpty() && c == u'-')))
            break;
        number += c;
    }
    return xbase::decimal::parse(number).value_or(xbase::decimal(14));
}

device_signing::device_signing(desk_booking& booking, nelv& n, bool signs) : booking_(booking), before_(booking.signer())
{
    if (signs && !before_) {
        device_ = std::make_unique<fiscal_de_signer>(n, booking.state());
        booking_.set_signer(device_.get());
    }
}

// Runs before device_ is destroyed, so the booking never keeps a pointer to a freed signer.
device_signing::~device_signing() { booking_.set_signer(before_); }

}  // namespace engines::money
