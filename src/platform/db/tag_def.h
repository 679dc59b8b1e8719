// One index tag of a table declaration: a key expression of the dialect, an optional
// filter, and whether the key is unique among the records that are not deleted.
#pragma once

#include <QString>
#include <QStringList>

namespace db {

struct tag_def {
    QString name;     // lower case, e.g. "lkey"
    QString key;      // e.g. "org+firm+DTOC(regdate,1)+guest_r+quota+ident+STR(position,3,0)"
    QString filter;   // e.g. ".F."; empty = every record
    bool unique = false;
    // Fields the tag's index carries besides its key, so that a walk in this order reads
    // them without a lookup of the row ("COVER f1,f2" or "COVER *" in a .tbl). Empty = the
    // layer's choice (all fields of a narrow table, for tags that are not unique).
    QStringList cover;

    friend bool operator==(const tag_def&, const tag_def&) = default;
};

}  // namespace db
