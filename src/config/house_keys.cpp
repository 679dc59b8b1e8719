#include "config/house_keys.h"

#include "config/config_editor.h"
#include "framework/forms/nelvtextbox.h"

namespace config {

void add_house_keys(config_editor& editor, QWidget* page)
{
    for (const char* f : {"org", "firm"}) {
        const QString field = QString::fromLatin1(f);
        auto* box = new nelvtextbox(QStringLiteral("i_") + field, page, editor.edited_alias() + u'.' + field);
        box->keyfield = true;
        box->keylength = 3;
        box->hide();
    }
}

}  // namespace config
