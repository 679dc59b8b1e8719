#include "config/s_closed.h"

#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvingrid.h"
#include "framework/forms/nelvtextbox.h"
#include "platform/db/session.h"

namespace config {

s_closed::s_closed(QWidget* parent)
    : forms::config_editor(QStringLiteral("s_closed"),
                           {.table = QStringLiteral("s_closed"), .alias = QStringLiteral("s_closed"), .keycheck = QStringLiteral("s_closed1"), .house = true},
                           parent)
{
    // typing in the start column seeks the typed date after the house
    build.add_columns({{.field = "dfrom", .tag = "lkey", .ctod = true}, {"dto"}, {"descript"}});
    build.add_stamp_columns();

    using namespace forms;
    // the house's key comes from the form's house; the first closed night is the key after
    // it, written as yyyymmdd
    build.page(QStringLiteral("Page2"),
               column({keys({QStringLiteral("org"), QStringLiteral("firm")}), text(QStringLiteral("dfrom")).width(150),
                       text(QStringLiteral("dto")).width(150), text(QStringLiteral("descript")), check(QStringLiteral("opencroom")),
                       stamps()}));
    set_designed_size(560, 380);
}

}  // namespace config
