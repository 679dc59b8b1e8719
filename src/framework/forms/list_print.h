// List printing from the record button bar: cmdpr2 prints or exports with the standing
// output choice (right click: the output menu), cmdpv2 previews, x_printlist picks the layout
// variant. The list layout is found by its name rule ("z" + the form's name without its first
// character + the variant, with the user's language first) in reports\, runs over the
// form's selected table in its current order and filter and sees the form as w_this.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include <QObject>
#include <QString>
#include <QStringList>

#include "framework/forms/forms_fwd.h"
#include "platform/report/export_request.h"
#include "platform/xbase/value.h"

class QComboBox;

namespace report {
class exposed_object;
}

class list_print : public QObject {
    Q_OBJECT
public:
    explicit list_print(nelvbtns& bar);

    // The layouts tried, in order, relative to the program folder, without extension:
    // reports\<name><language>, reports\<name>, then, when the form's name has a second "_",
    // the same for the name cut there. The box of a missing layout names the last name built.
    static QStringList candidates(const QString& form_name, const QString& variant, const QString& language,
                                  QString* last_name = nullptr);
    // The box of a layout that is not there ("msgbox46"), naming the layout `name`: a print
    // without its layout is told, never dropped without a word.
    static void tell_missing(nelvform& form, const QString& name);
    // The proposed export file name of a form captioned `caption`.
    static QString export_file_name(const QString& caption);

    // Runs the list in `mode`: "N" default printer, "Y" printer dialog, "V" preview, "E"
    // export dialog, "A" export at once; anything else does nothing.
    void user(const QString& mode);

    // Forms add what their layouts may read of them (the caption, name and house are there).
    std::function<void(report::exposed_object&)> expose;
    // The variables a form hands its list layouts (p_...), set before every run.
    std::function<std::vector<std::pair<QString, xbase::value>>()> variables;

    QComboBox* x_printlist = nullptr;

    // The layout the list would run now (its variant, the user's language); empty when none
    // is there (`last` the last name tried).
    QString layout_file(QString* last = nullptr) const;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void fill_variants();
    // The print buttons go off when no layout is there; left until the form shows while it
    // is worked on hidden.
    void check_layout();
    nelvbtns& bar_;
    bool layout_check_waits_ = false;
};
