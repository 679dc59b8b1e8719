// A small maintenance form over the test table t_room, as a real form of the system is
// built: the list on page 1, the record on page 2, the record button bar below. Children:
// the room's beds (t_bed) and its note (t_note), saved with the room.
#pragma once

#include <QTabWidget>
#include <QVBoxLayout>

#include "forms_fixture.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvgrid.h"

namespace fixture {

class sample_form : public nelvform {
public:
    explicit sample_form(const QString& name = QStringLiteral("s_room")) : nelvform(name)
    {
        open_table(QStringLiteral("t_room"), {}, QStringLiteral("lkey"));
        open_table(QStringLiteral("t_bed"), {}, QStringLiteral("lkey"));
        open_table(QStringLiteral("t_note"), {}, QStringLiteral("lkey"));
        open_table(QStringLiteral("t_room"), QStringLiteral("t_room1"), QStringLiteral("lkey"));
        open_table(QStringLiteral("s_firm"), {}, QStringLiteral("lkey"));
        KeyCheck = QStringLiteral("t_room1");

        auto* layout = new QVBoxLayout(this);
        pages = new QTabWidget(this);
        pages->setObjectName(QStringLiteral("Nelvpageframe1"));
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
        room_cell.cOrderTag = QStringLiteral("lkey");
        nelvingrid& descript_cell = grid->add(QStringLiteral("Column2"), QStringLiteral("t_room.descript"), 260);
        descript_cell.lInGridActive = true;
        descript_cell.cOrderTag = QStringLiteral("descript");
        descript_cell.upper = true;
        grid->add(QStringLiteral("Column3"), QStringLiteral("t_room.beds"), 60).alignright = 1;
        list_layout->addWidget(grid);
        auto* fields = new QVBoxLayout(record);
        i_org = key_box("i_org", "t_room.org", 3);
        i_firm = key_box("i_firm", "t_room.firm", 3);
        i_room = key_box("i_room", "t_room.room", 9);
        i_descript = new plain_box(QStringLiteral("i_descript"), record, QStringLiteral("t_room.descript"));
        for (QWidget* w : {static_cast<QWidget*>(i_org), static_cast<QWidget*>(i_firm), static_cast<QWidget*>(i_room),
                           static_cast<QWidget*>(i_descript)})
            fields->addWidget(w);
        layout->addWidget(pages);
        bar = new nelvbtns(*this);
        bar->childalias[0] = QStringLiteral("t_bed");
        bar->childalias[1] = QStringLiteral("t_note");
        layout->addWidget(bar);
        set_designed_size(640, 420);
    }

    plain_box* key_box(const char* name, const char* source, int width)
    {
        auto* b = new plain_box(QString::fromLatin1(name), record, QString::fromLatin1(source));
        b->keyfield = true;
        b->keylength = width;
        return b;
    }

    QTabWidget* pages = nullptr;
    nelvgrid* grid = nullptr;
    QWidget* list = nullptr;
    QWidget* record = nullptr;
    plain_box* i_org = nullptr;
    plain_box* i_firm = nullptr;
    plain_box* i_room = nullptr;
    plain_box* i_descript = nullptr;
    nelvbtns* bar = nullptr;
};

}  // namespace fixture
