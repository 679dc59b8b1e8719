// archive: "Archive Transaction Log", the log's rows from a time on copied into an archive
// file and, unless kept, taken out of the log. Modeless; Close and Escape release it.
#pragma once

#include "framework/forms/nelvform.h"

class nelvcheckbox;
class nelvcmdbutton;
class nelvtextbox;

namespace admin {

class varnakthermo;

class archive : public nelvform {
    Q_OBJECT

public:
    explicit archive(int log, QWidget* parent = nullptr);

    nelvtextbox* i_logname = nullptr;
    nelvtextbox* i_archivedate = nullptr;
    nelvtextbox* i_filename = nullptr;
    nelvcmdbutton* cmdLocate = nullptr;
    nelvcheckbox* i_confirm = nullptr;
    nelvcheckbox* i_pack = nullptr;
    nelvcmdbutton* cmdGo = nullptr;
    nelvcmdbutton* cmdCancel = nullptr;

    void init() override;
    void locate();
    bool go();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    int log_;
    varnakthermo* thermo_ = nullptr;
};

}  // namespace admin
