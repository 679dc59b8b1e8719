// The accounting form's supplier input: the picker button beside it (the supplier form as
// the picker of the input, on the form's house) and the drop of a supplier dragged from the
// supplier list of the same house. A pick or a drop runs the input's leaving step.
#include <QPushButton>

#include "accounting/s_acc.h"
#include "desk_api/widgets/supplier_button.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/house_key.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace accounting {

using xbase::s;

forms::page_item s_acc::supplier_row()
{
    using namespace forms;
    return row(QStringLiteral("suppli"), {forms::text(QStringLiteral("suppli")).into(i_suppli).valid([this] { supplier_left(); }),
                                          make<nelvcmdbutton>(QStringLiteral("i_button_g2")).into(i_button_g2)});
}

void s_acc::wire_suppliers()
{
    suppliers = new desk_api::supplier_button(*this, *i_suppli, *i_button_g2, [this] {
        return framework::house_key(corg, cfirm).key();
    });
    i_button_g2->setFocusPolicy(Qt::ClickFocus);  // the tab key goes on from the supplier to the next input
    on_start([this] { i_button_g2->init_texts(nelv1); });
    // a picker still open when this form closes: closed in browse mode, else it stops pasting
    on_close(nullptr, [this] { suppliers->release(); });
}

}  // namespace accounting
