// The texts of a dialog from the text table: its caption ("FC" row with blank field),
// prompts ("LA") and buttons ("BC"), under the dialog's name first, then for all forms, in
// the language in force. A missing row shows "***", so that a gap in the configuration is
// seen and not guessed at.
#pragma once

#include <QString>

#include "framework/framework_fwd.h"

namespace shell {

class form_texts {
public:
    explicit form_texts(nelv& config) : n_(config) {}
    QString caption();
    QString prompt(const QString& name);
    QString button(const QString& name);
    QString text(const QString& section, const QString& name);

private:
    nelv& n_;
};

}  // namespace shell
