/*
 * A pop-up that lists the rooms or the room types of a house and writes the selected ones, one per
 * line, into up to seven text boxes of the form that opened it. open() builds and places it, the
 * constructor fills the list and presets a tick, and addroom() carries each selected row into each
 * ticked box through insert_item, which works on plain text only. The boxes belong to the other
 * form and are held by QPointer, so one deleted meanwhile is skipped. An event filter keeps the
 * ticks in step with the boxes' enabled state.
 */
#include "reservation/rooms/m_addroom.h"

#include <QEvent>
#include <QScreen>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTextCursor>

#include "engines/availability/room_availability.h"
#include "framework/forms/dialog_keys.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvlistbox.h"
#include "framework/forms/nelvprompt.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace reservation {

namespace {

const QChar k_break = u'\n';  // a line break as the edit boxes hold it

}  // namespace

// Returns the new text and the caret right behind the inserted item, so that a following item
// lands below it. Selected text is not replaced; the item goes in by the later end of the
// selection.
m_addroom::inserted m_addroom::insert_item(const QString& text, int selection_start, int selection_end, const QString& item)
{
    const int n = int(text.size());
    const int at = std::clamp(std::max(selection_start, selection_end), 0, n);
    if (text.isEmpty())
        return {item, int(item.size())};
    // With the caret at the very start the item becomes the first line: "101" into "102" gives
    // "101", "102" with the caret at 3.
    if (at == 0)
        return {item + k_break + text, int(item.size())};
    // For "101", "102" the text has 7 characters, so a caret from 5 on counts as the end.
    if (at >= n - 2) {
        // At the end or within the last line's last characters: a new last line. A text
        // that ends with a line break takes the item right after it, without an empty line.
        const QString out = text.endsWith(k_break) ? text + item : text + k_break + item;
        return {out, int(out.size())};
    }
    // Inside the text the item goes below the caret's line: lines "101", "102", "103" with the
    // caret at 1 and item "104" give "101", "104", "102", "103", caret 7. Every line is trimmed on
    // the way, and one empty last line is dropped.
    QStringList lines;
    for (const QString& l : text.split(k_break))
        lines << l.trimmed();
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const int line = std::min<int>(1 + int(text.left(at).count(k_break)), int(lines.size()));
    QStringList out = lines.mid(0, line);
    out << item;
    const int caret = int(out.join(k_break).size());
    out << lines.mid(line);
    return {out.join(k_break), caret};
}

m_addroom::m_addroom(nelvform& pasteform, const std::array<QPlainTextEdit*, 7>& boxes, const QString& corg,
                     const QString& cfirm, const QString& objectname)
    : nelvform(QStringLiteral("m_addroom"), pasteform, &pasteform), pasteform_(&pasteform),
      objectname_(objectname.toLower())
{
    // A pop-up: any click outside it, back into the editor, closes it.
    setWindowFlags(Qt::Popup);
    // The picker deletes itself when it closes, so the pointer open() returns must not be used
    // after that.
    setAttribute(Qt::WA_DeleteOnClose);
    for (size_t k = 0; k < 7; ++k)
        pasteobject_[k] = boxes[k];
    // The name of the box decides the mode: names starting with "i_prefroom", in any case, list
    // rooms in seven columns, others list room types in one.
    rooms_ = objectname_.left(10) == u"i_prefroom";
    list_ = new nelvlistbox(QStringLiteral("Nelvlistbox1"), rooms_ ? 7 : 1, this);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setMinimumSize(rooms_ ? 560 : 300, 260);
    // The list over the seven ticks, each above its prompt (the box it fills), the buttons.
    std::vector<forms::page_item> ticks, prompts;
    std::array<nelvprompt*, 7> prompt{};
    for (size_t k = 0; k < 7; ++k) {
        const QString tick = QStringLiteral("add%1").arg(k + 1);
        ticks.push_back(forms::check(tick).unbound().named(tick).into(add_[k]).align(Qt::AlignHCenter));
        prompts.push_back(forms::make<nelvprompt>(QStringLiteral("n%1").arg(k)).into(prompt[k]).align(Qt::AlignHCenter));
    }
    nelvcmdbutton* cmdadd = nullptr;
    nelvcmdbutton* cmdclose = nullptr;
    forms::form_builder(*this, nullptr, QString())
        .place(*this, forms::grid({{forms::widget(list_).span(7)},
                                   std::move(ticks),
                                   std::move(prompts),
                                   {forms::buttons({forms::make<nelvcmdbutton>(QStringLiteral("cmdAdd")).into(cmdadd),
                                                    forms::make<nelvcmdbutton>(QStringLiteral("cmdClose")).into(cmdclose)})
                                        .span(7)}})
                          .margins(6, 6, 6, 6));
    // The builder fills add_, prompt and the two button pointers as it places them, so buddies and
    // connections have to come after it.
    for (size_t k = 0; k < 7; ++k)
        prompt[k]->setBuddy(add_[k]);
    cmdadd->setDefault(true);
    connect(cmdadd, &QPushButton::clicked, this, &m_addroom::addroom);
    connect(cmdclose, &QPushButton::clicked, this, &QWidget::close);
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { addroom(); });

    // The tick of the box double-clicked: the general box ticks add1, group N's add N+1.
    const QChar last = objectname_.isEmpty() ? QChar() : objectname_.back();
    // "i_prefroom2" ticks add3. A last digit of 7 or more leads past the seven boxes and presets
    // no tick.
    const int tick = last.isDigit() ? last.digitValue() + 1 : 1;
    if (tick >= 1 && tick <= 7)
        add_[size_t(tick - 1)]->setChecked(true);

    start();
    // The house the editor names (its own when none is given).
    if (!corg.trimmed().isEmpty()) {
        // The parameters hide the members of the same name, hence this->. With a blank corg the
        // members stay as they are after start().
        const framework::house_key house(corg, cfirm);
        this->corg = house.org();
        this->cfirm = house.firm();
    }
    // Has to come before the lists are filled, because the headings and the room type descriptions
    // below are read through nelv1.
    nelv1.set_house(this->corg, this->cfirm);

    db::session& s = session();
    if (rooms_) {
        list_->setHeaderLabels({QStringLiteral("room"), QStringLiteral("rtype"), QStringLiteral("descript"),
                                QStringLiteral("building"), QStringLiteral("floor"), QStringLiteral("corridor"),
                                QStringLiteral("descript")});
        // Label keys, one for each column in order; a heading whose label is not found keeps the
        // plain name set above.
        static const char* heads[] = {"room", "rtype", "des_rtype", "building", "floor", "corridor", "descript"};
        for (int c = 0; c < 7; ++c)
            if (nelv1.readlabel(QStringLiteral("LA"), QString::fromLatin1(heads[c])))
                list_->headerItem()->setText(c, nelv1.label());
        for (const auto& r : engines::availability::room_availability::room_entries(s, framework::house_key(this->corg, this->cfirm)))
            list_->add_row({r.room.left(6), r.rtype, nelv1.code_descript(QStringLiteral("rtype"), xbase::value(r.rtype)).trimmed(),
                            r.building, r.floor, r.corridor, r.descript.trimmed()});
        list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    } else {
        // Twenty blanks keep the description away from the code: addroom() takes the first 10
        // characters of the row and trims them, so "1" with its description gives back just "1".
        for (const QString& type : engines::availability::room_availability::room_types(s, framework::house_key(this->corg, this->cfirm)))
            if (!type.trimmed().isEmpty())
                list_->add_row({type + QString(20, u' ') + u'(' +
                                nelv1.code_descript(QStringLiteral("rtype"), xbase::value(type)).trimmed() + u')'});
    }
    if (list_->count() > 0)
        list_->set_current(0);
    for (const QPointer<QPlainTextEdit>& b : pasteobject_)
        if (b)
            b->installEventFilter(this);
    // The filter reports only later changes, so the present state is taken over once here.
    follow_targets();
    list_->setFocus();
    set_dialog_keys({.enter = [this] { addroom(); }, .enter_if = [this] { return list_->hasFocus(); }, .buttons = false,
                     .plain_enter = false});
}

m_addroom::~m_addroom()
{
    for (const QPointer<QPlainTextEdit>& b : pasteobject_)
        if (b)
            b->removeEventFilter(this);
}

m_addroom* m_addroom::open(nelvform& pasteform, const std::array<QPlainTextEdit*, 7>& boxes, const QString& corg,
                           const QString& cfirm, const QString& objectname)
{
    auto* picker = new m_addroom(pasteform, boxes, corg, cfirm, objectname);
    QWidget* anchor = boxes[0] ? static_cast<QWidget*>(boxes[0]) : &pasteform;
    // Sized before it is placed, since the clamping below needs the final width and height.
    picker->adjustSize();
    // Below the box, kept on the screen.
    QPoint at = anchor->mapToGlobal(QPoint(0, anchor->height()));
    if (QScreen* screen = anchor->screen()) {
        const QRect room = screen->availableGeometry();
        // On a screen from 0 to 1919 a picker 560 wide asked for at 1800 moves to 1359. The inner
        // max keeps the upper bound from falling below the lower one, which std::clamp does not
        // allow; a picker wider than the screen then starts at its left edge.
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - picker->width())));
        at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() - picker->height())));
    }
    picker->move(at);
    picker->show();
    picker->activateWindow();
    return picker;
}

// A tick whose box is missing or disabled is greyed but keeps its check mark, which is why
// addroom() tests both states.
void m_addroom::follow_targets()
{
    for (size_t k = 0; k < 7; ++k)
        add_[k]->setEnabled(pasteobject_[k] && pasteobject_[k]->isEnabled());
}

bool m_addroom::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::EnabledChange)
        for (const QPointer<QPlainTextEdit>& b : pasteobject_)
            if (b == watched)
                follow_targets();
    // The event is only observed; the base class still decides whether it goes on to the box.
    return nelvform::eventFilter(watched, e);
}

void m_addroom::addroom()
{
    follow_targets();
    // Rows are taken in list order, not in the order they were clicked. The picker stays open
    // afterwards, and an item the box already holds is added again.
    for (int r = 0; r < list_->count(); ++r) {
        QTreeWidgetItem* row = list_->topLevelItem(r);
        if (!row->isSelected())
            continue;
        const QString item = row->text(0).left(10).trimmed();
        for (size_t k = 0; k < 7; ++k) {
            QPlainTextEdit* box = pasteobject_[k];
            if (!box || !add_[k]->isChecked() || !add_[k]->isEnabled())
                continue;
            // The caret is read again for each item, as the previous one moved it: "101" and "102"
            // into an empty box give "101" with caret 3, then "102" on the line below.
            const QTextCursor tc = box->textCursor();
            const inserted in = insert_item(box->toPlainText(), tc.selectionStart(), tc.selectionEnd(), item);
            // setPlainText puts the caret back to the start and clears the box's undo history, so
            // the caret has to be set again from the result.
            box->setPlainText(in.text);
            QTextCursor at = box->textCursor();
            at.setPosition(in.caret);
            box->setTextCursor(at);
        }
    }
}

}  // namespace reservation
