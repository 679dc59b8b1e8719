#include "reservation/form/guest_contacts.h"

#include <algorithm>

#include <QComboBox>

#include "engines/guests/guest_file.h"
#include "framework/forms/form_control.h"
#include "platform/db/cursor.h"
#include "platform/db/data_stamp.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "reservation/form/page_header.h"

namespace reservation {

namespace {

using entry_list = std::vector<std::pair<QString, QString>>;

// The contact lists the session read last, by guest file house and master, with the guest
// file's stamp they were read under (db::data_stamp: another desk's commit, this session's
// writes and rollbacks): every page of the form lists a guest's contacts at each of its
// refreshes, several times for one record. A few guests are kept, the stay page's and the
// customer page's; a changed file drops them all.
struct kept_contacts {
    static constexpr size_t most = 4;
    unsigned long long stamp = 0;
    std::vector<std::pair<QString, entry_list>> lists;   // newest last
};

// The stamp of the guest file through a cursor of the form on it; 0 (nothing kept) when the
// session has none open.
unsigned long long guest_file_stamp(db::session& s)
{
    for (const char* alias : {"s_guest", "s_guest1"})
        if (db::cursor* c = s.find(QString::fromLatin1(alias)); c && c->def().name().compare(QLatin1String("s_guest"), Qt::CaseInsensitive) == 0)
            return db::data_stamp(s, *c);
    return 0;
}

entry_list read_contacts(db::session& s, const QString& org, const QString& firm, const QString& master)
{
    // One statement of the guest file: walking a cursor of the form in the contacts' order
    // would set its order and record back each time.
    entry_list entries = engines::guests::guest_contacts(s, framework::house_key(org, firm), master);
    std::sort(entries.begin(), entries.end());
    return entries;
}

}  // namespace

std::vector<std::pair<QString, QString>> guest_contacts(db::session& s, const QString& org, const QString& firm, const QString& master,
                                                        const QString& stored)
{
    entry_list entries;
    const unsigned long long stamp = guest_file_stamp(s);
    if (stamp == 0) {
        entries = read_contacts(s, org, firm, master);
    } else {
        std::shared_ptr<void>& slot = db::connection_kept(s, "reservation guest contacts");
        if (!slot)
            slot = std::make_shared<kept_contacts>();
        kept_contacts& kept = *std::static_pointer_cast<kept_contacts>(slot);
        if (kept.stamp != stamp) {
            kept.lists.clear();
            kept.stamp = stamp;
        }
        const QString key = org + u'\x1f' + firm + u'\x1f' + master;
        const auto at = std::find_if(kept.lists.begin(), kept.lists.end(), [&](const auto& l) { return l.first == key; });
        if (at != kept.lists.end()) {
            entries = at->second;
        } else {
            entries = read_contacts(s, org, firm, master);
            if (kept.lists.size() == kept_contacts::most)
                kept.lists.erase(kept.lists.begin());
            kept.lists.emplace_back(key, entries);
        }
    }
    const bool stored_listed = stored.isEmpty()
        || std::any_of(entries.begin(), entries.end(), [&](const auto& e) { return e.second == stored; });
    if (!stored_listed)
        entries.emplace_back(QStringLiteral(" - ") + stored, stored);
    return entries;
}

QString contact_number(const QString& chosen, int width)
{
    const QString number = chosen.trimmed();
    return number.isEmpty() ? QString(width, u' ') : xbase::padl(number, width);
}

std::vector<std::pair<QString, QString>> contact_entries(db::session& s, const contact_fields& fields)
{
    db::cursor* head = s.find(QStringLiteral("s_reser"));
    db::cursor* firm = s.find(QStringLiteral("s_firm"));
    if (!head || !head->on_row() || !firm || !firm->on_row())
        return {};
    const QString guest = head->text(fields.guest_field);
    if (guest.trimmed().isEmpty())
        return {};
    const QString stored = head->text(fields.contact_field);
    auto entries = guest_contacts(s, firm->text(QStringLiteral("orgc")), firm->text(QStringLiteral("firmc")), guest, stored.trimmed());
    if (!entries.empty()) {
        QString self;
        read_house_guest(s, head->text(QStringLiteral("guest_r")), [&](const db::cursor& g) { self = g.text(QStringLiteral("name3")).trimmed(); });
        if (self.isEmpty())
            self = head->text(QStringLiteral("match1")).trimmed();
        entries.emplace_back(QStringLiteral(" - ") + self, contact_number(QString(), int(stored.size())));
    }
    if (fields.sorted)
        std::sort(entries.begin(), entries.end());
    return entries;
}

void fill_contacts(db::session& s, const contact_fields& fields, QComboBox& list, QWidget& name_box, QWidget& button)
{
    db::cursor* head = s.find(QStringLiteral("s_reser"));
    const bool has_guest = head && head->on_row() && !head->text(fields.guest_field).trimmed().isEmpty();
    button.setVisible(has_guest);
    const auto entries = contact_entries(s, fields);
    // A list that holds these entries already stays: emptied and filled again it tells its
    // view and the accessibility of every item at each refresh.
    bool same = list.count() == int(entries.size());
    for (int i = 0; same && i < list.count(); ++i)
        same = list.itemText(i) == entries[size_t(i)].first && list.itemData(i).toString() == entries[size_t(i)].second;
    if (!same) {
        list.clear();
        for (const auto& [text, number] : entries)
            list.addItem(text, number);
    }
    list.setVisible(!entries.empty());
    name_box.setVisible(entries.empty());
    if (forms::form_control* c = forms::control_of(&list); c && !entries.empty())
        c->set_value(xbase::value(head->text(fields.contact_field).trimmed()));
}

}  // namespace reservation
