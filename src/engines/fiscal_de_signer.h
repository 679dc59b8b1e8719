// fiscal_de_signer: the German signature device (engines::fiscal_de) as the desk booking step
// signs with it. A signature the device made for a booking that was then not stored goes to
// the signature error file, where the export and the device's journal are checked against it.
#pragma once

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

}  // namespace engines
