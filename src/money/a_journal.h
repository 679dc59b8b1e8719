// a_journal: the journal window of a house. It prints, previews and exports the journal
// reports (code list "jreport") of any closed journal number, and after every output writes
// the report's automatic PDFs (its two PDF folders of layouts) into the export folder, each
// under a name of its own that never replaces a file (engines::money::journal_window). It lists
// every desk that booked under the journal code with its shift and state; desks of the
// exclusion list may stay open ("OK").
//
// The closing of the current number and the balance view are forms of their own, opened by
// name through the form registry ("a_journal_closing" with organisation and house,
// "a_accstock"); their buttons are enabled only while those forms are registered. After the
// closing form has closed, number, periods and desks are read again.
#pragma once

#include <span>

#include <QString>

#include "engines/money/journal_window.h"
#include "framework/forms/forms_fwd.h"
#include "money/journal_report_form.h"

class QComboBox;
class QTreeWidget;

namespace money {

class a_journal : public journal_report_form {
    Q_OBJECT
public:
    explicit a_journal(QWidget* parent = nullptr);
    ~a_journal() override;
    static a_journal* make(std::span<const xbase::value> args);

    nelvtextbox *i_journal = nullptr, *i_journalno = nullptr;
    QComboBox* i_journalno2 = nullptr;
    QTreeWidget* i_pos = nullptr;
    nelvcmdbutton *cmdjournal = nullptr, *cmdaccstock = nullptr;

    QString journal;              // the journal code
    long long current_no = 0;     // the current journal number, read when the house was chosen
    QString openstatus;           // one "X" per desk that counts as open
    QStringList written_pdfs;     // the automatic PDFs of the last output

    long long journalno() const;  // the number in the box
    void fill_desks();
    void fill_periods();
    // The automatic PDFs of folder slot 0 or 1 of the chosen report.
    void automatic_pdfs(int slot);
    // The export folder of the automatic PDFs (setting "ex" below the program folder).
    QString pdf_folder() const;
    void read_journal();

protected:
    bool guard() override;
    void house_step() override;
    QString driving_alias() const override { return QStringLiteral("s_journal"); }
    std::vector<std::pair<QString, xbase::value>> variables() const override;
    QStringList file_name_parts() const override;
    void expose(report::exposed_object& self) const override;
    void after_output(const QString& mode) override;

private:
    void open_closing();
    QString code_suffix_;  // "-2" while the second folder's PDF of all layouts is written
};

}  // namespace money
