/*
 * Supplies what the letter dialogs share: the window's behaviour, the letter and addressee rows,
 * the clipboard and print buttons and the queue's engine. The row functions only describe widgets;
 * the member pointers are filled when a derived dialog places the rows, so the wiring calls have
 * to come after that. make_spool has to run before the derived dialog uses spool_.
 */
#include "correspondence/letter_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>

#include "engines/correspondence/f_spool.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/output_menu.h"
#include "framework/globals.h"
#include "platform/db/session.h"

namespace correspondence {

letter_dialog::letter_dialog(const QString& name, QWidget* parent) : nelvform(name, parent)
{
    modal = true;
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Closing destroys the object, so a dialog has to be created with new, and no pointer to it
    // may be used after the close.
    setAttribute(Qt::WA_DeleteOnClose);
}

letter_dialog::~letter_dialog() = default;

QString letter_dialog::letter() const
{
    // Padded to the width of s_spool's letter field, so that the picker's text has the form of the
    // stored code.
    return session().padded(QStringLiteral("s_spool"), QStringLiteral("letter"), i_letter->currentText());
}

forms::page_item letter_dialog::letter_box(const QString& name, QLineEdit*& out, bool editable)
{
    // `out` is captured by reference and set only when the builder calls this function, so it must
    // name a variable that still exists then, such as a member of the dialog.
    return forms::widget([name, &out, editable](QWidget* p) -> QWidget* {
               out = new QLineEdit(p);
               out->setObjectName(name);
               out->setReadOnly(!editable);
               if (!editable)
                   out->setFocusPolicy(Qt::NoFocus);
               return out;
           })
        .stretch(1);
}

forms::page_item letter_dialog::letter_row()
{
    return forms::row(QStringLiteral("letter"),
                      {forms::make<nelvcombobox>(QStringLiteral("i_letter")).into(i_letter).min_width(90).then<nelvcombobox>([](nelvcombobox* b) {
                           b->alias = QStringLiteral("-");
                       }),
                       letter_box(QStringLiteral("d_letter"), d_letter)});
}

std::vector<forms::page_item> letter_dialog::addressee_rows()
{
    using forms::make;
    using forms::row;
    return {row(QStringLiteral("fax"), {letter_box(QStringLiteral("i_fax"), i_fax), make<nelvcmdbutton>(QStringLiteral("cmdclipf")).into(cmdclipf)}),
            row(QStringLiteral("email"),
                {letter_box(QStringLiteral("i_email"), i_email), make<nelvcmdbutton>(QStringLiteral("cmdclipe")).into(cmdclipe)}),
            row(QStringLiteral("subject"),
                {letter_box(QStringLiteral("i_subject"), i_subject, true), make<nelvcmdbutton>(QStringLiteral("cmdclips")).into(cmdclips)})};
}

void letter_dialog::wire_addressee()
{
    // The boxes are read at the moment of the click, so a subject the user has edited is copied as
    // it stands.
    const auto clip = [](const QString& text) { QApplication::clipboard()->setText(text); };
    connect(cmdclipf, &QPushButton::clicked, this, [this, clip] { clip(i_fax->text().trimmed()); });
    connect(cmdclipe, &QPushButton::clicked, this, [this, clip] { clip(i_email->text().trimmed()); });
    connect(cmdclips, &QPushButton::clicked, this, [this, clip] { clip(i_email->text().trimmed() + u' ' + i_subject->text().trimmed()); });
}

void letter_dialog::wire_print_button(nelvcmdbutton& button, std::function<void(const QString& printer, const QString& exported)> out)
{
    const auto yes_no = [](bool y) { return y ? QStringLiteral("Y") : QStringLiteral("N"); };
    connect(&button, &QPushButton::clicked, this, [out, yes_no] {
        // "Y" prints, "E" exports and "A" does both, so "A" gives ("Y", "Y"), "E" gives ("N", "Y")
        // and any other mode gives ("N", "N").
        const QString mode = output_menu::click_mode();
        out(yes_no(mode == u"Y" || mode == u"A"), yes_no(mode == u"E" || mode == u"A"));
    });
    // Without this policy Qt does not emit customContextMenuRequested for a right click.
    button.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&button, &QWidget::customContextMenuRequested, this, [this, &button, out, yes_no](const QPoint& at) {
        const int answer = output_menu::popup004_export(nelv1, button.mapToGlobal(at));
        // The answers 1, 2, 5 and 6 give (printer, export) as N/N, Y/N, N/Y and Y/Y. Any other
        // answer, such as a dismissed menu's, puts nothing out.
        if (answer == 1 || answer == 2 || answer == 5 || answer == 6)
            out(yes_no(answer == 2 || answer == 6), yes_no(answer >= 5));
    });
}

void letter_dialog::make_spool()
{
    // The engine is given form_house() as it is now, so this is called once the dialog's house is
    // settled; a repeated call replaces the engine before.
    spool_ = std::make_unique<engines::correspondence::f_spool>(session(), nelv1, form_house(), framework::g());
}

}  // namespace correspondence
