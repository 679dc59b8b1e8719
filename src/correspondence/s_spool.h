// s_spool: the letter print queue. The list shows the queued letters grouped (one entry per
// letter, language and house with its number of letters) or in detail (one per letter and
// reservation), of every user or of the one in the user filter. A click in the first column
// ticks an entry for printing, in the second for deletion (which clears its print tick).
// Preview and Print output the ticked entries from their own rows, copied into a private
// cursor; afterwards the user is asked whether the printed letters leave the queue. A
// removal deletes the rows the entry was listed with: letters queued at another desk since
// stay, and rows of other users go only for a user who may see every user's letters.
#pragma once

#include <vector>

#include "engines/correspondence/letter_queue.h"
#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"

class QCheckBox;
class QLineEdit;
class QModelIndex;

namespace correspondence {

class s_spool : public nelvform {
    Q_OBJECT
public:
    explicit s_spool(QWidget* parent = nullptr);

    nelvcombobox* i_spool_d = nullptr;
    QLineEdit* d_spool_d = nullptr;
    QLineEdit* i_user = nullptr;
    QCheckBox* i_check = nullptr;
    nelvgridbase* s_spool1 = nullptr;
    nelvcmdbutton* cmdPreview = nullptr;
    nelvcmdbutton* cmdPrint = nullptr;
    nelvcmdbutton* cmdClose = nullptr;

    bool grouped() const;
    const std::vector<engines::correspondence::letter_queue::entry>& entries() const { return entries_; }
    std::vector<bool> recarray, delarray;

    // The list again (the delete ticks applied first when `apply`).
    void refresh_list(bool apply = true);
    void tick_print(int row);
    void tick_delete(int row);
    void apply_deletes();
    void preview();
    // Printer "N"/"Y", export "N"/"Y"; `filed`: the filed copies of the print button.
    void output(const QString& printer, const QString& exported, bool filed);
    // The print button: grouped letters that file copies are refused (msgbox60).
    void print_click();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;

private:
    bool render(const engines::correspondence::letter_queue::entry& e, const QString& mode, const QString& w_printer, const QString& w_export);
    void removal_question();
    void show_list();
    std::vector<engines::correspondence::letter_queue::entry> entries_;
    bool activated_ = false;
};

}  // namespace correspondence
