/*
 * Builds the text page of the reservation form and moves text into its boxes. A dropped module
 * runs from text_box through drop_text, which tests the house, to put_text, which writes and
 * confirms the box; the buttons open the library for their own box. A locked memo has a second
 * path: a double-click opens an entry box, note() hands out its text, and refresh_page empties and
 * hides it once the reservation or the edit mode changes. entry_ident_ ties the entry to its
 * reservation, so it has to be set whenever the entry opens.
 */
#include "reservation/form/text_page.h"

#include <functional>

#include <QDragEnterEvent>
#include <QPointer>

#include "desk_api/widgets/text_library.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/house_drag.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvdescript.h"
#include "framework/forms/nelveditbox.h"
#include "framework/forms/nelvform.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "reservation/form/mirror_grid.h"
#include "reservation/form/page_header.h"

namespace reservation {

namespace {

const QString k_library = QStringLiteral("s_text");


// A text box of the page: takes text modules dragged from the house's library, and tells
// the page of its double-clicks.
class text_box : public forms::hooked<nelveditbox> {
public:
    text_box(const QString& name, QWidget* parent, text_page& page) : forms::hooked<nelveditbox>(name, parent), page_(page)
    {
        setAcceptDrops(true);
    }
    std::function<void()> on_double_click;

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        // The base class handles the double-click first, so its own selection and focus are
        // settled before the page's handler may move the focus to the entry box.
        nelveditbox::mouseDoubleClickEvent(e);
        if (on_double_click)
            on_double_click();
    }
    void dragEnterEvent(QDragEnterEvent* e) override { judge(e); }
    void dragMoveEvent(QDragMoveEvent* e) override { judge(e); }
    void dropEvent(QDropEvent* e) override
    {
        QString house, text;
        // Reading the data and placing the text are one condition: a drop the page refuses is
        // ignored, so the drag's source is not told that the text was taken.
        if (!forms::read_text_drag(e->mimeData(), house, text) || !page_.drop_text(objectName(), house, text)) {
            e->ignore();
            return;
        }
        e->acceptProposedAction();
    }

private:
    // Serves both entering and moving, since QDragEnterEvent derives from QDragMoveEvent. The
    // answer is worked out anew on each move, and the house is compared only at the drop, in
    // drop_text.
    void judge(QDragMoveEvent* e)
    {
        QString house, text;
        if (forms::read_text_drag(e->mimeData(), house, text) && !isReadOnly() && isVisible())
            e->acceptProposedAction();
        else
            e->ignore();
    }
    text_page& page_;
};

}  // namespace

text_page::text_page(nelvform& form, QWidget* host) : forms::form_page(form, host, QString::fromLatin1(page_class))
{
    build();
}

text_page::~text_page() = default;

void text_page::build()
{
    using namespace forms;
    header_ = std::make_unique<page_header>(form_, false);
    auto button = [this](const char* name, const QString& box) {
        // The box name is captured by value because the click comes long after build() has
        // returned. The page is the connection's context, which is what lets text_library find the
        // clicked button through sender().
        return make<nelvcmdbutton>(QString::fromLatin1(name)).align(Qt::AlignTop).then<nelvcmdbutton>([this, box](nelvcmdbutton* b) {
            b->init_texts(form_.nelv1);
            b->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
            connect(b, &QPushButton::clicked, this, [this, box] { text_library(box); });
        });
    };
    auto box = [this](QString field) {
        return memo(std::move(field)).as([this](const QString& name, QWidget* parent) -> QWidget* { return new text_box(name, parent, *this); });
    };
    // Left: memo (with the entry box of a locked memo) and text, each with its module button.
    page_item texts = grid({{label(QStringLiteral("memo")).align(Qt::AlignTop),
                             box(QStringLiteral("memo")).into(memo_).then<text_box>([this](text_box* t) {
                                 t->on_refreshed = [this] { refresh_page(); };
                                 t->on_double_click = [this] { open_entry(); };
                             }),
                             button("i_button_m", QStringLiteral("i_memo"))},
                            {space(0),
                             box(QStringLiteral("memo2"))
                                 .unbound()
                                 .when([this] {
                                     // Runs when the entry box is entered and notes the
                                     // reservation it is typed for. An empty ident stands for no
                                     // current row, the same convention that refresh_page compares
                                     // with.
                                     db::cursor& h = form_.session().at(QStringLiteral("s_reser"));
                                     entry_ident_ = h.on_row() ? h.text(QStringLiteral("ident")) : QString();
                                 })
                                 .into(entry_)
                                 .then([](QWidget* w) {
                                     w->setMaximumHeight(90);
                                     w->hide();
                                 }),
                             button("i_button_n", QStringLiteral("i_memo2")).then([this](QWidget* w) {
                                 entry_button_ = w;
                                 w->hide();
                             })},
                            {label(QStringLiteral("text")).align(Qt::AlignTop), box(QStringLiteral("text")),
                             button("i_button_t", QStringLiteral("i_text"))}})
                           .row_stretch({3, 0, 2});
    // Right: the code switches and the address.
    std::vector<std::vector<page_item>> code_rows;
    for (const char* f : {"st_text", "st_lett_cr", "st_lett_cu", "st_agreem"})
        code_rows.push_back({label(QString::fromLatin1(f)), picker(QString::fromLatin1(f)).no_description(),
                             make<nelvdescript>(QStringLiteral("d_") + QString::fromLatin1(f))});
    code_rows.push_back({label(QStringLiteral("email")), forms::text(QStringLiteral("email")).span(2)});
    code_rows.push_back({stretch()});
    page_item codes = grid(std::move(code_rows)).column_stretch({0, 0, 1}).row_stretch({0, 0, 0, 0, 0, 1});

    page_builder(form_).place(*this, stack({header_->line(), row(QString(), {texts.stretch(3), codes.stretch(2)}).stretch(1)})
                                           .margins(6, 6, 6, 6));
}

void text_page::refresh_page()
{
    header_->refresh();
    db::cursor& h = form_.session().at(QStringLiteral("s_reser"));
    // An empty ident stands for no current row, so an open entry also goes when the cursor leaves
    // its reservation without reaching another.
    const QString ident = h.on_row() ? h.text(QStringLiteral("ident")) : QString();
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

bool text_page::put_text(const QString& box, const QString& text)
{
    // isVisibleTo(this) asks whether the box itself is hidden within the page, so a box still
    // takes text while the whole page is not on screen.
    auto* target = findChild<nelveditbox*>(box);
    if (!target || target->isReadOnly() || !target->isEnabled() || !target->isVisibleTo(this))
        return false;
    // Content and insertion point are read before set() replaces both. With "AB" in the box and
    // "CD" coming in, a cursor at 0 gives "CD" and one anywhere else gives "ABCD".
    const QString now = target->toPlainText();
    const bool at_start = target->textCursor().position() == 0;
    forms::set(*target, xbase::value::memo(at_start ? text : now + text));
    return forms::confirm(*target);
}

bool text_page::drop_text(const QString& box, const QString& house, const QString& text)
{
    if (house != form_.form_house().key())
        return false;
    if (!put_text(box, text))
        return false;
    // The window comes forward only after the text was taken; a refused drop leaves the window
    // order as it was.
    if (QWidget* w = form_.window())
        w->raise();
    return true;
}

void text_page::open_entry()
{
    // A memo that can be edited needs no entry box, so both the edit mode and the read-only state
    // are required here.
    if (!form_editmode(form_) || !memo_->isReadOnly())
        return;
    entry_button_->show();
    entry_->clear();
    entry_->show();
    db::cursor& h = form_.session().at(QStringLiteral("s_reser"));
    // The ident has to match the current row before the next refresh_page, which would otherwise
    // empty and hide the entry just opened.
    entry_ident_ = h.on_row() ? h.text(QStringLiteral("ident")) : QString();
    entry_->setFocus();
}

// A hidden entry counts as no note, so nothing is handed out for a box that is not open, whatever
// it may still contain.
QString text_page::note() const { return entry_->isVisibleTo(const_cast<text_page*>(this)) ? entry_->toPlainText() : QString(); }

void text_page::clear_note()
{
    entry_->clear();
}

void text_page::text_library(const QString& box)
{
    // One library window per button while it is open, in paste mode for the button's box.
    auto* b = qobject_cast<QPushButton*>(sender());
    if (b && forms::form_registry::has(k_library))
        desk_api::text_library::open(*b, form_, box);
}

}  // namespace reservation
