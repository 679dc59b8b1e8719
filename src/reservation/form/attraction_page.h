// attraction_page: the attraction programme of the current path (page 13, "s_reser13" to
// configuration): its events on the attraction calendar, one column a day from the arrival
// to the departure day, with the event editor beside it. In an edit the board's meal events
// are brought up to date first; events are moved, added, copied, deleted and locked there
// and saved with the reservation. The voucher preview gives the current event a voucher code
// (unique among stored and buffered events) and locks it. Above it the reservation number,
// the guest's names and the path navigator; six icons beside the order and voucher buttons
// tell whether the current event's order and voucher are issued, to issue or to issue again.
#pragma once

#include "engines/attractions/attract_events.h"
#include "framework/forms/form_page.h"
#include "framework/forms/forms_fwd.h"

#include <memory>

#include <QPointer>

class QLabel;

namespace attractions {
class a_attrcal;
class m_attrpack;
class s_attrevent_edit;
}  // namespace attractions

namespace reservation {

class page_header;

class attraction_page : public forms::form_page {
    Q_OBJECT
public:
    static constexpr const char* page_class = "s_reser13";
    attraction_page(nelvform& form, QWidget* host);
    ~attraction_page() override;

    void refresh_page() override;
    // The voucher of the current event: a code and the lock when its attraction gives
    // vouchers and it has none; false when no code could be drawn.
    bool give_voucher();
    // The voucher sheet in mode "N", "Y" or "V" (the code given first).
    void print_voucher(const QString& mode);
    // The package button: the packages billed on the reservation; the picker of the one
    // chosen (null when none opened).
    attractions::m_attrpack* choose_package();

    attractions::a_attrcal* A_attrcal1 = nullptr;
    attractions::s_attrevent_edit* S_attrevent_edit1 = nullptr;
    nelvcmdbutton* i_cmdPack = nullptr;
    QPointer<attractions::m_attrpack> attrpackselectform;
    nelvcmdbutton *cmdpv = nullptr, *cmdpr = nullptr, *cmdpvvou = nullptr, *cmdprvou = nullptr, *cmdpvdir = nullptr, *cmdprdir = nullptr,
                  *cmdpvit = nullptr, *cmdprit = nullptr, *cmdpvord = nullptr, *cmdprord = nullptr;
    QLabel *imgvou = nullptr, *imgvounew = nullptr, *imgvouupd = nullptr, *imgord = nullptr, *imgordnew = nullptr, *imgordupd = nullptr;
    QLabel *order = nullptr, *voucher = nullptr;  // the prompts of the order and voucher buttons
    std::unique_ptr<page_header> header;

private:
    void set_editor_context();
    void refresh_buttons();
    bool editing() const;
    engines::attractions::attract_events::path_info path() const;
};

}  // namespace reservation
