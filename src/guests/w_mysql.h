// w_mysql: the administrator's copy of the three databases into one database of a MySQL
// server (engines::guests::mysql_copy): driver, server and port, user and password (typed for each
// run, kept nowhere), target database, the table selection and the read-back, a run log.
// Opened by name only (the command window); level 30.
#pragma once

#include <functional>

#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"

class QPlainTextEdit;
class QLabel;

namespace guests {

class w_mysql : public nelvform {
    Q_OBJECT

public:
    explicit w_mysql(QWidget* parent = nullptr);

    // The run of cmdExport: the log box emptied, both buttons off while it runs.
    void run();

    nelvtextbox *i_driver = nullptr, *i_server = nullptr, *i_port = nullptr, *i_uid = nullptr, *i_pwd = nullptr, *i_database = nullptr;
    nelvcombobox *i_mysqltbls = nullptr, *i_mysqlvrfy = nullptr;
    QPlainTextEdit* i_log = nullptr;
    QLabel* d_progress = nullptr;
    nelvcmdbutton *cmdExport = nullptr, *cmdClose = nullptr;

private:
    void show_description(nelvcombobox& box);
};

}  // namespace guests
