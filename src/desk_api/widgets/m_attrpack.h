// m_attrpack: the package event picker. It shows the stored template events of one package
// on an attraction calendar in picker mode (a press toggles an event), counts the selection
// against the package's most, and pastes the chosen templates into its target calendar: the
// target first removes its events of the package when asked to overwrite, then takes one
// event per selected template (the target's insertevent). The picker writes no table.
#pragma once

#include <QPointer>

#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"

class QLabel;

namespace attractions {

class a_attrcal;

class m_attrpack : public nelvform {
    Q_OBJECT

public:
    // key: org + firm + pack; nights: of the path that receives the events.
    m_attrpack(const QString& key, a_attrcal& target, bool overwrite, int nights, QWidget* parent = nullptr);
    // False with the messages shown when nothing may be pasted.
    bool paste();

    a_attrcal* A_attrcal1 = nullptr;
    QLabel *i_pack = nullptr, *i_descript = nullptr, *sel = nullptr;
    nelvcmdbutton *cmdselall = nullptr, *cmdclear = nullptr, *cmdPaste = nullptr, *cmdExit = nullptr;
    int selcount = 0;
    long long maxnum = 0;

private:
    void count();
    QPointer<a_attrcal> target_;
    bool overwrite_ = false;
    QString key_;
};

}  // namespace attractions
