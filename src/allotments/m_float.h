// m_float: the floating recalculation of a house's allotments as a window, opened by the
// allotment form's first own button for its house. It shows the house and a progress bar,
// runs once when it is shown (engines::allotment_float, one night a transaction), tells the
// failed night's text when a save fails, and closes by itself. The unattended program runs
// the engine directly and writes that text to its error file instead.
#pragma once

#include "engines/allotment_float.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/nelvform.h"

class nelvprogressbar;
class nelvtextbox;

namespace allotments {

class m_float : public nelvform {
    Q_OBJECT

public:
    // `org`, `firm`: the house; blank: the user's house.
    m_float(const QString& org, const QString& firm, QWidget* parent = nullptr);

    nelvtextbox* org_box = nullptr;   // shown only
    nelvtextbox* firm_box = nullptr;
    nelvprogressbar* pbar = nullptr;

    void load() override;
    // The run (on the first showing); its result afterwards.
    void run();
    const engines::allotment_float::result& result() const { return result_; }
    bool done() const { return done_; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    forms::form_builder build_{*this, nullptr, QString()};
    QString org_, firm_;
    bool started_ = false;
    bool done_ = false;
    engines::allotment_float::result result_;
};

}  // namespace allotments
