// nelvrecordinfo: the record stamps of the current record, read-only: who wrote it last
// (`o_user`), when it was changed (`o_cdate`) and created (`o_wdate`), under the prompt
// `recinfo`.
#pragma once

#include <QWidget>

#include "framework/forms/forms_fwd.h"

class nelvrecordinfo : public QWidget {
    Q_OBJECT
public:
    // The stamps of `alias` (blank: the form's current table).
    explicit nelvrecordinfo(QWidget* parent = nullptr, const QString& alias = {},
                            const QString& name = QStringLiteral("nelvrecordinfo1"));

    nelvprompt* recinfo = nullptr;
    nelvtextbox* o_user = nullptr;
    nelvtextbox* o_cdate = nullptr;
    nelvtextbox* o_wdate = nullptr;
};
