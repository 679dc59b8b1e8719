// journal_report_form: what the desk day form (a_jpos) and the journal window (a_journal)
// share: the house pickers (a house whose folder holds an installation of its own moves the
// tables there), the report choice of a code list ("jreportp", "jreport") with its selection
// list, the layouts of a choice (one layout or a folder of them, the user's language first,
// always below the program folder's reports\), and the output of print, preview and export
// through forms::report_output, with the layouts reading the form as p_this.
//
// Keys: Enter presses the button that has the focus, else Print; Escape closes.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include "engines/money/desk_day.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"
#include "platform/report/render_request.h"
#include "platform/xbase/value.h"

class QComboBox;
class QLabel;
class i_selitems;

namespace report {
class exposed_object;
}

namespace money {

class journal_report_form : public nelvform {
    Q_OBJECT
public:
    // `report_field` names the report choice's field and code list.
    journal_report_form(const QString& name, const QString& report_field, QWidget* parent = nullptr);
    ~journal_report_form() override;

    QComboBox *i_org = nullptr, *i_firm = nullptr;
    QLabel *d_org = nullptr, *d_firm = nullptr;
    i_selitems* selection = nullptr;
    QLabel* selitems = nullptr;
    nelvcmdbutton *cmdPrint = nullptr, *cmdPreview = nullptr, *cmdClose = nullptr;

    // Properties the layouts read through p_this.
    bool current = false;
    QString exchange;
    QString reportselitems() const;  // 'code    ','code    ' or '#*12-780'

    const engines::money::desk_day::report_code& choice() const { return choice_; }
    QString report_code() const;  // the chosen code, trimmed
    // A house chosen (also at opening); an organisation chosen empties the house.
    void house_chosen(const QString& firm);
    void organisation_changed(const QString& org);
    // The report choice changed: its control text read, the selection list shown for its kind.
    void report_changed();

    // The layout files of a name (a folder of layouts when `folder`), absolute, in order;
    // empty when nothing exists.
    QStringList layouts(const QString& name, bool folder) const;
    // One output of the chosen report in mode "N", "Y", "V", "E" or "A" (after the guard).
    void output(const QString& mode);
    // Print by the standing output choice; the right click's menu.
    void print_click();
    void print_menu();
    void preview_click();

    static QString program_folder();

protected:
    // The work row the inputs are bound to ("c_jset").
    static const QString work;
    // Items of the page each form declares: a description, the selection list and its prompt
    // (the house rows are forms::house_pickers::rows, the buttons forms::button).
    forms::page_item description(const char* name, QLabel*& out, int min_width = 160);
    forms::page_item selection_list();
    forms::page_item selection_prompt();
    // Connects the pickers, the report choice and the three common buttons.
    void wire();

    // What each form supplies.
    virtual bool guard() = 0;                 // before every output; false refuses
    virtual void house_step() = 0;            // after a house is chosen and refreshed
    virtual QString driving_alias() const = 0;
    virtual std::vector<std::pair<QString, xbase::value>> variables() const = 0;
    virtual QStringList file_name_parts() const = 0;
    virtual void expose(report::exposed_object&) const {}
    virtual void after_output(const QString& mode) { (void)mode; }

    void start_houses();
    // The layouts' session, driving cursor, variables and p_this.
    report::render_request render_request() const;
    std::shared_ptr<report::exposed_object> self_object() const;
    void run_layouts(const QStringList& files, const QString& mode, const QString& file_name);
    bool localdb_ = true;
    bool opening_ = true;

private:
    QString report_field_;
    engines::money::desk_day::report_code choice_;
};

}  // namespace money
