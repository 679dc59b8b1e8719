/*
 * Builds the text page of a reservation form: two editable text boxes, an extra entry box for a
 * locked memo, four code switches and an email field. Text reaches the boxes by typing or by a
 * drop, and drops go through drop_text and then put_text, which writes and confirms the value. The
 * memo box drives the page: its refresh runs refresh_page and its double-click runs open_entry.
 * The page and its boxes read the same "s_reser" cursor, and the extra entry stays tied to one
 * reservation through entry_ident_.
 */
#include "reservation/form/s_reser_text.h"

#include <functional>

#include <QDragEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "framework/forms/form_registry.h"
#include "framework/forms/house_drag.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvdescript.h"
#include "framework/forms/nelveditbox.h"
#include "framework/forms/nelvform.h"
#include "framework/forms/nelvprompt.h"
#include "framework/forms/nelvtextbox.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "reservation/form/page_grid.h"
#include "reservation/form/page_header.h"

namespace reservation {

namespace {

const char* const k_page_name = "page";
const QString k_library = QStringLiteral("s_text");

// An empty cursor or one moved past either end has no current record, so callers test this before
// reading ident and use a blank one otherwise.
bool on_row(const db::cursor& c) { return !c.eof() && !c.bof(); }

// A text box of the page: takes text modules dragged from the house's library, and tells
// the page of its refreshes and double-clicks.
class text_box : public nelveditbox {
public:
    text_box(const QString& name, QWidget* parent, const QString& source, s_reser6& page)
        : nelveditbox(name, parent, source), page_(page)
    {
        setAcceptDrops(true);
    }
    // Optional hooks: each is tested before its call, so a box without them behaves like a plain
    // nelveditbox apart from the drops.
    std::function<void()> on_refreshed, on_double_click, on_when;
    bool when() override
    {
        if (on_when)
            on_when();
        return true;
    }

protected:
    void on_refresh() override
    {
        // The base refresh runs first, so the hook sees the box in its refreshed state.
        nelveditbox::on_refresh();
        if (on_refreshed)
            on_refreshed();
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        nelveditbox::mouseDoubleClickEvent(e);
        if (on_double_click)
            on_double_click();
    }
    void dragEnterEvent(QDragEnterEvent* e) override { judge(e); }
    // Qt asks again on each move, so the same test has to answer here as on entry; otherwise a
    // refused box could start to accept while the pointer travels over it.
    void dragMoveEvent(QDragMoveEvent* e) override { judge(e); }
    void dropEvent(QDropEvent* e) override
    {
        QString house, text;
        // The box hands over its object name because put_text looks the target up by name. A drop
        // the page turns down is ignored, so the drag source is not told that it succeeded.
        if (!forms::read_text_drag(e->mimeData(), house, text) || !page_.drop_text(objectName(), house, text)) {
            e->ignore();
            return;
        }
        e->acceptProposedAction();
    }

private:
    void judge(QDragMoveEvent* e)
    {
        QString house, text;
        if (forms::read_text_drag(e->mimeData(), house, text) && !isReadOnly() && isVisible())
            e->acceptProposedAction();
        else
            e->ignore();
    }
    s_reser6& page_;
};

}  // namespace

s_reser6::s_reser6(nelvform& form, QWidget* parent) : QWidget(parent), form_(form)
{
    setObjectName(QString::fromLatin1(k_page_name));
    build();
}

// Defaulted here, where page_header is a complete type, as destroying a unique_ptr to it requires.
s_reser6::~s_reser6() = default;

void s_reser6::build()
{
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(6, 6, 6, 6);
    auto* top = new QHBoxLayout;
    header_ = std::make_unique<page_header>(form_, this, top, false);
    lay->addLayout(top);

    const QString H = QStringLiteral("s_reser.");
    // The box name is captured by value because the click comes long after build() has returned.
    auto button = [this](const char* name, const QString& box) {
        auto* b = new nelvcmdbutton(QString::fromLatin1(name), this);
        b->init_texts(form_.nelv1);
        b->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
        connect(b, &QPushButton::clicked, this, [this, box] { text_library(box); });
        return b;
    };
    // Left: memo (with the entry box of a locked memo) and text, each with its module button.
    auto* texts = new QGridLayout;
    texts->setHorizontalSpacing(6);
    auto* memo = new text_box(QStringLiteral("i_memo"), this, H + QStringLiteral("memo"), *this);
    // refresh_page uses entry_ and entry_button_, which are set further down, so the memo must not
    // refresh before build() has finished.
    memo->on_refreshed = [this] { refresh_page(); };
    memo->on_double_click = [this] { open_entry(); };
    memo_ = memo;
    texts->addWidget(new nelvprompt(QStringLiteral("memo"), this), 0, 0, Qt::AlignTop);
    texts->addWidget(memo, 0, 1);
    texts->addWidget(button("i_button_m", QStringLiteral("i_memo")), 0, 2, Qt::AlignTop);
    // This box gets an empty source, unlike the memo and text boxes, which name an s_reser field;
    // its content is read through note().
    auto* entry = new text_box(QStringLiteral("i_memo2"), this, QString(), *this);
    entry->on_when = [this] {
        db::cursor& h = form_.session().at(QStringLiteral("s_reser"));
        entry_ident_ = on_row(h) ? h.text(QStringLiteral("ident")) : QString();
    };
    entry_ = entry;
    entry->setMaximumHeight(90);
    texts->addWidget(entry, 1, 1);
    QWidget* entry_button = button("i_button_n", QStringLiteral("i_memo2"));
    entry_button_ = entry_button;
    texts->addWidget(entry_button, 1, 2, Qt::AlignTop);
    entry->hide();
    entry_button->hide();
    texts->addWidget(new nelvprompt(QStringLiteral("text"), this), 2, 0, Qt::AlignTop);
    texts->addWidget(new text_box(QStringLiteral("i_text"), this, H + QStringLiteral("text"), *this), 2, 1);
    texts->addWidget(button("i_button_t", QStringLiteral("i_text")), 2, 2, Qt::AlignTop);
    texts->setRowStretch(0, 3);
    texts->setRowStretch(2, 2);

    // Right: the code switches and the address.
    auto* codes = new QGridLayout;
    codes->setHorizontalSpacing(6);
    int row = 0;
    // Each field name gives a prompt, a pick box and a description in one row: "st_text" yields
    // i_st_text and d_st_text. After the four fields row is 4, which places the email there and
    // the stretch in row 5.
    for (const char* f : {"st_text", "st_lett_cr", "st_lett_cu", "st_agreem"}) {
        const QString field = QString::fromLatin1(f);
        codes->addWidget(new nelvprompt(field, this), row, 0);
        auto* pick = new nelvcombobox(QStringLiteral("i_") + field, this);
        pick->alias = QStringLiteral("s_reser");
        codes->addWidget(pick, row, 1);
        codes->addWidget(new nelvdescript(QStringLiteral("d_") + field, this), row, 2);
        ++row;
    }
    codes->addWidget(new nelvprompt(QStringLiteral("email"), this), row, 0);
    codes->addWidget(new nelvtextbox(QStringLiteral("i_email"), this, H + QStringLiteral("email")), row, 1, 1, 2);
    codes->setRowStretch(row + 1, 1);
    codes->setColumnStretch(2, 1);

    auto* body = new QHBoxLayout;
    body->addLayout(texts, 3);
    body->addLayout(codes, 2);
    lay->addLayout(body, 1);
}

// Runs after each memo refresh and once when the page is made. It closes an open entry, dropping
// its text, when the current ident differs from entry_ident_ or the form has left edit mode.
void s_reser6::refresh_page()
{
    header_->refresh();
    db::cursor& h = form_.session().at(QStringLiteral("s_reser"));
    const QString ident = on_row(h) ? h.text(QStringLiteral("ident")) : QString();
    // an entry belongs to the reservation and the edit it was opened in
    if (entry_->isVisibleTo(this) && (ident != entry_ident_ || !form_editmode(form_))) {
        entry_->clear();
        entry_->hide();
        entry_button_->hide();
    }
    // the library is there once its form is registered
    for (const char* b : {"i_button_t", "i_button_m", "i_button_n"})
        if (auto* w = findChild<QWidget*>(QString::fromLatin1(b)); w && !forms::form_registry::has(k_library))
            w->setEnabled(false);
}

// Returns false without changing anything when the box is unknown, read-only, disabled or hidden
// within the page; otherwise the result is that of confirm.
bool s_reser6::put_text(const QString& box, const QString& text)
{
    auto* target = findChild<nelveditbox*>(box);
    // isVisibleTo(this) asks only whether the box is hidden inside the page, so the test also
    // holds while the page itself is not on screen.
    if (!target || target->isReadOnly() || !target->isEnabled() || !target->isVisibleTo(this))
        return false;
    const QString now = target->toPlainText();
    const bool at_start = target->textCursor().position() == 0;
    // With the cursor at position 0 the new text replaces the content; anywhere else it goes to
    // the end, not to the cursor. For "abc" and a new "X", position 0 gives "X" and position 1
    // gives "abcX".
    forms::set(*target, xbase::value::memo(at_start ? text : now + text));
    return forms::confirm(*target);
}

bool s_reser6::drop_text(const QString& box, const QString& house, const QString& text)
{
    // Only text from the form's own house is taken. Padding keeps the two codes apart: "1" with
    // "12" and "11" with "2" would both read "112" if simply joined.
    if (house != xbase::padr(form_.corg, 3) + xbase::padr(form_.cfirm, 3))
        return false;
    if (!put_text(box, text))
        return false;
    if (QWidget* w = form_.window())
        w->raise();
    return true;
}

// Opens the extra entry only in edit mode and only while the memo is read-only; a writable memo is
// edited directly.
void s_reser6::open_entry()
{
    if (!form_editmode(form_) || !memo_->isReadOnly())
        return;
    entry_button_->show();
    entry_->clear();
    entry_->show();
    db::cursor& h = form_.session().at(QStringLiteral("s_reser"));
    // Remembers the reservation the entry was opened for; without this the next refresh_page could
    // see a different ident and close it at once.
    entry_ident_ = on_row(h) ? h.text(QStringLiteral("ident")) : QString();
    entry_->setFocus();
}

// Gives the entry's text only while the entry is open, so a closed one counts as empty. The
// const_cast is needed because isVisibleTo takes a non-const widget.
QString s_reser6::note() const { return entry_->isVisibleTo(const_cast<s_reser6*>(this)) ? entry_->toPlainText() : QString(); }

// Empties the entry but leaves it open; hiding it is left to refresh_page.
void s_reser6::clear_note()
{
    entry_->clear();
}

// Must be reached through a button's click: sender() is null on a direct call, and the method then
// does nothing.
void s_reser6::text_library(const QString& box)
{
    // One library window per button while it is open.
    auto* b = qobject_cast<QWidget*>(sender());
    if (!b || !forms::form_registry::has(k_library))
        return;
    if (auto* open = qobject_cast<nelvform*>(b->property("prop1").value<QObject*>())) {
        open->showNormal();
        open->raise();
        return;
    }
    const std::vector<xbase::value> args{xbase::value(form_.corg), xbase::value(form_.cfirm), xbase::value(box)};
    if (nelvform* library = forms::form_registry::make(k_library, args)) {
        // The window is kept on the button itself, so each of the three buttons finds its own
        // again on the next click.
        b->setProperty("prop1", QVariant::fromValue<QObject*>(library));
        library->show_form();
    }
}

void make_text_page(nelvform& form, QWidget* page)
{
    // The page widget becomes the Qt parent and thereby the owner, so nothing here deletes the new
    // object.
    auto* text = new s_reser6(form, page);
    place_page(text, page);
    text->refresh_page();
}

// Searches by type and name among the form's descendants and gives null if the form holds no such
// page, so callers must check.
s_reser6* text_page(nelvform& form) { return form.findChild<s_reser6*>(QString::fromLatin1(k_page_name)); }

}  // namespace reservation
