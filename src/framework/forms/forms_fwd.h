// Declarations of the form controls and form-building classes that headers name without
// using: a form's header declares its controls as pointers through these. Includes nothing.
#pragma once

class i_article;
class nelvbtns;
class nelvcheckbox;
class nelvcmdbutton;
class nelvcmdfirm;
class nelvcombobox;
class nelvdescript;
class nelveditbox;
class nelvform;
class nelvgrid;
class nelvgridbase;
class nelvoptiongroup;
class nelvpageframe;
class nelvprompt;
class nelvspinner;
class nelvtextbox;
class text_window;

namespace forms {
class bound_combo;
class child_rows_grid;
class config_editor;
class form_builder;
class form_control;
class grid_column;
class grid_view;
class house_code_picker;
class page_item;
}  // namespace forms
