// s_journal: the journal browser. The heads of one journal code and one cash desk in posting
// order (engines::money::journal_browse over s_jhead, tag lkey), with heads of every house that
// share them; the form's house (its house button switches it) gives the desk, the journal
// code and the heads a search may reach; the desk list (the workstation's desk, the desks
// with heads in the journal code, its safe last) for users with the safe right; seven
// searches; four pages: the list, the head with its lines, its texts, its void and fiscal
// details, with the desk and search rows above them (a forms::config_editor over s_jhead, its
// bar browsing only). The void button voids the current head through engines::money::journal_void
// on the form's desk, then opens the desk's drawer and prints the void receipt
// (reports\s_journal). Nothing else is added, edited or deleted.
#pragma once

#include <memory>

#include "engines/money/desk_booking.h"
#include "engines/money/journal_browse.h"
#include "engines/money/journal_void.h"
#include "framework/forms/config_editor.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/forms_fwd.h"
#include "framework/forms/report_output.h"

class QComboBox;
class QLabel;

namespace money {

class s_journal : public forms::config_editor {
    Q_OBJECT

public:
    explicit s_journal(QWidget* parent = nullptr);
    ~s_journal() override;

    // grid: NelvGrid1, the heads
    nelvgrid* lines = nullptr;   // NelvGrid2, the current head's lines
    QComboBox* x_posd = nullptr;
    QLabel* posd_stat = nullptr;
    QComboBox* f_search = nullptr;
    QLabel* samount = nullptr;
    nelvtextbox* x_amount = nullptr;
    nelvtextbox* x_amount2 = nullptr;
    nelvcmdbutton* csearch = nullptr;
    nelvcmdbutton* cvoid = nullptr;

    QString formpos;   // the desk shown
    QString journal;   // the journal code

    // The desks the list offers, codes in their order.
    QStringList desks() const;
    // Shows desk `desk` (one of desks()) on its last head.
    void choose_desk(const QString& desk);
    // The search button: the type chosen, the value and tolerance typed. True when a head was
    // found.
    bool search_click();
    // The void button on the current head; true when the storno was written.
    bool void_click();
    const engines::money::void_outcome& last_void() const { return last_void_; }

    // What the details show of the current head: the transaction's name, the shown amount
    // (mask 9999,999,999.99), the name, the accounting type's name, the texts of page 3.
    QString shown_text(const QString& field) const;
    // The amount column's colour of a head state: red on storno heads, grey on voided ones.
    static QColor amount_colour(const QString& jstate);

    forms::form_builder lines_build;

    void refresh_form() override;

    // The void receipt after a void: the first existing layout of reports\s_journal with the
    // workstation, then the desk, then alone (each in the user's language first), empty when
    // none exists; and its run over the voided head's lines (work cursor w_journal) with the
    // storno head current in s_jhead and the form as p_this. No layouts: nothing prints.
    QString receipt_layout() const;
    forms::report_output receipt_output();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void workstation_scope();
    // The house's scope again after a house switch.
    void house_scope();
    void read_scope();
    void fill_desks();
    void refresh_state();
    void search_type_changed();
    void put(const QString& field);
    void show_lines();
    void print_receipt();

    std::unique_ptr<engines::money::journal_browse> browse_;
    std::unique_ptr<engines::money::desk_booking> booking_;
    std::unique_ptr<engines::money::journal_void> void_;
    engines::money::void_outcome last_void_;
    QStringList desks_;
    bool again_ = false;
};

}  // namespace money
