// guest_file: the guest file a house keeps its guests in, and a guest's names as the forms
// show them beside a guest number.
#pragma once

#include "framework/house_key.h"

#include <optional>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include "platform/db/db_fwd.h"

namespace engines::guests {

// The guest-file house (orgc, firmc) of the house (s_firm) as its key; the house itself when those
// are blank or the house is not there.
QString guest_file_of(db::session& s, const framework::house_key& house);

// A guest's names: `name` is name1, else name2; `name3` and `city` as stored; all trimmed
// and empty when the guest file `house` (org + firm) holds no such guest.
struct guest_names {
    QString name, name3, city;
};
guest_names names_of_guest(db::session& s, const QString& house, const QString& guest);

// The guest's guest code and name2 as stored (untrimmed); empty when the guest file org +
// firm holds no such guest or the field none.
QString guest_code_of(db::session& s, const framework::house_key& house, const QString& guest);
QString guest_name2_of(db::session& s, const framework::house_key& house, const QString& guest);
// The guest file `house` holds guest number `guest`.
bool guest_stored(db::session& s, const framework::house_key& house, const QString& guest);
// Where a guest is still used, which keeps it from being deleted: the first reservation (as
// customer, reservation guest or invoice recipient, in that order) or inquiry of each house
// that keeps its guests in the guest file `house`, house by house in key order, and with
// `history` then its stay history (org and firm there the guest file of the stay's house).
// `label` names the refusal's text ("msgbox05" a reservation or stay, "msgbox051" an
// inquiry); nullopt when nothing uses the guest.
struct guest_use {
    QString label, reg, org, firm;
};
std::optional<guest_use> guest_in_use(db::session& s, const framework::house_key& house, const QString& guest, bool history);

// name2 and number (both trimmed) of the guests of the guest file `house` whose contact
// master is `master`, in the order the file gives them.
std::vector<std::pair<QString, QString>> guest_contacts(db::session& s, const framework::house_key& house, const QString& master);

// The descriptions of the house's room-assignment templates (s_roompa) in their order,
// the house's own "#SYSTEM#" rows left out.
QStringList template_descriptions(db::session& s, const framework::house_key& house);

}  // namespace engines::guests
