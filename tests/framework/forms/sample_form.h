// A small maintenance form over the test table t_room, built as a real form of the system
// is: the list on page 1, the record on page 2 with every kind of control (prompts, text
// boxes, a code picker with its description, a spinner, a check box, an option group, an
// edit box, the record stamps), the record button bar below. Children: the room's beds
// (t_bed) and its note (t_note), saved with the room.
#pragma once

#include <QFormLayout>
#include <QVBoxLayout>

#include "forms_fixture.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvdescript.h"
#include "framework/forms/nelveditbox.h"
#include "framework/forms/nelvgrid.h"
#include "framework/forms/nelvoptiongroup.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/forms/nelvprompt.h"
#include "framework/forms/nelvrecordinfo.h"
#include "framework/forms/nelvspinner.h"
#include "framework/forms/nelvtextbox.h"

namespace fixture {

// Opens its tables, then builds the list page, the record page and the button bar over them, all
// tied together by the alias t_room. The grid and the record's controls name that same alias, so
// the row chosen in the list is the record on page 2. The constructor's order counts: tables come
// before the controls that name them, and the record page gets its layout before box() and
// key_box() add rows to it. The widgets are public so that tests and sample_form_show.cpp can work
// them directly.
class sample_form : public nelvform {
public:
    explicit sample_form(const QString& name = QStringLiteral("s_room")) : nelvform(name)
    {
        open_table(QStringLiteral("t_room"), {}, QStringLiteral("lkey"));
        open_table(QStringLiteral("t_bed"), {}, QStringLiteral("lkey"));
        open_table(QStringLiteral("t_note"), {}, QStringLiteral("lkey"));
        // A second cursor over the same table, named in KeyCheck below. Looking up a key through
        // it leaves t_room standing on the record being edited.
        open_table(QStringLiteral("t_room"), QStringLiteral("t_room1"), QStringLiteral("lkey"));
        open_table(QStringLiteral("s_firm"), {}, QStringLiteral("lkey"));
        KeyCheck = QStringLiteral("t_room1");

        auto* layout = new QVBoxLayout(this);
        // The pages are made without a parent and get one from addTab(). Their object names Page1
        // and Page2 are used again, in lower case, as the fields of the label rows that
        // sample_form_show.cpp writes.
        pages = new nelvpageframe(this);
        list = new QWidget;
        list->setObjectName(QStringLiteral("Page1"));
        record = new QWidget;
        record->setObjectName(QStringLiteral("Page2"));
        pages->addTab(list, QStringLiteral("List"));
        pages->addTab(record, QStringLiteral("Room"));

        auto* list_layout = new QVBoxLayout(list);
        grid = new nelvgrid(QStringLiteral("NelvGrid1"), QStringLiteral("t_room"), list);
        nelvingrid& room_cell = grid->add(QStringLiteral("Column1"), QStringLiteral("t_room.room"), 90);
        room_cell.lInGridActive = true;
        // The tag must be one of t_room's own; lkey orders by org, firm and room, so within a
        // house the list runs by room number.
        room_cell.cOrderTag = QStringLiteral("lkey");
        nelvingrid& descript_cell = grid->add(QStringLiteral("Column2"), QStringLiteral("t_room.descript"), 260);
        descript_cell.lInGridActive = true;
        descript_cell.cOrderTag = QStringLiteral("descript");
        // The descript tag is built on UPPER(descript), so text looked up in it has to be in
        // capitals as well: "attic" finds nothing where "ATTIC" does.
        descript_cell.upper = true;
        grid->add(QStringLiteral("Column3"), QStringLiteral("t_room.beds"), 60).alignright = 1;
        list_layout->addWidget(grid);

        // Must stand before the first key_box() call, which fetches this layout back from the
        // record page.
        auto* fields = new QFormLayout(record);
        // The three widths are the field lengths in t_room, 3 + 3 + 9, which make up the 15
        // characters of the unique key lkey.
        i_org = key_box("org", 3);
        i_firm = key_box("firm", 3);
        i_room = key_box("room", 9);
        i_descript = box<nelvtextbox>("descript", fields);
        // Not made through box(), because this row holds two widgets: the picker and, beside it,
        // the description, which takes the remaining width.
        i_kind = new nelvcombobox(QStringLiteral("i_kind"), record);
        i_kind->control_source = QStringLiteral("t_room.kind");
        auto* kind_row = new QHBoxLayout;
        kind_row->addWidget(i_kind);
        d_kind = new nelvdescript(QStringLiteral("d_kind"), record);
        kind_row->addWidget(d_kind, 1);
        fields->addRow(new nelvprompt(QStringLiteral("kind"), record), kind_row);
        i_beds = box<nelvspinner>("beds", fields);
        i_arrival = box<nelvtextbox>("arrival", fields);
        i_active = box<nelvcheckbox>("active", fields);
        // Has three buttons for the floor field; the sample rows accordingly store 1 to 3 there.
        i_floor = new nelvoptiongroup(QStringLiteral("i_floor"), 3, record, QStringLiteral("t_room.floor"), Qt::Horizontal);
        fields->addRow(new nelvprompt(QStringLiteral("floor"), record), i_floor);
        i_notes = box<nelveditbox>("notes", fields);
        stamps = new nelvrecordinfo(record, QStringLiteral("t_room"));
        fields->addRow(stamps);
        layout->addWidget(pages);
        bar = new nelvbtns(*this);
        // The bar finds the child tables by alias, so these names must match tables opened above.
        // Both children carry org, firm and room, the fields of the room's own key.
        bar->childalias[0] = QStringLiteral("t_bed");
        bar->childalias[1] = QStringLiteral("t_note");
        layout->addWidget(bar);
        set_designed_size(720, 520);
        fields_ = fields;
    }

    // Derives everything from the field name: "beds" gives a control i_beds bound to t_room.beds,
    // with a prompt for "beds" before it. Box needs a constructor taking name, parent and source,
    // in that order.
    template <class Box>
    Box* box(const char* field, QFormLayout* fields)
    {
        const QString f = QString::fromLatin1(field);
        auto* b = new Box(QStringLiteral("i_") + f, record, QStringLiteral("t_room.") + f);
        fields->addRow(new nelvprompt(f, record), b);
        return b;
    }

    // The cast is unchecked, so the record page's layout has to be the QFormLayout set in the
    // constructor. The width is the key part's full length in characters.
    nelvtextbox* key_box(const char* field, int width)
    {
        auto* b = box<nelvtextbox>(field, static_cast<QFormLayout*>(record->layout()));
        b->keyfield = true;
        b->keylength = width;
        return b;
    }

    // These pointers do not own their widgets; Qt deletes each with its parent, so none may be
    // deleted by hand.
    nelvpageframe* pages = nullptr;
    nelvgrid* grid = nullptr;
    QWidget* list = nullptr;
    QWidget* record = nullptr;
    nelvtextbox* i_org = nullptr;
    nelvtextbox* i_firm = nullptr;
    nelvtextbox* i_room = nullptr;
    nelvtextbox* i_descript = nullptr;
    nelvcombobox* i_kind = nullptr;
    nelvdescript* d_kind = nullptr;
    nelvspinner* i_beds = nullptr;
    nelvtextbox* i_arrival = nullptr;
    nelvcheckbox* i_active = nullptr;
    nelvoptiongroup* i_floor = nullptr;
    nelveditbox* i_notes = nullptr;
    nelvrecordinfo* stamps = nullptr;
    nelvbtns* bar = nullptr;

private:
    QFormLayout* fields_ = nullptr;
};

}  // namespace fixture
