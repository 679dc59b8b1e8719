// fieldhistory: "Varnak Field History", every logged change of one record's field (or of
// all its fields) with who made it and when, read by the log's table-and-key tag. Modal;
// Close and Escape close it; View Fields (Enter on a row) shows a value whole.
#pragma once

#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"

namespace admin {

class fieldhistory : public nelvform {
    Q_OBJECT

public:
    // `table_field`: "s_room.descript" or a bare table; `key` the record's logged key.
    fieldhistory(int log, const QString& table_field, const xbase::value& key, QWidget* parent = nullptr);

    nelvtextbox* i_table = nullptr;
    nelvtextbox* i_field = nullptr;
    nelvgridbase* grdHistory = nullptr;
    nelvcmdbutton* cmdViewFields = nullptr;
    nelvcmdbutton* cmdClose = nullptr;

    void init() override;
    const QString& cursor_alias() const { return alias_; }
    void view_fields();

private:
    int log_;
    QString alias_;
};

}  // namespace admin
