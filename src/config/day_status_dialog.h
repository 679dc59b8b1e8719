// day_status_dialog: what the room plan's two day dialogs share (m_rstatus1, the house's
// note of a day; m_rstatus2, a room's gender of a day). Both open on a day of the plan's
// house, run modal and write a range of days from that day to the last day typed, in one
// transaction: Save (Enter) writes and closes, Cancel (Escape) closes. The save needs the
// user's edit right, asks before it writes more than 366 days and tells when the range
// could not be stored (nothing is then written, the dialog stays open).
#pragma once

#include "framework/forms/form_builder.h"
#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"
#include "platform/xbase/date.h"

class QFormLayout;

namespace config {

class day_status_dialog : public nelvform {
    Q_OBJECT

public:
    // `orgfirm` the house (6 characters); blank: the user's house.
    day_status_dialog(const QString& name, const xbase::date& day, const QString& orgfirm, QWidget* parent = nullptr);

    nelvtextbox* i_date1 = nullptr;
    nelvtextbox* i_date2 = nullptr;
    nelvcmdbutton* cmdSave = nullptr;
    nelvcmdbutton* cmdCancel = nullptr;

    void load() override;
    void init() override;
    xbase::date first_day() const { return day_; }
    xbase::date last_day() const;
    // Writes the range and closes; false when nothing was written (no right, the question
    // declined, the write failed).
    bool save();
    void cancel();
    bool saved() const { return saved_; }

protected:
    // The dialog's builder (no table: its inputs are read by the dialog) and the rows of its
    // own inputs, between the dates and the buttons (build.add_rows).
    forms::form_builder build_{*this, nullptr, QString()};
    QFormLayout* rows = nullptr;
    // Writes the range [first, last] (throws db::error).
    virtual void write(const xbase::date& first, const xbase::date& last) = 0;
    // A text of the dialog's "FC" rows with %s1% replaced.
    QString row_text(const QString& row, const QString& s1 = {});

private:
    xbase::date day_;
    QString house_;
    bool saved_ = false;
};

}  // namespace config
