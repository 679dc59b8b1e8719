// desk_state_list: the list of the desks of a journal with their shift and state, as the
// journal window (a_journal) and the journal closing (a_journal_closing) show it: read-only,
// four columns headed by the text rows "pos_code", "pos_name", "pos_shift", "pos_state".
#pragma once

#include <QString>

#include "framework/framework_fwd.h"
#include "platform/db/db_fwd.h"

class QTreeWidget;
class QWidget;

namespace money {

// The empty list, its headers from `config`'s text rows.
QTreeWidget* make_desk_state_list(nelv& config, QWidget* parent);

// Fills `list` with the desks of `journal` (engines::money::journal_window::states over `heads`);
// returns their open marks, one "X" per desk that counts as open.
QString fill_desk_state_list(QTreeWidget& list, nelv& config, db::cursor& heads, const QString& journal);

}  // namespace money
