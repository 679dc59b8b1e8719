#include "config/s_closed.h"

#include "config/house_keys.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvingrid.h"
#include "framework/forms/nelvtextbox.h"
#include "platform/db/session.h"

namespace config {

s_closed::s_closed(QWidget* parent)
    : config_editor(QStringLiteral("s_closed"), {QStringLiteral("s_closed"), QStringLiteral("s_closed"), QStringLiteral("s_closed1")}, parent)
{
    lorgfirm = true;
    open_table(QStringLiteral("s_firm"), QStringLiteral("s_firm"), QStringLiteral("lkey"));
    session().select(QStringLiteral("s_closed"));
    // typing in the start column seeks the typed date after the house
    build.add_column(QStringLiteral("dfrom"), QStringLiteral("lkey")).ctod = true;
    build.add_column(QStringLiteral("dto"));
    build.add_column(QStringLiteral("descript"));
    build.add_stamp_columns();

    QFormLayout* page = build.add_page(QStringLiteral("Page2"));
    add_house_keys(*this, page->parentWidget());
    nelvtextbox* from = build.add_text(page, QStringLiteral("dfrom"));
    from->setMaximumWidth(150);
    // the first closed night is the key after the house, written as yyyymmdd
    from->keyfield = true;
    from->keylength = 999;
    build.add_text(page, QStringLiteral("dto"))->setMaximumWidth(150);
    build.add_text(page, QStringLiteral("descript"));
    build.add_check(page, QStringLiteral("opencroom"));
    build.add_record_info(page);
    set_designed_size(560, 380);
}

}  // namespace config
