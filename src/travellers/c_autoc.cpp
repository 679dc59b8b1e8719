/*
 * Sets up the editor of c_autocode on top of config_editor: the constructor names the table and
 * its order, then lays out the list columns and one entry page, while may_edit() is a static check
 * of a user's level that needs no form.
 */
#include "travellers/c_autoc.h"

namespace travellers {

c_autoc::c_autoc(QWidget* parent)
    : forms::config_editor(QStringLiteral("c_autoc"),
                           {QStringLiteral("c_autocode"), QStringLiteral("c_autocode"), QStringLiteral("c_autocode1"),
                            QStringLiteral("lkey"), true},
                           parent)
{
    build.add_columns({{"oletype", "lkey"}, {"olecmd"}, {"olesubtype"}, {"descript"}, {"delete"}});
    build.add_stamp_columns();

    using namespace forms;
    build.page(QStringLiteral("Page2"),
               column({picker(QStringLiteral("oletype")), picker(QStringLiteral("olecmd")), picker(QStringLiteral("olesubtype")),
                       text(QStringLiteral("descript")), memo(QStringLiteral("olecode")).height(200), picker(QStringLiteral("delete")),
                       stamps()}));
    set_designed_size(1024, 560);
}

bool c_autoc::may_edit(const QString& seclevel)
{
    bool ok = false;
    // Blanks round the level are allowed, while ok refuses text that is no whole number: " 30 "
    // passes, but "29", "" and "3a" do not.
    const int level = seclevel.trimmed().toInt(&ok);
    return ok && level >= 30;
}

}  // namespace travellers
