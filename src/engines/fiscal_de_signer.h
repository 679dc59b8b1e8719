// fiscal_de_signer: the German signature device (engines::fiscal_de) as the desk booking step
// signs with it. A signature the device made for a booking that was then not stored goes to
// the signature error file, where the export and the device's journal are checked against it.
#pragma once

#include <memory>

#include "engines/desk_booking.h"
#include "engines/fiscal_de.h"

class nelv;

namespace engines {

class fiscal_de_signer : public desk_signer {
public:
    explicit fiscal_de_signer(nelv& n);
    result sign(const desk_signing& what) override;
    void unbooked(const desk_signing& what, const QString& signature, const QString& why) override;

private:
    nelv& n_;
    fiscal_de device_;
};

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

}  // namespace engines
