// s_templ: the room-assignment templates of a house (s_roompa), the named settings by which
// the room allocation places the persons of a path. Page 1 lists them (the automatic
// "#SYSTEM#" rows only while "show_system" is ticked); page 2 edits one: the preferred rooms
// and room types of the whole path and of each of the six person groups, the places, the
// fill-up and blocking ticks, the mode and the room type counted. A double-click into a
// list box, while editing, opens the room picker on the seven boxes of its kind.
//
// Opened with a target (the unit form's template box) it is a picker: the bar's first own
// button pastes the current template's name into the target, whose Valid runs, and closes
// the form; it is enabled only while the caller is editing in the form's house and the
// form itself is not. The caller closing either closes it or, while it is editing, ends
// paste mode. A template is saved by the bar (duplicate names refused by the key check on
// s_roompa1), in one transaction; the form writes no other table.
#pragma once

#include <array>

#include <QPointer>
#include <QStringList>

#include "framework/forms/forms_fwd.h"
#include "framework/forms/list_form.h"

class QPlainTextEdit;

namespace allotments {

class s_templ : public forms::list_form {
    Q_OBJECT

public:
    struct options {
        QString org, firm;                      // the house whose templates are shown
        QPointer<nelvform> caller;              // paste mode with a target
        forms::form_control* target = nullptr;  // the caller's template box
        QStringList rooms;                      // a new template's preferred rooms
    };
    explicit s_templ(QWidget* parent = nullptr);
    explicit s_templ(options o, QWidget* parent = nullptr);
    ~s_templ() override;

    nelvcheckbox* show_system = nullptr;
    // [0] the whole path's box, [1..6] those of groups 1..6.
    std::array<nelveditbox*, 7> i_prefroom{};
    std::array<nelveditbox*, 7> i_prefrtype{};
    std::array<nelvcheckbox*, 6> i_do{};
    std::array<nelvcheckbox*, 6> i_pr{};

    // --- picker ---------------------------------------------------------------------------
    // The caller is alive, in edit mode and in the form's house.
    bool paste_possible() const;
    // paste_possible() and the form not editing: the paste button's state.
    bool paste_enabled() const;
    // The current template's name into the target, whose Valid runs; the form closes.
    bool paste();
    // Paste mode ends; the form stays as an editor.
    void leave_paste_mode();
    // The caller entered or left edit mode: the paste button follows at once.
    void caller_changed();
    // Shows the form; in paste mode with an empty target it starts a new template there.
    void show_picker();

    // The list of every template (on) or of the named ones only (off), from its first row.
    void set_system_shown(bool on);

    void load() override;
    void init() override;
    void refresh_form() override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void build_template_page();
    void install_hooks();
    void buttons();
    // A group's private tick and list boxes follow its own tick and the edit state.
    void enable_groups();
    void open_picker(QPlainTextEdit& box);
    void start_from_target();

    options opts_;
};

}  // namespace allotments
