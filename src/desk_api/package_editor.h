// package_editor: the base of a list-and-edit form over one table that can be the editor of a
// parameter package (its name says so: the live form's name followed by "_c"): the list page
// with its grid, the detail pages the form declares, the record button bar below them. The folder that g_custom names is taken and
// cleared while the form opens, so that later forms work on live data; the package's rows
// carry a blank house, which no installation keeps: its row lies in memory only, so the form
// stands on it like on any house. On live data the form opens the houses (s_firm) as usual.
#pragma once

#include <initializer_list>
#include <memory>

#include <QString>

#include "framework/forms/list_form.h"
#include "platform/db/cursor.h"
#include "platform/db/db_fwd.h"

namespace desk_api {

class package_editor : public forms::list_form {
    Q_OBJECT

public:
    // A table the editor opens: from the package's store when there is one, else live with
    // its buffering; in its order, on its first row when it stood at the end.
    struct package_table {
        QString alias, table, order;
        db::buffering b;
    };

    // `name` is the form's own, `live_name` the live form's; `alias` the edited table's.
    package_editor(const QString& name, const QString& live_name, const QString& alias, QWidget* parent);
    ~package_editor() override;

    bool package_mode() const { return form_name() == live_name_ + QStringLiteral("_c"); }
    // Why the package cannot be edited (the form then closes); empty when it can.
    const QString& package_refused() const { return refused_; }

protected:
    // The house table and `tables`: the package's store in package mode (nothing of it when
    // the package cannot open, the reason kept), else live.
    void open_package(std::initializer_list<package_table> tables);
    // Its load: the form stands on the package's blank house; false on live data.
    bool stand_on_package_house();
    // Its init: why the package cannot be edited is told and the form closes; false when it
    // can be edited (or the form works on live data).
    bool refuse_package();

private:
    QString live_name_;
    std::shared_ptr<db::installation> package_;
    QString refused_;
};

}  // namespace desk_api
