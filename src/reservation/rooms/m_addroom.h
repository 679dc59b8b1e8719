// m_addroom: the picker of preferred rooms and room types for the template editor. It lists
// the rooms (w_rooms) or the room types (w_rtypes) of the editor's house and puts the chosen
// items, one a line, into the editor's edit boxes whose check boxes add1..add7 are ticked
// (1 the box of the whole path, 2..7 those of groups 1..6). It works in the editor's data
// session, changes only the boxes' text (storing it is the editor's) and closes as soon as
// it loses the focus, as a pop-up does: a click back into the editor, or Escape.
#pragma once

#include <array>

#include <QPointer>

#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"

class QPlainTextEdit;
class nelvlistbox;

namespace reservation {

class m_addroom : public nelvform {
    Q_OBJECT
public:
    // `boxes`: the editor's seven boxes of one kind (general, groups 1..6); `objectname`:
    // the lower-case name of the box double-clicked, which chooses the list and the tick.
    m_addroom(nelvform& pasteform, const std::array<QPlainTextEdit*, 7>& boxes, const QString& corg,
              const QString& cfirm, const QString& objectname);
    ~m_addroom() override;

    // Opens the picker beside the editor, as the editor's double-click does.
    static m_addroom* open(nelvform& pasteform, const std::array<QPlainTextEdit*, 7>& boxes, const QString& corg,
                           const QString& cfirm, const QString& objectname);

    // Every selected item into every ticked box; the selection and the picker stay.
    void addroom();

    // What a box holds after `item` went in at its insertion point (the end of its
    // selection), and where the insertion point stands then: after the item.
    struct inserted {
        QString text;
        int caret = 0;
    };
    static inserted insert_item(const QString& text, int selection_start, int selection_end, const QString& item);

    nelvlistbox* list() const { return list_; }
    nelvcheckbox* add(int k) const { return add_[size_t(k - 1)]; }   // 1..7
    bool rooms_listed() const { return rooms_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void follow_targets();

    QPointer<nelvform> pasteform_;
    std::array<QPointer<QPlainTextEdit>, 7> pasteobject_;
    QString objectname_;
    bool rooms_ = true;
    nelvlistbox* list_ = nullptr;
    std::array<nelvcheckbox*, 7> add_{};
};

}  // namespace reservation
