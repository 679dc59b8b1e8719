// m_internet: the synchronisation form. hqdesk opens it from its menu and starts a run with
// its start button; kovauto opens it with the automatic flag, and it runs once as soon as it
// is shown and then closes itself. The run is engines::sync::sync_run over the form's data
// session; the form shows its status lines, its last error and, at the end, its warnings.
// While a run goes the window repaints, cannot be closed and refuses a second start.
#pragma once

#include <memory>

#include "framework/forms/form_builder.h"
#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"
#include "engines/sync/sync_run.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;

namespace net {
class http_client;
}  // namespace net

namespace os {
class dial_line;
}

namespace channels {


class m_internet : public nelvform, private engines::sync::sync_run::host {
    Q_OBJECT

public:
    explicit m_internet(bool autorun, QWidget* parent = nullptr);
    ~m_internet() override;

    nelvprompt* in_header = nullptr;
    nelvprompt* in_status = nullptr;
    nelvprompt* in_error = nullptr;
    QListWidget* StatusDisplay = nullptr;
    QPlainTextEdit* ErrorDisplay = nullptr;
    QLabel* Image1 = nullptr;
    nelvcmdbutton* in_cmdok = nullptr;
    nelvcmdbutton* in_cmdcancel = nullptr;
    nelvcmdbutton* in_cmdend = nullptr;

    bool autorun() const { return autorun_; }
    void init() override;
    // internet_do_all: one run (refused while one goes); its result.
    int run();
    engines::sync::sync_run& cycle() { return *run_; }
    // Whether the last run ended without error.
    bool succeeded() const { return succeeded_; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void status_changed(const QStringList& lines) override;
    void error_changed(const QString& text) override;
    void buttons_enabled(bool on) override;
    void show_warnings(const QString& text) override;
    void save_failed(const QString& text) override;
    void idle() override;

    forms::form_builder build_{*this, nullptr, QString()};
    bool autorun_ = false;
    bool started_ = false;
    bool succeeded_ = false;
    bool closable_ = true;
    std::unique_ptr<os::dial_line> dial_;
    std::unique_ptr<net::http_client> http_;
    std::unique_ptr<engines::sync::sync_run> run_;
};

}  // namespace channels
