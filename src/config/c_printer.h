// c_printer: the printer-rule editor. Each rule names a computer, a terminal client, a
// system user and a program user (any of them blank for every one) and the printers of a
// session that matches; the rank, computed from which keys are filled, is the order in
// which the sign-on tries them. The list shows the rules in that order and marks the one
// that wins for this session, found by the sign-on's own function.
#pragma once

#include <functional>
#include <optional>

#include "framework/forms/config_editor.h"
#include "framework/printer_rule.h"

class QLabel;

namespace config {

class c_printer : public forms::config_editor {
    Q_OBJECT

public:
    explicit c_printer(QWidget* parent = nullptr);

    // The running session as the rules see it (machine identity, terminal client and
    // session number, the signed-on user): read when the editor opens, filled into the
    // keys of a new rule.
    framework::printer_rule::session_values workstation;

    // The rule that wins for the session among the stored rules (nullopt: none matches),
    // and the list moved onto it.
    std::optional<framework::printer_rule::printers> session_rule();
    bool go_to_session_rule();

    // A chosen printer's name with its terminal-session number replaced by "#SESS#", when
    // the name ends in a bracket whose text, after a blank among the last ten characters,
    // begins with a number other than 0; other names unchanged.
    static QString session_printer_name(const QString& name);

    // The printer selection of the printer buttons; empty = none chosen. The system's
    // dialog unless replaced (tests).
    static std::function<QString()> choose_printer;
    // What the printer button beside `input` ("i_printer", "i_printerpos") does.
    void printer_button(const QString& input);

protected:
    void init() override;

private:
    void show_session_rule();
    QLabel* session_line_ = nullptr;
};

}  // namespace config
