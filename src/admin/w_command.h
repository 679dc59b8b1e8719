// w_command: the administrator's command window. One statement at a time (engines::admin::command_line:
// DO FORM, DO with the program's own procedures, the change log's methods, "=" and "?"), run
// with Enter; the statements run so far stand in a history list, newest first, for as long as
// the window is open. Up, Down, "8" or "2" in the empty box go to the history, whose highlighted
// statement is copied into the box; Enter or a click there comes back to edit it. An error
// shows "Command Error" and the window stays ready. Level 30.
#pragma once

#include <memory>

#include "framework/forms/form_builder.h"
#include "framework/forms/nelvform.h"

class QPlainTextEdit;
class QSplitter;
class QTreeWidget;

namespace engines::admin {
class command_line;
}

namespace admin {

class w_command : public nelvform {
    Q_OBJECT

public:
    explicit w_command(QWidget* parent = nullptr);
    ~w_command() override;

    // Runs the box's statement as Enter does; false when it failed (or was blank).
    bool run_command();
    // The history's statements, newest first.
    QStringList history() const;
    // What "?" printed so far.
    QStringList printed() const { return printed_; }

    QPlainTextEdit* txtCommand = nullptr;
    QSplitter* oSplitter = nullptr;
    QTreeWidget* lstHistory = nullptr;
    forms::form_builder build;

protected:
    void init() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void add_history(const QString& statement);
    void copy_current();
    void back_to_box();
    std::unique_ptr<engines::admin::command_line> line_;
    int runs_ = 0;
    bool opened_ = false;  // the last statement opened a form, which stays in front
    QStringList printed_;
};

}  // namespace admin
