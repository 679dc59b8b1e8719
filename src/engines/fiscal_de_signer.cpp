/*
 * Passes a desk booking's signing on to the device and can lend a booking such a signer for a
 * scope, set only when signing is wanted and the booking has none.
 */
#include "engines/fiscal_de_signer.h"

#include "framework/nelv.h"
#include "framework/signature_errors.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"

namespace engines {

fiscal_de_signer::fiscal_de_signer(nelv& n) : n_(n), device_(n) {}

desk_signer::result fiscal_de_signer::sign(const desk_signing& what)
{
    result r;
    QString signature;
    // The device's own configuration of the desk; the form's state as the booking left it
    // (the head already carries its receipt number).
    r.ok = device_.sign(what.process_type, what.process_data, QString(), signature, fiscal_de::form_state::of(n_), what.desk);
    // The same text comes back in both cases: the signature on success, the reason on failure.
    if (r.ok)
        r.signature = signature;
    else
        r.failure = signature;
    return r;
}

void fiscal_de_signer::unbooked(const desk_signing& what, const QString& signature, const QString& why)
{
    (void)why;
    if (!signature.trimmed().isEmpty())
        framework::signature_errors::unbooked(n_.session().inst().root(), what.desk, signature);
}

device_signing::device_signing(desk_booking& booking, nelv& n, bool signs) : booking_(booking), before_(booking.signer())
{
    if (signs && !before_) {
        device_ = std::make_unique<fiscal_de_signer>(n);
        booking_.set_signer(device_.get());
    }
}

// The body runs before device_ is destroyed, so the booking is not left with a pointer to a dead
// signer.
device_signing::~device_signing() { booking_.set_signer(before_); }

}  // namespace engines
