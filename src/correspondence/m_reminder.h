// m_reminder: one reminder of one due date of a reservation, opened by the due-date list with
// the list row's values (house, reservation, type and its name, due time, level, last
// reminder, open amount and currency) and a handle whose `reminded`(new due time) the dialog
// calls after a reminder was written, so that the list marks its row. New writes the
// reminder: the level rises from the stored one (at most 9), the due date moves to the new
// date, and the reservation's date field of the type with it, under the reservation's lock
// and then the due row's, in one transaction; the letter is queued for the letter's
// recipient (the invoice recipient for an open credit). A refused lock or a missing due date
// writes nothing and says so, and print and preview stay off. Print and preview render the
// letter from the dialog's own rows and then take its queued rows away; a letter that files
// copies files one of every print.
#pragma once

#include <memory>
#include <span>

#include "correspondence/letter_dialog.h"
#include "engines/reminders/due_dates.h"
#include "platform/xbase/value.h"

namespace correspondence {

class m_reminder : public letter_dialog {
    Q_OBJECT
public:
    // values: org, firm, ident, datetype, datetyped, termdate, remindl, remindd, openamount,
    // openac, then the list's handle (or nothing).
    explicit m_reminder(std::span<const xbase::value> values, QWidget* parent = nullptr, const QString& name = QStringLiteral("m_reminder"));
    // The multi-house list's row (its eighteen fields: org, firm, ident, text, datetype,
    // datetyped, termdate, closed, autoctrl, remindd, remindl, terminfo, openamount, openac,
    // newdate, descript, rempath, ChngTB, then the list's handle) as this dialog's values.
    static std::vector<xbase::value> from_house_list(std::span<const xbase::value> row);
    ~m_reminder() override;

    QLineEdit *d_reg = nullptr, *d_match1 = nullptr, *d_datetype = nullptr, *i_arrival = nullptr, *i_departure = nullptr,
              *i_nights = nullptr, *i_number = nullptr, *d_termdate = nullptr, *i_newdate = nullptr;
    nelvcmdbutton *cmdnew = nullptr, *cmdprint = nullptr, *cmdpreview = nullptr, *cmdclose = nullptr;

    const engines::reminders::due_dates::row& due() const { return row_; }
    // New: gives what the due-date engine answered.
    engines::reminders::due_dates::write_result create();
    void print(const QString& printer, const QString& exported);
    void preview();

    void init() override;
    void refresh_form() override;

protected:
    void open_reminder();
    void letter_changed();
    QString recipient(bool invoice) const;
    QString language_of(const QString& guest) const;
    QString layout_file(const QString& language) const;
    void rebuild(const QString& target, const QString& guest);
    void output(const QString& mode, const QString& w_printer, const QString& w_export, bool file);
    bool stay_found(const db::cursor& due) const;
    engines::reminders::due_dates::row row_;
    bool house_list_ = false;  // the multi-house list's dialog
    bool untitled_ = false;    // ... on a stay not found whole: no caption of its own
    xbase::date cnewdate_;     // the new date proposed
    xbase::value handle_;
    std::unique_ptr<engines::reminders::due_dates> dates_;
};

}  // namespace correspondence
