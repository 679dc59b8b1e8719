// fiscal_de_signer: the German signature device (engines::money::fiscal_de) as the desk booking step
// signs with it. A signature the device made for a booking that was then not stored goes to
// the signature error file, where the export and the device's journal are checked against it.
#pragma once

#include <functional>
#include <memory>

#include "engines/money/desk_booking.h"
#include "engines/money/fiscal_de.h"
#include "framework/framework_fwd.h"
#include "platform/xbase/decimal.h"

namespace engines::money {

class fiscal_de_signer : public desk_signer {
public:
    fiscal_de_signer(nelv& n, const framework::globals& state);
    result sign(const desk_signing& what) override;
    void unbooked(const desk_signing& what, const QString& signature, const QString& why) override;

private:
    nelv& n_;
    fiscal_de device_;
};

// A receipt's signer: the device signs the process data `data` makes from the head as the
// booking step leaves it just before signing (its VAT totals and payments are final then);
// a signature whose booking was not stored goes back to the device with the same data.
class receipt_signer : public desk_signer {
public:
    receipt_signer(desk_signer& device, std::function<QString()> data);
    result sign(const desk_signing& what) override;
    void unbooked(const desk_signing& what, const QString& signature, const QString& why) override;

private:
    desk_signer& device_;
    std::function<QString()> data_;
    QString signed_;
};

// German receipt process data ("Kassenbeleg-V1"): "Beleg^" + the gross amounts by VAT
// class (normal, reduced, two average classes always 0.00, zero rate) joined by "_", then
// "^" + the payments joined by "_": the cash part + ":Bar", the rest + ":Unbar", each only
// when not zero. A slot's rate below `threshold` is reduced; rate 0 (and, in the first
// slot, 99.99: no rate) counts at zero rate.
struct receipt_vat {
    xbase::decimal rate, gross;
};
QString receipt_process_data(const receipt_vat (&rates)[4], const xbase::decimal& threshold, const xbase::decimal& cash,
                             const xbase::decimal& noncash = {});
// The threshold between reduced and normal rates: the number of code "mwstgrenze" of list
// "germany", 14 without it.
xbase::decimal receipt_vat_threshold(nelv& n);

// The desk's signature device as a booking's signer while the scope lasts, when the booking
// has none of its own (a caller's or a test's signer stays in place): a desk event of a house
// that signs, booked by an engine. The booking's signer before is put back at the end.
class device_signing {
public:
    device_signing(desk_booking& booking, nelv& n, bool signs);
    ~device_signing();
    device_signing(const device_signing&) = delete;
    device_signing& operator=(const device_signing&) = delete;

private:
    desk_booking& booking_;
    desk_signer* before_;
    std::unique_ptr<fiscal_de_signer> device_;
};

}  // namespace engines::money
