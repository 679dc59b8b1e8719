// house_run: a window that does one run of work for a house (the formula prices, the
// floating allotments): it shows the house and a progress bar, starts the run when it is
// first shown, cannot be closed while the run goes and closes by itself afterwards. A
// form derived from it gives the run (work) and whatever it tells at the end.
#pragma once

#include "framework/forms/form_builder.h"
#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"

class nelvprogressbar;

namespace forms {

class house_run : public nelvform {
    Q_OBJECT

public:
    // `org`, `firm`: the house; blank: the user's house. `bar_name`: the progress bar's
    // object name.
    house_run(const QString& form, const QString& org, const QString& firm, const QString& bar_name,
              QWidget* parent = nullptr);

    nelvtextbox* i_org = nullptr;    // shown only
    nelvtextbox* i_firm = nullptr;
    nelvprogressbar* bar = nullptr;

    // The house given takes the form's place, shown in the two boxes.
    void load() override;
    // The run, once (on the first showing, or called).
    void run();
    bool done() const { return done_; }

protected:
    virtual void work() = 0;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    form_builder build_{*this, nullptr, QString()};
    QString org_, firm_;
    bool started_ = false;
    bool running_ = false;
    bool done_ = false;
};

}  // namespace forms
