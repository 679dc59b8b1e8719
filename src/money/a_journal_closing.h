// a_journal_closing: the closing of a house's current journal number, opened by the journal
// window with organisation and house. It shows the journal code, the current number and the
// desks that booked under the code with their state; its button closes the number
// (engines::money::journal_closing: compared again under the journal row's lock, raised, named
// by month and carried forward in one transaction). Open desks refuse the closing while the
// text row "msgbox43" exists; the question "msgbox16" comes before. Escape closes the form,
// Enter presses the focused button.
#pragma once

#include <span>

#include <QString>

#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"
#include "platform/xbase/value.h"

class QLabel;
class QTreeWidget;

namespace money {

class a_journal_closing : public nelvform {
    Q_OBJECT
public:
    a_journal_closing(const QString& org, const QString& firm, QWidget* parent = nullptr);
    static a_journal_closing* make(std::span<const xbase::value> args);

    QLabel *d_journal = nullptr, *d_journalno = nullptr;
    QTreeWidget* i_pos = nullptr;
    nelvcmdbutton *cmdjournal = nullptr, *cmdClose = nullptr;

    QString journal;
    long long journalno = 0;  // the number shown: the current one when the form opened
    QString openstatus;

    void read_journal();
    void fill_desks();
    // The closing as the button runs it; true when the number was closed.
    bool close_number();
};

}  // namespace money
