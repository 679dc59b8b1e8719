#include "reservation/form/guest_contacts.h"

#include <algorithm>

#include <QComboBox>

#include "engines/guest_file.h"
#include "framework/forms/form_control.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "reservation/form/page_header.h"

namespace reservation {

namespace {


}  // namespace

std::vector<std::pair<QString, QString>> guest_contacts(db::session& s, const QString& org, const QString& firm, const QString& master,
                                                        const QString& stored)
{
    // One statement of the guest file: a page refreshes its list at every move, and walking
    // a cursor of the form in the contacts' order would set its order and record back each
    // time.
    std::vector<std::pair<QString, QString>> entries = engines::guest_contacts(s, org, firm, master);
    std::sort(entries.begin(), entries.end());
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
    list.clear();
    db::cursor* head = s.find(QStringLiteral("s_reser"));
    const bool has_guest = head && head->on_row() && !head->text(fields.guest_field).trimmed().isEmpty();
    button.setVisible(has_guest);
    const auto entries = contact_entries(s, fields);
    for (const auto& [text, number] : entries)
        list.addItem(text, number);
    list.setVisible(!entries.empty());
    name_box.setVisible(entries.empty());
    if (forms::form_control* c = forms::control_of(&list); c && !entries.empty())
        c->set_value(xbase::value(head->text(fields.contact_field).trimmed()));
}

}  // namespace reservation
