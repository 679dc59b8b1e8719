// add_house_keys: the hidden key inputs i_org and i_firm of a house's record on a
// house-scoped editor. The bar fills them from the form's house when a record is added and
// reads them first into the key it checks for duplicates; nobody types them.
#pragma once

class QWidget;

namespace config {

class config_editor;

// Adds both to `page` (before the editor's own key input), bound to the edited table.
void add_house_keys(config_editor& editor, QWidget* page);

}  // namespace config
