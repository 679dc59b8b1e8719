// a_jpos: the desk day of one cash desk of a house. It prints, previews and exports the
// shift reports of a shift of the desk (code list "jreportp"): every earlier shift, the
// current one once it is closed. Its day closing closes the desk's running shift without a
// count: the terminal's end of day when the desk has one, then the closed mark and the Z
// number of the shift it closes for that shift's last head, in one booking step
// (engines::money::desk_day). In a German house the closing is offered only for desks that work
// without the signature device, which go on to their next shift at once.
//
// Opened without arguments (house and desk chosen on the form) or with organisation, house
// and desk, which are then fixed (the shift form after a closing).
#pragma once

#include <span>

#include <QString>

#include "framework/forms/forms_fwd.h"
#include "money/journal_report_form.h"

class QComboBox;
class QLabel;
class d_pos;

namespace money {

class a_jpos : public journal_report_form {
    Q_OBJECT
public:
    explicit a_jpos(QWidget* parent = nullptr);
    ~a_jpos() override;
    // No arguments, or organisation, house and desk.
    static a_jpos* make(std::span<const xbase::value> args);

    QComboBox* x_posd = nullptr;
    QLabel *d_posd = nullptr, *posd_stat = nullptr;
    nelvtextbox* i_jdayno = nullptr;
    nelvcmdbutton* cmdjpos = nullptr;
    d_pos* desk_display = nullptr;

    QString formpos;      // the desk
    QString journal;      // the current journal code
    QString counter_text; // the desk's counter text as last read

    void desk_changed(const QString& desk);
    // The counter text read into the shift field and its comparison value.
    void read_shift();
    // The day closing of the chosen desk (cmdjpos).
    void close_day();
    // Shown and enabled by the house's fiscal mode and the desk.
    void closing_button();
    // Opened with organisation, house and desk.
    void fix(const QString& org, const QString& firm, const QString& desk);

protected:
    bool guard() override;
    void house_step() override;
    QString driving_alias() const override { return QStringLiteral("s_eod"); }
    std::vector<std::pair<QString, xbase::value>> variables() const override;
    QStringList file_name_parts() const override;
    void expose(report::exposed_object& self) const override;

private:
    bool german() const;
    QString typed_shift() const;
    void fill_desks();
    bool terminal_end_of_day();
    bool fixed_ = false;
};

}  // namespace money
