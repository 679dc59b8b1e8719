// w_black: the exchange of blacklist entries and guests with installations that do not share
// their databases, through an exchange directory's package. New writes the ticked kinds
// created or changed in the period into a package made afresh, Add adds them to what the
// package holds, Import reads the package into the installation's own tables by identity,
// and the two view buttons open the blacklist form or the guest form on the package.
#pragma once

#include <functional>

#include "engines/guests/guest_exchange.h"
#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"

class QCheckBox;
class QLabel;

namespace guests {

class w_black : public nelvform {
    Q_OBJECT

public:
    explicit w_black(QWidget* parent = nullptr);

    nelvcombobox* i_dir = nullptr;
    nelvtextbox* i_cdate = nullptr;
    nelvtextbox* i_cdate_t = nullptr;
    QCheckBox* i_cub = nullptr;
    QCheckBox* i_cug = nullptr;
    nelvcmdbutton* cmd_cub = nullptr;
    nelvcmdbutton* cmd_cug = nullptr;
    nelvcmdbutton* cmdNew = nullptr;
    nelvcmdbutton* cmdAdd = nullptr;
    nelvcmdbutton* cmdImport = nullptr;
    nelvcmdbutton* cmdClose = nullptr;
    QLabel* d_result = nullptr;  // what the last action wrote or read

    // The actions of the buttons; false when nothing was done.
    bool export_click(bool renew);
    bool import_click();
    // The blacklist form or the guest form opened on the directory's package (nullptr when
    // the directory holds none).
    nelvform* view_blacklist();
    nelvform* view_guests();

    void init() override;

private:
    engines::guests::guest_exchange exchange() const;
    bool usable(const engines::guests::guest_exchange& x);
    bool viewable(const engines::guests::guest_exchange& x);
    void missing_files();
    void tell_failure(const QString& text);
    // Runs a step; a store error is told and ends it as not done.
    bool guarded(const std::function<bool()>& step);
    // Asks box `box` with the package's counts of entries and guests in its %s1% and %s2%.
    bool ask_counts(const QString& box, const engines::guests::guest_exchange::counts& held);
};

}  // namespace guests
