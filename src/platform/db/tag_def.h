// One index tag of a table declaration: a key expression of the dialect, an optional
// filter, and whether the key is unique among the records that are not deleted.
#pragma once

#include <QString>

namespace db {

struct tag_def {
    QString name;     // lower case, e.g. "lkey"
    QString key;      // e.g. "org+firm+DTOC(regdate,1)+guest_r+quota+ident+STR(position,3,0)"
    QString filter;   // e.g. ".F."; empty = every record
    bool unique = false;

    friend bool operator==(const tag_def&, const tag_def&) = default;
};

}  // namespace db
