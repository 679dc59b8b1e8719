// w_import: the guest import from other installations. Start runs engines::guests::guest_import over
// the house rows that name another installation's folder the user may reach: new source
// guests are linked or added (the candidate dialog m_import decides where the tests leave
// candidates, unless the run is silent), then the master guests, the stay counts and the
// stay history follow. The boxes below the options say which source, table and count the
// run is at; while it runs nothing else of the form can be pressed.
#pragma once

#include <functional>

#include "engines/guests/guest_import.h"
#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"

class QCheckBox;
class QLabel;
class QSpinBox;

namespace guests {

class w_import : public nelvform {
    Q_OBJECT

public:
    explicit w_import(QWidget* parent = nullptr);

    QCheckBox* i_showact = nullptr;
    QCheckBox* i_silence = nullptr;
    QSpinBox* i_stopafter = nullptr;
    nelvtextbox* i_skipamt = nullptr;
    nelvtextbox* i_source = nullptr;
    nelvtextbox* i_table = nullptr;
    nelvtextbox* i_done = nullptr;
    nelvcmdbutton* cmdstart = nullptr;
    nelvcmdbutton* cmdclose = nullptr;
    QLabel* d_result = nullptr;

    // The candidate dialog of one source guest (a test answers in its place).
    using asker = std::function<std::optional<QString>(w_import& form, engines::guests::guest_import& engine, const engines::guests::import_row& source,
                                                       const std::vector<engines::guests::import_row>& candidates)>;
    static asker& ask();

    // The run of Start; its status (-1 aborted).
    int start_click();
    bool running() const { return running_; }

    void init() override;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void silent_changed();
    bool running_ = false;
};

}  // namespace guests
