// A modal dialog of the shell on the base form: its own data session and texts, caption
// from its "FC" row, centred on the screen; run() waits until the dialog finishes and gives
// its result. Closing the window counts as Cancel.
#pragma once

#include <memory>

#include "framework/forms/nelvform.h"

class QEventLoop;

namespace shell {

class shell_dialog : public nelvform {
    Q_OBJECT

public:
    shell_dialog(const QString& name, std::shared_ptr<const db::installation> inst, bool house_scoped,
                 QWidget* parent = nullptr);

    bool run();                // start (once), show, wait; the result
    void finish(bool result);  // ends run() with `result`
    bool result() const { return result_; }
    bool finished() const { return done_; }

protected:
    void closeEvent(QCloseEvent* e) override;  // Esc cancels

private:
    QEventLoop* loop_ = nullptr;
    bool result_ = false;
    bool done_ = false;
};

}  // namespace shell
