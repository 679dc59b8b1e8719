// button_icon: the picture of a cash button (cash desk and billing page) as an icon, read from
// the file engines::money::button_picture allows, no larger than its side limit; an empty icon
// otherwise, so a wrong name never stops a form.
#pragma once

#include <QIcon>
#include <QString>

namespace desk_api {

QIcon button_icon(const QString& stored);

}  // namespace desk_api
