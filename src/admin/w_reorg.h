// w_reorg: the periodic reorganisation (engines::admin::reorganisation) over every house. Modal; it
// opens only as the program's one window (hidden reservation forms that are not editing are
// released first), pauses the unattended programs with the two marker files while it is open
// and removes them when it closes. The four cut-off dates start at their rules' defaults;
// "reorg" runs the batch at once and the form closes when it is done (it stays open when the
// reindex could not start, and tells the store's error when the store failed it).
#pragma once

#include <memory>

#include "framework/forms/form_builder.h"
#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"

class QLabel;

namespace engines::admin {
struct reorg_result;
}

namespace admin {

class w_reorg : public nelvform {
    Q_OBJECT

public:
    explicit w_reorg(QWidget* parent = nullptr);
    ~w_reorg() override;

    // Releases the idle hidden reservation forms; false while another window of the program
    // is open.
    static bool alone();
    // The menu's road: a user below level 30 is told so, and while another window is open
    // msgbox09 says why the form does not open (no marker is written then).
    static void open_from_menu(QWidget* parent);
    // Creates the missing marker files (the opening does it).
    void write_markers();

    // The batch; false when it did not run or stopped before its end.
    bool reorg();
    const engines::admin::reorg_result& last() const;

    nelvtextbox* i_date[4] = {};
    nelvcmdbutton* reorg_button = nullptr;
    nelvcmdbutton* cmdClose = nullptr;
    QLabel* closeall = nullptr;
    forms::form_builder build;

protected:
    void init() override;
    void closeEvent(QCloseEvent* e) override;

private:
    void remove_markers();
    void abandon();
    std::unique_ptr<engines::admin::reorg_result> last_;
    bool markers_ = false;
};

}  // namespace admin
