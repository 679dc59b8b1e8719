// precalc_pricedata, run by name inside a signed-on desk (the form registry: a macro's
// macrorunform("precalc_pricedata") or a menu entry naming it): writes the price-data CSV of
// the installation's default house (engines::prices::price_data) into the program folder and
// shows nothing; a failure goes to a message box over the desk.
#pragma once

#include "framework/forms/nelvform.h"

namespace statistics {

class precalc_pricedata : public nelvform {
    Q_OBJECT
public:
    static precalc_pricedata* make();
    explicit precalc_pricedata(QWidget* parent = nullptr);
    QString written;  // the file written, empty when the run failed
    QString failed;   // why it failed
};

}  // namespace statistics
