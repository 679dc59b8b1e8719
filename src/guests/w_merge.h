// w_merge: the window in which a clerk merges duplicate guests. A house, the guest to be
// merged (M side) and the target (T side), each found in the house's guest file and locked
// while selected, the merge mode (replace, or make a contact) and which bill heads follow;
// Start runs one customer merge, Bulk merges the duplicate groups the guest import recorded
// as reference links. One window at a time (the menu skips its entry while it is open).
#pragma once

#include <array>

#include "engines/guests/customer_merge.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace forms {
class count_spinner;
}

namespace guests {

class w_merge : public nelvform {
    Q_OBJECT

public:
    explicit w_merge(QWidget* parent = nullptr);
    ~w_merge() override;

    enum side_of { m_side = 0, t_side = 1 };
    struct side {
        QString number;            // mc / tc
        bool selected = false;     // mcsel / tcsel
        long long locked = 0;      // rlockgm / rlockgt
        engines::guests::guest_snapshot snapshot;   // MC / TC
    };

    QComboBox* i_org = nullptr;
    QComboBox* i_firm = nullptr;
    QLabel* d_org = nullptr;
    QLabel* d_firm = nullptr;
    std::array<nelvtextbox*, 2> i_guest{};             // i_guest_m, i_guest_t
    std::array<nelvcmdbutton*, 2> f_button_g{};        // f_button_g1, f_button_g2
    std::array<std::array<QLineEdit*, 5>, 2> shown{};  // d_name2_, d_name3_, d_name1_, d_street_, d_city_
    nelvoptiongroup* i_proccust = nullptr;
    nelvoptiongroup* i_procinv = nullptr;
    nelvtextbox* i_bulkguestd = nullptr;
    forms::count_spinner* i_bulkcount = nullptr;
    nelvcmdbutton* cmdStart = nullptr;
    nelvcmdbutton* cmdBulk = nullptr;
    nelvcmdbutton* cmdClose = nullptr;

    const side& side_at(side_of s) const { return sides_[s]; }
    bool bulk() const { return bulk_; }
    // The selected house's row names an installation folder (Start and Bulk stay off).
    bool remote_house() const;
    // Links of the duplicate groups of the selected house, as the last refresh counted them.
    int bulk_links() const { return int(dups_.size()); }

    // The side's number box was validated (or pasted, or the form refreshed): the guest is
    // looked up in the house's guest file and locked for the side.
    void select_side(side_of s);
    // One merge of the chosen pair; false when it did not run.
    bool start_click();
    // The duplicate groups merged, group by group; the pairs merged.
    int bulk_run();

    // The guest-file house of the selected house, which the guest pickers show.
    QString corgc() const override;
    QString cfirmc() const override;

    // Where the run's log is written (MergeCustomersLog.txt of the program's folder).
    static QString log_file();

    void refresh_form() override;

    // A refusal of the merge in the clerk's words (its reason: "level", "contact", ...).
    QString refusal_text(const QString& reason);

private:
    void fill_houses(bool first);
    void organisation_changed(const QString& org);
    void house_chosen(const QString& firm);
    void refresh_buttons();
    void release(side_of s);
    void show_guest(side_of s);
    void rebuild_dups();
    void picker(side_of s);
    bool run_pair(bool ask);
    bool msgbox(const QString& key, const QString& s1 = {}, const QString& s2 = {});
    engines::guests::merge_request request() const;
    db::cursor& guests();

    std::array<side, 2> sides_;
    std::vector<engines::guests::bulk_row> dups_;
    bool bulk_ = false;
    bool creating_ = true;
};

}  // namespace guests
