/*
 * Builds the column's button cell and hands its clicks to the bar's cmd1, so that button's own
 * handler does the work.
 */
#include "framework/forms/select_column.h"

#include <QPushButton>

#include "framework/forms/cell_column.h"
#include "framework/forms/grid_view.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvform.h"

namespace forms {

cell_column& add_select_column(nelvform& form, grid_view& grid)
{
    auto& select = grid.add_column<cell_column>(QStringLiteral("Column1"), QString(), 24);
    select.header = QStringLiteral("cmdsel");
    auto& cmdsel = select.add_cell<nelvcmdbutton>(QStringLiteral("cmdsel"));
    cmdsel.setFocusPolicy(Qt::NoFocus);
    QObject::connect(&cmdsel, &QPushButton::clicked, &form, [&form] {
        // The bar is looked up at each click; without a bar or a cmd1 the click does nothing.
        auto* bar = qobject_cast<nelvbtns*>(form.bar_widget());
        if (QPushButton* b = bar ? bar->button(QStringLiteral("cmd1")) : nullptr; b && b->isEnabled())
            b->click();
    });
    // The texts are set when the form's start hooks run; the cell is held by reference and must
    // still exist then.
    form.on_start([&form, &cmdsel] { cmdsel.init_texts(form.nelv1); });
    return select;
}

}  // namespace forms
