// guest_file: the guest file a house keeps its guests in, and a guest's names as the forms
// show them beside a guest number.
#pragma once

#include <QString>
#include <QStringList>

namespace db {
class session;
}

namespace engines {

// orgc + firmc of the house (s_firm), padded to six characters; the house itself when those
// are blank or the house is not there.
QString guest_file_of(db::session& s, const QString& org, const QString& firm);

// A guest's names: `name` is name1, else name2; `name3` and `city` as stored; all trimmed
// and empty when the guest file `house` (org + firm) holds no such guest.
struct guest_names {
    QString name, name3, city;
};
guest_names names_of_guest(db::session& s, const QString& house, const QString& guest);

// The descriptions of the house's room-assignment templates (s_roompa) in their order,
// the house's own "#SYSTEM#" rows left out.
QStringList template_descriptions(db::session& s, const QString& org, const QString& firm);

}  // namespace engines
